#include "zanmobilefriends.h"

#include "networkconnect.h"
#include "notificationclient.h"
#include "zan_friendscomm.h"
#include "zan_settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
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

const SystemOption kSystemOptions[] = {
    {"menuShowOnlyOnline", 0x10000, true},
    {"menuSoundForNewChat", 0x20000, false},
    {"menuAnnounceFriendOnline", 0x80000, false},
    {"menuBlockAllBroadcasts", 0x40000, true},
    {"menuOnlineToFriendsOnly", 0x8000, true},
    {"menuboldPlayerListFont", 0x100, true},
};

// The site-option buttons of the settings page by saved value, in the same
// order as the table above.
constexpr int kSiteOptionButtons = 6;

} // namespace

ZANMobileFriends::ZANMobileFriends(QWidget* parent)
    : QT_CallbackWindow<ZAN_FriendsCallback>(parent)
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
    settings.saveMainWindowSettings(kWindowGroup, size(), pos());
    StopZANCommunications();
    friendsModel.resetFriends();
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
    writeOptionProperties(systemOptions);
}

void ZANMobileFriends::writeOptionProperties(uint32_t options)
{
    if (!qmlRoot)
        return;
    qmlRoot->setProperty("systemShowOnlyOnline", bool(options & 0x10000));
    qmlRoot->setProperty("systemSoundForNewChats", !(options & 0x20000));
    qmlRoot->setProperty("systemAnnounceFriendOnline", !(options & 0x80000));
    qmlRoot->setProperty("systemBlockAllBroadcasts", bool(options & 0x40000));
    qmlRoot->setProperty("systemOnlineToFriendsOnly", bool(options & 0x8000));
    qmlRoot->setProperty("systemBoldPlayerListFont", bool(options & 0x100));
}

void ZANMobileFriends::callRoot(const char* function, const QVariantList& arguments)
{
    if (!qmlRoot)
        return;
    QGenericArgument args[4];
    for (int i = 0; i < arguments.size() && i < 4; ++i)
        args[i] = Q_ARG(QVariant, arguments.at(i));
    QMetaObject::invokeMethod(qmlRoot, function, Qt::DirectConnection, args[0], args[1], args[2], args[3]);
}

// ---------------------------------------------------------------- login road

void ZANMobileFriends::Initialize()
{
    loggedIn = false;
    setMainLayout();
}

void ZANMobileFriends::setMainLayout()
{
    if (stackedPages)
        return;
    // Page 0 holds the trees; the window is never shown, but the trees must
    // have a parent or showing one would open a window of its own.
    stackedPages = new QStackedWidget(this);
    auto* mainPage = new QWidget(stackedPages);
    auto* layout = new QVBoxLayout(mainPage);
    layout->addWidget(&friendsTree);
    layout->addWidget(&chatTree);
    chatTree.hide();
    stackedPages->addWidget(mainPage);
    setCentralWidget(stackedPages);
}

QString ZANMobileFriends::loginToFriendsServer()
{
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

bool ZANMobileFriends::getUsernamePassword(bool)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("myDialog"));
    dialog.resize(300, 100);
    dialog.setStyleSheet(QStringLiteral("font-size:%1pt;vertical-align:middle;background-color: rgb(0,36,135);"
                                        "color: rgb(255,255,255);font-weight:normal;")
                             .arg(18));
    dialog.setWindowFlags((dialog.windowFlags() & ~Qt::WindowTitleHint & ~Qt::WindowContextHelpButtonHint)
                          | Qt::WindowStaysOnTopHint);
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

    if (dialog.exec() != QDialog::Accepted)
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
    disconnected = false;
    loggedIn = false;
    return InitializeZANCommunications(user.toLocal8Bit().constData(), pass.toLocal8Bit().constData(), 2,
                                       serverHost.toLocal8Bit().constData(), serverPort);
}

bool ZANMobileFriends::InitializeZANCommunications(const char* user, const char* pass, uint32_t kind,
                                                   const char* host, uint16_t port)
{
    setClientComm(std::make_unique<ZAN_FriendsComm>(this));

    QByteArray serialId;
    QByteArray hardwareId;
    {
        NotificationClient identity;
        serialId = identity.getSerialID(QStringLiteral("Vodizezo2")).toLocal8Bit();
        hardwareId = identity.getMacID().toLocal8Bit();
    }
    machineIdText = QString("");
    return QT_ClientWindow::InitializeZANCommunications(user, pass, kind, host, port, hardwareId.constData(),
                                                        serialId.constData());
}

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
    settings.saveMainWindowSettings(kWindowGroup, size(), pos());
}

void ZANMobileFriends::logout()
{
    loggedIn = false;
    friendsModel.resetFriends();
    StopZANCommunications();
}

QString ZANMobileFriends::getUsername()
{
    if (!loggedIn || !friendsComm() || !friendsComm()->Get_MyNick())
        return QString("");
    return friendsModel.normalizeUserName(QString::fromLatin1(friendsComm()->Get_MyNick()));
}

// ---------------------------------------------------------------- messages

