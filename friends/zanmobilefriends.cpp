/*
 * Runs the member's side of the friends service and passes what the server reports on to the QML
 * root, the roster model and the chat tracker. A login goes through the dialog, a new protocol
 * object and a web request, then waits in the event loop for the web reply and for loggedIn or
 * disconnected. Methods that send look up friendsComm() when called, as it can be null. Option
 * bits live in systemOptions and the chat style in chatOptions and chatTextColor, which both
 * sending and rendering use. While qmlRoot is null, calls to the page do nothing.
 */
#include "zanmobilefriends.h"

#include "modaldialogs.h"

#include "networkconnect.h"
#include "notificationclient.h"
#include "zan_friendscomm.h"
#include "zan_settings.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QMediaPlayer>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <cstdlib>
#include <vector>

namespace {

const QString kWindowGroup = QStringLiteral("FriendsWindow");

const char kLineEditStyle[] = "width:10em;height:2em;background-color:#ffffff;color:#000000;border:2px inset #888888";

QString statusName(uint32_t status)
{
    switch (status) {
    case Status_Online:
        return QStringLiteral("Online");
    case Status_Busy:
        return QStringLiteral("Busy");
    case Status_DoNotDisturb:
        return QStringLiteral("Do Not Disturb");
    default:
        return QStringLiteral("Appear Offline");
    }
}

// The member's site options as QML names them. `setWhenChecked` is false
// for the two options whose bit means "off".
struct SystemOption
{
    const char* menuName;
    uint32_t bit;
    bool setWhenChecked;
};

// setMySystemOptions looks a row up by menuName, which must match the text it is given letter for
// letter. Checking menuSoundForNewChat clears NoChatSound, because that row has setWhenChecked
// false.
const SystemOption kSystemOptions[] = {
    {"menuShowOnlyOnline", ZAN_SystemOption::ShowOnlyOnline, true},
    {"menuSoundForNewChat", ZAN_SystemOption::NoChatSound, false},
    {"menuAnnounceFriendOnline", ZAN_SystemOption::NoOnlineAnnouncement, false},
    {"menuBlockAllBroadcasts", ZAN_SystemOption::BlockBroadcasts, true},
    {"menuOnlineToFriendsOnly", ZAN_SystemOption::OnlineToFriendsOnly, true},
    {"menuboldPlayerListFont", ZAN_SystemOption::BoldListFont, true},
};

// The option properties of the QML root in the order they are written, and
// whether each reads true when its bit is set.
struct OptionProperty
{
    const char* property;
    uint32_t bit;
    bool shownWhenSet;
};

const OptionProperty kOptionProperties[] = {
    {"systemShowOnlyOnline", ZAN_SystemOption::ShowOnlyOnline, true},
    {"systemSoundForNewChats", ZAN_SystemOption::NoChatSound, false},
    {"systemAnnounceFriendOnline", ZAN_SystemOption::NoOnlineAnnouncement, false},
    {"systemBlockAllBroadcasts", ZAN_SystemOption::BlockBroadcasts, true},
    {"systemOnlineToFriendsOnly", ZAN_SystemOption::OnlineToFriendsOnly, true},
    {"systemBoldPlayerListFont", ZAN_SystemOption::BoldListFont, true},
};

// The mask setQMLInterface uses to write the whole set at once. An option added to
// kOptionProperties must be added here too, or its property stays unwritten until a report covers
// it.
constexpr uint32_t kAllOptionBits = ZAN_SystemOption::ShowOnlyOnline | ZAN_SystemOption::NoChatSound
                                    | ZAN_SystemOption::NoOnlineAnnouncement | ZAN_SystemOption::BlockBroadcasts
                                    | ZAN_SystemOption::OnlineToFriendsOnly | ZAN_SystemOption::BoldListFont;

// Chat key kinds.
constexpr char kChatOne = 0;
constexpr char kChatConference = 4;
constexpr uint16_t kBroadcastEveryone = ZAN_Address::Room;
constexpr uint16_t kBroadcastFriends = ZAN_Address::SubjectFriends;
constexpr uint16_t kBroadcastGroup = ZAN_Address::GroupList;

const char kServerVoice[] = "Dovrane";

// Two hex digits of the lowest byte only, with a leading zero: 0x1205 gives 05. renderChatLine
// relies on the masking when it shifts a colour word down.
QString hex2(uint32_t value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

ZANMobileFriends::ZANMobileFriends(QWidget* parent)
    : QT_ClientWindow(parent)
{
    friendsModel.getParentFriendsIndex(this);

    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Helvetica"));
    setFont(windowFont);
    menuBar()->setNativeMenuBar(false);

    webRequest = new networkConnect(this);
    loggedIn = false;
}

ZANMobileFriends::~ZANMobileFriends()
{
    updateMenuButtons();
    settings.saveMainWindowSettings(kWindowGroup, size(), pos());
    StopZANCommunications();
    friendsModel.resetFriends();
    // The typed name and password stay in the store for the whole run (the
    // room list and the lobby read them there), whatever becomes of this
    // window: it closes on every disconnect. The program's end takes them
    // when the member did not ask to save them (start-up's owner).
}

// Three things must hold: a protocol object, its send function and the UseServer permission.
// Callers take true to mean that friendsComm() is not null and use it without asking again.
bool ZANMobileFriends::canSendOwnRequests() const
{
    ZAN_FriendsComm* fc = friendsComm();
    return fc && fc->m_pSendPacket && (fc->m_nCurrentPermissions & ZAN_Permit::UseServer);
}

void ZANMobileFriends::setServerEndpoint(QString host, quint16 port)
{
    serverHost = host;
    serverPort = port;
}

void ZANMobileFriends::setWebBaseUrl(QUrl url)
{
    webRequest->setBaseUrl(url);
}

void ZANMobileFriends::setQMLInterface(QObject* root)
{
    qmlRoot = root;
    writeOptionProperties(kAllOptionBits, systemOptions);
}

void ZANMobileFriends::writeOptionProperties(uint32_t mask, uint32_t values)
{
    if (!qmlRoot)
        return;
    // A report names the options it covers; the others keep their marks.
    for (const OptionProperty& option : kOptionProperties) {
        // bool() turns the masked bit into true or false before the comparison, whatever the bit's
        // position. With NoChatSound set, true == false makes systemSoundForNewChats false; with
        // it clear, false == false makes it true.
        if (mask & option.bit)
            qmlRoot->setProperty(option.property, bool(values & option.bit) == option.shownWhenSet);
    }
}

// Calls a function of the QML root by name and returns its answer. No root, or no function that
// fits, gives an invalid QVariant, which toBool reads as false, so a caller cannot tell a failed
// call from a false answer. At most six arguments are passed on.
QVariant ZANMobileFriends::callRoot(const char* function, const QVariantList& arguments)
{
    if (!qmlRoot)
        return QVariant();
    QGenericArgument args[6];
    // Q_ARG keeps the address of each value, not a copy, so the elements of the caller's list are
    // bound directly. The list outlives the call, which is direct and ends before this method
    // returns.
    for (int i = 0; i < arguments.size() && i < 6; ++i)
        args[i] = Q_ARG(QVariant, arguments.at(i));
    // QML functions answer a variant; a root of our own may answer nothing.
    bool answers = true;
    // invokeMethod fails when a return value is requested from a function declared void. The
    // return type is therefore looked up first, by name and number of arguments; the first match
    // decides.
    const QMetaObject* meta = qmlRoot->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == function && method.parameterCount() == arguments.size()) {
            answers = method.returnType() != QMetaType::Void;
            break;
        }
    }
    QVariant answer;
    const bool called =
        answers ? QMetaObject::invokeMethod(qmlRoot, function, Qt::DirectConnection, Q_RETURN_ARG(QVariant, answer),
                                            args[0], args[1], args[2], args[3], args[4], args[5])
                : QMetaObject::invokeMethod(qmlRoot, function, Qt::DirectConnection, args[0], args[1], args[2],
                                            args[3], args[4], args[5]);
    return called ? answer : QVariant();
}

