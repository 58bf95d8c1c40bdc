/*
 * Keeps the menu ids in one macro list that is expanded twice, first into enum values and then
 * into a table of names indexed by those values. The enum takes each number from the list, but the
 * table goes by the order of the entries, so they must run upwards from 0 without gaps or repeats.
 * The count follows from the last entry, while the 104 in MenuOptions is a separate constant to be
 * kept equal by hand.
 */
#pragma once

// The menu ids the pages pass to the table model's menu slots: a numbering
// of their own, apart from the request codes. Listed once here; the pages'
// script library Globals.js spells the same names and numbers, and a test
// holds the two together.

#define ZAN_MENU_IDS(X) \
    X(ID_EDIT_COPY, 0) \
    X(ID_TOGGLEFRIENDS, 1) \
    X(ID_BLOCKUSER, 2) \
    X(ID_IGNOREUSER, 3) \
    X(ID_WHEREIS, 4) \
    X(ID_RESULTS, 5) \
    X(ID_ASK_RATINGS, 6) \
    X(ID_SETMYICON, 7) \
    X(ID_MSG, 8) \
    X(ID_ROOMMSG, 9) \
    X(ID_PLAYERMSG, 10) \
    X(ID_CHATTERMSG, 11) \
    X(ID_GREET, 12) \
    X(ID_UNGREET, 13) \
    X(ID_TIMESTAMP, 14) \
    X(ID_SAY, 15) \
    X(ID_CLEARCHAT, 16) \
    X(ID_SILENCE, 17) \
    X(ID_UNSILENCE, 18) \
    X(ID_MESSAGES, 19) \
    X(ID_GAG5, 20) \
    X(ID_GAG60, 21) \
    X(ID_GAGDAY, 22) \
    X(ID_GAGDAY3, 23) \
    X(ID_GAGDAY7, 24) \
    X(ID_GAGDAY30, 25) \
    X(ID_GAGFOREVER, 26) \
    X(ID_UNGAG, 27) \
    X(ID_ZOFGAG5, 28) \
    X(ID_ZOFGAG60, 29) \
    X(ID_ZOFGAGDAY, 30) \
    X(ID_ZOFGAGDAY3, 31) \
    X(ID_ZOFGAGDAY7, 32) \
    X(ID_ZOFGAGDAY30, 33) \
    X(ID_ZOFGAGFOREVER, 34) \
    X(ID_ZOFUNGAG, 35) \
    X(ID_SOFTBOOT, 36) \
    X(ID_BOOT5, 37) \
    X(ID_BOOT60, 38) \
    X(ID_BOOTDAY, 39) \
    X(ID_BOOTDAY3, 40) \
    X(ID_BOOTDAY7, 41) \
    X(ID_BOOTDAY30, 42) \
    X(ID_BOOTFOREVER, 43) \
    X(ID_UNBOOT, 44) \
    X(ID_BAN_NICK, 45) \
    X(ID_GETIP, 46) \
    X(ID_GETPING, 47) \
    X(ID_SETWINNER_WINNER, 48) \
    X(ID_SETWINNER_TOC, 49) \
    X(ID_SETWINNER_BLUE_TOC, 50) \
    X(ID_SETWINNER_1ST, 51) \
    X(ID_SETWINNER_TARROWLIGHTS, 52) \
    X(ID_SETWINNER_ZAN_TOC, 53) \
    X(ID_SETWINNER_TRIVIA, 54) \
    X(ID_PROMOTE_UPDATE, 55) \
    X(ID_PROMOTE_PLAYER, 56) \
    X(ID_PROMOTE_PREMIUM, 57) \
    X(ID_PROMOTE_TRIVIA, 58) \
    X(ID_PROMOTE_GREETER, 59) \
    X(ID_PROMOTE_SYSOP, 60) \
    X(ID_PROMOTE_TRAINEE, 61) \
    X(ID_PROMOTE_HOST, 62) \
    X(ID_PROMOTE_DIRECTOR, 63) \
    X(ID_PROMOTE_TOURDIR, 64) \
    X(ID_PROMOTE_ADMIN, 65) \
    X(ID_PROMOTE_HEADADMIN, 66) \
    X(ID_PROMOTE_LIASION, 67) \
    X(ID_PROMOTE_JRLEAD, 68) \
    X(ID_PROMOTE_LEAD, 69) \
    X(ID_PROMOTE_SRLEAD, 70) \
    X(ID_PROMOTE_HELPER, 71) \
    X(ID_PROMOTE_HELPER2, 72) \
    X(ID_PROMOTE_ENGINEER, 73) \
    X(ID_PROMOTE_ENGINEER2, 74) \
    X(ID_SETICON, 75) \
    X(ID_SETEVENTFLAG, 76) \
    X(ID_SETEVENTICON, 77) \
    X(ID_GETEVENTICONCOUNT, 78) \
    X(ID_RESTOREEVENTICON, 79) \
    X(ID_RESTOREALLICONS, 80) \
    X(ID_RESTOREBEFORE, 81) \
    X(ID_RESTORESINCE, 82) \
    X(ID_RESTOREFLAGS, 83) \
    X(ID_SETLEVEL, 84) \
    X(ID_GETLEVEL, 85) \
    X(ID_SETMAXFRIENDS, 86) \
    X(ID_GETMAXFRIENDS, 87) \
    X(ID_SETMODERATE, 88) \
    X(ID_REINITIALIZE, 89) \
    X(ID_EXIT, 90) \
    X(ID_ENTER, 91) \
    X(ID_PLATFORMTEST, 92) \
    X(ID_FILE_SORT_BY_RATINGS, 93) \
    X(ID_FILE_SORT_BY_RANKING, 94) \
    X(ID_FILE_GROUP_BY_PLAYING, 95) \
    X(ID_FILE_ANNOUNCERESULTS, 96) \
    X(ID_FILE_SAVECHAT, 97) \
    X(ID_STARTFRIENDS, 98) \
    X(ID_GAME_SOUNDS, 99) \
    X(ID_TABLE_SOUNDS, 100) \
    X(ID_TABLE_GAG, 101) \
    X(ID_FRIENDS_BROADCAST, 102) \
    X(ID_SITE_BROADCAST, 103)

namespace MenuId {
#define ZAN_MENU_ID_VALUE(name, value) name = value,
// Count has no number of its own and so takes the last entry's plus one: 103 + 1 = 104. The enum
// is unscoped, so code with a using directive for MenuId, such as menuEntryAllowed, can write the
// ids bare in its case labels.
enum : int { ZAN_MENU_IDS(ZAN_MENU_ID_VALUE) Count };
#undef ZAN_MENU_ID_VALUE

// The names as the pages spell them, by id.
#define ZAN_MENU_ID_NAME(name, value) #name,
// The fifth entry, ID_WHEREIS with number 4, lands at kNames[4]. Were an entry dropped from the
// middle without renumbering, each later name would sit one place too low and the last place would
// hold a null pointer. A last entry with too small a number would leave Count below the number of
// names, which does not compile.
constexpr const char* kNames[Count] = {ZAN_MENU_IDS(ZAN_MENU_ID_NAME)};
#undef ZAN_MENU_ID_NAME
} // namespace MenuId