void ZANMobileFriends::showMessageToUser(QTMessageType type, QString title, QString text)
{
    if (type == QTMessageNormal) {
        callRoot("showAlertWindow", {text, title});
        return;
    }
    QT_ClientWindow::showMessageToUser(type, title, text);
}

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
    setMainLayout();
    friendsTree.show();
    chatTree.hide();
    stackedPages->setCurrentIndex(0);
}

bool ZANMobileFriends::currentlyChatting()
{
    return chatTracker.currentlyChatting();
}

void ZANMobileFriends::endChat(ChatIndexType key)
{
    if (friendsComm())
        friendsComm()->Snd_LeaveChat(key.id, key.kind);
    chatTracker.endChat(key);
}

ChatIndexType ZANMobileFriends::getCurrentChatWindowIndex()
{
    return chatTracker.getCurrentChatWindowIndex();
}

// ---------------------------------------------------------------- presence and options

void ZANMobileFriends::setMyStatus(QString tmpString)
{
    uint16_t status = Status_AppearOffline;
    if (tmpString == QLatin1String("Online"))
        status = Status_Online;
    else if (tmpString == QLatin1String("Busy"))
        status = Status_Busy;
    else if (tmpString == QLatin1String("Do Not Disturb"))
        status = Status_DoNotDisturb;
    if (friendsComm())
        friendsComm()->Snd_SetMyStatus(status);
}

void ZANMobileFriends::changeSystemOption(uint32_t bit, bool set)
{
    const bool visibility = bit == 0x8000;
    uint32_t previousStatus = 0;
    if (visibility && friendsComm()) {
        previousStatus = friendsComm()->Get_MyOnlineStatus();
        friendsComm()->Snd_SetMyStatus(Status_AppearOffline);
    }
    const uint32_t value = set ? bit : 0;
    if (friendsComm())
        friendsComm()->Snd_SystemOptions(bit, value);
    systemOptions = (systemOptions & ~bit) | value;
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
    writeOptionProperties(values);
    friendsModel.groupPopList(-1);
}

void ZANMobileFriends::Rcv_FriendStatus(uint32_t userId, uint16_t status, int)
{
    friendsModel.updateFriendsStatus(userId, ConnectionStates(status));
    callRoot("updatePlayerStatus", {uint(userId), int(status)});
    if (qmlRoot && friendsComm() && userId == friendsComm()->m_nMyId)
        qmlRoot->setProperty("onlineStatus", statusName(status));
}

void ZANMobileFriends::handleSlotStatus()
{
    auto* button = qobject_cast<ZANOptionsButton*>(sender());
    if (!button)
        return;
    button->handleReleased();
    const int value = button->savedValue();
    const bool selected = button->isSelected();
    switch (button->groupNumber()) {
    case 1:
        // The status buttons send the status directly: the menu bar whose
        // actions would carry it is not built.
        if (value >= int(Status_Online) && value <= int(Status_AppearOffline) && friendsComm())
            friendsComm()->Snd_SetMyStatus(uint16_t(value));
        return;
    case 2:
        if (value >= 0 && value < kSiteOptionButtons) {
            const SystemOption& option = kSystemOptions[value];
            changeSystemOption(option.bit, option.setWhenChecked ? selected : !selected);
        }
        return;
    case 3:
        applyChatOptionGroup(button, 0xF0, {0x10, 0x40, 0x20, 0x80});
        break;
    case 4:
        applyChatOptionGroup(button, 0x300, {0, 0x100, 0x200});
        break;
    case 5:
        applyChatOptionGroup(button, 0xC00, {0x400, 0x800});
        break;
    default:
        return;
    }
    if (friendsComm())
        friendsComm()->Snd_SetChatOptions(chatTextColor, chatOptions);
}

void ZANMobileFriends::applyChatOptionGroup(ZANOptionsButton* clicked, uint16_t mask,
                                            std::initializer_list<uint16_t> bitByValue)
{
    const std::vector<uint16_t> bits(bitByValue);
    chatOptions &= uint16_t(~mask);
    // Only this window's buttons count: the lobby's settings page has
    // buttons of the same groups.
    for (ZANOptionsButton* button : buttonList.value(clicked->groupNumber())) {
        if (!button || button->window() != clicked->window() || !button->isSelected())
            continue;
        const int value = button->savedValue();
        if (value >= 0 && size_t(value) < bits.size())
            chatOptions |= bits[size_t(value)];
    }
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
    nickFromId = name.toLocal8Bit();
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
    if (kind != 1 && kind != 5 && kind != 10)
        return;
    if (!qmlRoot || !friendsComm())
        return;
    const QString text = qmlRoot->property("broadcastMessageToSend").toString();
    if (text.isEmpty())
        return;
    const QByteArray line = text.toLocal8Bit();
    if (kind == 10) {
        const QList<unsigned long> members = friendsModel.getGroupList(zanLatin1(group));
        std::vector<uint32_t> ids;
        ids.reserve(size_t(members.size()) + 1);
        ids.push_back(uint32_t(members.size()));
        for (unsigned long id : members)
            ids.push_back(uint32_t(id));
        friendsComm()->Snd_FriendsChat(friendsComm()->m_nMyId, char(kind), ids.data(), line.constData(), chatTextColor);
        return;
    }
    friendsComm()->Snd_FriendsChat(friendsComm()->m_nMyId, char(kind), nullptr, line.constData(), chatTextColor);
}
