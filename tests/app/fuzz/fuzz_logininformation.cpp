// Arbitrary text as the web server's login-information reply: split as the
// program splits it, every field read, the installation's ids stored.

#include "logininformation.h"
#include "zan_settings.h"

#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static QTemporaryDir folder;
    static ZANSettings store(folder.path());
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const LoginInformation info(reply.split(QLatin1Char('|')));
    volatile int sink = 0;
    for (int i = -1; i < 8; ++i)
        sink = sink + info.field(i).size();
    sink = sink + info.status().size() + info.aboutText().size() + info.message().size() + info.uuid().size()
        + info.originalId() + int(info.hasOriginalId()) + int(info.hasUuid()) + int(info.isStaff());
    info.storeInstallationIds(store);
    return 0;
}
