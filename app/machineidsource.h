#pragma once

// Where the machine's identifiers come from. The lobby and friends
// connections carry the network hardware addresses and a per-machine serial
// number; this layer hands them over as the text listings the identifying
// code cleans, without starting any process. Tests replace it.

#include <QByteArray>
#include <QString>

class MachineIdSource
{
public:
    virtual ~MachineIdSource() = default;

    // The hardware address of each network interface that has one, one per
    // line, in interface order; addresses drawn at random by the kernel only
    // when there is no other.
    virtual QByteArray hardwareAddressListing() const = 0;
    // The machine's serial number in double quotes, on one line.
    virtual QByteArray serialNumberListing() const = 0;
};

// Reads the kernel's interface and firmware tables and the system's machine id.
class SystemMachineIdSource : public MachineIdSource
{
public:
    // The folders default to the running system's; tests hand in a copy.
    explicit SystemMachineIdSource(QString netFolder = QStringLiteral("/sys/class/net"),
                                   QString firmwareFolder = QStringLiteral("/sys/class/dmi/id"),
                                   QString machineIdFile = QStringLiteral("/etc/machine-id"));

    QByteArray hardwareAddressListing() const override;
    QByteArray serialNumberListing() const override;

    static const SystemMachineIdSource& instance();

private:
    QString m_netFolder;
    QString m_firmwareFolder;
    QString m_machineIdFile;
};
