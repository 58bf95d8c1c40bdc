#include "notificationclient.h"

#include "machineidsource.h"

namespace {

// The listings are cleaned the way command output always was: cut at the
// first NUL, then quotes, literal "\n" pairs and line feeds removed.
QString cleanListing(const QByteArray& output)
{
    const int nul = output.indexOf('\0');
    QString text = QString::fromUtf8(nul < 0 ? output : output.left(nul));
    text.remove(QLatin1Char('"'));
    text.remove(QStringLiteral("\\n"));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

NotificationClient::NotificationClient(QObject* parent, const MachineIdSource* source)
    : QObject(parent)
    , m_source(source ? source : &SystemMachineIdSource::instance())
{
    connect(this, &NotificationClient::notificationChanged, this,
            &NotificationClient::updateAndroidNotification);
}

QString NotificationClient::notification() const
{
    return m_notification;
}

void NotificationClient::setNotification(const QString& notification)
{
    m_notification = notification;
    emit notificationChanged();
}

QString NotificationClient::getMacID() const
{
    return cleanListing(m_source->hardwareAddressListing());
}

QString NotificationClient::getSerialID(QString) const
{
    return cleanListing(m_source->serialNumberListing());
}

void NotificationClient::updateAndroidNotification()
{
}
