#include "zanmobilelobby.h"

#include "notificationclient.h"
#include "tarrowgame.h"
#include "zan_lobbycomm.h"
#include "zan_settings.h"
#include "zantableindex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>

#include <memory>

ZANMobileLobby::ZANMobileLobby()
    : QT_CallbackWindow(nullptr)
{
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("Helvetica"));
    setFont(windowFont);
    setObjectName(QStringLiteral("ZANLobby"));
    loadIconMacroList();
    setStyleSheet(QStringLiteral("#ZANFriends{background-color:#eeeeee;border:3px inset #888888;}"));
    loggedIn = false;
}

ZANMobileLobby::~ZANMobileLobby()
{
    closeDownLobby();
}

// ---- connection lifecycle

bool ZANMobileLobby::InitializeZANCommunications(const char* user, const char* password, unsigned int roomId,
                                                 const char* host, unsigned short port)
{
    setClientComm(std::make_unique<ZAN_LobbyComm>(this));

    // Each connection reads the machine's identifiers afresh; the base folds
    // or copies them during the call, so they are needed only for it.
    NotificationClient identity;
    const QByteArray serial = identity.getSerialID(QString()).toLocal8Bit();
    const QByteArray mac = identity.getMacID().toLocal8Bit();
    setMacid(QString());
    return QT_ClientWindow::InitializeZANCommunications(user, password, roomId, host, port, mac.constData(),
                                                        serial.constData());
}

void ZANMobileLobby::StopZANCommunications()
{
    if (lobbyTables) {
        for (auto it = zanGame.constBegin(); it != zanGame.constEnd(); ++it)
            lobbyTables->clearTableChat(it.key());
    }
    // The games are not deleted here: the table pages still hold them until
    // the pages are closed below.
    zanGame.clear();
    if (lobbyTables)
        lobbyTables->clearAllTables();
    callRoot("removeAllTableObjects");
    callRoot("removeTournamentPage");
    QT_ClientWindow::StopZANCommunications();
    loggedIn = false;
}

ZAN_LobbyComm* ZANMobileLobby::lobbyComm() const
{
    // This window only ever starts lobby protocol objects.
    return static_cast<ZAN_LobbyComm*>(clientComm());
}

void ZANMobileLobby::InitializeLobby()
{
    ZAN_LobbyComm* room = lobbyComm();
    if (!room)
        return;
    const char* parameters = room->Get_GameParm();
    kibitzingAllowed = !(parameters && qstrlen(parameters) > 0 && strstr(parameters, "-nokibitzing"));
    // Invisible entry needs the member's answer, which comes with the lobby
    // page's prompts; until then every entry is a visible one.
    room->Snd_Ask2EnterRoom(0);
    if (lobbyTables)
        lobbyTables->setupTableIndex(1, int(room->Get_TablesPerRoom()));
}

void ZANMobileLobby::ReInitializeLobby()
{
    if (lobbyTables)
        lobbyTables->reset();
    loadIconMacroList();
}

void ZANMobileLobby::Initialize()
{
    setWindowTitle(QString());
    loggedIn = false;
}

