// The lobby window's widget pages, boxes, menu bar and option buttons. The
// member's lobby is the QML page: nothing in the program builds these pages,
// but each operation works on what exists, and does nothing where the
// widgets or the menus it needs were never made.

#include "zanlobbywidgets.h"

#include "zan_clientcomm.h"
#include "zan_lobbycomm.h"
#include "zanmobilelobby.h"
#include "zan_wirewords.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The friends menu's where-is entry is offered from this permission word on.
constexpr uint32_t kWhereIsFromPermits = 0xFF;

// The texts of the status actions, by presence 16 to 19.
const char* const kStatusTexts[] = {"Online", "Busy", "Do Not Disturb", "Appear Offline"};

// The site options: button value, text, and the bit of the system option
// word each stands for. The sixth button is laid out without a text.
struct SiteOption
{
    const char* text;
    uint32_t bit;
};
// The position in this table is the button value, the index of the Options menu action and the
// index into optionChecked in updateMenus, so an entry moved here has to move there too. Value 3,
// for example, is Block All Broadcasts in all three places.
const SiteOption kSiteOptions[] = {
    {"Show Only Online", ZAN_SystemOption::ShowOnlyOnline},   {"Sound for New Chat", ZAN_SystemOption::NoChatSound},     {"Announce Friend Online", ZAN_SystemOption::NoOnlineAnnouncement},
    {"Block All Broadcasts", ZAN_SystemOption::BlockBroadcasts}, {"Online to Friends Only", ZAN_SystemOption::OnlineToFriendsOnly}, {"", ZAN_SystemOption::BoldListFont},
};
// handleOptions tests the actions in this order of button values.
const int kOptionTestOrder[] = {4, 2, 3, 0, 1, 5};

constexpr int kOptionButtonSize = 24;

// The parent given here is often only a first one: when a box is added to a layout that sits on
// another widget, Qt makes that widget its parent and owner.
QGroupBox* newBox(QWidget* parent, const QString& title = QString())
{
    auto* box = new QGroupBox(title, parent);
    return box;
}

} // namespace

// Deleting needs the complete LobbyWidgetWindow type, which this file has. Giving m_widgets its
// own deleter keeps that need out of code that merely holds or destroys the pointer.
void ZANMobileLobby::LobbyWidgetWindowDeleter::operator()(LobbyWidgetWindow* window) const
{
    delete window;
}

// Makes the record of widget pointers on first use and returns the same one from then on. Calling
// it therefore has an effect: code that only wants to know whether widgets exist, such as
// widgetPage or returnMain, tests m_widgets itself instead.
LobbyWidgetWindow& ZANMobileLobby::widgetWindow()
{
    if (!m_widgets)
        m_widgets.reset(new LobbyWidgetWindow);
    return *m_widgets;
}

// ---- sizes ----

int ZANMobileLobby::basePointSizeFor(int screenWidth)
{
    // Integer division within three width bands, each with its own divisor, so the result does not
    // grow steadily with the width. A width of 1920 gives 1920 / 120 = 16, 1400 gives 1400 / 80 =
    // 17, and 1100 gives 1100 / 40 = 27. Both limits belong to the wider band: 1401 gives 11 and
    // 1101 gives 13.
    if (screenWidth >= 1401)
        return screenWidth / 120;
    if (screenWidth >= 1101)
        return screenWidth / 80;
    return screenWidth / 40;
}

