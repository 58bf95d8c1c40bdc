#include "playeritem.h"

#include "zan_text.h"

PlayerItem::PlayerItem()
    : PlayerItem(0, "", nullptr, 0, 0, 0, 0, 0)
{
}

PlayerItem::PlayerItem(uint32_t userId, const char* name, const char* group, uint32_t status, uint32_t permits,
                       uint16_t sortOrder, uint16_t iconNumber, int16_t moderationNode)
    : name(name ? ZAN_Text::fromLatin1(name) : QString())
    , group(group ? ZAN_Text::fromLatin1(group) : QString())
    , userId(userId)
    , permits(permits)
    , sortOrder(sortOrder)
    , iconNumber(iconNumber)
    // Only the low half carries the status; the engine keeps flags above it.
    , onlineStatus(uint16_t(status))
    , moderationNode(moderationNode)
{
}
