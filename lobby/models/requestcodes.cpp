/*
 * Ties slash commands, request codes, permission bits and menu entries together in one constant
 * table, and searches it from two sides. A command in the rights' spelling goes through
 * requestRowByRightsWord(), a menu entry through requestRowByMenu(); both hand back the whole row,
 * so the caller gets code, argument count and rights at once. The searches walk the rows from the
 * top and share no state beyond the table. The rights are only stated here: neither search tests
 * them, so finding a row does not mean the member may make the request.
 */
#include "requestcodes.h"

#include "zan_permits.h"

using namespace MenuId;
using namespace RequestCode;
using namespace ZAN_Permit;

namespace {

// With all three masks 0 no condition is left, so every permission word passes. Unlike the plain
// {} in other rows, it stands beside a rights word, and that word is what makes the command one to
// offer.
constexpr SlashRights kAlways{};

// The two groups are joined by "and", the bits inside a group by "or". For /gag60, anyOf(Gag,
// k60Minutes) asks for Gag and, besides it, one of Admin, LongBoot or LongGag; Gag alone is not
// enough. A group left at 0 sets no condition.
constexpr SlashRights anyOf(uint32_t bits, uint32_t alsoAnyOf = 0, uint32_t noneOf = 0)
{
    // The last value keeps the test on the room's permission word. A row that needs the friends
    // connection's word has to spell out SlashRights itself, as /whereis does.
    return SlashRights{bits, alsoAnyOf, noneOf, false};
}

// The timed gags and boots are graded: LongGag admits the 60-minute forms,
// LongBoot also the day forms, Admin every length.
constexpr uint32_t k60Minutes = Admin | LongBoot | LongGag;
// LongGag is left out on purpose of the grading: with Gag and LongGag a member is offered /gag60
// but not /gagday, while Gag and LongBoot give both.
constexpr uint32_t kDays = Admin | LongBoot;

} // namespace

