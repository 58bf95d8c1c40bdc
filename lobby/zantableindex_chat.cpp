// The table model's chat side: lobby and table lines the member sends, the
// slash commands of the lobby line, every request by code (from the line,
// the request prompt and the friends page), the line estimate, and the chat
// option words through the lobby window.

#include "zantableindex.h"

#include "gamemodule.h"
#include "menuids.h"
#include "requestcodes.h"
#include "tarrowgame.h"
#include "zan_friendscomm.h"
#include "zan_lobbycomm.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <cmath>

namespace {


// Seconds of the gag, friends-service gag and boot requests by their order
// in each group of codes (boots have one more: the plain boot, 0).
constexpr uint32_t kGagSeconds[] = {300, 3600, 86400, 259200, 604800, 2592000, 0xFFFFFFFEu, 0xFFFFFFFFu};
// Both tables are indexed by the request code minus the first code of its group, so their entries
// must keep the order of the codes and reach as far as the group's last one, UNGAG, ZOFUNGAG or
// UNBOOT.
constexpr uint32_t kBootSeconds[] = {0, 300, 3600, 86400, 259200, 604800, 2592000, 0xFFFFFFFEu, 0xFFFFFFFFu};

// Indexed by the code minus SETWINNER; the word itself is what goes to the server, so its spelling
// and its place in the list both matter.
const char* const kWinnerTypes[] = {"CrewVPlayer", "TOC", "BlueTOC", "1stPlace", "TarrowLights", "ZANTOC", "Trivia"};
// Levels of the promotions from PROMOTE_PLAYER on; PROMOTE_PREMIUM is built
// from the icon number.
const char* const kLevels[] = {"Player",      "Premium %1", "Triva",     "Greeter1",   "Greeter2",
                               "Trainee",     "Host",       "Director",  "TourDir",    "LadderAdmin",
                               "LadderHeadAdmin", "Liasion", "JrGameLead", "GameLead", "SrGameLead",
                               "Helper",      "Helper2",    "Engineer",  "Engineer2"};

// A 16-bit signed decimal, sign-extended; 0 when the text is not one.
uint32_t shortNumber(const QString& text)
{
    // toShort gives 0 for text outside -32768 to 32767, so "40000" reads as 0. "-1" becomes
    // 0xFFFFFFFF, which a caller's cast turns into 65535 as uint16_t or back into -1 as int.
    return uint32_t(int32_t(text.toShort(nullptr, 10)));
}

// Merges the option words of the table's seats into one, so a bit set at a single seat counts for
// the whole table.
uint32_t seatOptionsOf(const Table& table)
{
    uint32_t options = 0;
    // The seat count and the length of the seat list are separate values; the smaller one keeps
    // the loop inside the list.
    const int seats = qMin(table.numSeats, table.seats.size());
    for (int s = 0; s < seats; ++s)
        options |= table.seats.at(s).options & ZAN_SeatOption::Word;
    return options;
}

} // namespace

// ---- slash commands

void ZANTableIndex::loadLineCommands()
{
    // carryOutLine matches typed lines against this table, so it has to be loaded before the first
    // line is read.
    m_lineCommands = loadLineCommandResource();
}

// Parses the line and makes its request at once, as one from the lobby (source 0). The result
// tells what was read, not whether anything was sent: a request with no connection behind it is
// dropped, yet hasRequest stays true.
LineCommandRequest ZANTableIndex::carryOutLine(const QString& line)
{
    const LineCommandRequest request = parseLineCommand(m_lineCommands, line);
    if (request.hasRequest)
        requestFriendAction(request.name, request.group, request.code, 0);
    return request;
}

bool ZANTableIndex::preProcessChat(QString pName)
{
    // This question has a side effect, since the command is carried out while it is answered. A
    // line that went through here must not also go to sendEnteredChat, or its request would be
    // made twice.
    return carryOutLine(pName).isCommand;
}

int ZANTableIndex::iconNumberOf(const QString& text) const
{
    return m_lobby ? m_lobby->chatTracker.returnEmotIndex(text) : 0;
}

int ZANTableIndex::settableIconOf(const QString& text) const
{
    const int icon = iconNumberOf(text);
    // The 0 doubles as "no icon", so callers test for it and make no request. The upper bound is
    // exclusive because UnchangedValue itself would tell the server to leave the icon alone.
    return icon >= 1 && icon < int(ZAN_PlayerLevel::UnchangedValue) ? icon : 0;
}

