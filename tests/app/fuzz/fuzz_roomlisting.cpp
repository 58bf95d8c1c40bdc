// Arbitrary text as the site's room listing: the first byte picks the game's
// field of the START header, the rest is the reply's body. Every row read
// back must carry its own place.

#include "zansiteindex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const int row = int(data[0] % 8) - 1;
    const QString listing = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const QVector<SiteLine> rows = ZANSiteIndex::listingRows(listing, row);
    // Unsigned, so that it may wrap: it only keeps the reads, and the
    // listing's numbers may be anything an int holds.
    volatile unsigned sink = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const SiteLine& line = rows.at(i);
        if (line.index() != i)
            std::abort();
        sink = sink + unsigned(line.gamename().size()) + unsigned(line.roomname().size())
            + unsigned(line.gametype().size()) + unsigned(line.ipaddress().size())
            + unsigned(line.roomparams().size()) + unsigned(line.roomtype()) + unsigned(line.numpeople());
    }
    return 0;
}
