#include "machineidsource.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace {

// These files are a few bytes; anything longer is not what we expect.
constexpr qint64 kMaxRead = 256;

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kMaxRead).trimmed();
}

// Firmware fills unset serial fields with texts shared by many machines;
// those identify nothing.
bool isPlaceholderSerial(const QByteArray& serial)
{
    static const char* const kPlaceholders[] = {
        "To be filled by O.E.M.", "Default string", "Not Specified", "Not Applicable",
        "None", "System Serial Number", "Chassis Serial Number", "Unknown",
    };
    if (serial.isEmpty() || serial.count('0') == serial.size())
        return true;
    for (const char* text : kPlaceholders) {
        if (serial.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

SystemMachineIdSource::SystemMachineIdSource(QString netFolder, QString firmwareFolder, QString machineIdFile)
    : m_netFolder(std::move(netFolder))
    , m_firmwareFolder(std::move(firmwareFolder))
    , m_machineIdFile(std::move(machineIdFile))
{
}

const SystemMachineIdSource& SystemMachineIdSource::instance()
{
    static const SystemMachineIdSource source;
    return source;
}

QByteArray SystemMachineIdSource::hardwareAddressListing() const
{
    static const QRegularExpression kEthernetAddress(QStringLiteral("^[0-9a-f]{2}(:[0-9a-f]{2}){5}$"));
    // ARPHRD_ETHER: the interfaces that have an Ethernet hardware address
    // (the loopback device has type 772 and no address).
    static const QByteArray kEtherType("1");

    // NET_ADDR_RANDOM: an address the kernel drew at random when the device
    // was made (virtual devices such as ifb or veth); it changes from boot
    // to boot and identifies nothing.
    static const QByteArray kRandomAddress("1");

    std::vector<std::pair<int, QByteArray>> found;
    std::vector<std::pair<int, QByteArray>> random;
    const QDir folder(m_netFolder);
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        const QString base = folder.filePath(name) + QLatin1Char('/');
        if (readSmallFile(base + QStringLiteral("type")) != kEtherType)
            continue;
        const QByteArray address = readSmallFile(base + QStringLiteral("address")).toLower();
        if (!kEthernetAddress.match(QString::fromLatin1(address)).hasMatch()
            || address == "00:00:00:00:00:00")
            continue;
        bool ok = false;
        const int index = readSmallFile(base + QStringLiteral("ifindex")).toInt(&ok);
        const bool drawn = readSmallFile(base + QStringLiteral("addr_assign_type")) == kRandomAddress;
        (drawn ? random : found).emplace_back(ok ? index : INT_MAX, address);
    }
    // Drawn addresses only when the machine has nothing better.
    if (found.empty())
        found.swap(random);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    QByteArray listing;
    for (const auto& entry : found)
        listing += entry.second + '\n';
    return listing;
}

QByteArray SystemMachineIdSource::serialNumberListing() const
{
    for (const char* field : {"product_serial", "board_serial"}) {
        const QByteArray serial = readSmallFile(m_firmwareFolder + QLatin1Char('/') + QLatin1String(field));
        if (!isPlaceholderSerial(serial))
            return '"' + serial + "\"\n";
    }
    // The system's machine id is confidential by its owner's rule: only an
    // application-specific value keyed by it may leave the machine.
    const QByteArray machineId = QByteArray::fromHex(readSmallFile(m_machineIdFile));
    if (machineId.size() != 16)
        return QByteArray();
    const QByteArray derived = QMessageAuthenticationCode::hash(
        QByteArrayLiteral("OrvaneGames, LP/Orvane Games"), machineId, QCryptographicHash::Sha256);
    return '"' + derived.left(16).toHex() + "\"\n";
}
