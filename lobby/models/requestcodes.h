#pragma once

// The request codes: one vocabulary for the three ways a member asks the
// server something about another member, the room or his friends (the
// slash commands of the lobby line, the request prompt, the friends page).
// Each code is one request of the table model's dispatcher. The table
// below gives each slash command its word, argument count, code and the
// rights that offer it, and each request the menu entry of the pages that
// offers it; the resource of slash commands and the pages' script library
// RequestCodes.js spell the same words and numbers, and a test holds them
// together.

#include "menuids.h"

#include <QString>

#include <cstdint>

#define ZAN_REQUEST_CODES(X) \
    X(NOFRIEND, 0) \
    X(BLOCK, 1) \
    X(IGNORE, 2) \
    X(FRIEND, 3) \
    X(UNBLOCK, 4) \
    X(UNIGNORE, 5) \
    X(WHEREIS, 6) \
    X(RATINGS, 7) \
    X(FLAG, 8) \
    X(ROOMMSG, 9) \
    X(PLAYERMSG, 10) \
    X(CHATTERMSG, 11) \
    X(GREET, 12) \
    X(NO_REQUEST, 13) \
    X(DOVRANE, 14) \
    X(GAG5, 15) \
    X(GAG60, 16) \
    X(GAGDAY, 17) \
    X(GAGDAY3, 18) \
    X(GAGDAY7, 19) \
    X(GAGDAY30, 20) \
    X(GAGFOREVER, 21) \
    X(UNGAG, 22) \
    X(ZOFGAG5, 23) \
    X(ZOFGAG60, 24) \
    X(ZOFGAGDAY, 25) \
    X(ZOFGAGDAY3, 26) \
    X(ZOFGAGDAY7, 27) \
    X(ZOFGAGDAY30, 28) \
    X(ZOFGAGFOREVER, 29) \
    X(ZOFUNGAG, 30) \
    X(BOOT, 31) \
    X(BOOT5, 32) \
    X(BOOT60, 33) \
    X(BOOTDAY, 34) \
    X(BOOTDAY3, 35) \
    X(BOOTDAY7, 36) \
    X(BOOTDAY30, 37) \
    X(BOOTFOREVER, 38) \
    X(UNBOOT, 39) \
    X(BADNICK, 40) \
    X(GETIP, 41) \
    X(GETPING, 42) \
    X(SETWINNER, 43) \
    X(SETWINNER_TOC, 44) \
    X(SETWINNER_BLUETOC, 45) \
    X(SETWINNER_1STPLACE, 46) \
    X(SETWINNER_TARROWLIGHTS, 47) \
    X(SETWINNER_ZANTOC, 48) \
    X(SETWINNER_TRIVIA, 49) \
    X(PROMOTE, 50) \
    X(PROMOTE_PLAYER, 51) \
    X(PROMOTE_PREMIUM, 52) \
    X(PROMOTE_TRIVIA, 53) \
    X(PROMOTE_GREETER1, 54) \
    X(PROMOTE_GREETER2, 55) \
    X(PROMOTE_TRAINEE, 56) \
    X(PROMOTE_HOST, 57) \
    X(PROMOTE_DIRECTOR, 58) \
    X(PROMOTE_TOURDIR, 59) \
    X(PROMOTE_LADDERADMIN, 60) \
    X(PROMOTE_LADDERHEADADMIN, 61) \
    X(PROMOTE_LIASION, 62) \
    X(PROMOTE_JRGAMELEAD, 63) \
    X(PROMOTE_GAMELEAD, 64) \
    X(PROMOTE_SRGAMELEAD, 65) \
    X(PROMOTE_HELPER, 66) \
    X(PROMOTE_HELPER2, 67) \
    X(PROMOTE_ENGINEER, 68) \
    X(PROMOTE_ENGINEER2, 69) \
    X(SETICON, 70) \
    X(SETEVENTFLAG, 71) \
    X(EVENTICON, 72) \
    X(RESTOREALLICONS, 73) \
    X(RESTOREBEFORE, 74) \
    X(RESTORESINCE, 75) \
    X(SETPLAYERLEVEL, 76) \
    X(GETPLAYERLEVEL, 77) \
    X(SETMAXFRIENDS, 78) \
    X(GETMAXFRIENDS, 79) \
    X(SETMYICON, 80) \
    X(CLEARCHAT, 81) \
    X(REINITIALIZE, 82) \
    X(RESTOREFLAGS, 83) \
    X(RESULTS, 84) \
    X(SETMODERATE, 85) \
    X(SILENCE, 86) \
    X(TIMESTAMP, 87) \
    X(UNGREET, 88) \
    X(UNSILENCE, 89) \
    X(REENTER, 90) \
    X(DELETE_GROUP, 91) \
    X(TALK_TO_NICK, 92) \
    X(BROADCAST_FRIENDS, 93) \
    X(BROADCAST_GROUP, 94) \
    X(BROADCAST_EVERYONE, 95)

namespace RequestCode {
#define ZAN_REQUEST_CODE_VALUE(name, value) name = value,
enum : int { ZAN_REQUEST_CODES(ZAN_REQUEST_CODE_VALUE) Count };
#undef ZAN_REQUEST_CODE_VALUE

// The names as the pages spell them, by code.
#define ZAN_REQUEST_CODE_NAME(name, value) #name,
constexpr const char* kNames[Count] = {ZAN_REQUEST_CODES(ZAN_REQUEST_CODE_NAME)};
#undef ZAN_REQUEST_CODE_NAME
} // namespace RequestCode

// Which permission words offer a slash command: the word must have one of
// `anyOf` (none: no condition), one of `alsoAnyOf` (none: no condition) and
// none of `noneOf`. With `friendsWord` the lobby line tests the friends
// connection's word instead of the room's (the request goes over it).
struct SlashRights
{
    uint32_t anyOf = 0;
    uint32_t alsoAnyOf = 0;
    uint32_t noneOf = 0;
    bool friendsWord = false;
};

// One request: a slash command's word (null for a request no command
// makes), its argument count and code, the word the rights know it by (null:
// never offered) with its rights, and the menu entry that offers the same
// request in the pages (MenuId::None when none does).
struct RequestRow
{
    const char* word;
    int argCount;
    int code;
    const char* rightsWord;
    SlashRights rights;
    int menuId;
};

namespace MenuId {
constexpr int None = -1;
}

// A field the resource leaves empty.
constexpr int kEmptyField = -1;

// The slash commands in the resource's order, then the requests no command
// makes.
extern const RequestRow kRequestRows[];
extern const int kRequestRowCount;

// The row of the slash command spelled so by the rights; null when none is.
const RequestRow* requestRowByRightsWord(const QString& command);
// The first row whose request the menu entry offers; null when none is.
const RequestRow* requestRowByMenu(int menuId);