// Works out the base point size again from the screen and passes it, with the screen and window
// rectangles, to the trees, the chat widgets and the option buttons. It reads the current
// geometry, so it has to be called again after a change for the sizes to follow.
void ZANMobileLobby::resizeWindow()
{
    const QRect screen = getScreenGeometry();
    // QRect::right() is left + width - 1, hence the added 1. A screen from 0 to 1919 gives 1920.
    basePointSize = basePointSizeFor(screen.right() - screen.left() + 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const QRect window = geometry();
    friendsTree.setSize(screen, window, basePointSize);
    chatTree.setSize(screen, window, basePointSize);
    chatInputLine.setSize(screen, window, basePointSize);
    chatBox.setSize(screen, window, basePointSize);
    chatTitleLabel.setFontSize(basePointSize);
    // Groups 1 to 5 are the group numbers the create...Box methods give their buttons: status,
    // site options, chat options, timestamps, fonts. A group with no buttons yields an empty list
    // and is passed over. A new group needs this bound raised.
    for (short group = 1; group <= 5; ++group) {
        const QList<ZANOptionsButton*> buttons = buttonList.value(group);
        for (ZANOptionsButton* button : buttons)
            button->setSize(screen, window, basePointSize);
    }
}

// ---- layout ----

void ZANMobileLobby::setMainLayout()
{
    // Builds the two pages in a fixed order: the boxes come first, because the page layouts below
    // take their pointers from the widget record, and the sizing comes last, when there is
    // something to size. Calling it again leaves everything as it is, since w.pages is already
    // set.
    LobbyWidgetWindow& w = widgetWindow();
    if (w.pages)
        return; // built once; the widgets live as long as the window
    auto* central = new QWidget(this);
    const QRect screen = getScreenGeometry();
    // resizeWindow sets this again at the end, but createMenuGroupBox already hands basePointSize
    // to its buttons, so it has to hold a proper value before the first box is built.
    basePointSize = basePointSizeFor(screen.right() - screen.left() + 1);
    w.pages = new QStackedWidget(central);

    friendsTree.setParent(this);
    chatTree.setParent(this);
    chatInputLine.setParent(this);
    chatBox.setParent(this);
    chatTitleLabel.setParent(this, 24);
    chatTitleLabel.Disable();
    chatTracker.setParent(this);

    createMenuGroupBox();
    // Stored before createStatusLine runs, so that widgetStatusLineBox hands out this box and does
    // not make a second one that would never be laid out. The entry box below is stored before
    // createEntryBox for the same reason.
    w.statusLine = newBox(central);
    createStatusLine();
    createMainBox();
    w.entryBox = newBox(central);
    createEntryBox();

    // Created without a parent; the stacked widget becomes its owner when the page is added below.
    // The settings page goes to the scroll area in the same way.
    auto* friendsPage = new QWidget;
    auto* page0 = new QVBoxLayout(friendsPage);
    page0->setContentsMargins(0, 0, 0, 0);
    page0->setSpacing(0);
    page0->addWidget(w.topBar);
    page0->addWidget(w.statusLine);
    page0->addWidget(w.mainBox);
    page0->addWidget(w.entryBox);

    createReturnLabelBox();
    createOnlineStatusBox();
    createSiteOptionsBox();
    createFontOptionsBox();
    createChatOptionsBox();
    createTimestampOptionsBox();
    createCustomFontsAndColors();

    auto* settingsPage = new QWidget;
    settingsPage->setStyleSheet(QStringLiteral("background-color:white;"));
    auto* grid = new QGridLayout(settingsPage);
    grid->addWidget(w.returnLabelBox, 0, 0, 1, 2);
    grid->addWidget(w.onlineStatusBox, 1, 0);
    grid->addWidget(w.siteOptionsBox, 1, 1);
    grid->addWidget(w.fontOptionsBox, 2, 0, 1, 2);
    grid->addWidget(w.timestampBox, 3, 0, 1, 2);
    grid->addWidget(w.chatOptionsBox, 4, 0, 1, 2);
    grid->addWidget(w.customFontBox, 5, 0, 1, 2);
    w.settingsScroll = new QScrollArea;
    w.settingsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.settingsScroll->setMinimumWidth(500);
    w.settingsScroll->setWidgetResizable(true);
    // The grid is complete by now: QScrollArea expects the widget's layout to be in place before
    // the widget is set. The scroll area also takes ownership of settingsPage here.
    w.settingsScroll->setWidget(settingsPage);

    // The order of these two calls fixes the page numbers, friends 0 and settings 1. returnMain
    // goes to 0 by number and widgetPage reports these numbers, so a new page belongs after them.
    w.pages->addWidget(friendsPage);
    w.pages->addWidget(w.settingsScroll);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->addWidget(w.pages);
    setCentralWidget(central);
    w.pages->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("Orvane Lobby"));
    resizeWindow();
}

void ZANMobileLobby::createMenuGroupBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.topBar = newBox(this);
    auto* row = new QHBoxLayout(w.topBar);
    row->setContentsMargins(0, 0, 0, 0);
    // Creates a button with its text and the present base size and appends it to the row, so the
    // order of the calls below is the order on screen. The row's widget becomes the owner of the
    // button.
    auto make = [&](const char* text) {
        auto* button = new ZANPushButton;
        button->setParent(QString::fromLatin1(text), this, basePointSize);
        row->addWidget(button);
        return button;
    };
    w.seeChatsButton = make("See Chats");
    w.editFriendsButton = make("Edit Friends");
    w.settingsButton = make("Settings");
    w.loginButton = make("Login");
    w.logoutButton = make("Logout");
    connect(w.seeChatsButton, &QPushButton::released, this, &ZANMobileLobby::setOnlineFriends);
    connect(w.loginButton, &QPushButton::released, this, &ZANMobileLobby::relogin);
    connect(w.logoutButton, &QPushButton::released, this, &ZANMobileLobby::logout);
    connect(w.settingsButton, &QPushButton::released, this, &ZANMobileLobby::goSettings);
}

// Returns the box setMainLayout stored, or makes one on the window when there is none yet, so a
// caller always gets a box. One made here is replaced in the record if setMainLayout builds the
// pages later.
QGroupBox* ZANMobileLobby::widgetStatusLineBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    if (!w.statusLine)
        w.statusLine = newBox(this);
    return w.statusLine;
}