// ---- sending chat

void ZANTableIndex::sendEnteredChat(QString chatString)
{
    if (chatString.isEmpty())
        return;
    // The line is read as a command before the room is looked up, so a command served by the
    // friends connection works without a room. Anything that counts as a command, even one with no
    // request in it, never reaches Snd_Chat.
    const LineCommandRequest request = carryOutLine(chatString);
    if (!request.isCommand) {
        ZAN_LobbyComm* room = m_lobby ? m_lobby->lobbyComm() : nullptr;
        if (!room)
            return;
        room->Snd_Chat(ZAN_Text::toUtf8(chatString).constData(), m_lobby->chatTextColor);
        return;
    }
    // Only commands get this far. The prefix is compared with the text as typed and is
    // case-sensitive, so other commands end here without a box.
    if (!m_lobby || !chatString.startsWith(QLatin1String("/setmyicon")))
        return;
    // The box tells of an icon the line did not ask for: the reading of the
    // request decides, so a number or a code that went is never called
    // invalid.
    if (request.hasRequest && request.code == RequestCode::SETMYICON && settableIconOf(request.name) != 0)
        return;
    externMsgBox(QStringLiteral("            Invalid Icon          "),
                 QStringLiteral("                 Set My Icon Error                       "), 0);
}

// False means the line was refused: no such table, no room, or a silenced table. True does not
// prove that it was sent, because an empty line, a gagged member or a table without a game also
// ends in true.
bool ZANTableIndex::sendTableChat(QString chatString, int TableNum)
{
    const Table* t = table(TableNum);
    ZAN_LobbyComm* room = m_lobby ? m_lobby->lobbyComm() : nullptr;
    // No room, or no such table: nothing to send to.
    if (!t || !room)
        return false;
    const uint32_t permits = room->m_nCurrentPermissions;
    // Staff pass both barriers below, the table's silence and the gag.
    const bool staff = permits & ZAN_Permit::Staff;
    if (!staff && (seatOptionsOf(*t) & ZAN_SeatOption::NoChat)) {
        showAlertMessage(QStringLiteral("Chat at Table"), QStringLiteral("Sorry, this table has been silenced."));
        return false;
    }
    // A gag is dropped quietly, unlike the silence above, which is explained in an alert. The game
    // object does the sending, so without one at this table the line goes nowhere.
    if (!chatString.isEmpty() && (staff || !t->gagged)) {
        if (TarrowGame* game = gameAt(TableNum))
            game->SendChat(chatString);
    }
    return true;
}

// Estimates how many lines a chat text fills in a column of colWidth pixels. The result is a
// height factor rather than a strict count: 0 for a zero width, 1.3 for text that fits on one
// line, otherwise a whole number from 2 up.
double ZANTableIndex::calcNumberOfLines(int pointSize, QString chatLine, int colWidth)
{
    QFont font = QGuiApplication::font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setFamily(QStringLiteral("Helvetica"));
    const QFontMetrics metrics(font);

    QString s = chatLine;
    int pictures = 0;
    // Each pass cuts out one image tag and searches again from the start, so the loop ends when
    // none is left. A tag without a closing '>' takes the rest of the text with it.
    for (int at = s.indexOf(QLatin1String("<img src")); at >= 0; at = s.indexOf(QLatin1String("<img src"))) {
        const int close = s.indexOf(QLatin1Char('>'), at);
        s.remove(at, close < 0 ? s.size() - at : close - at + 1);
        ++pictures;
    }
    // The thirteen extra letters widen the measured text, so the estimate leans towards more
    // lines.
    s += QStringLiteral("XXXXXXXXXXXXX");
    s = QString::fromUtf8(s.toLocal8Bit());
    // Each removed image tag is counted as 24 pixels of width, since the font metrics cannot
    // measure it.
    const int total = metrics.boundingRect(s).width() + 24 * pictures;
    if (colWidth == 0)
        return 0.0;
    if (total < colWidth)
        return 1.3;
    // Rounds to the nearest whole line, but at least 2. With a column of 200, a total of 500 gives
    // 2.5 and so 3 lines, while a total of 200 gives 1 and is raised to 2.
    return double(qMax(2.0, std::floor(double(total) / colWidth + 0.5)));
}

// ---- requests by code