void ZANMobileLobby::closeDownLobby()
{
    settings.saveMainWindowSettings(QStringLiteral("LobbyWindow"), geometry().size(), pos());

    const QList<int> tables = zanGame.keys();
    for (int table : tables) {
        TarrowGame* game = zanGame.value(table);
        if (game && lobbyTables)
            lobbyTables->clearTableChat(table);
        if (lobbyComm())
            lobbyComm()->Snd_UnsitAtTable(uint16_t(table));
        if (game) {
            delete game;
            zanGame.remove(table);
        }
    }

    if (!loggedIn) {
        // A room still being entered is given up: nothing may keep waiting
        // on a lobby once the window is closing.
        if (clientComm())
            StopZANCommunications();
        return;
    }
    StopZANCommunications();
    // Let the stand-ups and the goodbye leave before the program goes on.
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + 3000;
    while (QDateTime::currentMSecsSinceEpoch() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
}

// ---- queries

QRect ZANMobileLobby::getScreenGeometry() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QString ZANMobileLobby::getLobbyServerAddress() const
{
    return lobbyServerHost;
}

int ZANMobileLobby::getLobbyServerPort() const
{
    return settings.portToInit();
}

unsigned int ZANMobileLobby::GetLobbyType() const
{
    return lobbyComm() ? lobbyComm()->m_nLobbyType : 0;
}

unsigned int ZANMobileLobby::getMyPermits() const
{
    return lobbyComm() ? lobbyComm()->m_nCurrentPermissions : 0;
}

bool ZANMobileLobby::isLobbyModerated() const
{
    const unsigned int type = GetLobbyType();
    return type == 0 || (type & 0x200) != 0;
}

// ---- QML

void ZANMobileLobby::callRoot(const char* function, const QVariantList& arguments)
{
    if (!qmlRoot)
        return;
    QVariant ignored;
    switch (arguments.size()) {
    case 0:
        QMetaObject::invokeMethod(qmlRoot, function, Q_RETURN_ARG(QVariant, ignored));
        break;
    case 1:
        QMetaObject::invokeMethod(qmlRoot, function, Q_RETURN_ARG(QVariant, ignored),
                                  Q_ARG(QVariant, arguments.at(0)));
        break;
    default:
        QMetaObject::invokeMethod(qmlRoot, function, Q_RETURN_ARG(QVariant, ignored),
                                  Q_ARG(QVariant, arguments.at(0)), Q_ARG(QVariant, arguments.at(1)));
        break;
    }
}

void ZANMobileLobby::showAlertMessage(QString title, QString message)
{
    callRoot("showAlertWindow", {message, title});
}

// ---- window events and message boxes

void ZANMobileLobby::showMessageToUser(QTMessageType type, QString title, QString text)
{
    if (type == QTMessageNormal) {
        callRoot("showAlertWindow", {text.replace(QLatin1Char('\n'), QLatin1Char(' ')), title});
        return;
    }
    QT_ClientWindow::showMessageToUser(type, title, text);
}

void ZANMobileLobby::Msg_Disconnect(const char* text, const char* title)
{
    QT_ClientWindow::Msg_Disconnect(text, title);
    callRoot("showAlertWindow", {zanLatin1(text), zanLatin1(title)});
}

void ZANMobileLobby::Msg_StartLobby()
{
    qDebug("MSg_StartLobby %u", GetLobbyType());
    QT_ClientWindow::Msg_StartLobby();
}

void ZANMobileLobby::Msg_LobbyInitialized()
{
    loggedIn = true;
    lobbyInitialized = true;
    if (lobbyTables)
        callRoot("addTextToLobby", {QStringLiteral(" ") + lobbyTables->retrieveAllLobbyChatList()});
    QT_ClientWindow::Msg_LobbyInitialized();
}

void ZANMobileLobby::Msg_ShowFlagMessageBox(const char* text, const char* title)
{
    callRoot("createFlagPage", {zanLatin1(title), zanLatin1(text)});
}

void ZANMobileLobby::showFlagMessage(QString title, QString text)
{
    callRoot("createFlagPage", {title, text});
}

// ---- reports

void ZANMobileLobby::UserEnter(uint32_t userId, char* nick, char* data, int length, uint32_t permits,
                               uint16_t sortOrder, uint16_t icon, uint16_t status, short node, uint32_t extra,
                               int source, long date)
{
    // The room has taken us in once it reports its first member.
    loggedIn = true;
    if (lobbyTables)
        lobbyTables->population().addtoLobbyList(
            PlayerItem(userId, nick, "", status, permits, sortOrder, icon, node));
    QT_ClientWindow::UserEnter(userId, nick, data, length, permits, sortOrder, icon, status, node, extra, source,
                               date);
}

void ZANMobileLobby::NewMenuItem(char* text)
{
    if (lobbyTables)
        lobbyTables->setupMenu1(zanLatin1(text));
}

void ZANMobileLobby::NewMenu2Item(char* text)
{
    if (lobbyTables)
        lobbyTables->setupMenu2(zanLatin1(text));
}

void ZANMobileLobby::Msg_RequestFileTransfer(RequestFileTransferStruct* offer)
{
    // Offers are ours to free; files between members are not offered here.
    if (!offer)
        return;
    delete[] offer->fileName;
    delete[] offer->description;
    delete offer;
}

// ---- chat tracker

void ZANMobileLobby::returnToMain()
{
    friendsTree.show();
    chatTree.hide();
}

bool ZANMobileLobby::currentlyChatting()
{
    return chatTracker.currentlyChatting();
}

void ZANMobileLobby::endChat(ChatIndexType key)
{
    chatTracker.endChat(key);
}

ChatIndexType ZANMobileLobby::getCurrentChatWindowIndex()
{
    return chatTracker.getCurrentChatWindowIndex();
}

void ZANMobileLobby::handleSlotStatus()
{
    auto* button = qobject_cast<ZANOptionsButton*>(sender());
    if (!button)
        return;
    button->handleReleased();
    const short group = button->groupNumber();
    const int value = button->savedValue();
    const bool selected = button->isSelected();
    if (group >= 3 && group <= 5) {
        chatOptions = selected ? uint16_t(chatOptions | value) : uint16_t(chatOptions & ~value);
        if (clientComm())
            clientComm()->Snd_SetChatOptions(chatTextColor, chatOptions);
    }
}