void ZANMobileLobby::createMainBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.mainBox = newBox(this);
    auto* row = new QHBoxLayout(w.mainBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The row makes mainBox the parent of these widgets, and Qt deletes children together with
    // their parent. As they are not created here but used by the window throughout, mainBox must
    // not be deleted while the window still needs them.
    row->addWidget(&friendsTree);
    row->addWidget(&chatTree);
    // The chat tree shares the row with the friends tree and starts hidden, so it takes no space
    // until it is shown.
    chatTree.hide();
    chatBox.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chatBox.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(&chatBox);

    w.addPlayersBox = new QWidget(w.mainBox);
    // The style sheet selects by this name, which keeps the border and background on the box
    // itself. Without the selector the rule would pass down to the child buttons as well.
    w.addPlayersBox->setObjectName(QStringLiteral("ButtonsBox"));
    w.addPlayersBox->setStyleSheet(
        QStringLiteral("#ButtonsBox{background-color:rgb(218,233,254);border:1px solid black;}"));
    auto* grid = new QGridLayout(w.addPlayersBox);
    // The division is done on integers before the factor is applied: a width of 1030 gives 20,
    // then 30px. The style is fixed when the buttons are built, and resizeWindow does not touch
    // it.
    const QString style = QStringLiteral("background-color:#eeeeee;font-size:%1px;height:2em;line-height:2em;"
                                         "border:3px outset #888888")
                              .arg(QString::number((width() / 50) * 1.5));
    // One row for each button: its text, its grid cell and the slot a click calls. Column 0 adds
    // to one of the three lists and column 1 empties the list named in the same row, so a new list
    // takes a new row and the filler below has to move down.
    struct Entry
    {
        const char* text;
        int row, column;
        void (ZANMobileLobby::*slot)();
    };
    const Entry entries[] = {
        {"Add a new Friend", 0, 0, &ZANMobileLobby::addNewFriend},
        {"Block a Player", 1, 0, &ZANMobileLobby::addNewBlocked},
        {"Ignore a Player", 2, 0, &ZANMobileLobby::addNewIgnored},
        {"Remove all Friends", 0, 1, &ZANMobileLobby::removeAllFriends},
        {"Remove all Blocked", 1, 1, &ZANMobileLobby::removeAllBlocked},
        {"Remove all Ignored", 2, 1, &ZANMobileLobby::removeAllIgnored},
    };
    for (const Entry& e : entries) {
        auto* button = new QPushButton(QString::fromLatin1(e.text), w.addPlayersBox);
        button->setStyleSheet(style);
        grid->addWidget(button, e.row, e.column);
        connect(button, &QPushButton::clicked, this, e.slot);
    }
    // Takes up grid row 3 across both columns, below the three rows of buttons.
    w.addPlayersFiller = new QWidget(w.addPlayersBox);
    w.addPlayersFiller->setStyleSheet(QStringLiteral("border-width:0px;"));
    grid->addWidget(w.addPlayersFiller, 3, 0, 1, 2);
    row->addWidget(w.addPlayersBox);
    // Starts hidden like the chat tree. widgetParts gives the box out as rosterButtonsBox, so code
    // outside this method can show it.
    w.addPlayersBox->hide();
}

QGroupBox* ZANMobileLobby::widgetEntryBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    if (!w.entryBox)
        w.entryBox = newBox(this);
    return w.entryBox;
}

void ZANMobileLobby::createReturnLabelBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.returnLabelBox = newBox(this);
    auto* row = new QHBoxLayout(w.returnLabelBox);
    auto* label = new QLabel(QStringLiteral("<--  Return to Friends"), w.returnLabelBox);
    // The text starts with a less-than sign. Plain text format rules out that Qt's automatic
    // detection reads it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("border:none;"));
    row->addWidget(label);
}

namespace {

// Creates the buttons of one option group and appends them to list, where the index is the
// position in the group. A negative count means one button for each text; a larger count adds bare
// buttons that are never set up. A given layout is used in preference to the grid, and columns
// matters for the grid alone: with 2 columns, value 3 goes to row 1, column 1. The list holds
// guarded pointers, so a button deleted elsewhere reads as null, which is why updateMenus tests
// each entry.
void setUpButtons(QList<QPointer<ZANOptionsButton>>& list, QBoxLayout* layout, QGridLayout* grid, int columns,
                  bool exclusive, short group, const QStringList& texts, QT_ClientWindow* owner, bool setUp = true,
                  int count = -1)
{
    const int n = count < 0 ? texts.size() : count;
    for (int value = 0; value < n; ++value) {
        auto* button = new ZANOptionsButton;
        // Group 1 carries presence values, so its buttons get 16 to 19 where the other groups get
        // 0 upwards. handleOptionButton subtracts the 16 again to find the status action.
        if (setUp && value < texts.size())
            button->setUpButton(exclusive, texts[value], group, group == 1 ? 16 + value : value, owner,
                                kOptionButtonSize);
        list << button;
        if (layout)
            layout->addWidget(button);
        else if (grid)
            grid->addWidget(button, value / columns, value % columns);
    }
}

} // namespace

void ZANMobileLobby::createOnlineStatusBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.onlineStatusBox = newBox(this);
    auto* column = new QVBoxLayout(w.onlineStatusBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // On a second call the old buttons are deleted and the list emptied before new ones are
    // appended. Leftover entries would shift the indexes, and updateMenus finds a button by its
    // index. The other option boxes do the same.
    qDeleteAll(w.statusButtons);
    w.statusButtons.clear();
    setUpButtons(w.statusButtons, column, nullptr, 1, true, 1,
                 {QStringLiteral("Online"), QStringLiteral("Busy"), QStringLiteral("Do Not Disturb"),
                  QStringLiteral("Appear Offline")},
                 this);
    column->addStretch();
}