// The friends page's own codes, and codes 0 to 6 from it, go over the
// friends connection; every other request over the room's.
bool ZANTableIndex::isRoomRequest(int requestType, int sourceType) const
{
    using namespace RequestCode;
    // The source matters only for codes up to WHEREIS: BLOCK from source 1 uses the friends
    // connection, from source 0 the room's. GAG5 uses the room from either source, and
    // DELETE_GROUP the friends connection from either.
    return !((requestType <= WHEREIS && sourceType == 1) || requestType >= DELETE_GROUP);
}

// Every request by code ends here. After the range check the connection is chosen; on the room's
// side the codes that form ranges are handled first through the tables above, and the rest in the
// switch. What name and group mean depends on the code.
void ZANTableIndex::requestFriendAction(QString name, QString group, int requestType, int sourceType)
{
    using namespace RequestCode;
    if (requestType < 0 || requestType >= RequestCode::Count)
        return;
    // These two arrays own the bytes that the raw pointers below refer to, so they must live,
    // unchanged, until the function returns.
    const QByteArray nick = ZAN_Text::toUtf8(name);
    const QByteArray second = ZAN_Text::toUtf8(group);
    ZAN_FriendsComm* friends = m_friends ? m_friends->friendsComm() : nullptr;

    if (!isRoomRequest(requestType, sourceType)) {
        if (!friends)
            return;
        // A name the roster does not know goes as the lookup's "none", all
        // bits set: the server answers that nobody has it.
        auto rosterId = [&] { return uint32_t(m_friends->friendsModel.getLobbyUseridByPlayerName(name)); };
        switch (requestType) {
        case NOFRIEND: friends->Snd_Ask2RemoveFriendId(rosterId()); break;
        case BLOCK: friends->Snd_Ask2Block(nick.constData()); break;
        case IGNORE: friends->Snd_Ask2Ignore(nick.constData()); break;
        case FRIEND: friends->Snd_Ask2AddFriend(nick.constData(), second.constData()); break;
        case UNBLOCK: friends->Snd_Ask2UnBlockId(rosterId()); break;
        case UNIGNORE: friends->Snd_Ask2UnIgnoreId(rosterId()); break;
        case WHEREIS: friends->Snd_AskWhereIs(nick.constData()); break;
        case DELETE_GROUP: {
            // Snd_Ask2DeleteList gets no length, only a list ended by 0. Members 5, 0 and 9 are
            // sent as 5, 9, 0; an empty group sends just the end mark.
            const QList<unsigned long> members = m_friends->friendsModel.getGroupList(name);
            QVector<uint32_t> ids;
            ids.reserve(members.size() + 1);
            for (unsigned long member : members) {
                // A 0 would end the list early: it is the end mark.
                if (uint32_t(member) != 0)
                    ids.append(uint32_t(member));
            }
            ids.append(0);
            friends->Snd_Ask2DeleteList(ids.data());
            break;
        }
        // This request takes the name in the local 8-bit encoding, so it is converted afresh
        // instead of using the UTF-8 nick. An empty name is not sent.
        case TALK_TO_NICK:
            if (!name.isEmpty())
                friends->Snd_Ask2Talk2Nick(ZAN_Text::toLocal8Bit(name).constData());
            break;
        case BROADCAST_FRIENDS: m_friends->requestBroadcastToAllFriends(); break;
        case BROADCAST_GROUP: m_friends->requestBroadcastToAGroup(name); break;
        case BROADCAST_EVERYONE: m_friends->requestBroadcastToEveryone(); break;
        default: break;
        }
        // Friends codes must stop here, because the room's switch below has cases for the codes up
        // to WHEREIS too.
        return;
    }

    ZAN_LobbyComm* room = m_lobby ? m_lobby->lobbyComm() : nullptr;
    if (!room)
        return;
    const char* n = nick.constData();
    const char* g = second.constData();
    // A name not in the room gives the all-ones id, which goes as it is: the
    // server answers that nobody has it.
    auto populationId = [&] { return uint32_t(m_population.getLobbyUseridByPlayerName(name)); };

    // The range test also guards the table index: GAG5 picks 300 seconds and the code after it
    // 3600.
    if (requestType >= GAG5 && requestType <= UNGAG) {
        room->GagUser(n, g, kGagSeconds[requestType - GAG5]);
        return;
    }
    if (requestType >= ZOFGAG5 && requestType <= ZOFUNGAG) {
        room->FriendsGagUser(n, g, kGagSeconds[requestType - ZOFGAG5]);
        return;
    }
    // Here the first entry is the plain boot, so BOOT picks 0 and the code after it 300 seconds.
    if (requestType >= BOOT && requestType <= UNBOOT) {
        room->BootUser(n, g, kBootSeconds[requestType - BOOT]);
        return;
    }
    if (requestType >= SETWINNER && requestType <= SETWINNER_TRIVIA) {
        room->Snd_Ask2SetWinnerType(n, kWinnerTypes[requestType - SETWINNER]);
        return;
    }
    if (requestType >= PROMOTE_PLAYER && requestType <= PROMOTE_ENGINEER2) {
        QString level = QString::fromLatin1(kLevels[requestType - PROMOTE_PLAYER]);
        // Only this level has a %1 to fill. An icon number of 7 gives "Premium 7"; a group that
        // names no icon gives "Premium 0", which is still sent.
        if (requestType == PROMOTE_PREMIUM)
            level = level.arg(iconNumberOf(group));
        room->Snd_Ask2Promote(n, ZAN_Text::toUtf8(level).constData());
        return;
    }

    switch (requestType) {
    case NOFRIEND: room->Snd_Ask2RemoveFriend(n); break;
    case BLOCK: room->Snd_Ask2Block(n); break;
    case IGNORE: room->Snd_Ask2Ignore(n); break;
    case FRIEND: room->Snd_Ask2AddFriend(n, g); break;
    case UNBLOCK: room->Snd_Ask2UnBlock(n); break;
    case UNIGNORE: room->Snd_Ask2UnIgnore(n); break;
    case WHEREIS: room->Snd_AskWhereIs(n); break;
    case RATINGS: room->Snd_AskRatings(n); break;
    case FLAG: room->Snd_FlagMessage(populationId(), g); break;
    case ROOMMSG: room->Snd_RoomMessage(n); break;
    case PLAYERMSG: room->Snd_PlayerMessage(n, ZAN_PlayerMessage::Players); break;
    case CHATTERMSG: room->Snd_PlayerMessage(n, ZAN_PlayerMessage::Chatters); break;
    case GREET: room->SetGreet(n); break;
    case DOVRANE: room->DovraneSpeak(n, 0); break;
    case BADNICK: room->Snd_Ask2BanNick(n, g); break;
    case GETIP: room->Snd_GetIpAddy(populationId()); break;
    case GETPING: room->Snd_GetPing(populationId()); break;
    case PROMOTE: room->Snd_Ask2Promote(n, g); break;
    // The icon comes from group and the member from name. The other fields carry the "unchanged"
    // values so that only the icon is altered, and without a usable icon no request is made.
    case SETICON: {
        const int icon = settableIconOf(group);
        if (icon != 0)
            room->Snd_Ask2SetPlayerLevel(n, ZAN_PlayerLevel::Unchanged, ZAN_PlayerLevel::UnchangedValue, uint16_t(icon),
                                            ZAN_PlayerLevel::UnchangedValue);
        break;
    }
    case SETEVENTFLAG: room->Snd_Ask2SetEventFlag(n, uint16_t(shortNumber(group))); break;
    case EVENTICON: room->Snd_Ask2SetEventIcon(n, uint16_t(shortNumber(group))); break;
    // The number is read from name here, not from group as in the two cases above.
    case RESTOREALLICONS: room->Snd_Ask2RestoreAllIcons(int(shortNumber(name))); break;
    case RESTOREBEFORE: room->Snd_Ask2RestoreBefore(n); break;
    case RESTORESINCE: room->Snd_Ask2RestoreSince(n); break;
    case SETPLAYERLEVEL: room->Snd_Ask2SetPlayerLevel(n, int(shortNumber(group)), ZAN_PlayerLevel::StaffSetValue1, 0, 0); break;
    case GETPLAYERLEVEL: room->Snd_GetPlayerLevel(n); break;
    case SETMAXFRIENDS: room->Snd_SetMaxFriends(n, shortNumber(group)); break;
    case GETMAXFRIENDS: room->Snd_GetMaxFriends(n); break;
    // The opposite of SETICON: name holds the icon, and the member is the local one, taken from
    // the room connection.
    case SETMYICON: {
        const int icon = settableIconOf(name);
        if (icon != 0)
            room->Snd_Ask2SetPlayerLevel(room->Get_MyNick(), ZAN_PlayerLevel::Unchanged, ZAN_PlayerLevel::UnchangedValue,
                                            uint16_t(icon), ZAN_PlayerLevel::UnchangedValue);
        break;
    }
    case CLEARCHAT: room->ClearChat(); break;
    // The request goes out first; the re-entry after it is the same one REENTER makes on its own.
    case REINITIALIZE:
        room->Snd_ReInitializeLobby();
        reenterWithOtherVisibility();
        break;
    case RESTOREFLAGS: room->Snd_Ask2RestoreFlags(); break;
    case RESULTS: room->Snd_RequestResults(); break;
    // Goes through the menu's own handler instead of calling the connection directly, though it
    // still needs a room because of the check above.
    case SETMODERATE: handleMenu(MenuId::ID_SETMODERATE); break;
    case SILENCE: room->SilenceRoom(); break;
    case TIMESTAMP: room->Snd_TimeStamp(); break;
    case UNGREET: room->UnSetGreet(); break;
    case UNSILENCE: room->UnSilenceRoom(); break;
    case REENTER: reenterWithOtherVisibility(); break;
    default: break; // NO_REQUEST
    }
}

