// The friends window's widget pages: the main page (top buttons, trees, chat
// box, roster buttons, chat line) and the settings page (status, site
// options, chat font and colour, time stamps, what chat shows), their sizing,
// the page toggles and the chat font setters. The window is never shown; the
// pages exist because other operations read and write their widgets.

#include "zanmobilefriends.h"

#include "modaldialogs.h"

#include "zan_friendscomm.h"
#include "zan_wirewords.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScroller>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char kFramedButtonStyle[] =
    "border-style: outset; border-width: 2px; border-radius: 4px; border-color: black; padding: 6px;";

QFont fontOfSize(QFont font, int points)
{
    // Qt does not accept a point size of zero or less, hence the floor of 1. A width of 39 gives
    // 39 / 40 = 0 in pointSizeForWidth, and that 0 becomes 1 here.
    font.setPointSize(points > 0 ? points : 1);
    return font;
}

} // namespace

// Integer division in three bands, so the result drops at each edge instead of growing steadily:
// 1100 gives 27, 1101 gives 13, 1400 gives 17 and 1401 gives 7. A width below 40 gives 0, which
// fontOfSize raises to 1.
int ZANMobileFriends::pointSizeForWidth(int availableWidth)
{
    if (availableWidth < 1101)
        return availableWidth / 40;
    if (availableWidth <= 1400)
        return availableWidth / 80;
    return availableWidth / 200;
}

// The screen the window would open on; the primary one while it has none.
static QRect availableArea(const QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

void ZANMobileFriends::setMainLayout()
{
    widgetPointSize = pointSizeForWidth(availableArea(this).width());
    // Built once: the pages' buttons are listed by group and connected to
    // this window, so a second build would leave freed buttons behind.
    if (!pages.stack)
        buildWidgetPages();
    else
        resetPageState();
    // Comes after the build, because resizeWindow reaches the option and roster buttons only once
    // pages.stack exists. On a later login it fits the kept pages to the screen as it is then.
    resizeWindow();
    setWindowTitle(tr("Orvane Friends"));
}

// Creates the empty group boxes first, lets the create methods fill them, then places them on two
// pages. pages.stack is set near the start, and the rest of the window tests it to know whether
// the pages exist, so this method must run to its end.
void ZANMobileFriends::buildWidgetPages()
{
    auto* central = new QWidget(this);
    pages.stack = new QStackedWidget(central);
    // Both names must point to the same stack: returnToMain tests and uses stackedPages, the other
    // methods pages.stack.
    stackedPages = pages.stack;

    // These widgets are held by the window, not allocated here. The layouts later move the trees
    // and the chat box under pages.mainBox. Being destroyed before the window's child widgets,
    // they leave that parent by themselves, so Qt does not delete them a second time.
    chatTree.setParent(this);
    friendsTree.setParent(this);
    chatInputLine.setParent(this);
    chatBox.setParent(this);
    chatTitleLabel.setParent(this, widgetPointSize);
    chatTracker.setBaseParent(this);
    chatTitleLabel.Disable();

    // Addresses of the fields, not their values, so that the loop can store a new box in each. A
    // box added to the pages must be listed here, since each create method expects its box to
    // exist.
    QGroupBox** boxes[] = {&pages.menuBox,         &pages.statusLineBox,  &pages.mainBox,       &pages.entryBox,
                           &pages.rosterButtonsBox, &pages.returnBox,     &pages.onlineStatusBox,
                           &pages.siteOptionsBox,  &pages.fontOptionsBox, &pages.showInChatBox,
                           &pages.timestampsBox,   &pages.customFontsBox};
    for (QGroupBox** box : boxes)
        *box = new QGroupBox(this);

    createMenuGroupBox();
    // The status line is built but placed on no page.
    createStatusLine();
    pages.statusLineBox->hide();

    createMainBox();
    createEntryBox();

    auto* mainPage = new QWidget(this);
    auto* mainLayout = new QVBoxLayout(mainPage);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(pages.menuBox);
    mainLayout->addWidget(pages.mainBox);
    mainLayout->addWidget(pages.entryBox);
    // The first widget added takes index 0, the number resetPageState and returnToMain use to come
    // back to this page. The settings page, added later, gets index 1.
    pages.stack->addWidget(mainPage);

    createReturnLabelBox();
    createOnlineStatusBox();
    createSiteOptionsBox();
    createFontOptionsBox();
    createChatOptionsBox();
    createTimestampOptionsBox();
    createCustomFontsAndColors();

    auto* settingsPage = new QWidget(this);
    settingsPage->setStyleSheet(QStringLiteral("background-color:white;"));
    auto* settingsGrid = new QGridLayout(settingsPage);
    settingsGrid->addWidget(pages.returnBox, 0, 0, 1, 2);
    settingsGrid->addWidget(pages.onlineStatusBox, 1, 0);
    settingsGrid->addWidget(pages.siteOptionsBox, 1, 1);
    settingsGrid->addWidget(pages.fontOptionsBox, 2, 0, 1, 2);
    settingsGrid->addWidget(pages.timestampsBox, 3, 0, 1, 2);
    settingsGrid->addWidget(pages.showInChatBox, 4, 0, 1, 2);
    settingsGrid->addWidget(pages.customFontsBox, 5, 0, 1, 2);
    auto* scroll = new QScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(500);
    scroll->setWidget(settingsPage);
    pages.stack->addWidget(scroll);

    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->addWidget(pages.stack);
    setCentralWidget(central);
    pages.stack->setCurrentIndex(0);

    QScroller::grabGesture(friendsTree.viewport(), QScroller::LeftMouseButtonGesture);
    QScroller::grabGesture(chatBox.viewport(), QScroller::LeftMouseButtonGesture);

    friendsTree.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&friendsTree, &QWidget::customContextMenuRequested, this, &ZANMobileFriends::doPopupMenu);
    refreshOptionButtons();
}