void ZANMobileLobby::createSiteOptionsBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.siteOptionsBox = newBox(this);
    w.siteOptionsBox->setWindowTitle(QStringLiteral("Site Options"));
    auto* column = new QVBoxLayout(w.siteOptionsBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QStringList texts;
    // GenerateMenus copies its option texts from these buttons, so this box has to exist before
    // the menus are generated for the entries to be labelled.
    for (int i = 0; i < 5; ++i)
        texts << QString::fromLatin1(kSiteOptions[i].text);
    qDeleteAll(w.siteButtons);
    w.siteButtons.clear();
    // Five buttons set up; the sixth is laid out as it is, without a text.
    setUpButtons(w.siteButtons, column, nullptr, 1, false, 2, texts, this, true, 6);
    column->addStretch();
}

void ZANMobileLobby::createFontOptionsBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.fontOptionsBox = newBox(this);
    auto* grid = new QGridLayout(w.fontOptionsBox);
    grid->addWidget(new QLabel(QStringLiteral("Size:")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Font:")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Font style:")), 0, 2);
    w.sizeList = new QListWidget;
    // Rows follow the order of global_FontSizes, and updateMenus selects a row by the index kept
    // in chatOptions. Reordering the list would therefore change what a stored index means. The
    // font name and style lists depend on their order in the same way, with the indexes kept in
    // chatTextColor.
    for (int size : global_FontSizes)
        w.sizeList->addItem(QStringLiteral("%1").arg(size));
    w.sizeList->setFixedWidth(100);
    w.nameList = new QListWidget;
    w.nameList->addItems(global_FontNames);
    w.nameList->setFixedWidth(200);
    w.styleList = new QListWidget;
    w.styleList->addItems(global_FontStyles);
    grid->addWidget(w.sizeList, 1, 0);
    grid->addWidget(w.nameList, 1, 1);
    grid->addWidget(w.styleList, 1, 2);
    w.colourButton = new QPushButton(QStringLiteral("PickColor"));
    grid->addWidget(w.colourButton, 2, 0);
    sampleLabel.setText(QStringLiteral("AaBbYyZz01234567890"));
    grid->addWidget(&sampleLabel, 2, 1, 1, 2);
    connect(w.colourButton, &QPushButton::released, this, &ZANMobileLobby::getColorChoiceDialog);
    // clicked is emitted for a click by the user and not for setCurrentRow, so updateMenus can set
    // the rows of the three lists without running these slots.
    connect(w.sizeList, &QListWidget::clicked, this, &ZANMobileLobby::setUserFontSize);
    connect(w.nameList, &QListWidget::clicked, this, &ZANMobileLobby::setUserFontName);
    connect(w.styleList, &QListWidget::clicked, this, &ZANMobileLobby::setUserFontStyle);
}

void ZANMobileLobby::createChatOptionsBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.chatOptionsBox = newBox(this, QStringLiteral("Show in Chat"));
    w.chatOptionsBox->setStyleSheet(QStringLiteral("background-color:white"));
    auto* grid = new QGridLayout(w.chatOptionsBox);
    qDeleteAll(w.chatButtons);
    w.chatButtons.clear();
    // The order of the texts has to match chatBits in updateMenus, which picks the bit for a
    // button by its index.
    setUpButtons(w.chatButtons, nullptr, grid, 2, false, 3,
                 {QStringLiteral("Emoticons"), QStringLiteral("Clickable URLs"), QStringLiteral("Exit and Entries"),
                  QStringLiteral("Table Exit and Entries")},
                 this);
}

void ZANMobileLobby::createTimestampOptionsBox()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.timestampBox = newBox(this, QStringLiteral("Timestamps"));
    auto* row = new QHBoxLayout(w.timestampBox);
    qDeleteAll(w.timeButtons);
    w.timeButtons.clear();
    // An exclusive group whose positions are the values updateMenus computes as timeIndex: 0 off,
    // 1 date and time, 2 time only.
    setUpButtons(w.timeButtons, row, nullptr, 1, true, 4,
                 {QStringLiteral("OFF"), QStringLiteral("Date and Time"), QStringLiteral("Time Only")}, this);
}

void ZANMobileLobby::createCustomFontsAndColors()
{
    LobbyWidgetWindow& w = widgetWindow();
    w.customFontBox = newBox(this, QStringLiteral("Custom Font and Colors"));
    auto* row = new QHBoxLayout(w.customFontBox);
    qDeleteAll(w.fontButtons);
    w.fontButtons.clear();
    // The order matches fontBits in updateMenus: sender colours first, then sender fonts.
    setUpButtons(w.fontButtons, row, nullptr, 1, false, 5,
                 {QStringLiteral("Player's Colors"), QStringLiteral("Player's Fonts")}, this);
}

// ---- pages ----

void ZANMobileLobby::returnMain()
{
    if (m_widgets && m_widgets->pages)
        m_widgets->pages->setCurrentIndex(0);
}

// Copies the widget pointers as they are at this moment and creates nothing; without a widget
// record the parts come back as constructed. GenerateMenus makes new sort actions each time it
// runs, so a caller should ask again after that and not keep an old copy.
QT_ClientWindow::WidgetWindowParts ZANMobileLobby::widgetParts() const
{
    WidgetWindowParts parts;
    if (!m_widgets)
        return parts;
    const LobbyWidgetWindow& w = *m_widgets;
    parts.pages = w.pages;
    parts.topButtons[0] = w.seeChatsButton;
    parts.topButtons[1] = w.editFriendsButton;
    parts.topButtons[2] = w.settingsButton;
    parts.topButtons[3] = w.loginButton;
    parts.topButtons[4] = w.logoutButton;
    parts.rosterButtonsBox = w.addPlayersBox;
    parts.sortAscending = w.sortAscendingAction;
    parts.sortDescending = w.sortDescendingAction;
    parts.sortMode = w.autoSortAction;
    return parts;
}