// ---- chat options

void ZANTableIndex::setChatOptions(int sizeIndex, int nameIndex, int styleIndex, QString fontColor,
                                   int timeStampOption, bool showEmotes, bool showClickURLs, bool showExitEntries,
                                   bool showTableExitEntries, bool showCustomColors, bool showCustomFonts)
{
    // Nothing is stored in this class: the options live in the lobby window, and without one the
    // call has no effect. The getters below read them back from there.
    if (!m_lobby)
        return;
    m_lobby->setCurrentFont(sizeIndex, nameIndex, styleIndex, fontColor);
    m_lobby->setTimeStamp(timeStampOption);
    m_lobby->setChatOptions(showEmotes, showClickURLs, showExitEntries, showTableExitEntries);
    m_lobby->setCustomPlayers(showCustomColors, showCustomFonts);
}

// Without a lobby window the words read as 0.
int ZANTableIndex::getFontSizeByIndex(int index) const
{
    // Without a lobby window this answers 9 for any index, while getCurrentFontSize answers 8.
    return m_lobby ? m_lobby->getFontSizeByIndex(index) : 9;
}

QString ZANTableIndex::getFontNamebyIndex(int index) const
{
    return m_lobby ? m_lobby->getFontNamebyIndex(index) : QString();
}

QString ZANTableIndex::getFontStylebyIndex(int index) const
{
    return m_lobby ? m_lobby->getFontStylebyIndex(index) : QString();
}