// ---------------------------------------------------------------- login road

void ZANMobileFriends::Initialize()
{
    loggedIn = false;
    setMainLayout();
}

// Answers with one word: failed, Cancelled, okay, notallowed, serverFailure or loginFailure. The
// steps are the dialog, the connection and the wait for the replies, and each needs the one before
// it to have succeeded.
QString ZANMobileFriends::loginToFriendsServer()
{
    // The road runs the event loop (dialog and wait), so QML can ask again
    // meanwhile; a second road would replace the connection the first one
    // waits on.
    if (loginWaiting)
        return QStringLiteral("failed");
    // Holds the flag for the length of this call. The destructor clears it on each way out, the
    // early returns included, so that a cancelled or failed login does not block the next one.
    struct Waiting
    {
        bool& flag;
        explicit Waiting(bool& f) : flag(f) { flag = true; }
        ~Waiting() { flag = false; }
    } waiting(loginWaiting);

    QString result;
    loggedIn = false;
    setMainLayout();
    if (!getUsernamePassword(true))
        return QStringLiteral("Cancelled");
    if (!connectToServer(username, password)) {
        RemoveConnectingDialog();
        // A refused protocol object is not left behind to be polled or used.
        StopZANCommunications();
        return QStringLiteral("failed");
    }
    result = QStringLiteral("okay");
    const QStringList reply = initializeFriendsConnection(QStringLiteral("Friends"), QStringLiteral("04.01.01"),
                                                          machineIdText);
    const QString first = reply.value(0);
    if (first == QLatin1String("notallowed"))
        result = QStringLiteral("notallowed");
    else if (first == QLatin1String("serverFailure"))
        result = QStringLiteral("serverFailure");
    else if (first == QLatin1String("loginFailure"))
        result = QStringLiteral("loginFailure");
    return result;
}