// Gives 0 for the friends page, 1 for the settings page and -1 when the pages were never built.
int ZANMobileLobby::widgetPage() const
{
    return m_widgets && m_widgets->pages ? m_widgets->pages->currentIndex() : -1;
}

void ZANMobileLobby::postUnderConstruction()
{
    showMessageToUser(QTMessageType(3), QStringLiteral("Under Construction"),
                      QStringLiteral("Placeholder - Not Finished"));
}

void ZANMobileLobby::sortAscending() {}
void ZANMobileLobby::sortDescending() {}
void ZANMobileLobby::setOnlineFriends() {}

// ---- menus ----

uint32_t ZANMobileLobby::widgetPermits() const
{
    return getMyPermits();
}

// Builds the whole menu bar afresh and stores the new actions in the widget record, where
// updateMenus, handleStatus and handleOptions find them. It sets only a few of the states;
// updateMenus brings enabling and ticks in line with the login, the permissions and the options.
void ZANMobileLobby::GenerateMenus()
{
    LobbyWidgetWindow& w = widgetWindow();
    QMenuBar* bar = menuBar();
    bar->clear();
    bar->setStyleSheet(QStringLiteral("font-size:%1px;").arg(width() / 50));
    // Permissions count as 0 while there is no lobby connection, which leaves the broadcast
    // entries out. They are read once here, and updateMenus never adds entries, so a change in the
    // broadcast permissions shows only after the menus are generated again.
    const uint32_t permits = lobbyComm() ? widgetPermits() : 0;

    QMenu* friends = bar->addMenu(QStringLiteral("&Friends"));
    w.whereIsAction = friends->addAction(QStringLiteral("Where is this friend"));
    w.whereIsAction->setEnabled(false);
    w.removeFriendAction = friends->addAction(QStringLiteral("&Remove Friend"));
    w.removeFriendAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    w.removeFriendAction->setEnabled(false);
    w.talkAction = friends->addAction(QStringLiteral("Talk to a friend"));
    w.talkAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    w.addFriendAction = friends->addAction(QStringLiteral("Add a New Friend "));
    w.addFriendAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    w.deleteGroupAction = friends->addAction(QStringLiteral("Delete Group..."));
    // These three are created only with the matching permission. Clearing them first keeps a
    // pointer from an earlier, fuller menu from staying in the record.
    w.broadcastFriendsAction = nullptr;
    w.broadcastGroupAction = nullptr;
    w.broadcastAllAction = nullptr;
    if (permits & ZAN_Permit::Broadcast) {
        friends->addSeparator();
        w.broadcastFriendsAction = friends->addAction(QStringLiteral("Broadcast to All Friends"));
        connect(w.broadcastFriendsAction, &QAction::triggered, this, &ZANMobileLobby::broadcastToAllFriends);
    }
    if (permits & ZAN_Permit::RoomBroadcast) {
        w.broadcastGroupAction = friends->addAction(QStringLiteral("Broadcast to a Group"));
        w.broadcastAllAction = friends->addAction(QStringLiteral("Broadcast to all"));
        connect(w.broadcastGroupAction, &QAction::triggered, this, &ZANMobileLobby::broadcastToGroup);
        connect(w.broadcastAllAction, &QAction::triggered, this, &ZANMobileLobby::broadcastToEveryone);
    }
    friends->addSeparator();
    friends->addSeparator();
    w.logoutAction = friends->addAction(QStringLiteral("Log&out"));
    w.loginAction = friends->addAction(QStringLiteral("&Login"));
    friends->addSeparator();
    w.exitAction = friends->addAction(QStringLiteral("E&xit"));
    w.exitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    QMenu* status = bar->addMenu(QStringLiteral("Status"));
    // The position in this list stands for the presence: index 0 is 16 and index 3 is 19. There is
    // no action group, so handleStatus itself keeps a single entry ticked.
    w.statusActions.clear();
    for (const char* text : kStatusTexts) {
        QAction* action = status->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &ZANMobileLobby::handleStatus);
        w.statusActions << action;
    }

    QMenu* options = bar->addMenu(QStringLiteral("Options"));
    w.optionActions.clear();
    for (int value = 0; value < 6; ++value) {
        // The texts come from the buttons; the sixth has none.
        const QString text = value < w.siteButtons.size() && w.siteButtons[value] ? w.siteButtons[value]->text()
                                                                                    : QString();
        QAction* action = options->addAction(text);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &ZANMobileLobby::handleOptions);
        w.optionActions << action;
    }
    // The loop above has just made six actions, so these indexes exist. Entries 2 and 4 depend on
    // the WhereIs permission and stay disabled until updateMenus has checked it.
    w.optionActions[2]->setEnabled(false);
    w.optionActions[4]->setEnabled(false);
    if (systemOptions & ZAN_SystemOption::BlockBroadcasts)
        w.optionActions[3]->setChecked(true);
    if (systemOptions & ZAN_SystemOption::OnlineToFriendsOnly)
        w.optionActions[4]->setChecked(true);

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    w.aboutAction = help->addAction(QStringLiteral("About OrvaneGames"));

    QMenu* items = bar->addMenu(QStringLiteral("&Items"));
    items->addSeparator();
    w.sortAscendingAction = items->addAction(QStringLiteral("Sort in &Ascending Order"));
    w.sortDescendingAction = items->addAction(QStringLiteral("Sort in &Descending Order"));
    w.autoSortAction = items->addAction(QStringLiteral("&Automatically Sort Items"));
    w.autoSortAction->setCheckable(true);
    items->addSeparator();
    w.findAction = items->addAction(QStringLiteral("&Find Items"));
    w.findAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));

    connect(w.whereIsAction, &QAction::triggered, this, &ZANMobileLobby::whereIsFriend);
    connect(w.removeFriendAction, &QAction::triggered, this, &ZANMobileLobby::removeFromFriends);
    connect(w.talkAction, &QAction::triggered, this, &ZANMobileLobby::talkToFriend);
    connect(w.addFriendAction, &QAction::triggered, this, &ZANMobileLobby::addNewFriend);
    connect(w.exitAction, &QAction::triggered, this, &QWidget::close);
    connect(w.autoSortAction, &QAction::triggered, this, &ZANMobileLobby::updateSortItems);
    connect(w.findAction, &QAction::triggered, this, &ZANMobileLobby::findItems);
    connect(w.logoutAction, &QAction::triggered, this, &ZANMobileLobby::logout);
    connect(w.loginAction, &QAction::triggered, this, &ZANMobileLobby::relogin);
    connect(w.deleteGroupAction, &QAction::triggered, this, &ZANMobileLobby::removeGroup);
}