// The order of the rows carries meaning, because the menu search stops at the first match.
// ID_TOGGLEFRIENDS stands in the rows of /friend, /nofriend, DELETE_GROUP and TALK_TO_NICK, and
// the search gives /friend; moving /nofriend above it would turn the answer from FRIEND to
// NOFRIEND. A new row that shares a menu entry therefore goes below the one that should be found.
// Rows with kEmptyField, /gag and /zofgag, carry no usable code or argument count, so check for it
// before using either as a number.
const RequestRow kRequestRows[] = {
    {"/badnick", 2, BADNICK, "/badnick", anyOf(Admin | Promote | Ban), ID_BAN_NICK},
    {"/block", 1, BLOCK, "/block", kAlways, ID_BLOCKUSER},
    {"/boot", 2, BOOT, "/boot", anyOf(Boot | Gag), ID_SOFTBOOT},
    {"/boot5", 2, BOOT5, "/boot5", anyOf(Boot), ID_BOOT5},
    {"/boot60", 2, BOOT60, "/boot60", anyOf(Boot, k60Minutes), ID_BOOT60},
    {"/bootday", 2, BOOTDAY, "/bootday", anyOf(Boot, kDays), ID_BOOTDAY},
    {"/bootday3", 2, BOOTDAY3, nullptr, {}, ID_BOOTDAY3},
    {"/bootday30", 2, BOOTDAY30, nullptr, {}, ID_BOOTDAY30},
    {"/bootday7", 2, BOOTDAY7, nullptr, {}, ID_BOOTDAY7},
    {"/bootforever", 2, BOOTFOREVER, "/bootforever", anyOf(Boot, Admin), ID_BOOTFOREVER},
    {"/chattermsg", 1, CHATTERMSG, nullptr, {}, ID_CHATTERMSG},
    {"/clearchat", 0, CLEARCHAT, "/clearchat", anyOf(Staff), ID_CLEARCHAT},
    {"/enter", 0, REENTER, "/enter", anyOf(NoIdleLimit), ID_ENTER},
    {"/eventicon", 2, EVENTICON, "/eventicon", anyOf(Admin | Promote | Ban), ID_SETEVENTICON},
    {"/exit", 0, REENTER, "/exit", anyOf(NoIdleLimit), MenuId::None},
    {"/flag", 2, FLAG, "/flag", anyOf(Flag), ID_MSG},
    {"/friend", 3, FRIEND, "/friend", kAlways, ID_TOGGLEFRIENDS},
    {"/gag", kEmptyField, kEmptyField, nullptr, {}, MenuId::None},
    {"/gag5", 2, GAG5, "/gag5", anyOf(Gag), ID_GAG5},
    {"/gag60", 2, GAG60, "/gag60", anyOf(Gag, k60Minutes), ID_GAG60},
    {"/gagday", 2, GAGDAY, "/gagday", anyOf(Gag, kDays), ID_GAGDAY},
    {"/gagday3", 2, GAGDAY3, nullptr, {}, ID_GAGDAY3},
    {"/gagday30", 2, GAGDAY30, nullptr, {}, ID_GAGDAY30},
    {"/gagday7", 2, GAGDAY7, nullptr, {}, ID_GAGDAY7},
    {"/gagforever", 2, GAGFOREVER, "/gagforever", anyOf(Gag, Admin), ID_GAGFOREVER},
    {"/getip", 1, GETIP, "/getip", anyOf(IpAddress), ID_GETIP},
    {"/getmaxfriends", 1, GETMAXFRIENDS, "/getmaxfriends", anyOf(Admin), ID_GETMAXFRIENDS},
    {"/getping", 1, GETPING, "/getping", anyOf(Ping), ID_GETPING},
    {"/getplayerlevel", 1, GETPLAYERLEVEL, "/getplayerlevel", anyOf(Admin), ID_GETLEVEL},
    {"/greet", 1, GREET, "/greet", anyOf(Greeting), ID_GREET},
    {"/ignore", 1, IGNORE, "/ignore", kAlways, ID_IGNOREUSER},
    {"/dovrane", 1, DOVRANE, "/dovrane", anyOf(Speak), ID_SAY},
    {"/nofriend", 1, NOFRIEND, "/nofriend", kAlways, ID_TOGGLEFRIENDS},
    {"/playermsg", 1, PLAYERMSG, nullptr, {}, ID_PLAYERMSG},
    {"/promote", 2, PROMOTE, "/promote", anyOf(Admin | Promote), ID_PROMOTE_UPDATE},
    {"/ratings", 1, RATINGS, "/ratings", anyOf(WhereIs), ID_ASK_RATINGS},
    {"/reinitialize", 0, REINITIALIZE, "/reinitialize", anyOf(Admin), ID_REINITIALIZE},
    {"/restoreallicons", 1, RESTOREALLICONS, nullptr, {}, ID_RESTOREEVENTICON},
    {"/restorebefore", 1, RESTOREBEFORE, nullptr, {}, ID_RESTOREBEFORE},
    {"/restoreflags", 0, RESTOREFLAGS, nullptr, {}, ID_RESTOREFLAGS},
    {"/restoresince", 1, RESTORESINCE, nullptr, {}, ID_RESTORESINCE},
    {"/results", 0, RESULTS, "/results", anyOf(WhereIs), ID_RESULTS},
    {"/roommsg", 1, ROOMMSG, nullptr, {}, ID_ROOMMSG},
    {"/seteventflag", 2, SETEVENTFLAG, "/seteventflag", anyOf(EventFlags), ID_SETEVENTFLAG},
    {"/seticon", 2, SETICON, nullptr, {}, ID_SETICON},
    {"/setmaxfriends", 2, SETMAXFRIENDS, "/setmaxfriends", anyOf(Admin), ID_SETMAXFRIENDS},
    {"/setmoderate", 0, SETMODERATE, "/setmoderate", anyOf(LobbyType), ID_SETMODERATE},
    // Staff keep their own icons.
    {"/setmyicon", 1, SETMYICON, "/setmyicon", anyOf(SetLevel, 0, Staff), ID_SETMYICON},
    {"/setplayerlevel", 2, SETPLAYERLEVEL, "/setplayerlevel", anyOf(Admin), ID_SETLEVEL},
    // The rights know this one with a blank after the word, as a typed line
    // has it before its arguments.
    {"/setwinner", 2, SETWINNER, "/setwinner ", anyOf(Admin | Promote), ID_SETWINNER_WINNER},
    {"/zofgag", kEmptyField, kEmptyField, "/zofgag", anyOf(Admin), MenuId::None},
    {"/zofgag5", 2, ZOFGAG5, nullptr, {}, ID_ZOFGAG5},
    {"/zofgag60", 2, ZOFGAG60, nullptr, {}, ID_ZOFGAG60},
    {"/zofgagday", 2, ZOFGAGDAY, "/zofgagday", anyOf(Admin), ID_ZOFGAGDAY},
    {"/zofgagday3", 2, ZOFGAGDAY3, nullptr, {}, ID_ZOFGAGDAY3},
    {"/zofgagday30", 2, ZOFGAGDAY30, nullptr, {}, ID_ZOFGAGDAY30},
    {"/zofgagday7", 2, ZOFGAGDAY7, nullptr, {}, ID_ZOFGAGDAY7},
    {"/zofgagforever", 2, ZOFGAGFOREVER, "/zofgagforever", anyOf(Admin), ID_ZOFGAGFOREVER},
    {"/zofungag", 2, ZOFUNGAG, nullptr, {}, ID_ZOFUNGAG},
    {"/silence", 0, SILENCE, "/silence", anyOf(Silence), ID_SILENCE},
    {"/timestamp", 0, TIMESTAMP, "/timestamp", anyOf(Staff), ID_TIMESTAMP},
    {"/unblock", 1, UNBLOCK, "/unblock", kAlways, ID_BLOCKUSER},
    {"/unboot", 2, UNBOOT, "/unboot", anyOf(Boot | Gag), ID_UNBOOT},
    {"/ungag", 2, UNGAG, "/ungag", anyOf(Gag), ID_UNGAG},
    {"/ungreet", 0, UNGREET, "/ungreet", anyOf(Greeting), ID_UNGREET},
    {"/unignore", 1, UNIGNORE, "/unignore", kAlways, ID_IGNOREUSER},
    {"/unsilence", 0, UNSILENCE, "/unsilence", anyOf(Silence), ID_UNSILENCE},
    {"/whereis", 1, WHEREIS, "/whereis", SlashRights{WhereIs, 0, 0, true}, ID_WHEREIS},

    {nullptr, 0, NO_REQUEST, nullptr, {}, MenuId::None},
    {nullptr, 0, SETWINNER_TOC, nullptr, {}, ID_SETWINNER_TOC},
    {nullptr, 0, SETWINNER_BLUETOC, nullptr, {}, ID_SETWINNER_BLUE_TOC},
    {nullptr, 0, SETWINNER_1STPLACE, nullptr, {}, ID_SETWINNER_1ST},
    {nullptr, 0, SETWINNER_TARROWLIGHTS, nullptr, {}, ID_SETWINNER_TARROWLIGHTS},
    {nullptr, 0, SETWINNER_ZANTOC, nullptr, {}, ID_SETWINNER_ZAN_TOC},
    {nullptr, 0, SETWINNER_TRIVIA, nullptr, {}, ID_SETWINNER_TRIVIA},
    {nullptr, 0, PROMOTE_PLAYER, nullptr, {}, ID_PROMOTE_PLAYER},
    {nullptr, 0, PROMOTE_PREMIUM, nullptr, {}, ID_PROMOTE_PREMIUM},
    {nullptr, 0, PROMOTE_TRIVIA, nullptr, {}, ID_PROMOTE_TRIVIA},
    {nullptr, 0, PROMOTE_GREETER1, nullptr, {}, ID_PROMOTE_GREETER},
    {nullptr, 0, PROMOTE_GREETER2, nullptr, {}, ID_PROMOTE_SYSOP},
    {nullptr, 0, PROMOTE_TRAINEE, nullptr, {}, ID_PROMOTE_TRAINEE},
    {nullptr, 0, PROMOTE_HOST, nullptr, {}, ID_PROMOTE_HOST},
    {nullptr, 0, PROMOTE_DIRECTOR, nullptr, {}, ID_PROMOTE_DIRECTOR},
    {nullptr, 0, PROMOTE_TOURDIR, nullptr, {}, ID_PROMOTE_TOURDIR},
    {nullptr, 0, PROMOTE_LADDERADMIN, nullptr, {}, ID_PROMOTE_ADMIN},
    {nullptr, 0, PROMOTE_LADDERHEADADMIN, nullptr, {}, ID_PROMOTE_HEADADMIN},
    {nullptr, 0, PROMOTE_LIASION, nullptr, {}, ID_PROMOTE_LIASION},
    {nullptr, 0, PROMOTE_JRGAMELEAD, nullptr, {}, ID_PROMOTE_JRLEAD},
    {nullptr, 0, PROMOTE_GAMELEAD, nullptr, {}, ID_PROMOTE_LEAD},
    {nullptr, 0, PROMOTE_SRGAMELEAD, nullptr, {}, ID_PROMOTE_SRLEAD},
    {nullptr, 0, PROMOTE_HELPER, nullptr, {}, ID_PROMOTE_HELPER},
    {nullptr, 0, PROMOTE_HELPER2, nullptr, {}, ID_PROMOTE_HELPER2},
    {nullptr, 0, PROMOTE_ENGINEER, nullptr, {}, ID_PROMOTE_ENGINEER},
    {nullptr, 0, PROMOTE_ENGINEER2, nullptr, {}, ID_PROMOTE_ENGINEER2},
    {nullptr, 0, DELETE_GROUP, nullptr, {}, ID_TOGGLEFRIENDS},
    {nullptr, 0, TALK_TO_NICK, nullptr, {}, ID_TOGGLEFRIENDS},
    {nullptr, 0, BROADCAST_FRIENDS, nullptr, {}, ID_FRIENDS_BROADCAST},
    {nullptr, 0, BROADCAST_GROUP, nullptr, {}, ID_SITE_BROADCAST},
    {nullptr, 0, BROADCAST_EVERYONE, nullptr, {}, ID_SITE_BROADCAST},
};