// The dialog and its children end with this call, so the texts are copied out before returning.
// Cancel leaves the name and password, in the window and in the store, as they were.
bool ZANMobileFriends::getUsernamePassword(bool)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("myDialog"));
    dialog.resize(300, 100);
    dialog.setStyleSheet(QStringLiteral("font-size:%1pt;vertical-align:middle;background-color: rgb(0,36,135);"
                                        "color: rgb(255,255,255);font-weight:normal;")
                             .arg(18));
    keepOnTop(dialog);
    dialog.setWindowTitle(QStringLiteral("Login to OrvaneGames"));

    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("Login to Friends"), &dialog));

    auto* nameEdit = new QLineEdit(&dialog);
    nameEdit->setObjectName(QStringLiteral("loginUsername"));
    nameEdit->setStyleSheet(QLatin1String(kLineEditStyle));
    nameEdit->setText(username);
    nameEdit->setText(settings.username());
    form->addRow(QStringLiteral("Username"), nameEdit);

    auto* passwordEdit = new QLineEdit(&dialog);
    passwordEdit->setObjectName(QStringLiteral("loginPassword"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    passwordEdit->setStyleSheet(QLatin1String(kLineEditStyle));
    passwordEdit->setText(password);
    passwordEdit->setText(settings.password());
    form->addRow(QStringLiteral("Password"), passwordEdit);

    auto* saveBox = new QCheckBox(QStringLiteral("Save Username and Password"), &dialog);
    saveBox->setObjectName(QStringLiteral("loginSave"));
    saveBox->setChecked(true);
    form->addRow(saveBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    buttons->setStyleSheet(QStringLiteral("left:0px;background-color: rgb(0,36,135);"));
    const QList<QAbstractButton*> boxButtons = buttons->buttons();
    if (boxButtons.size() >= 2) {
        boxButtons.at(0)->setStyleSheet(
            QStringLiteral("width:8em;background-color:#eeeeee;margin-right:50px;color:#000000;height:2em;"
                           "line-height:2em;border:4px outset #888888"));
        boxButtons.at(1)->setStyleSheet(
            QStringLiteral("width:8em;background-color:#eeeeee;color:#000000;margin-right:20px;height:2em;"
                           "line-height:2em;border:4px outset #888888"));
    }
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    if (runModal(dialog) != QDialog::Accepted)
        return false;
    username = nameEdit->text();
    password = passwordEdit->text();
    settings.setSaveUserOption(saveBox->isChecked());
    // Written whatever the save option: the room list, the site login and
    // the lobby login read the credentials from the store.
    settings.setUsername(username);
    settings.setPassword(password);
    return true;
}

bool ZANMobileFriends::connectToServer(QString user, QString pass)
{
    // Both flags are cleared before the connection starts, because the wait in
    // initializeFriendsConnection ends on either. A disconnected left over from an earlier session
    // would turn the new login into a loginFailure.
    disconnected = false;
    loggedIn = false;
    return InitializeZANCommunications(ZAN_Text::toLocal8Bit(user).constData(),
                                       ZAN_Text::toLocal8Bit(pass).constData(), 2,
                                       ZAN_Text::toLocal8Bit(serverHost).constData(), serverPort);
}

bool ZANMobileFriends::InitializeZANCommunications(const char* user, const char* pass, uint32_t kind,
                                                   const char* host, uint16_t port)
{
    // A new protocol object for each login, put in place before the base class starts the
    // connection. friendsComm() casts to this type without a check, so an object of another type
    // must not be set here.
    setClientComm(std::make_unique<ZAN_FriendsComm>(this));

    QByteArray serialId;
    QByteArray hardwareId;
    {
        NotificationClient identity;
        serialId = ZAN_Text::toLocal8Bit(identity.getSerialID(QStringLiteral("Vodizezo2")));
        hardwareId = ZAN_Text::toLocal8Bit(identity.getMacID());
    }
    machineIdText = QString("");
    return QT_ClientWindow::InitializeZANCommunications(user, pass, kind, host, port, hardwareId.constData(),
                                                        serialId.constData());
}

// Sends the web request while the protocol login is already under way, then waits for the web
// reply and for the server to accept or disconnect. The result has at least one field on each way
// out, so result[0] can be written without a test.
QStringList ZANMobileFriends::initializeFriendsConnection(QString module, QString version, QString machineId)
{
    QStringList result{QString()};
    webRequest->busy = true;
    webRequest->downloadedText.clear();
    webRequest->requestInfo(module, version, settings.username(), machineId,
                            settings.anyValue(QStringLiteral("OriginalID"), 0).toInt());

    // Up to the whole wait with nothing else on screen: the member sees that
    // the program is working.
    ShowConnectingDialog();
    // The wait sleeps in the event loop; this timer wakes it often enough to
    // notice the deadline even when nothing else happens.
    QTimer wake;
    wake.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        // Both halves are needed. A quick web reply alone does not end the wait, nor does an early
        // loggedIn while busy is still true.
        if (!webRequest->busy && (loggedIn || disconnected))
            break;
        if (elapsed.elapsed() >= loginWaitMs)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    wake.stop();

    if (webRequest->busy) {
        // A reply that comes later must not be taken for the answer to
        // another request.
        webRequest->abandonRequest();
        webRequest->busy = false;
        StopZANCommunications();
        RemoveConnectingDialog();
        result[0] = QStringLiteral("serverFailure");
        return result;
    }
    RemoveConnectingDialog();
    // KeepEmptyParts counts a trailing empty field: "notallowed|" splits in two and keeps its
    // first word, while "notallowed" alone is one field and becomes serverFailure below. An empty
    // reply also gives one field.
    result = webRequest->downloadedText.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (disconnected) {
        result[0] = QStringLiteral("loginFailure");
        return result;
    }
    if (result.size() < 2)
        result[0] = QStringLiteral("serverFailure");
    webRequest->downloadedText.clear();
    return result;
}

void ZANMobileFriends::StopZANCommunications()
{
    QT_ClientWindow::StopZANCommunications();
}

ZAN_FriendsComm* ZANMobileFriends::friendsComm() const
{
    // This window only ever starts friends protocol objects.
    return static_cast<ZAN_FriendsComm*>(clientComm());
}

// The one place that sets loggedIn to true, which lets the wait in initializeFriendsConnection end
// before its deadline without a disconnect.
void ZANMobileFriends::InitializeLobby()
{
    loggedIn = true;
    if (settings.saveUserOption()) {
        settings.setUsername(username);
        settings.setPassword(password);
    }
    resize(settings.restoreMainWindowSize(kWindowGroup));
    move(settings.restoreMainWindowPos(kWindowGroup));
    if (friendsComm())
        friendsComm()->Snd_Ask2EnterRoom(0);
}

void ZANMobileFriends::ReInitializeLobby()
{
    updateMenuButtons();
    settings.saveMainWindowSettings(kWindowGroup, size(), pos());
}

// Empties the roster and the remembered chat names, so that the next login starts with neither.
// Without the clearing of chatMembers, Rcv_LeaveChat could name someone known only from the last
// session.
void ZANMobileFriends::logout()
{
    loggedIn = false;
    updateMenuButtons();
    friendsModel.resetFriends();
    chatMembers.clear();
    StopZANCommunications();
}

QString ZANMobileFriends::getUsername()
{
    ZAN_FriendsComm* fc = friendsComm();
    if (!loggedIn || !fc || !fc->Get_MyNick())
        return QString("");
    return friendsModel.normalizeUserName(ZAN_Text::fromLatin1(fc->Get_MyNick()));
}

// ---------------------------------------------------------------- messages

void ZANMobileFriends::showMessageToUser(QTMessageType type, QString title, QString text)
{
    if (type == QTMessageNormal) {
        // Words, every one of them: the server's messages and IP-address
        // boxes (a moderator's or a member's words, a member's name) and our
        // own notices, which name files. The page's box reads its message
        // as markup, so they go escaped: shown as written, nothing fetched.
        callRoot("showAlertWindow", {text.toHtmlEscaped(), title});
        return;
    }
    QT_ClientWindow::showMessageToUser(type, title, text);
}

// Setting disconnected ends a login wait, which then answers loginFailure. bootUser is called only
// for a login elsewhere: the title must contain Booting and not Invalid, and the message the
// quoted sentence. The base class is told of each disconnect, that one included.
void ZANMobileFriends::Msg_Disconnect(const char* title, const char* message)
{
    loggedIn = false;
    disconnected = true;
    const QString titleText = zanLatin1(title);
    const QString messageText = zanLatin1(message);
    if (!titleText.contains(QLatin1String("Invalid")) && titleText.contains(QLatin1String("Booting"))
        && messageText.contains(QLatin1String("This Nick has logged in elsewhere")))
        callRoot("bootUser", {titleText, messageText});
    QT_ClientWindow::Msg_Disconnect(title, message);
}

// ---------------------------------------------------------------- chat area

void ZANMobileFriends::returnToMain()
{
    // Built if need be, never reset: only the trees and the page change.
    if (!stackedPages)
        setMainLayout();
    friendsTree.show();
    chatTree.hide();
    stackedPages->setCurrentIndex(0);
}

bool ZANMobileFriends::currentlyChatting()
{
    return chatTracker.currentlyChatting();
}

// The server is told only if there is a protocol object; the tracker drops the chat in either
// case, so a chat can still be closed without a connection.
void ZANMobileFriends::endChat(ChatIndexType key)
{
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_LeaveChat(key.id, key.kind);
    chatTracker.endChat(key);
}

void ZANMobileFriends::endChat(uint chatID1, int chatID2)
{
    endChat(ChatIndexType(uint32_t(chatID1), char(chatID2)));
}

ChatIndexType ZANMobileFriends::getCurrentChatWindowIndex()
{
    return chatTracker.getCurrentChatWindowIndex();
}

void ZANMobileFriends::Send_Convo2Chat(int conversationId, int userId)
{
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Convo2Chat(uint32_t(conversationId), uint32_t(userId));
}

// ---------------------------------------------------------------- sending chat

void ZANMobileFriends::sendChat(QString chat, uint chatID1, int chatID2)
{
    // The text goes as typed, an empty one too: receivers drop empty and
    // blank lines, and a member who may not chat still hears why.
    ZAN_FriendsComm* fc = friendsComm();
    if (!fc)
        return;
    // Kept in a variable so that the bytes last through the send. chatTextColor goes along as the
    // sender's font word, from which renderChatLine can take font and colour on receipt.
    const QByteArray text = ZAN_Text::toLocal8Bit(chat);
    fc->Snd_FriendsChat(uint32_t(chatID1), char(chatID2 & 0xFF), nullptr, text.constData(), chatTextColor);
}

void ZANMobileFriends::sendEnteredChat()
{
    const QString text = chatInputLine.text();
    chatInputLine.clear();
    const ChatIndexType key = chatTracker.getCurrentChatWindowIndex();
    // Going through uchar keeps a kind above 127 positive: a char of -56 becomes 200, and sendChat
    // masks it back to the same byte.
    sendChat(text, uint(key.id), int(uchar(key.kind)));
}

void ZANMobileFriends::addPlayerToChat()
{
    ZAN_FriendsComm* fc = friendsComm();
    if (!fc || !chatTracker.currentlyChatting())
        return;
    PlayerItem* player = friendsTree.getCurrentPlayerItem();
    if (!player)
        return;
    const ChatIndexType key = chatTracker.getCurrentChatWindowIndex();
    fc->Snd_Ask2Add2Convo(key.id, key.kind, ZAN_Text::toLocal8Bit(player->name).constData());
}

// Asks for leave only; the text is not part of the request. It waits in the broadcastMessageToSend
// property of the QML root until the server's grant reaches Rcv_FriendGrantBroadcast.
void ZANMobileFriends::requestBroadcastToAllFriends()
{
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Broadcast(kBroadcastFriends, nullptr);
}

void ZANMobileFriends::requestBroadcastToAGroup(QString gName)
{
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Broadcast(kBroadcastGroup, ZAN_Text::toLocal8Bit(gName).constData());
}

void ZANMobileFriends::requestBroadcastToEveryone()
{
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Broadcast(kBroadcastEveryone, nullptr);
}

// ---------------------------------------------------------------- receiving chat

QVariantList ZANMobileFriends::ownChatValues() const
{
    ZAN_FriendsComm* fc = friendsComm();
    const uint32_t ownId = fc ? fc->m_nMyId : 0;
    const uint32_t ownStatus = fc ? fc->Get_MyOnlineStatus() : 0;
    const int ownIcon = friendsModel.friendIconNumber(ownId);
    // The first four stand in the same order as the values passed for other members: id, status,
    // sort order, icon. Without a protocol object, id and status are 0.
    return {uint(ownId), uint(ownStatus), 0, ownIcon, 0};
}

void ZANMobileFriends::playSound(const char* url)
{
    const QUrl source{QString::fromLatin1(url)};
    if (soundPlayer) {
        soundPlayer(source);
        return;
    }
    auto* player = qobject_cast<QMediaPlayer*>(mediaPlayer);
    if (!player) {
        player = new QMediaPlayer(this);
        player->setAudioRole(QAudio::GameRole);
        player->setVolume(50);
        mediaPlayer = player;
    }
    // A second sound replaces the first on the one player.
    player->setMedia(source);
    player->play();
}

QString ZANMobileFriends::chatDisplayText(const QString& text) const
{
    if (!(chatOptions & ZAN_ChatOption::Emoticons))
        return chatTextEscaped(text);
    auto* self = const_cast<ZANMobileFriends*>(this);
    return chatTextWithEmoticons(text, [self](const QString& line, int from, int* position, int* length) {
        return self->chatTracker.FindNextEmot(line, from, position, length, self);
    });
}

// Puts a line through three checks in this order: own status, the server's voice, blank text. What
// is left goes to a chat page through addNewChat or, when the kind is neither one-to-one nor
// conference, into a broadcast box. As the status check comes first, words from the server's voice
// can be dropped by it too.
void ZANMobileFriends::Rcv_Friend_Chat(uint32_t chatId, char kind, uint32_t senderId, char* nick, char* text,
                                       uint32_t fontKey, uint16_t sortOrder, uint16_t icon, long date)
{
    ZAN_FriendsComm* fc = friendsComm();
    const uint32_t ownStatus = fc ? fc->Get_MyOnlineStatus() : 0;
    // Busy and online members get every line; the others only conference
    // lines, and those only while broadcasts are not blocked.
    if (ownStatus != Status_Online && ownStatus != Status_Busy) {
        // With Do Not Disturb, a conference line passes while BlockBroadcasts is clear; a
        // one-to-one line returns here whatever the options say.
        if (!(kind == kChatConference && !(systemOptions & ZAN_SystemOption::BlockBroadcasts)))
            return;
    }
    const QString sender = zanLatin1(nick);
    const QString received = text ? ZAN_Text::fromLocal8Bit(text) : QString();
    if (sender.compare(QLatin1String(kServerVoice), Qt::CaseInsensitive) == 0) {
        // The box reads markup: the server's words show as written and
        // fetch nothing; its line feeds still break the lines.
        callRoot("showAlertWindow", {received.toHtmlEscaped(), QStringLiteral("From Dovrane")});
        return;
    }
    if (received.trimmed().isEmpty())
        return;

    // The display text: escaped, with the emoticon pictures.
    const QString display = chatDisplayText(received);
    // The icon arrives as an unsigned word and is read as signed: 65535 becomes -1. renderChatLine
    // uses the sign to choose the name's colour.
    if (kind == kChatOne || kind == kChatConference)
        addNewChat(chatId, int(uchar(kind)), senderId, sender, 0, sortOrder, short(int16_t(icon)), fontKey,
                   qlonglong(date), display, false);
    else
        callRoot("showAlertWindow", {display, QStringLiteral("Broadcast from %1").arg(sender)});

    if (kind != kChatOne)
        playSound("qrc:/sounds/notify.mp3");
    if (!(systemOptions & ZAN_SystemOption::NoChatSound)) {
        // Looked up again instead of reusing fc: the QML code called above may have ended the
        // connection, and the old pointer with it.
        if (ZAN_FriendsComm* live = friendsComm())
            live->Snd_RequestStatus(senderId);
        playSound("qrc:/sounds/echobel2.mp3");
    }
}

// Builds one line of rich text. chat must already be markup: Rcv_Friend_Chat passes text that
// chatDisplayText has prepared, Rcv_Add2Convo a fixed phrase. Only the player's name is escaped
// here.
QString ZANMobileFriends::renderChatLine(QString player, short icon, uint32_t fontKey, long stamp, QString chat,
                                         bool enterExit) const
{
    const int sizeIndex = chatOptions & ZAN_ChatOption::SizeIndex;
    const int size = sizeIndex < global_FontSizes.size() ? global_FontSizes.at(sizeIndex) : 9;
    const int points = 2 * size;

    // Style and colour are chosen apart from each other: with SenderColours set and SenderFonts
    // clear, the sender's colour is shown in the member's own bold or italic.
    const uint32_t styleWord = (chatOptions & ZAN_ChatOption::SenderFonts) ? fontKey : chatTextColor;
    const bool italic = styleWord & ZAN_FontKey::Italic;
    const bool bold = styleWord & ZAN_FontKey::Bold;
    const uint32_t colourWord = (chatOptions & ZAN_ChatOption::SenderColours) ? fontKey : chatTextColor;
    // Red is in the lowest byte and blue in the third: 0x00332211 gives #112233. The top byte
    // plays no part in the colour.
    const QString colour = QStringLiteral("#%1%2%3").arg(hex2(colourWord), hex2(colourWord >> 8), hex2(colourWord >> 16));
    const int fontIndex = (chatOptions & ZAN_ChatOption::SenderFonts) ? int((fontKey >> ZAN_FontKey::NameShift) & ZAN_FontKey::NameRows) : 0;
    QString family = QStringLiteral("Arial");
    // The index runs on from the first list into the second: with 10 names in the first, index 12
    // is entry 2 of the second. An index past both leaves Arial.
    if (fontIndex < global_FontNames.size())
        family = global_FontNames.at(fontIndex);
    else if (fontIndex - global_FontNames.size() < global_FontNames2.size())
        family = global_FontNames2.at(fontIndex - global_FontNames.size());
    const QString nameColour = icon < 0 ? QStringLiteral("#0000ff") : QStringLiteral("#000000");

    const QString nameSpan =
        QStringLiteral("<span style='font-family:Arial;font-size:%1pt;color:%2;'>").arg(points).arg(nameColour);
    const QString delimiter = QStringLiteral("<img src=\"qrc:/%1\" >").arg(QStringLiteral("ico_Nick_Delimiter.png"));
    const QString time = ChatTracker::formatDateTime(stamp, chatOptions);
    // The sign only marks the name's colour, so it is dropped for the picture: -3 shows 3.png
    // beside a blue name. Icon 1 shows no picture, while -1 does show 1.png.
    const QString iconPicture =
        icon == 1 ? QString() : QStringLiteral("<img src=\"qrc:/%1.png\" width=\"24\">").arg(std::abs(int(icon)));
    // Names come from the wire: shown as text, never as markup.
    const QString name = QStringLiteral("<b>%1</b>").arg(player.toHtmlEscaped());
    const QString textSpan =
        QStringLiteral("<span style='font-family:%1;font-size:%2pt;color:%3;font-style:%4;font-weight:%5;'>")
            .arg(family)
            .arg(points)
            .arg(colour, italic ? QStringLiteral("italic") : QStringLiteral("normal"),
                 bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    if (enterExit)
        return nameSpan + delimiter + time + iconPicture + name + QStringLiteral(" ") + chat
               + QStringLiteral("</span><br />\n");
    // chat is joined with + and not through arg, so a percent sign followed by a digit in the text
    // stays as written. The > before the closing span is shown after the name.
    return nameSpan + delimiter + time + iconPicture + name + QStringLiteral("></span> ") + textSpan + chat
           + QStringLiteral("</span><br />\n");
}

// Renders the line, remembers the sender for a later Rcv_LeaveChat and hands the line to QML. The
// status is requested afterwards, since callers such as Rcv_Friend_Chat know none and pass 0. The
// return value is QML's answer, and false without a root.
bool ZANMobileFriends::addNewChat(uint chatIndex1, int chatIndex2, ulong playerID, QString Player, int playerStatus,
                                  int playerSortOrder, short Icon, uint FontKey, qlonglong Stamp, QString Chat,
                                  bool enterExit)
{
    const QString line = renderChatLine(Player, Icon, FontKey, long(Stamp), Chat, enterExit);
    // The name as written: the page takes it out of the tags and lists the
    // chat under it. The line carries its own escaped copy.
    const QString name = QStringLiteral("<b>%1</b>").arg(Player);
    noteChatMember(playerID, Player);
    const QVariantList senderValues{uint(playerID), playerStatus, playerSortOrder, int(Icon)};
    const QVariant answer =
        callRoot("addChat", {name, chatIndex1, chatIndex2, senderValues, ownChatValues(), line});
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_RequestStatus(uint32_t(playerID));
    return answer.toBool();
}

// ---------------------------------------------------------------- chat pages and conferences

void ZANMobileFriends::addNewChatWindow(uint chatIndex1, int chatIndex2, ulong playerID, QString playerName,
                                        int playerStatus, int playerSortOrder, int playerIcon)
{
    const QVariantList memberValues{uint(playerID), playerStatus, playerSortOrder, playerIcon};
    noteChatMember(playerID, playerName);
    callRoot("createChatObject", {playerName, chatIndex1, chatIndex2, memberValues, ownChatValues()});
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_RequestStatus(uint32_t(playerID));
}

void ZANMobileFriends::addUserToChat(uint chatIndex1, int chatIndex2, ulong playerID, QString playerName,
                                     int playerStatus, int playerSortOrder, int playerIcon, qlonglong)
{
    const QVariantList memberValues{uint(playerID), playerStatus, playerSortOrder, playerIcon};
    noteChatMember(playerID, playerName);
    callRoot("addUserToChat", {playerName, chatIndex1, chatIndex2, memberValues});
}

void ZANMobileFriends::noteChatMember(ulong userId, const QString& name)
{
    chatMembers.insert(uint32_t(userId), name);
}

void ZANMobileFriends::Rcv_FriendGrantTalk2(uint32_t userId, char* nick, uint16_t status, uint16_t sortOrder,
                                            uint16_t icon)
{
    // A one-to-one chat has the other member's id as its chat id, so userId goes in twice.
    addNewChatWindow(userId, kChatOne, userId, zanLatin1(nick), status, sortOrder, icon);
}

void ZANMobileFriends::Rcv_Chat2Convo(uint32_t oldChatId, uint32_t conversationId, char* nick, uint32_t,
                                      uint16_t sortOrder, uint16_t icon)
{
    // Asks QML to move the one-to-one page to the conference key. A true answer means that it had
    // no such page, and only then is one made below. Without a QML root the answer reads false and
    // the method ends.
    const QVariant noPage =
        callRoot("changeChatType", {uint(oldChatId), int(kChatOne), uint(conversationId), int(kChatConference), false});
    if (!noPage.toBool())
        return;
    const QString name = nick ? ZAN_Text::fromUtf8(nick) : QString();
    // The old chat was one to one, so its id is the other member's user id and serves here as the
    // id of the conference's first member. The 0 stands for the status, which the request below
    // asks for.
    const QVariantList memberValues{uint(oldChatId), 0, int(sortOrder), int(icon)};
    noteChatMember(oldChatId, name);
    callRoot("createChatObject", {name, uint(conversationId), int(kChatConference), memberValues, ownChatValues()});
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_RequestStatus(oldChatId);
}

void ZANMobileFriends::Rcv_Add2Convo(uint32_t conversationId, uint16_t kind, uint32_t userId, char* nick, uint32_t,
                                     uint16_t sortOrder, uint16_t icon, long date)
{
    const QString name = zanLatin1(nick);
    addUserToChat(conversationId, int(kind), userId, name, 0, sortOrder, int(icon), qlonglong(date));
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_RequestStatus(userId);
    addNewChat(conversationId, int(kind), userId, name, 0, sortOrder, short(int16_t(icon)), chatTextColor,
               qlonglong(date), QStringLiteral("has joined the conversation"), true);
}

void ZANMobileFriends::Rcv_LeaveChat(uint32_t userId, uint32_t destination, uint16_t addressType, long date)
{
    // A friend is named by the roster; a member who is no friend by what
    // his chat told of him. Nobody named is on no page.
    const char* nick = Get_PlayerNickFromId(userId);
    const QString name = nick ? ZAN_Text::fromLocal8Bit(nick) : chatMembers.value(userId);
    ZAN_FriendsComm* fc = friendsComm();
    if (name.isEmpty() || (fc && userId == fc->m_nMyId))
        return;
    // A one-to-one chat is keyed by the other member, as in Rcv_FriendGrantTalk2, so the one who
    // left is the key; otherwise the destination is. User 7 leaving conference 50 gives the id 50.
    const ChatIndexType key(addressType != ZAN_Address::One ? destination : userId, char(addressType & 0xFF));
    chatTracker.removeFromChat(key, userId, date, true);
    // A conference page no longer lists him, or it would name one who is
    // gone; it writes no line of it. A page that is not open is not opened
    // for it.
    if (key.kind != kChatConference)
        return;
    callRoot("userLeftChat", {name, uint(key.id), int(kChatConference), uint(userId)});
}

// ---------------------------------------------------------------- presence and options


void ZANMobileFriends::setMyStatus(QString tmpString)
{
    // The starting value also serves for a text that is none of the three names below, so an
    // unknown choice makes the member appear offline.
    uint16_t status = Status_AppearOffline;
    if (tmpString == QLatin1String("Online"))
        status = Status_Online;
    else if (tmpString == QLatin1String("Busy"))
        status = Status_Busy;
    else if (tmpString == QLatin1String("Do Not Disturb"))
        status = Status_DoNotDisturb;
    // Nothing changes here: the server's report of the status does that.
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_SetMyStatus(status);
}

void ZANMobileFriends::changeSystemOption(uint32_t bit, bool set)
{
    // The option is the server's: a choice that cannot reach it changes
    // nothing here either, or the check mark would lie until the next login.
    if (!canSendOwnRequests())
        return;
    ZAN_FriendsComm* fc = friendsComm();
    // This option decides who may see the member, so the status goes to Appear Offline first, then
    // the option changes, then the earlier status is sent again. previousStatus must be read
    // before the first of these sends.
    const bool visibility = bit == ZAN_SystemOption::OnlineToFriendsOnly;
    uint32_t previousStatus = 0;
    if (visibility) {
        previousStatus = fc->Get_MyOnlineStatus();
        fc->Snd_SetMyStatus(Status_AppearOffline);
    }
    const uint32_t value = set ? bit : 0;
    fc->Snd_SystemOptions(bit, value);
    // Replaces one bit and leaves the others: from 0101, setting 0010 gives 0111, and clearing
    // 0100 gives 0001.
    systemOptions = (systemOptions & ~bit) | value;
    // Takes the same path as a report from the server, so the QML marks change at once. The whole
    // word is passed, but the mask limits the change to this option.
    Rcv_SystemOptions(bit, systemOptions);
    // Announced anew under the new visibility.
    if (visibility && friendsComm())
        friendsComm()->Snd_SetMyStatus(uint16_t(previousStatus));
}

void ZANMobileFriends::setMySystemOptions(QString tmpString, bool checked)
{
    for (const SystemOption& option : kSystemOptions) {
        if (tmpString == QLatin1String(option.menuName)) {
            changeSystemOption(option.bit, option.setWhenChecked ? checked : !checked);
            return;
        }
    }
}

void ZANMobileFriends::Rcv_SystemOptions(uint32_t mask, uint32_t values)
{
    QT_ClientWindow::Rcv_SystemOptions(mask, values);
    if (!qmlRoot)
        return;
    writeOptionProperties(mask, values);
    friendsModel.groupPopList(-1);
}

void ZANMobileFriends::Rcv_FriendStatus(uint32_t userId, uint16_t status, int)
{
    // One report reaches three places: the roster, the chat pages and, for the member's own id,
    // the onlineStatus property. A choice made in setMyStatus becomes visible here, once the
    // server reports it.
    friendsModel.updateFriendsStatus(userId, ConnectionStates(status));
    callRoot("updatePlayerStatus", {uint(userId), int(status)});
    ZAN_FriendsComm* fc = friendsComm();
    if (qmlRoot && fc && userId == fc->m_nMyId)
        qmlRoot->setProperty("onlineStatus", statusName(status));
}

void ZANMobileFriends::Rcv_FriendResetServer()
{
    chatTracker.clearChats();
}

// ---------------------------------------------------------------- roster reports

char* ZANMobileFriends::Get_PlayerNickFromId(uint32_t userId)
{
    const QString name = friendsModel.getLobbyPlayerNamebyUserid(userId);
    if (name.isEmpty())
        return nullptr;
    // The bytes are kept in a field so that the returned pointer stays good after the return. The
    // next call overwrites them, so a caller must convert or copy the name at once, as
    // Rcv_LeaveChat does. An id without a name gives null.
    nickFromId = ZAN_Text::toLocal8Bit(name);
    return nickFromId.data();
}

void ZANMobileFriends::Rcv_FriendAdd(uint32_t userId, char* nick, char* group, uint16_t status, uint32_t permits,
                                     uint16_t sortOrder, uint16_t icon)
{
    friendsModel.addToFriendsList(PlayerItem(userId, nick, group, status, permits, sortOrder, icon, 0));
}

void ZANMobileFriends::Rcv_FriendRemove(uint32_t userId)
{
    friendsModel.removeFromFriendsList(userId);
}

void ZANMobileFriends::Rcv_FriendBlock(uint32_t userId, char* nick, uint16_t status, uint32_t permits,
                                       uint16_t sortOrder, uint16_t icon)
{
    friendsModel.addToBlockedList(PlayerItem(userId, nick, "Blocked", status, permits, sortOrder, icon, 0));
}

void ZANMobileFriends::Rcv_FriendUnBlock(uint32_t userId)
{
    friendsModel.removeFromBlockedList(userId);
}

void ZANMobileFriends::Rcv_FriendIgnore(uint32_t userId, char* nick, uint16_t status, uint32_t permits,
                                        uint16_t sortOrder, uint16_t icon)
{
    friendsModel.addToIgnoreList(PlayerItem(userId, nick, "Ignored", status, permits, sortOrder, icon, 0));
}

void ZANMobileFriends::Rcv_FriendUnIgnore(uint32_t userId)
{
    friendsModel.removeFromIgnoreList(userId);
}

void ZANMobileFriends::Rcv_FriendGrantBroadcast(uint16_t kind, char* group)
{
    if (kind != kBroadcastEveryone && kind != kBroadcastFriends && kind != kBroadcastGroup)
        return;
    ZAN_FriendsComm* fc = friendsComm();
    if (!qmlRoot || !fc)
        return;
    // The text is whatever the property holds when the grant arrives. An empty one means that
    // nothing is waiting, for example because an earlier grant has already sent it.
    const QString text = qmlRoot->property("broadcastMessageToSend").toString();
    if (text.isEmpty())
        return;
    // Sent once: a later grant (the server answers each request) must not
    // send this text again.
    qmlRoot->setProperty("broadcastMessageToSend", QString());
    const QByteArray line = ZAN_Text::toLocal8Bit(text);
    if (kind == kBroadcastGroup) {
        const QList<unsigned long> members = friendsModel.getGroupList(zanLatin1(group));
        std::vector<uint32_t> ids;
        ids.reserve(size_t(members.size()) + 1);
        // The list starts with its own length: members 7 and 9 give 2, 7, 9. An empty group gives
        // a single 0, so data() still points at a valid element. The extra place in reserve is for
        // this number.
        ids.push_back(uint32_t(members.size()));
        for (unsigned long id : members)
            ids.push_back(uint32_t(id));
        fc->Snd_FriendsChat(fc->m_nMyId, char(kind), ids.data(), line.constData(), chatTextColor);
        return;
    }
    // Friends and everyone need no id list; the kind alone says who is meant.
    fc->Snd_FriendsChat(fc->m_nMyId, char(kind), nullptr, line.constData(), chatTextColor);
}