void ZANMobileLobby::loginOnlyMenu()
{
    QMenuBar* bar = menuBar();
    bar->clear();
    QMenu* friends = bar->addMenu(QStringLiteral("&Friends"));
    QAction* login = friends->addAction(QStringLiteral("&Login"));
    connect(login, &QAction::triggered, this, &ZANMobileLobby::relogin);
    // Tests the pointer instead of calling widgetWindow, so showing the login menu does not create
    // a widget record. With a record present, updateMenus can go on enabling and disabling the new
    // login action.
    if (m_widgets) {
        // The other actions went with the old menus.
        m_widgets->loginAction = login;
    }
}

// Brings menus, option buttons and font lists in line with the login, permissions, presence and
// option words. The menu actions are set before the site buttons, because those buttons copy their
// state from the actions. Each widget is tested first, so it also works when only some of them
// exist.
void ZANMobileLobby::updateMenus()
{
    LobbyWidgetWindow& w = widgetWindow();
    const uint32_t permits = widgetPermits();
    const ZAN_ClientComm* comm = clientComm();
    const uint32_t presence = comm ? comm->Get_MyOnlineStatus() : 0;
    if (w.loginAction)
        w.loginAction->setEnabled(!loggedIn);
    if (w.logoutAction)
        w.logoutAction->setEnabled(loggedIn);
    QTreeWidgetItem* current = friendsTree.currentItem();
    // An item with a parent is a row below one of the tree's headings; a heading itself has none.
    // Both friend entries need such a row, and the where-is entry needs the permission as well.
    if (w.whereIsAction)
        w.whereIsAction->setEnabled((permits & ZAN_Permit::WhereIs) && current && current->parent());
    if (w.removeFriendAction)
        w.removeFriendAction->setEnabled(current && current->parent());
    if (w.optionActions.size() == 6) {
        if (w.optionActions[2])
            w.optionActions[2]->setEnabled(permits & ZAN_Permit::WhereIs);
        if (w.optionActions[4])
            w.optionActions[4]->setEnabled(permits & ZAN_Permit::WhereIs);
    }
    updateMenuButtons();

    const bool optionChecked[6] = {(systemOptions & ZAN_SystemOption::ShowOnlyOnline) != 0, (systemOptions & ZAN_SystemOption::NoChatSound) == 0,
                                   (systemOptions & ZAN_SystemOption::NoOnlineAnnouncement) == 0, (systemOptions & ZAN_SystemOption::BlockBroadcasts) != 0,
                                   (systemOptions & ZAN_SystemOption::OnlineToFriendsOnly) != 0,  (systemOptions & ZAN_SystemOption::BoldListFont) != 0};
    // setChecked emits toggled but not triggered, and handleOptions is connected to triggered.
    // Refreshing the ticks here therefore sends nothing and cannot loop back.
    for (int i = 0; i < w.optionActions.size() && i < 6; ++i)
        if (w.optionActions[i])
            w.optionActions[i]->setChecked(optionChecked[i]);
    // Turns the presence into an index shared by the status actions and the status buttons: 16 to
    // 19 become 0 to 3, so 18 selects Do Not Disturb. Presence 0, also used when there is no
    // connection object, selects Appear Offline. For other values the index stays -1 and no entry
    // is selected.
    int statusIndex = -1;
    if (presence >= 16 && presence <= 19)
        statusIndex = int(presence) - 16;
    else if (presence == 0)
        statusIndex = 3;
    for (int i = 0; i < w.statusActions.size(); ++i)
        if (w.statusActions[i])
            w.statusActions[i]->setChecked(i == statusIndex);

    for (int i = 0; i < w.siteButtons.size(); ++i) {
        // Without a matching action, for instance before GenerateMenus has run, the button is
        // shown as not selected.
        const bool checked = i < w.optionActions.size() && w.optionActions[i] ? w.optionActions[i]->isChecked()
                                                                                 : false;
        if (w.siteButtons[i])
            w.siteButtons[i]->setSelected(checked, basePointSize);
    }
    for (int i = 0; i < w.statusButtons.size(); ++i)
        if (w.statusButtons[i])
            w.statusButtons[i]->setSelected(i == statusIndex, basePointSize);
    const uint16_t chatBits[] = {ZAN_ChatOption::Emoticons, ZAN_ChatOption::ClickableLinks, ZAN_ChatOption::ExitEntries,
                                 ZAN_ChatOption::TableExitEntries};
    for (int i = 0; i < w.chatButtons.size() && i < 4; ++i)
        if (w.chatButtons[i])
            w.chatButtons[i]->setSelected(chatOptions & chatBits[i], basePointSize);
    // Date and time wins if both bits are set; with neither bit the index is 0, the OFF button.
    const int timeIndex = (chatOptions & ZAN_ChatOption::DateAndTime) ? 1 : (chatOptions & ZAN_ChatOption::TimeOnly) ? 2 : 0;
    for (int i = 0; i < w.timeButtons.size(); ++i)
        if (w.timeButtons[i] && i == timeIndex)
            w.timeButtons[i]->setSelected(true, basePointSize);
    const uint16_t fontBits[] = {ZAN_ChatOption::SenderColours, ZAN_ChatOption::SenderFonts};
    for (int i = 0; i < w.fontButtons.size() && i < 2; ++i)
        if (w.fontButtons[i])
            w.fontButtons[i]->setSelected(chatOptions & fontBits[i], basePointSize);
    // The size index is used without a shift, so it sits in the lowest bits of chatOptions. The
    // name index is shifted down and masked, while the style index is whatever remains above
    // StyleShift and needs no mask.
    if (w.sizeList)
        w.sizeList->setCurrentRow(chatOptions & ZAN_ChatOption::SizeIndex);
    if (w.nameList)
        w.nameList->setCurrentRow(int((chatTextColor >> ZAN_FontKey::NameShift) & ZAN_FontKey::NameRows));
    if (w.styleList)
        w.styleList->setCurrentRow(int(chatTextColor >> ZAN_FontKey::StyleShift));
}