// Counted here because the header declares the array without a size, so sizeof works only where
// the rows are visible. The count takes in the rows without a command word; code that walks the
// table by it must expect a null word.
const int kRequestRowCount = int(sizeof(kRequestRows) / sizeof(kRequestRows[0]));

// The match is exact, case and blanks included: "/setwinner " with its blank finds a row,
// "/setwinner" does not. The result points into the constant table, so it stays valid for the
// whole run and the caller must not delete it.
const RequestRow* requestRowByRightsWord(const QString& command)
{
    // A range loop works because the array's size is known in this file; elsewhere
    // kRequestRowCount has to bound the walk.
    for (const RequestRow& row : kRequestRows) {
        // The null test must come first. A QLatin1String made from null equals an empty string, so
        // without the test an empty command would match the first row that has no rights word,
        // /bootday3.
        if (row.rightsWord && command == QLatin1String(row.rightsWord))
            return &row;
    }
    // Null also covers commands that exist but have no rights word, such as "/bootday7", so it
    // does not prove that the word is unknown to the table.
    return nullptr;
}

// Several requests can share a menu entry and only the topmost is returned: ID_SITE_BROADCAST
// gives BROADCAST_GROUP, not BROADCAST_EVERYONE. A caller that means a later one has to choose its
// code itself.
const RequestRow* requestRowByMenu(int menuId)
{
    for (const RequestRow& row : kRequestRows) {
        // MenuId::None marks rows without a menu entry and is no key to search by. Without the
        // second test, asking for None would return the /exit row, the first that carries it.
        if (row.menuId == menuId && menuId != MenuId::None)
            return &row;
    }
    return nullptr;
}