int ZANTableIndex::getCurrentFontSize() const
{
    return m_lobby ? m_lobby->getCurrentFontSize() : 8;
}

int ZANTableIndex::getCurrentFontNameIndex() const
{
    return m_lobby ? m_lobby->getCurrentFontNameIndex() : 0;
}

int ZANTableIndex::getCurrentFontStyleIndex() const
{
    return m_lobby ? m_lobby->getCurrentFontStyleIndex() : 0;
}

bool ZANTableIndex::getCurrentFontBold() const
{
    return m_lobby ? m_lobby->getCurrentFontBold() : false;
}

bool ZANTableIndex::getCurrentFontItalic() const
{
    return m_lobby ? m_lobby->getCurrentFontItalic() : false;
}

QString ZANTableIndex::getCurrentFontColor() const
{
    // The fallback is black in the "#rrggbb" form, so the caller gets a usable colour even without
    // a lobby window.
    return m_lobby ? m_lobby->getCurrentFontColor() : QStringLiteral("#000000");
}

int ZANTableIndex::getTimeStampOption() const
{
    return m_lobby ? m_lobby->getTimeStampOption() : 0;
}

bool ZANTableIndex::getShowEmoticons() const
{
    // This switch and the ones below read as off when there is no lobby window.
    return m_lobby ? m_lobby->getShowEmoticons() : false;
}

bool ZANTableIndex::getShockClickableURLS() const
{
    return m_lobby ? m_lobby->getShockClickableURLS() : false;
}

bool ZANTableIndex::getExitEntries() const
{
    return m_lobby ? m_lobby->getExitEntries() : false;
}

bool ZANTableIndex::getTableExitEntries() const
{
    return m_lobby ? m_lobby->getTableExitEntries() : false;
}

bool ZANTableIndex::getShowPlayerFonts() const
{
    return m_lobby ? m_lobby->getShowPlayerFonts() : false;
}

bool ZANTableIndex::getShowPlayerColors() const
{
    return m_lobby ? m_lobby->getShowPlayerColors() : false;
}