// A later login starts from the pages as a fresh build would show them, the
// option buttons following the words the window keeps.
void ZANMobileFriends::resetPageState()
{
    pages.stack->setCurrentIndex(0);
    friendsTree.show();
    chatTree.hide();
    pages.rosterButtonsBox->hide();
    chatBox.show();
    // The two toggles take their state from what is hidden, not from the button texts. The texts
    // are therefore reset together with the hiding above; otherwise a press would act on one state
    // while the button named the other.
    pages.topButtons[0]->setText(tr("See Chats"));
    pages.topButtons[1]->setText(tr("Edit Friends"));
    // The size index shares chatOptions with other option bits, so it is masked out first. An
    // index past the end of the list clears the selection with -1, as a fresh build would leave
    // it; selectChatOptionRows picks row 0 in that case.
    const int sizeRow = chatOptions & ZAN_ChatOption::SizeIndex;
    pages.sizeList->setCurrentRow(sizeRow < pages.sizeList->count() ? sizeRow : -1);
    refreshOptionButtons();
}

// Texts and handlers are two tables read by the same index, which is also the button's place in
// pages.topButtons. A button inserted before the others would shift indexes 0 and 1, whose texts
// the toggles rewrite, and 3, which is connected by itself below.
void ZANMobileFriends::createMenuGroupBox()
{
    const QString texts[5] = {tr("See Chats"), tr("Edit Friends"), tr("Settings"), tr("Login"), tr("Logout")};
    void (ZANMobileFriends::*handlers[5])() = {&ZANMobileFriends::setOnlineFriends,
                                                &ZANMobileFriends::toggleAddPlayersButton,
                                                &ZANMobileFriends::goSettings, nullptr, &ZANMobileFriends::logout};
    auto* row = new QHBoxLayout(pages.menuBox);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        auto* button = new ZANPushButton();
        button->setParent(texts[i], this, widgetPointSize);
        row->addWidget(button);
        pages.topButtons[i] = button;
        if (handlers[i])
            connect(button, &QAbstractButton::released, this, handlers[i]);
    }
    // The login button's handler answers whether the login went through.
    connect(pages.topButtons[3], &QAbstractButton::released, this, [this] { relogin(); });
}

