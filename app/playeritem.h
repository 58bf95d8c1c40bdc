#pragma once

// The record of one member as the lobby and the friends service show him,
// passed by value between the windows, the models, the trees and the chats.

#include "zan_protocol.h" // ConnectionStates, a member's online status

#include <QString>

#include <cstdint>

// Which list a "clear" empties.
enum ClearTreeOptions : int {
    ClearAll = 0,
    ClearFriends = 1,
    ClearBlocked = 2,
    ClearIgnored = 3,
};

class PlayerItem
{
public:
    PlayerItem();
    PlayerItem(uint32_t userId, const char* name, const char* group, uint32_t status, uint32_t permits,
               uint16_t sortOrder, uint16_t iconNumber, int16_t moderationNode);

    // Offline here means 0 or appear offline (19); busy and do not disturb show.
    bool isShownOffline() const { return onlineStatus == 0 || onlineStatus == Status_AppearOffline; }

    QString name;
    QString group;
    uint32_t userId = 0;
    uint32_t permits = 0;
    uint16_t sortOrder = 0;
    uint16_t iconNumber = 0;
    uint32_t onlineStatus = 0;
    int32_t rating = 0;
    int32_t matches = 0;
    int32_t won = 0;
    int32_t lost = 0;
    int32_t draws = 0;
    int32_t unfinished = 0;
    int32_t experience = 0;
    int32_t ratingExtra = 0;
    int32_t ranking = 0;
    int16_t moderationNode = 0;
};
