#pragma once

// The only door to persistent configuration: the user's login, the chosen
// lobby, the installation ids, window geometry and game options.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

class ZANSettings : public QObject
{
    Q_OBJECT

public:
    // The platform store of the current user for "OrvaneGames, LP" / "Orvane Games".
    ZANSettings();
    // The same store kept in another folder (tests keep it in a temporary one).
    explicit ZANSettings(const QString& storeFolder);
    ~ZANSettings() override;

    QString username();
    QString password();
    bool saveUserOption();
    bool autoLogin();
    int portToInit();
    QString addressToInit();
    QString friendsAppPath();
    QVariant anyValue(QString key, int defaultValue);

    void setUsername(QString value);
    void setPassword(QString value);
    void setSaveUserOption(bool value);
    void setAutoLogin(bool value);
    void setPortToInit(int value);
    void setAddressToInit(QString value);
    void setFriendsAppPath(QString value);
    void setAnyValue(QString key, QVariant value);

    void saveMainWindowSettings(QString windowName, QSize size, QPoint pos);
    QSize restoreMainWindowSize(QString windowName);
    QPoint restoreMainWindowPos(QString windowName);

    // Where the store lives on disk.
    QString fileName();

private:
    std::unique_ptr<QSettings> open();
    std::unique_ptr<QSettings> openForWrite();
    void finishWrite(QSettings& store);
    QVariant readTyped(const QString& key);

    QString m_storeFolder;
};

// The process-wide store every subsystem uses.
extern ZANSettings settings;
