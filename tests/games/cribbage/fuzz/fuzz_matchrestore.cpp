// An arbitrary match record restored from the server into either player's
// game (its length, participants and values from the input), drawn, then
// played on with arbitrary messages, which read the restored state.

#include "fuzztable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    fuzz::startApplication();
    Relay relay(7, "rst");
    fuzz::seat(relay);
    fuzz::Reader in(data, size);
    const uint8_t pick = in.byte();
    ZANGame& game = relay.game(pick & 1 ? fuzz::kTwo : fuzz::kOne);
    int ids[] = {fuzz::kOne, fuzz::kTwo, fuzz::kStranger};
    if (pick & 2)
        std::swap(ids[0], ids[1]);
    const int count = (pick >> 2) & 3;
    const int a = in.word();
    const int b = in.word();
    const size_t length = size_t(in.byte()) << 8 | in.byte();
    std::vector<char> record = in.block(length);
    char* bytes = static_cast<char*>(std::malloc(record.empty() ? 1 : record.size()));
    if (!record.empty())
        std::memcpy(bytes, record.data(), record.size());
    game.OnMatchRestore(count, count ? ids : nullptr, a, b, int(record.size()), record.empty() ? nullptr : bytes);
    std::free(bytes);
    relay.settle(fuzz::kSettleBound);
    for (int id : {fuzz::kOne, fuzz::kTwo})
        relay.game(id).MainDraw();
    fuzz::deliverMessages(relay, in);
    for (int id : {fuzz::kOne, fuzz::kTwo})
        relay.game(id).MainDraw();
    return 0;
}
