// The lobby window's widget dialogs and actions: the login dialog, the
// friends tree's clicks and choices, the add, block, ignore and group
// dialogs, the font and colour choices. Like the pages they belong to, they
// run only from the widget window; each may be called at any time.

#include "zanlobbywidgets.h"

#include "zan_clientcomm.h"
#include "zan_lobbycomm.h"
#include "modaldialogs.h"
#include "zan_settings.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Set on the whole login dialog, so its children take over the large white-on-blue text unless
// they carry a style of their own.
const char kDialogStyle[] = "font-size:24pt;vertical-align:middle;background-color: rgb(0,36,135);"
                            "color: rgb(255,255,255);font-weight:normal;";
// Set on each edit itself, which outranks the dialog's style; without it the typed text would be
// white on blue like the labels.
const char kEditStyle[] = "width:10em;height:2em;font-size: 24pt;background-color:#ffffff;color:#000000;"
                          "border:2px inset #888888";

} // namespace

// ---- login ----

bool ZANMobileLobby::getUsernamePassword(bool ignoreAutoLogin)
{
    settings.setAutoLogin(true);
    // connectToServer and relogin both pass true, so for them this shortcut is never taken and the
    // dialog shows whatever the auto login setting says.
    if (!ignoreAutoLogin && settings.autoLogin())
        return true; // the saved name and password stand

    QDialog dialog(this);
    dialog.resize(300, 100);
    dialog.setObjectName(QStringLiteral("myDialog"));
    dialog.setStyleSheet(QString::fromLatin1(kDialogStyle));
    keepOnTop(dialog);
    dialog.setWindowTitle(QStringLiteral("Login to OrvaneGames"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("Login to OrvaneGames")));
    // Prefilled from the store, so a member whose details were saved only has to press OK. The
    // edits are made without a parent, but addRow hands them to the dialog: they are freed with it
    // and can still be read after runModal returns.
    auto* user = new QLineEdit(settings.username());
    user->setObjectName(QStringLiteral("loginName"));
    auto* password = new QLineEdit(settings.password());
    password->setObjectName(QStringLiteral("loginPassword"));
    password->setEchoMode(QLineEdit::Password);
    // The echo mode only masks what is drawn. The hints ask an on-screen keyboard not to predict
    // the password or keep it in its own dictionary.
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    user->setStyleSheet(QString::fromLatin1(kEditStyle));
    password->setStyleSheet(QString::fromLatin1(kEditStyle));
    form->addRow(QStringLiteral("Username"), user);
    form->addRow(QStringLiteral("Password"), password);
    auto* save = new QCheckBox(QStringLiteral("Save Username and Password"));
    save->setObjectName(QStringLiteral("loginSave"));
    save->setChecked(true);
    form->addRow(save);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    buttons->setStyleSheet(QStringLiteral("left:0px;background-color:green;"));
    // The box lists its buttons by role, accept before reject, so index 0 is OK and index 1 is
    // Cancel. The size test keeps both indexes in range.
    const QList<QAbstractButton*> list = buttons->buttons();
    if (list.size() >= 2) {
        list[0]->setStyleSheet(QStringLiteral("width:5em;font-size:24pt;background-color:#eeeeee;margin-right:50px;"
                                              "color:#000000;height:2em;line-height:2em;border:4px outset #888888"));
        list[1]->setStyleSheet(QStringLiteral("width:5em;font-size:24pt;background-color:#eeeeee;color:#000000;"
                                              "margin-right:20px;height:2em;line-height:2em;border:4px outset #888888"));
    }
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    // Everything below runs only after OK. A cancelled dialog leaves the stored name and password,
    // and a pair typed earlier, as they were.
    if (runModal(dialog) != QDialog::Accepted) {
        showMessageToUser(QTMessageType(0), QStringLiteral("System Message"), QStringLiteral("User Cancelled Login"));
        return false;
    }
    // The name and password reach the store only when the member asked to
    // save them; otherwise they go to the connection from memory, and what
    // the store held before is gone with the save option.
    settings.setSaveUserOption(save->isChecked());
    LobbyWidgetWindow& w = widgetWindow();
    if (save->isChecked()) {
        settings.setUsername(user->text());
        settings.setPassword(password->text());
        // connectToServer and relogin prefer the typed pair while this flag is set, so it must
        // drop here, or a pair typed earlier would win over the one just saved. Clearing the
        // strings also takes the old password out of these fields.
        w.typedCredentials = false;
        w.typedUser.clear();
        w.typedPassword.clear();
    } else {
        // The flag, not the text, tells that the pair counts: a name or password left empty here
        // is still used in place of the stored one.
        w.typedCredentials = true;
        w.typedUser = user->text();
        w.typedPassword = password->text();
    }
    return true;
}