// Ticks the chosen entry and unticks the rest by comparing texts, so the status texts have to
// differ. Choosing the entry that is already ticked makes Qt untick it first, and this loop ticks
// it again. Called directly, with no sender, it does nothing.
void ZANMobileLobby::handleStatus()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !m_widgets)
        return;
    for (const QPointer<QAction>& status : m_widgets->statusActions)
        if (status)
            status->setChecked(status->text() == action->text());
}

// Values outside 0 to 5 give 0, a mask that touches no option.
uint32_t ZANMobileLobby::siteOptionBit(int buttonValue)
{
    return buttonValue >= 0 && buttonValue < 6 ? kSiteOptions[buttonValue].bit : 0;
}

void ZANMobileLobby::handleOptions()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !m_widgets || m_widgets->optionActions.size() != 6)
        return;
    // The entry is found by its text, not by its pointer, and the first match ends the handler.
    // Two options with the same text could not be told apart, and the one earlier in
    // kOptionTestOrder would win.
    for (int value : kOptionTestOrder) {
        QAction* option = m_widgets->optionActions[value];
        if (!option || option->text() != action->text())
            continue;
        const uint32_t mask = kSiteOptions[value].bit;
        const bool checked = action->isChecked();
        // The message carries the one option in mask, while Rcv_SystemOptions gets the whole
        // updated word. Without a connection object nothing is sent, but the local word still
        // changes.
        if (ZAN_ClientComm* comm = clientComm())
            comm->Snd_SystemOptions(mask, checked ? mask : 0);
        systemOptions = checked ? (systemOptions | mask) : (systemOptions & ~mask);
        Rcv_SystemOptions(mask, systemOptions);
        return;
    }
}

// Finds the button through sender(), which is set only during a signal call. The work is in
// handleOptionButton, which can be called directly with a button.
void ZANMobileLobby::handleSlotStatus()
{
    auto* button = qobject_cast<ZANOptionsButton*>(sender());
    if (button)
        handleOptionButton(button);
}

void ZANMobileLobby::handleOptionButton(ZANOptionsButton* button)
{
    // Done before the value and the selection are read, so that both reflect the release.
    button->handleReleased();
    const int value = button->savedValue();
    const bool selected = button->isSelected();
    LobbyWidgetWindow& w = widgetWindow();
    // Status and site option buttons do not act themselves: they trigger the menu action with the
    // same position, so menu and button share handleStatus or handleOptions. Value 18 in group 1
    // triggers status action 2. If the menus were never made, the index test fails and nothing
    // follows.
    switch (button->groupNumber()) {
    case 1:
        if (value >= 16 && value <= 19 && value - 16 < w.statusActions.size() && w.statusActions[value - 16])
            w.statusActions[value - 16]->trigger();
        return;
    case 2:
        if (value >= 0 && value < w.optionActions.size() && w.optionActions[value]) {
            // Set to the button's state first: triggering a checkable action
            // flips it, so it is set to the opposite before the trigger.
            w.optionActions[value]->setChecked(!selected);
            w.optionActions[value]->trigger();
        }
        return;
    default:
        break;
    }
    uint16_t options = 0;
    // The remaining groups change the chat option word. chatOptionsFromGroup receives the current
    // word and fills in options; when it returns false the style stays as it was. The text colour
    // word is passed on unchanged.
    if (chatOptionsFromGroup(*button, chatOptions, &options))
        changeChatStyle(chatTextColor, options);
}

