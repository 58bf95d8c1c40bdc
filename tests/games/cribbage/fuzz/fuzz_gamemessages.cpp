// Arbitrary game messages from the table to both players of a cribbage game
// (as fromUser, message number, value and data bytes), each followed by the
// messages the players send each other in answer.

#include "fuzztable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    fuzz::startApplication();
    Relay relay(7, "rst");
    fuzz::seat(relay);
    fuzz::Reader in(data, size);
    fuzz::deliverMessages(relay, in);
    for (int id : {fuzz::kOne, fuzz::kTwo})
        relay.game(id).MainDraw();
    return 0;
}
