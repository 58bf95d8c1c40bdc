#pragma once

// The machine-identity object: the machine id and serial id that the lobby
// and friends connections carry, and a free text QML may set.

#include <QObject>
#include <QString>

class MachineIdSource;

class NotificationClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString notification READ notification WRITE setNotification NOTIFY notificationChanged)

public:
    // Without a source the running system's is used.
    explicit NotificationClient(QObject* parent = nullptr, const MachineIdSource* source = nullptr);

    QString notification() const;
    void setNotification(const QString& notification);

    QString getMacID() const;
    QString getSerialID(QString unused) const;

signals:
    void notificationChanged();

private slots:
    void updateAndroidNotification();

private:
    const MachineIdSource* m_source;
    QString m_notification;
};