// ---- the friends tree's context menu ----

void ZANMobileLobby::doPopupMenu(const QPoint& pos)
{
    if (!loggedIn)
        return;
    // pos is in the tree's own coordinates, which itemAt takes directly; it is mapped to the
    // screen only when the menu is shown.
    QTreeWidgetItem* item = friendsTree.itemAt(pos);
    const uint32_t permits = widgetPermits();
    // Tested before the player rows below, because a group row has a parent too and would
    // otherwise get a player's menu.
    if (item && item->parent() && item->childCount() > 0) {
        removeGroup(); // a group row: no menu
        return;
    }
    QMenu menu(this);
    if (item && item->parent()) {
        QAction* whereIs = menu.addAction(QStringLiteral("Where is this friend"), this, &ZANMobileLobby::whereIsFriend);
        whereIs->setEnabled(permits >= kWhereIsFromPermits);
        menu.addAction(QStringLiteral("&Remove Friend"), this, &ZANMobileLobby::removeFromFriends);
        const PlayerItem* player = friendsTree.getCurrentPlayerItem();
        // The block and ignore entries are worded for the tree's current player. When there is
        // none, id 0 is looked up instead.
        const uint32_t id = player ? player->userId : 0;
        menu.addAction(friendsTree.isBlocked(id) ? QStringLiteral("Unblock Friend") : QStringLiteral("Block Friend"),
                       this, &ZANMobileLobby::toggleBlockFriend);
        menu.addAction(friendsTree.isIgnored(id) ? QStringLiteral("Unignore Friend")
                                                 : QStringLiteral("Ignore Friend"),
                       this, &ZANMobileLobby::toggleIgnoreFriend);
        menu.addAction(QStringLiteral("Talk to a Friend"), this, &ZANMobileLobby::talkToFriend);
        menu.addAction(QStringLiteral("Add a New Friend "), this, &ZANMobileLobby::addNewFriend);
        if (chatTracker.currentlyChatting())
            menu.addAction(QStringLiteral("Add To Chat"), this, &ZANMobileLobby::addPlayerToChat);
        menu.addAction(QStringLiteral("Delete Group..."), this, &ZANMobileLobby::removeGroup);
        if (permits & ZAN_Permit::Broadcast) {
            menu.addSeparator();
            menu.addAction(QStringLiteral("Broadcast to All Friends"), this, &ZANMobileLobby::broadcastToAllFriends);
        }
        if (permits & ZAN_Permit::RoomBroadcast) {
            menu.addAction(QStringLiteral("Broadcast to a Group"), this, &ZANMobileLobby::broadcastToGroup);
            menu.addAction(QStringLiteral("Broadcast to all"), this, &ZANMobileLobby::broadcastToEveryone);
        }
    } else if (item && friendsTree.isHeadFriends(static_cast<QTTreeWidgetItem*>(item))) {
        menu.addAction(QStringLiteral("Add a New Friend "), this, &ZANMobileLobby::addNewFriend);
        menu.addAction(QStringLiteral("Remove all Friends"), this, &ZANMobileLobby::removeAllFriends);
    } else if (item && friendsTree.isHeadBlocked(static_cast<QTTreeWidgetItem*>(item))) {
        menu.addAction(QStringLiteral("Add a New Blocked Player "), this, &ZANMobileLobby::addNewBlocked);
        menu.addAction(QStringLiteral("Remove all Blocked Players"), this, &ZANMobileLobby::removeAllBlocked);
    } else if (item && friendsTree.isHeadIgnored(static_cast<QTTreeWidgetItem*>(item))) {
        menu.addAction(QStringLiteral("Ignore a new Player "), this, &ZANMobileLobby::addNewIgnored);
        menu.addAction(QStringLiteral("Remove all Ignored Players"), this, &ZANMobileLobby::removeAllIgnored);
    }
    // Reached with an empty menu for a click on no item or on a heading without entries of its
    // own. lastPopupEntries then keeps the texts of the menu shown before.
    if (menu.isEmpty())
        return;
    // Recorded before the menu opens, because exec does not return until the menu is closed.
    // Separators are left out, and the texts keep their ampersand shortcut marks.
    lastPopupEntries.clear();
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            lastPopupEntries << action->text();
    popupMenu(menu, friendsTree.mapToGlobal(pos));
}

void ZANMobileLobby::popupMenu(QMenu& menu, const QPoint& at)
{
    // A hook that is set replaces the display completely, so the blocking exec is not reached. The
    // menu is a local object of doPopupMenu, so a hook may use it during the call but must not
    // keep the reference.
    if (popupMenuHook) {
        popupMenuHook(menu);
        return;
    }
    menu.exec(at);
}