// The row built here holds four widgets side by side, and hiding decides what is seen: friendsTree
// or chatTree, and chatBox or the roster buttons. setOnlineFriends swaps the first pair,
// toggleAddPlayersButton the second.
void ZANMobileFriends::createMainBox()
{
    const QString texts[6] = {tr("Add a new Friend"),   tr("Block a Player"),     tr("Ignore a Player"),
                              tr("Remove all Friends"), tr("Remove all Blocked"), tr("Remove all Ignored")};
    void (ZANMobileFriends::*handlers[6])() = {
        &ZANMobileFriends::addNewFriend,     &ZANMobileFriends::addNewBlocked,    &ZANMobileFriends::addNewIgnored,
        &ZANMobileFriends::removeAllFriends, &ZANMobileFriends::removeAllBlocked, &ZANMobileFriends::removeAllIgnored};
    auto* grid = new QGridLayout(pages.rosterButtonsBox);
    for (int i = 0; i < 6; ++i) {
        auto* button = new ZANPushButton();
        button->setParent(texts[i], this, widgetPointSize);
        // Fills down the columns: i % 3 is the row and i / 3 the column. Index 1, Block a Player,
        // lands in row 1 of column 0, and index 4, Remove all Blocked, beside it in row 1 of
        // column 1.
        grid->addWidget(button, i % 3, i / 3);
        pages.rosterButtons[i] = button;
        connect(button, &QAbstractButton::clicked, this, handlers[i]);
    }
    auto* filler = new QWidget(pages.rosterButtonsBox);
    filler->setSizePolicy(QSizePolicy::Expanding, filler->sizePolicy().verticalPolicy());
    filler->setStyleSheet(QStringLiteral("border-width:0px;"));
    grid->addWidget(filler, 3, 0, 1, 2);
    // The object name lets the style sheet address this box alone. Without the selector, the
    // background and border would pass down to the buttons inside.
    pages.rosterButtonsBox->setObjectName(QStringLiteral("ButtonsBox"));
    pages.rosterButtonsBox->setStyleSheet(
        QStringLiteral("#ButtonsBox{background-color:rgb(218,233,254);border:1px solid black;}"));

    chatBox.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chatBox.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chatBox.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* row = new QHBoxLayout(pages.mainBox);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(&friendsTree);
    row->addWidget(&chatTree);
    row->addWidget(&chatBox);
    row->addWidget(pages.rosterButtonsBox);
    pages.rosterButtonsBox->hide();
    chatTree.hide();
}

void ZANMobileFriends::createReturnLabelBox()
{
    returnLabel.setParent(this, widgetPointSize);
    returnLabel.QLabel::setText(tr("<--  Return to Friends"));
    returnLabel.setStyleSheet(QStringLiteral("border:none;"));
    returnLabel.setFont(fontOfSize(returnLabel.font(), 16));
    auto* row = new QHBoxLayout(pages.returnBox);
    row->addWidget(&returnLabel);
}