// Asks for the credentials, then starts the connection with them; startConnection comes through
// here. The return value tells only whether the start succeeded. The room is entered later, from
// the event InitializeLobby posts.
bool ZANMobileLobby::connectToServer()
{
    getUsernamePassword(true);
    // m_widgets may still be null, and then there can be no typed pair, so the store is read.
    const bool inMemory = m_widgets && m_widgets->typedCredentials;
    // The converted strings are kept in named arrays because the call below gets bare pointers
    // into them; they have to live until it returns.
    const QByteArray user = ZAN_Text::toLocal8Bit((inMemory ? m_widgets->typedUser : settings.username()));
    const QByteArray password = ZAN_Text::toLocal8Bit((inMemory ? m_widgets->typedPassword : settings.password()));
    const QByteArray host = ZAN_Text::toLocal8Bit(getLobbyServerAddress());
    // This stops a connection that is still open, with its games, before it starts the new one,
    // and cleans up after itself if the start fails. The port is cut to 16 bits.
    return InitializeZANCommunications(user.constData(), password.constData(), 2, host.constData(),
                                       static_cast<unsigned short>(settings.portToInit()));
}

// Does the work of connectToServer itself, since calling that would open the login dialog a second
// time. Unlike connectToServer it looks at the dialog's answer, and a cancelled login leaves any
// running connection and loggedIn untouched.
bool ZANMobileLobby::relogin()
{
    if (getUsernamePassword(true)) {
        // The dialog ran once; connecting must not ask again.
        const bool inMemory = m_widgets && m_widgets->typedCredentials;
        const QByteArray user = ZAN_Text::toLocal8Bit((inMemory ? m_widgets->typedUser : settings.username()));
        const QByteArray password = ZAN_Text::toLocal8Bit((inMemory ? m_widgets->typedPassword : settings.password()));
        const QByteArray host = ZAN_Text::toLocal8Bit(getLobbyServerAddress());
        if (InitializeZANCommunications(user.constData(), password.constData(), 2, host.constData(),
                                        static_cast<unsigned short>(settings.portToInit()))) {
            // Has to come after the start: InitializeZANCommunications stops an earlier connection
            // first, and StopZANCommunications sets loggedIn to false.
            loggedIn = true;
            return true;
        }
        // The failed start has already torn the connection down, so only the menu and the buttons
        // are left to bring in line.
        loginOnlyMenu();
        loggedIn = false;
        updateMenuButtons();
        return false;
    }
    loginOnlyMenu();
    return false;
}

// Ends the session but keeps the window. With loggedIn false, closing the window afterwards leaves
// closeDownLobby early, without its three seconds of event handling.
void ZANMobileLobby::logout()
{
    loggedIn = false;
    updateMenuButtons();
    chatTracker.clearChats();
    // Also retires the games, empties the tables and drops the starts still pending, so none of
    // that needs doing here.
    StopZANCommunications();
    loginOnlyMenu();
    // closeDownLobby writes under the same key, so the position saved last is the one that stays.
    settings.saveMainWindowSettings(QStringLiteral("LobbyWindow"), size(), pos());
}

void ZANMobileLobby::startFriends()
{
    if (mobileFriends)
        mobileFriends->loginToFriendsServer();
}

// ---- the friends and chat trees ----

void ZANMobileLobby::openChatOrChoice(QTTreeWidget& tree, QTreeWidgetItem* item)
{
    // Set on friendsTree even when the click came from chatTree, because getUserChoiceDialog looks
    // the player up in friendsTree as well.
    friendsTree.setCurrentPlayerName(item->text(0));
    PlayerItem* player = tree.FindPlayerName(item->text(0));
    // A name the tree does not know gets a default index, so the tracker is never asked about a
    // null player.
    const ChatIndexType open = player ? chatTracker.openChatExists(player) : ChatIndexType();
    if (!open.isNone())
        chatTracker.showChat(open);
    else
        getUserChoiceDialog(item);
}

