// Arbitrary text as the web server's login-information reply: split as the
// program splits it, every field and id read as the start-up reads them. The
// ids' storing is left out: each store is a write to disk, a hundred times
// the parsing's cost, and the settings are tested on their own.

#include "logininformation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const LoginInformation info(reply.split(QLatin1Char('|')));
    volatile int sink = 0;
    for (int i = -1; i < 8; ++i)
        sink = sink + info.field(i).size();
    sink = sink + info.status().size() + info.aboutText().size() + info.message().size() + info.uuid().size()
        + info.originalId() + int(info.hasOriginalId()) + int(info.hasUuid()) + int(info.isStaff());
    return 0;
}
