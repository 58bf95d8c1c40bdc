#pragma once

// The bits of the words the servers keep for a room, a member and a seat,
// as the windows and models test and set them. Each is a number of the
// wire: the server sends and stores these words as they are.

#include "zan_permits.h"

#include <cstdint>

// The room's type word (the lobby-type command).
namespace ZAN_LobbyType {
constexpr uint32_t GroupByPlaying = 0x10; // the population grouped by table state
constexpr uint32_t Ranked = 0x40;         // ladder ranks shown
constexpr uint32_t Rated = 0x100;         // ratings shown
constexpr uint32_t Moderated = 0x200;     // only moderators and askers chat
} // namespace ZAN_LobbyType

// The member's 16-bit chat option word, kept on the server.
namespace ZAN_ChatOption {
constexpr uint16_t SizeIndex = 0x0F;        // the row of the chat point size
constexpr uint16_t Emoticons = 0x10;        // emoticons shown as pictures
constexpr uint16_t ExitEntries = 0x20;      // room exits shown
constexpr uint16_t ClickableLinks = 0x40;   // links made clickable
constexpr uint16_t TableExitEntries = 0x80; // table exits shown
constexpr uint16_t DateAndTime = 0x100;     // lines stamped with date and time
constexpr uint16_t TimeOnly = 0x200;        // lines stamped with the time
constexpr uint16_t SenderColours = 0x400;   // senders' colours shown
constexpr uint16_t SenderFonts = 0x800;     // senders' fonts and styles shown
constexpr uint16_t Shown = Emoticons | ExitEntries | ClickableLinks | TableExitEntries;
constexpr uint16_t Stamps = DateAndTime | TimeOnly;
constexpr uint16_t SenderStyles = SenderColours | SenderFonts;
} // namespace ZAN_ChatOption

// The 32-bit chat style word of a line's sender (a FontKey): the colour
// 0x00BBGGRR in the low bytes, then the font row and the style.
namespace ZAN_FontKey {
constexpr uint32_t Colour = 0x00FFFFFFu;
constexpr int NameShift = 24;
constexpr uint32_t NameRows = 0x3F; // the font row, after the shift
constexpr uint32_t Name = NameRows << NameShift;
constexpr int StyleShift = 30;
constexpr uint32_t Italic = 0x40000000u;
constexpr uint32_t Bold = 0x80000000u;
constexpr uint32_t Style = Italic | Bold;
} // namespace ZAN_FontKey

// The member's 32-bit system option word, kept on the server: the lobby's
// bits and the friends service's.
namespace ZAN_SystemOption {
constexpr uint32_t TableSoundsOff = 0x1;
constexpr uint32_t GameSoundsOff = 0x2;
constexpr uint32_t BoldListFont = 0x100;          // bold player-list font
constexpr uint32_t OnlineToFriendsOnly = 0x8000;  // appear online to friends only
constexpr uint32_t ShowOnlyOnline = 0x10000;      // only online friends listed
constexpr uint32_t NoChatSound = 0x20000;         // no sound for a new chat
constexpr uint32_t BlockBroadcasts = 0x40000;     // every broadcast refused
constexpr uint32_t NoOnlineAnnouncement = 0x80000; // friends not told when one comes online
constexpr uint32_t AnnounceResults = 0x10000000;
constexpr uint32_t SortByRatings = 0x20000000;
constexpr uint32_t SortByRanking = 0x40000000;
} // namespace ZAN_SystemOption

// A seated player's table options; the table's are the OR of its seats'.
namespace ZAN_SeatOption {
constexpr uint32_t NoKibitz = 0x0001;   // no watchers
constexpr uint32_t NoChat = 0x0002;     // watchers' chat silenced
constexpr uint32_t IgnoreChat = 0x0004; // watchers' chat ignored
constexpr uint32_t NoJoin = 0x0008;     // no joining
constexpr uint32_t Word = 0xFFFF;       // the 16 bits a seat carries
} // namespace ZAN_SeatOption

// A seat's state word, and the seat byte of the seat reports.
namespace ZAN_SeatState {
constexpr uint32_t Chair = 0x1F;  // the chair's index (the seat number in a report)
constexpr uint32_t Seated = 0x20; // sat down, no thumbs-up yet
constexpr uint32_t Ready = 0x40;  // thumbs-up given
} // namespace ZAN_SeatState

// A member's place in a moderated room (the signed 16-bit word of his
// entry report); any other value has no place in the room's list.
namespace ZAN_ModerationNode {
constexpr int None = 0;       // no place: listed with the watchers
constexpr int Moderator = -1; // moderating
constexpr int Asking = -2;    // asking to speak
constexpr int Waiting = -3;   // waiting his turn
constexpr int Watching = -4;  // watching
} // namespace ZAN_ModerationNode

// A member's 16-bit sort order word.
namespace ZAN_SortOrder {
constexpr unsigned Staff = 41; // this and above: the site's staff
} // namespace ZAN_SortOrder

// The permission bit of player promotions: no request tests it alone, the
// menus offer the promotions by it.
namespace ZAN_Permit {
constexpr uint32_t PromotePlayer = 0x800000;
} // namespace ZAN_Permit

// The words of a player-level request (0x205): the level and the two outer
// values that leave the member's level as it is (the one form a member may
// send for himself, to change his icon), and the values a level set by
// staff goes with.
namespace ZAN_PlayerLevel {
constexpr int Unchanged = -1;
constexpr uint16_t UnchangedValue = 0xFFFF;
constexpr uint16_t StaffSetValue1 = 20;
} // namespace ZAN_PlayerLevel

// Who a staff message of 0x11C goes to.
namespace ZAN_PlayerMessage {
constexpr int Chatters = 0;
constexpr int Players = 1;
} // namespace ZAN_PlayerMessage
