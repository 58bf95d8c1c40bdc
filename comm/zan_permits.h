#pragma once

// The permission word the server grants, bit by bit; every request tests it.

#include <cstdint>

// Bits of the permission word the server grants; every request tests them.
namespace ZAN_Permit {
constexpr uint32_t UseServer = 0x1;          // the server at all: options, room entry, status
constexpr uint32_t Sit = 0x2;                // sit, unsit, game messages (or Play)
constexpr uint32_t Play = 0x4;               // thumbs-up, start, table boot, match persistence
constexpr uint32_t Chat = 0x8;               // room and table chat, sounds
constexpr uint32_t Friends = 0x10;           // friend, block and ignore requests; friends login
constexpr uint32_t PrivateChat = 0x20;       // private chat, conferences, talk requests
constexpr uint32_t SetLevel = 0x40;          // own player level
constexpr uint32_t WhereIs = 0x80;           // where-is and ratings requests, conferences
constexpr uint32_t Broadcast = 0x100;        // broadcasts of kinds 5 and 10
constexpr uint32_t Staff = 0x400;            // clear chat, time stamp; blockers not stored
constexpr uint32_t Greeting = 0x800;         // set and remove the room greeting
constexpr uint32_t Flag = 0x1000;            // flag, room and player messages, table gag
constexpr uint32_t Gag = 0x2000;             // gag; boot (or Boot)
constexpr uint32_t Ping = 0x4000;            // ping requests
constexpr uint32_t Silence = 0x8000;         // silence and unsilence the room
constexpr uint32_t Boot = 0x10000;           // boot; boots up to 300 s
constexpr uint32_t LongGag = 0x20000;        // longer gags and boots
constexpr uint32_t Ban = 0x40000;            // ban a nick, event icons
constexpr uint32_t LongBoot = 0x100000;      // longer gags and boots
constexpr uint32_t Speak = 0x200000;         // DovraneSpeak
constexpr uint32_t LobbyType = 0x400000;     // lobby type; moderated tree moves
constexpr uint32_t EventFlags = 0x1000000;   // event flags
constexpr uint32_t Promote = 0x2000000;      // promote, winner type
constexpr uint32_t IpAddress = 0x4000000;    // IP-address requests
constexpr uint32_t RoomBroadcast = 0x8000000; // broadcasts of kind 1
constexpr uint32_t Admin = 0x10000000;       // administrator
constexpr uint32_t NoIdleLimit = 0x40000000; // exempt from idle and table time-outs
} // namespace ZAN_Permit