// Only a row with a parent and no children is taken for a player. A top-level row, or one with
// children, folds or unfolds instead, and while logged out a click does nothing.
void ZANMobileLobby::friendsTreeClick(QTreeWidgetItem* item)
{
    if (!loggedIn || !item)
        return;
    if (item->parent() && item->childCount() == 0)
        openChatOrChoice(friendsTree, item);
    else
        item->setExpanded(!item->isExpanded());
}

void ZANMobileLobby::chatTreeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const ZAN_ClientComm* comm = clientComm();
    // Without a connection there is no own name to compare with, and the test below is skipped.
    // The name is held as local 8-bit text, so it is converted before the comparison.
    const char* nick = comm ? comm->Get_MyNick() : nullptr;
    if (nick && item->text(0) == ZAN_Text::fromLocal8Bit(nick)) {
        showMessageToUser(QTMessageType(3), QStringLiteral("System"), QStringLiteral("You cannot chat with yourself."));
        return;
    }
    // Comes after the own-name test, so a click on oneself is answered with the message even
    // before loggedIn is set.
    if (!loggedIn)
        return;
    if (item->parent() && item->childCount() == 0)
        openChatOrChoice(chatTree, item);
    else
        item->setExpanded(!item->isExpanded());
}

// Shows a frameless row of picture buttons beside the clicked row and acts once it has closed. The
// choice fields are members that outlive the call, so they are reset first; otherwise a choice
// from an earlier dialog would be carried out again.
void ZANMobileLobby::getUserChoiceDialog(QTreeWidgetItem* item)
{
    whereIsChoice = blockChoice = ignoreChoice = removeChoice = 0;
    PlayerItem* player = item ? friendsTree.FindPlayerName(item->text(0)) : nullptr;
    // The id stays 0 when there is no item or friendsTree does not hold the name.
    const uint32_t id = player ? player->userId : 0;

    QDialog dialog(this, Qt::SplashScreen | Qt::FramelessWindowHint);
    dialog.setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(&dialog);
    // Adds each button to the row as it is made, so the order of the calls below is the order on
    // screen, left to right.
    auto make = [&](const char* name, const char* picture) {
        auto* button = new QPushButton(&dialog);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(QIcon(QString::fromLatin1(picture)));
        row->addWidget(button);
        return button;
    };
    QPushButton* chat = make("choiceChat", ":/chat-48-icon.png");
    QPushButton* whereIs = make("choiceWhereIs", ":/FAQ-48-icon.png");
    QPushButton* block = make("choiceBlock", friendsTree.isBlocked(id) ? ":/unblock-48-icon.png" : ":/block-48-icon.png");
    QPushButton* ignore =
        make("choiceIgnore", friendsTree.isIgnored(id) ? ":/unignore-48-icon.png" : ":/ignore-48-icon.png");
    QPushButton* remove = make("choiceRemove", ":/remove-48-icon.png");
    QPushButton* closeButton = make("choiceClose", ":/xClose-48-icon.png");
    const ZAN_ClientComm* comm = clientComm();
    const bool self = comm && player && player->userId == comm->m_nMyId;
    // Chat is offered only for a player found in friendsTree, with status 16 or 17, who is not the
    // member himself. Status 17 with another id shows the button; status 0, or one's own id, hides
    // it.
    chat->setVisible(player && (player->onlineStatus == 16 || player->onlineStatus == 17) && !self);
    chat->setStyleSheet(QStringLiteral("border-width:0px;"));
    closeButton->setStyleSheet(QStringLiteral("border-width:0px;"));
    whereIs->setStyleSheet(QStringLiteral("border-width:0px"));
    connect(whereIs, &QPushButton::clicked, this, &ZANMobileLobby::returnWhereIs);
    connect(block, &QPushButton::clicked, this, &ZANMobileLobby::returnBlockFriend);
    connect(ignore, &QPushButton::clicked, this, &ZANMobileLobby::returnIgnoreFriend);
    connect(remove, &QPushButton::clicked, this, &ZANMobileLobby::returnRemoveFriend);
    // Qt emits released before clicked, both while handling the same mouse release. Accepting only
    // marks the dialog as done, so the slots connected to clicked above still run before the
    // choices are read below.
    for (QPushButton* b : {whereIs, block, ignore, remove})
        connect(b, &QPushButton::released, &dialog, &QDialog::accept);
    // Chat sets no choice field: an accepted dialog with all four still at 0 ends in talkToFriend.
    connect(chat, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    // visualItemRect is measured in the viewport, not the tree, so the viewport does the mapping.
    // A row at (0,40), 200 wide, has its top right at (199,40); with the viewport at (500,300) on
    // screen the dialog moves to (699,340).
    if (item && item->treeWidget())
        dialog.move(item->treeWidget()->viewport()->mapToGlobal(item->treeWidget()->visualItemRect(item).topRight()));

    if (runModal(dialog) != QDialog::Accepted)
        return;
    if (whereIsChoice) {
        whereIsFriend();
    } else if (blockChoice) {
        friendsTree.isBlocked(id);
    } else if (ignoreChoice) {
        friendsTree.isIgnored(id);
    } else if (removeChoice) {
        // Fetched only now, because the connection may have ended while the dialog was open.
        if (ZAN_LobbyComm* lobby = lobbyComm())
            lobby->Snd_Ask2RemoveFriendId(id);
    } else {
        talkToFriend();
    }
}

// ---- small dialogs ----

int ZANMobileLobby::promptAreYouSure(QString title, QString text)
{
    QDialog dialog(this);
    dialog.resize(300, 100);
    dialog.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    dialog.setStyleSheet(QStringLiteral("font-size:%1px;vertical-align:middle;font-weight:normal;").arg(18));
    keepOnTop(dialog);
    dialog.setWindowTitle(title);
    placeInRosterButtonsBox(dialog, QStringLiteral("color: rgb(0,0,0);font-size:18px;font-weight:normal;"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text);
    // Without this the label would guess the format and could read a text with tags as markup.
    // Plain text also keeps the line breaks the callers put in.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Only the captions change. The buttons keep their accept and reject roles, so the two signals
    // below still fire for them.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Yes"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("No"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Closing the dialog with Escape or its frame counts as No and gives 0.
    return runModal(dialog) == QDialog::Accepted ? 1 : 0;
}

// Cancel and an empty field both return an empty string, so callers need one isEmpty test to cover
// the two.
QString ZANMobileLobby::askForName(const QString& labelText, const QString& rowText)
{
    QDialog dialog(this);
    placeInRosterButtonsBox(dialog, QStringLiteral("color: rgb(0,0,0);font-size:18pt;font-weight:normal;"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(labelText));
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("nameField"));
    form->addRow(rowText, edit);
    edit->setFocus();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    return runModal(dialog) == QDialog::Accepted ? edit->text() : QString();
}

void ZANMobileLobby::addNewBlocked()
{
    const QString name = askForName(QStringLiteral("Block a Player"), QStringLiteral("Block"));
    // Asked for after the dialog, not before: events were handled while it was open, and a pointer
    // taken earlier could belong to a connection that has since been stopped.
    ZAN_LobbyComm* lobby = lobbyComm();
    // The converted name is a temporary that lives to the end of the call, so its pointer must not
    // be kept beyond it.
    if (!name.isEmpty() && lobby)
        lobby->Snd_Ask2Block(ZAN_Text::toLocal8Bit(name).constData());
}

void ZANMobileLobby::addNewIgnored()
{
    const QString name = askForName(QStringLiteral("Ignore Player"), QStringLiteral("Ignore"));
    // Fetched after the dialog for the same reason as in addNewBlocked.
    ZAN_LobbyComm* lobby = lobbyComm();
    if (!name.isEmpty() && lobby)
        lobby->Snd_Ask2Ignore(ZAN_Text::toLocal8Bit(name).constData());
}

void ZANMobileLobby::removeAllFriends()
{
    promptAreYouSure(QStringLiteral("Remove all friends"),
                     QStringLiteral("Are you sure you want to\nremove all your friends?"));
}

void ZANMobileLobby::removeAllBlocked()
{
    promptAreYouSure(QStringLiteral("Remove all Blocked Players"),
                     QStringLiteral("Are you sure you want to remove all\nthe players you have blocked?"));
}

void ZANMobileLobby::removeAllIgnored()
{
    promptAreYouSure(QStringLiteral("Remove all Ignored Players"),
                     QStringLiteral("Are you sure you want to remove\nall the players you are ignoring?"));
}

void ZANMobileLobby::removeFromFriends()
{
    const PlayerItem* player = friendsTree.getCurrentPlayerItem();
    ZAN_LobbyComm* lobby = lobbyComm();
    // Sends the request at once, without a question. The tree is not touched here;
    // Rcv_FriendRemove takes the entry out when the server reports it.
    if (player && lobby)
        lobby->Snd_Ask2RemoveFriendId(player->userId);
}

void ZANMobileLobby::whereIsFriend()
{
    QTreeWidgetItem* current = friendsTree.currentItem();
    if (current && current->text(0).isEmpty())
        showMessageToUser(QTMessageType(0), QStringLiteral("System Message"), QStringLiteral("No User Found"));
}

void ZANMobileLobby::talkToFriend()
{
    if (friendsTree.getCurrentPlayerItem())
        return;
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Talk to someone"));
    dialog.setLabelText(QStringLiteral("Who do you want to talk to?"));
    runModal(dialog); // the answer is not used
}

void ZANMobileLobby::toggleBlockFriend()
{
    const PlayerItem* player = friendsTree.getCurrentPlayerItem();
    if (player)
        friendsTree.isBlocked(player->userId);
}

void ZANMobileLobby::toggleIgnoreFriend()
{
    const PlayerItem* player = friendsTree.getCurrentPlayerItem();
    if (player)
        friendsTree.isIgnored(player->userId);
}

void ZANMobileLobby::addPlayerToChat()
{
    if (chatTracker.currentlyChatting())
        friendsTree.getCurrentPlayerItem();
}

void ZANMobileLobby::removeGroup()
{
    QTreeWidgetItem* current = friendsTree.currentItem();
    // The counterpart of the player test in friendsTreeClick: a group is a row with both a parent
    // and children, so players and top-level rows are turned away.
    if (!current || !current->parent() || current->childCount() == 0)
        return;
    const QString group = getGroupNameDialog(QStringLiteral("Get Group to Remove from Friends List"), current->text(0));
    if (!group.isEmpty())
        friendsTree.getPlayerIdsinGroup(group, true); // nothing is sent
}

void ZANMobileLobby::broadcastToGroup()
{
    getGroupNameDialog(QStringLiteral("Get Group to Broadcast"), QString()); // nothing is sent
}

// Returns the chosen group, or an empty string on Cancel. With no groups to list the choice is
// empty as well, so OK then gives the same result.
QString ZANMobileLobby::getGroupNameDialog(QString prompt, QString preset)
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Get Group Name"));
    auto* form = new QFormLayout(&dialog);
    // Widens the dialog by filling short prompts up to 80 characters. "Get Group to Broadcast" has
    // 22 and gets 58 spaces; one of 39 gets 41, and one of 40 or more gets none, so the count can
    // never go negative.
    const int padding = prompt.size() >= 40 ? 0 : 80 - prompt.size();
    form->addRow(new QLabel(prompt + QString(padding, QLatin1Char(' '))));
    auto* groups = new QComboBox;
    groups->setObjectName(QStringLiteral("groupChoice"));
    groups->setEditable(false);
    groups->addItems(friendsTree.getGroupNames());
    // findText gives -1 for a preset that is not in the list, and the box then stays on its first
    // group.
    const int presetIndex = groups->findText(preset);
    if (presetIndex >= 0)
        groups->setCurrentIndex(presetIndex);
    form->addRow(QStringLiteral("Select Group"), groups);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    return runModal(dialog) == QDialog::Accepted ? groups->currentText() : QString();
}

// Takes text of several lines, with the line breaks kept in the result. As in askForName, Cancel
// and an empty field cannot be told apart.
QString ZANMobileLobby::getInputText(QString title)
{
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    auto* form = new QFormLayout(&dialog);
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(QStringLiteral("inputText"));
    form->addRow(QStringLiteral("To "), edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    return runModal(dialog) == QDialog::Accepted ? edit->toPlainText() : QString();
}

QString ZANMobileLobby::getPlayerName()
{
    return QString();
}

void ZANMobileLobby::findItems()
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Find Items"));
    dialog.setLabelText(QStringLiteral("Text to find (including wildcards):"));
    runModal(dialog); // the text is not used
}

void ZANMobileLobby::toggleAddPlayersButton()
{
    LobbyWidgetWindow& w = widgetWindow();
    if (!w.addPlayersBox)
        return;
    // isVisible would be false whenever the page or window around the box is hidden. Asking
    // relative to the parent gives the box's own state, so the toggle works even then.
    const bool show = !w.addPlayersBox->isVisibleTo(w.addPlayersBox->parentWidget());
    w.addPlayersBox->setVisible(show);
    // The add-players box and the chat box take turns: exactly one of them is set visible after
    // each toggle.
    chatBox.setVisible(!show);
    if (w.editFriendsButton)
        w.editFriendsButton->setText(show ? QStringLiteral("Hide Friends Edit") : QStringLiteral("Edit Friends"));
    chatTree.hide();
}

// ---- fonts and colours ----

void ZANMobileLobby::setSampleFont()
{
    // Starts from the label's present font, so weight and slant are reset first; otherwise bold or
    // italic from the last sample would stay after it was switched off.
    QFont font = sampleLabel.font();
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    // The row is built from the two flags: 0 plain, 1 italic, 2 bold, and 2 + 1 = 3 for both. The
    // entries of styleList have to keep that order.
    int styleRow = 0;
    if (chatTextColor & ZAN_FontKey::Bold) {
        font.setWeight(QFont::Bold);
        styleRow = 2;
    }
    if (chatTextColor & ZAN_FontKey::Italic) {
        font.setItalic(true);
        styleRow += 1;
    }
    // Without the widgets there are no lists to read a family or size from, so only weight, slant
    // and colour are applied.
    if (m_widgets) {
        LobbyWidgetWindow& w = *m_widgets;
        if (w.styleList)
            w.styleList->setCurrentRow(styleRow);
        // chatTextColor packs the font name's row together with the style flags; the shift and
        // mask take out that row alone.
        const int nameRow = int((chatTextColor >> ZAN_FontKey::NameShift) & ZAN_FontKey::NameRows);
        if (w.nameList) {
            w.nameList->setCurrentRow(nameRow);
            // item gives null for a row the list does not have, and the sample then keeps its
            // family.
            if (QListWidgetItem* item = w.nameList->item(nameRow))
                font.setFamily(item->text());
        }
        // The size row comes from chatOptions, not from chatTextColor like the name and the style.
        const int sizeRow = chatOptions & ZAN_ChatOption::SizeIndex;
        if (w.sizeList) {
            w.sizeList->setCurrentRow(sizeRow);
            if (QListWidgetItem* item = w.sizeList->item(sizeRow)) {
                // toInt gives 0 for text that is not a number, and a font cannot take a point size
                // of 0, so the old size then stays. An entry "12" gives 12 points.
                const int points = item->text().toInt();
                if (points > 0)
                    font.setPointSize(points);
            }
        }
    }
    sampleLabel.setFont(font);
    // The sheet sets the colour only, so it leaves the font set just above alone.
    // getSampleTextColor has to supply the digits without the leading #.
    sampleLabel.setStyleSheet(QStringLiteral("color:#") + getSampleTextColor() + QLatin1Char(';'));
}

void ZANMobileLobby::sendEnteredChat()
{
    // The lobby's chat goes through the table model; this line only empties.
    chatInputLine.clear();
}

// ---- inert entries ----

void ZANMobileLobby::addNewFriend() {}
void ZANMobileLobby::broadcastToAllFriends() {}
void ZANMobileLobby::broadcastToEveryone() {}
void ZANMobileLobby::importFriendsList() {}
void ZANMobileLobby::exportFriendsList() {}
void ZANMobileLobby::addFriend(QString, QString) {}
void ZANMobileLobby::saveFriendsList() {}