namespace {

struct OptionButtonRow
{
    const char* text;
    int value;
};

// Makes one button for each row and stores it in out, in the order of the rows; the caller's array
// must have room for them. group is the key under which resizeWindow looks for the buttons in
// buttonList, so a new group number must be added to the sum there.
void addOptionButtons(ZANMobileFriends* window, QGroupBox* box, QBoxLayout* layout, ZANOptionsButton** out,
                      bool exclusive, short group, std::initializer_list<OptionButtonRow> rows)
{
    int i = 0;
    for (const OptionButtonRow& row : rows) {
        auto* button = new ZANOptionsButton();
        button->setUpButton(exclusive, ZANMobileFriends::tr(row.text), group, row.value, window, 24);
        // A null layout means that the caller places the buttons itself, as createChatOptionsBox
        // does with its grid. The box becomes their parent here, so it still owns them.
        if (layout)
            layout->addWidget(button);
        else
            button->setParent(box);
        out[i++] = button;
    }
}

QVBoxLayout* columnOf(QGroupBox* box)
{
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

void ZANMobileFriends::createOnlineStatusBox()
{
    QVBoxLayout* column = columnOf(pages.onlineStatusBox);
    addOptionButtons(this, pages.onlineStatusBox, column, pages.statusButtons, true, 1,
                     {{"Online", 16}, {"Busy", 17}, {"Do Not Disturb", 18}, {"Appear Offline", 19}});
    column->addStretch();
    pages.onlineStatusBox->setFont(fontOfSize(QFont(), 48));
}

void ZANMobileFriends::createSiteOptionsBox()
{
    QVBoxLayout* column = columnOf(pages.siteOptionsBox);
    addOptionButtons(this, pages.siteOptionsBox, column, pages.siteOptionButtons, false, 2,
                     {{"Show Only Online", 0},
                      {"Sound for All Chats", 1},
                      {"Announce Friend Online", 2},
                      {"Block All Broadcasts", 3},
                      {"Online to Friends Only", 4}});
    column->addStretch();
}

void ZANMobileFriends::createChatOptionsBox()
{
    addOptionButtons(this, pages.showInChatBox, nullptr, pages.showInChatButtons, false, 3,
                     {{"Emoticons", 0}, {"Clickable URLs", 1}, {"Exit and Entries", 2}, {"Table Exit and Entries", 3}});
    auto* grid = new QGridLayout(pages.showInChatBox);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(pages.showInChatButtons[i], i / 2, i % 2);
    pages.showInChatBox->setStyleSheet(QStringLiteral("background-color:white"));
    pages.showInChatBox->setTitle(tr("Show in Chat"));
    pages.showInChatBox->setFont(fontOfSize(pages.showInChatBox->font(), 14));
}

void ZANMobileFriends::createTimestampOptionsBox()
{
    auto* row = new QHBoxLayout(pages.timestampsBox);
    addOptionButtons(this, pages.timestampsBox, row, pages.timestampButtons, true, 4,
                     {{"OFF", 0}, {"Date and Time", 1}, {"Time Only", 2}});
    pages.timestampsBox->setTitle(tr("Timestamps"));
    pages.timestampsBox->setFont(fontOfSize(pages.timestampsBox->font(), 14));
}

void ZANMobileFriends::createCustomFontsAndColors()
{
    auto* row = new QHBoxLayout(pages.customFontsBox);
    addOptionButtons(this, pages.customFontsBox, row, pages.customFontButtons, false, 5,
                     {{"Player's Colors", 0}, {"Player's Fonts", 1}});
    pages.customFontsBox->setTitle(tr("Custom Font and Colors"));
    pages.customFontsBox->setFont(fontOfSize(pages.customFontsBox->font(), 14));
}

void ZANMobileFriends::createFontOptionsBox()
{
    const QString labelStyle = QStringLiteral("font-size: %1pt;").arg(widgetPointSize);
    auto* sizeLabel = new QLabel(tr("Size:"), this);
    auto* fontLabel = new QLabel(tr("Font:"), this);
    auto* styleLabel = new QLabel(tr("Font style:"), this);
    for (QLabel* label : {sizeLabel, fontLabel, styleLabel})
        label->setStyleSheet(labelStyle);

    // The row number is the size index itself: the rows follow global_FontSizes, and chatOptions
    // keeps the index. Sorting this list would make it disagree with renderChatLine, which looks
    // up the same index in global_FontSizes.
    pages.sizeList = new QListWidget(this);
    for (int size : global_FontSizes)
        pages.sizeList->addItem(QString::number(size));
    const int sizeRow = chatOptions & ZAN_ChatOption::SizeIndex;
    if (sizeRow < pages.sizeList->count())
        pages.sizeList->setCurrentRow(sizeRow);
    pages.sizeList->setStyleSheet(QStringLiteral("font-size:%1pt;height:6em;").arg(widgetPointSize));
    pages.sizeList->setMaximumWidth(166);
    pages.sizeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    pages.fontList = new QListWidget(this);
    // Both name lists run on in one widget, so a row is one continuous font index. If the first
    // list had 10 names, row 12 would be entry 2 of the second; renderChatLine splits the index in
    // the same way.
    pages.fontList->addItems(global_FontNames);
    pages.fontList->addItems(global_FontNames2);
    pages.fontList->setStyleSheet(QStringLiteral("font-size:%1pt;height:11em;width:35em;").arg(widgetPointSize));
    pages.fontList->setMinimumWidth(400);
    pages.fontList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages.fontList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    pages.styleList = new QListWidget(this);
    pages.styleList->addItems(global_FontStyles);
    pages.styleList->setStyleSheet(QStringLiteral("font-size:%1pt;height:6em;width:5em;").arg(widgetPointSize));
    pages.styleList->setMaximumWidth(200);
    pages.styleList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    pages.pickColorButton = new QPushButton(tr("Pick Color"), this);
    pages.pickColorButton->setStyleSheet(QLatin1String(kFramedButtonStyle));
    sampleLabel.setText(QStringLiteral("AaBbYyZz01234567890"));

    // clicked comes only from the member's own click. Rows chosen by setCurrentRow, for instance
    // after a report from the server, do not raise it, so such a report does not run these
    // setters.
    connect(pages.sizeList, &QAbstractItemView::clicked, this, &ZANMobileFriends::setUserFontSize);
    connect(pages.fontList, &QAbstractItemView::clicked, this, &ZANMobileFriends::setUserFontName);
    connect(pages.styleList, &QAbstractItemView::clicked, this, &ZANMobileFriends::setUserFontStyle);
    connect(pages.pickColorButton, &QAbstractButton::released, this, &ZANMobileFriends::getColorChoiceDialog);

    auto* grid = new QGridLayout(pages.fontOptionsBox);
    grid->addWidget(sizeLabel, 0, 0);
    grid->addWidget(fontLabel, 0, 1);
    grid->addWidget(styleLabel, 0, 2);
    grid->addWidget(pages.sizeList, 1, 0);
    grid->addWidget(pages.fontList, 1, 1);
    grid->addWidget(pages.styleList, 1, 2);
    grid->addWidget(pages.pickColorButton, 2, 0);
    grid->addWidget(&sampleLabel, 2, 1, 1, 2);
}

// Hands out plain pointers; the window keeps the ownership, and they are good only as long as it
// lives. Before the pages are built, parts.pages is null.
QT_ClientWindow::WidgetWindowParts ZANMobileFriends::widgetParts() const
{
    WidgetWindowParts parts;
    parts.pages = pages.stack;
    for (int i = 0; i < 5; ++i)
        parts.topButtons[i] = pages.topButtons[i];
    parts.rosterButtonsBox = pages.rosterButtonsBox;
    parts.sortAscending = actions.sortAscending;
    parts.sortDescending = actions.sortDescending;
    parts.sortMode = actions.sortMode;
    return parts;
}

void ZANMobileFriends::resizeWindow()
{
    // Fixing the size below resizes the window, which calls here again.
    static thread_local bool resizing = false;
    if (resizing)
        return;
    resizing = true;
    const QRect area = availableArea(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The width stays as it is, and the height is fixed at half of the screen's usable height:
    // 1080 gives 540.
    setFixedSize(width(), area.height() / 2);
    widgetPointSize = pointSizeForWidth(area.width());
    const int points = widgetPointSize;
    const QRect own = rect();
    friendsTree.setSize(area, own, points);
    chatTree.setSize(area, own, points);
    chatInputLine.setSize(area, own, int(points * 1.5));
    chatBox.setSize(area, own, points);
    chatTitleLabel.setSize(QSize(200, 25), own, points);
    returnLabel.setSize(QSize(200, 25), own, points);
    if (pages.stack) {
        for (ZANOptionsButton* button : buttonList.value(1) + buttonList.value(2) + buttonList.value(3)
                                            + buttonList.value(4) + buttonList.value(5)) {
            // Only this window's: the lobby keeps option buttons of the same groups.
            if (button && button->window() == this)
                button->setSize(area, own, points);
        }
        for (ZANPushButton* button : pages.rosterButtons)
            button->setSize(area, own, points);
        const QFont titled = fontOfSize(pages.timestampsBox->font(), points);
        for (QGroupBox* box : {pages.timestampsBox, pages.showInChatBox, pages.customFontsBox})
            box->setFont(titled);
    }
    // There must be no return between setting the flag and this line. Left set, it would make each
    // later call in the thread return at once.
    resizing = false;
}

// The first press after a build finds chatTree hidden, so showChats is true: the button changes to
// See Friends, ShowOnlyOnline is sent as off and the trees swap. The next press undoes this. The
// button names the view a press leads to, not the one on the page.
void ZANMobileFriends::setOnlineFriends()
{
    if (!pages.stack)
        return;
    // The trees follow the member's choice at once; the option bit only
    // when the server was told.
    const bool showChats = chatTree.isHidden();
    pages.topButtons[0]->setText(showChats ? tr("See Friends") : tr("See Chats"));
    sendOwnSystemOption(ZAN_SystemOption::ShowOnlyOnline, !showChats);
    friendsTree.setHidden(showChats);
    chatTree.setHidden(!showChats);
}

void ZANMobileFriends::toggleAddPlayersButton()
{
    if (!pages.stack)
        return;
    // Hidden means hidden on its page: the window itself is never shown.
    QGroupBox* box = pages.rosterButtonsBox;
    box->setHidden(!box->isHidden());
    chatBox.setHidden(!box->isHidden());
    if (box->isHidden()) {
        pages.topButtons[1]->setText(tr("Edit Friends"));
        return;
    }
    friendsTree.show();
    chatTree.hide();
    resizeWindow();
    pages.topButtons[1]->setText(tr("Hide Friends"));
}

// ---------------------------------------------------------------- chat font and colour

bool ZANMobileFriends::changeChatStyle(uint32_t fontWord, uint16_t options)
{
    // The words are the server's: a choice that cannot reach it changes
    // nothing here either.
    if (!canSendOwnRequests())
        return false;
    // friendsComm() needs no test here, because canSendOwnRequests has already found the object.
    // Both words travel together, so a caller that changes one must pass the present value of the
    // other.
    friendsComm()->Snd_SetChatOptions(fontWord, options);
    chatTextColor = fontWord;
    chatOptions = options;
    return true;
}

// Turns the two stored words back into list rows. A size or font index outside its list falls back
// to row 0.
void ZANMobileFriends::selectChatOptionRows()
{
    if (!pages.stack)
        return;
    const int sizeRow = chatOptions & ZAN_ChatOption::SizeIndex;
    pages.sizeList->setCurrentRow(sizeRow < pages.sizeList->count() ? sizeRow : 0);
    const int fontRow = int((chatTextColor >> ZAN_FontKey::NameShift) & ZAN_FontKey::NameRows);
    pages.fontList->setCurrentRow(fontRow < pages.fontList->count() ? fontRow : 0);
    pages.styleList->setCurrentRow(int(chatTextColor >> ZAN_FontKey::StyleShift));
}

void ZANMobileFriends::Rcv_SetChatOptions(uint32_t fontWord, uint16_t options)
{
    // The base class goes first: the rows are read from the stored words, not from these
    // arguments.
    QT_ClientWindow::Rcv_SetChatOptions(fontWord, options);
    selectChatOptionRows();
}
