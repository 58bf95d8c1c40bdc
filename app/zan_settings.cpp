/*
 * Reads and writes the program's settings through QSettings. Each getter and setter opens a store
 * object of its own and drops it on return, so no open store is shared between calls. Reads go
 * through open; writes go through openForWrite, then setValue or remove, then finishWrite, which
 * puts the change on disk before the setter returns. Flags and numbers pass through decodeTagged
 * on the way out, so values in the older tagged form still read correctly.
 */
#include "zan_settings.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

// Built before main runs, so its constructor may use only calls that work without an application
// object, as the static QCoreApplication setters do.
ZANSettings settings;

namespace {

// The store is opened by these two names, not by the application-wide name the constructor sets.
// Changing either one points the program at another store, and the saved settings seem to be gone.
const char* const kOrganisation = "OrvaneGames, LP";
const char* const kApplication = "Orvane Games";

// Values are stored as the toolkit stores them, so the file reads as a
// normal settings file ("NewSavePassword=true"). Earlier builds wrote
// booleans and numbers with a type tag ("@Bool(true)"); such a value, read
// where a boolean or number is expected, still reads as what it was.
struct TypeTag
{
    // The start of a tagged text up to and including its opening bracket; decodeTagged cuts off
    // the closing one.
    const char* prefix;
    int type;
};

// The order is free, since no prefix is the start of another: "@UInt(5)" does not begin with
// "@Int(".
const TypeTag kTags[] = {
    {"@Bool(", QMetaType::Bool},
    {"@Int(", QMetaType::Int},
    {"@UInt(", QMetaType::UInt},
    {"@LongLong(", QMetaType::LongLong},
    {"@ULongLong(", QMetaType::ULongLong},
    {"@Double(", QMetaType::Double},
};

// The keys that hold booleans and numbers; any other key may hold a text
// that only looks like a tag.
bool holdsNumberOrFlag(const QString& key)
{
    // Matching is exact and case-sensitive. A flag or number read through anyValue must be listed
    // here, or an old tagged value comes back as plain text.
    static const QStringList keys{
        QStringLiteral("NewSavePassword"),      QStringLiteral("AutoLogin"),
        QStringLiteral("portToInit"),           QStringLiteral("OriginalID"),
        QStringLiteral("OPTIONSSOUND"),         QStringLiteral("OPTIONSKIBBERSCANSEE"),
        QStringLiteral("OPTIONSVIEWOWNPLAYON"), QStringLiteral("OPTIONSVIEWOWNSHOWON"),
        QStringLiteral("OPTIONSVIEWPLAYON"),    QStringLiteral("OPTIONSDRAWBACKGROUNDS"),
    };
    return keys.contains(key);
}

// Turns "@Int(42)" into the int 42: the text has 8 characters and the prefix 5, so mid(5, 8 - 5 -
// 1) takes the two characters "42". Anything without a known tag comes back as it was stored.
QVariant decodeTagged(const QVariant& stored)
{
    // Some platform stores give back a real bool or number, which needs no decoding.
    if (stored.userType() != QMetaType::QString)
        return stored;
    const QString text = stored.toString();
    if (!text.startsWith(QLatin1Char('@')) || !text.endsWith(QLatin1Char(')')))
        return stored;
    for (const TypeTag& tag : kTags) {
        const QLatin1String prefix(tag.prefix);
        if (!text.startsWith(prefix))
            continue;
        QVariant value(text.mid(prefix.size(), text.size() - prefix.size() - 1));
        if (value.convert(tag.type))
            return value;
        // A failed convert may have changed the value, so the search stops and the stored text is
        // returned instead.
        break;
    }
    return stored;
}

// The store holds the password: nobody but its owner may read it.
void restrictToOwner(const QString& path)
{
    // These flags replace the whole permission set, so group and others lose what access they had.
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

ZANSettings::ZANSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane Games, LP"));
    QCoreApplication::setOrganizationDomain(QUrl(QStringLiteral(ZAN_SITE_WEB_URL)).host());
}

// A folder given here makes open use an INI file below it; with an empty one the platform store is
// used.
ZANSettings::ZANSettings(const QString& storeFolder)
    : ZANSettings()
{
    m_storeFolder = storeFolder;
}

ZANSettings::~ZANSettings() = default;

std::unique_ptr<QSettings> ZANSettings::open()
{
    std::unique_ptr<QSettings> store;
    if (m_storeFolder.isEmpty()) {
        store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QLatin1String(kOrganisation), QLatin1String(kApplication));
    } else {
        // Follows the layout the native format has on Linux: a folder named for the organisation
        // with the application's .conf file in it.
        const QString path = m_storeFolder + QLatin1Char('/') + QLatin1String(kOrganisation)
                             + QLatin1Char('/') + QLatin1String(kApplication) + QStringLiteral(".conf");
        store = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return store;
}

std::unique_ptr<QSettings> ZANSettings::openForWrite()
{
    auto store = open();
    // Create the file owner-only before the first write, so the password is
    // never readable by others even for a moment; later saves keep the mode.
    const QString path = store->fileName();
    if (!QFileInfo::exists(path)) {
        // QFile::open does not create missing folders, so the path has to be made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    restrictToOwner(path);
    return store;
}

void ZANSettings::finishWrite(QSettings& store)
{
    // Syncing here rather than in the destructor lets the mode be set after the write, which may
    // have put a new file in place of the old one.
    store.sync();
    restrictToOwner(store.fileName());
}

// A missing key gives an invalid QVariant, which the getters turn into an empty text, false or 0.
// An unset port therefore reads as 0.
QVariant ZANSettings::readTyped(const QString& key)
{
    auto store = open();
    store->sync();
    if (!store->contains(key))
        return QVariant();
    return store->value(key);
}

QString ZANSettings::fileName()
{
    return open()->fileName();
}

QString ZANSettings::username()
{
    auto store = open();
    qDebug() << "Debug return username filename" << store->fileName();
    store->sync();
    if (store->contains(QStringLiteral("LoginNick"))) {
        qDebug() << "Debug return username ";
        return store->value(QStringLiteral("LoginNick")).toString();
    }
    qDebug() << "Debug return empty username";
    return QString();
}

QString ZANSettings::password()
{
    return readTyped(QStringLiteral("LoginPassword")).toString();
}

bool ZANSettings::saveUserOption()
{
    return decodeTagged(readTyped(QStringLiteral("NewSavePassword"))).toBool();
}

bool ZANSettings::autoLogin()
{
    return decodeTagged(readTyped(QStringLiteral("AutoLogin"))).toBool();
}

int ZANSettings::portToInit()
{
    return decodeTagged(readTyped(QStringLiteral("portToInit"))).toInt();
}

QString ZANSettings::addressToInit()
{
    return readTyped(QStringLiteral("addressToInit")).toString();
}

QString ZANSettings::friendsAppPath()
{
    return readTyped(QStringLiteral("FriendsApplicationPath")).toString();
}

// The default is used only when the key is absent. An INI store returns numbers as text, so the
// caller still has to convert the result, for instance with toInt.
QVariant ZANSettings::anyValue(QString key, int defaultValue)
{
    auto store = open();
    store->sync();
    if (!store->contains(key))
        return QVariant(defaultValue);
    const QVariant value = store->value(key);
    return holdsNumberOrFlag(key) ? decodeTagged(value) : value;
}

void ZANSettings::setUsername(QString value)
{
    auto store = openForWrite();
    store->setValue(QStringLiteral("LoginNick"), value);
    finishWrite(*store);
    qDebug() << "Debug setusername values" << "LoginNick" << value;
    qDebug() << "Debug setusername save values" << store->value(QStringLiteral("LoginNick")).toString();
    qDebug() << "Debug setusername filename" << store->fileName();
}

// Unlike setUsername, this logs nothing, which keeps the password out of the debug output.
void ZANSettings::setPassword(QString value)
{
    auto store = openForWrite();
    store->setValue(QStringLiteral("LoginPassword"), value);
    finishWrite(*store);
}

void ZANSettings::setSaveUserOption(bool value)
{
    auto store = openForWrite();
    store->setValue(QStringLiteral("NewSavePassword"), value);
    // Turning the option off also forgets the login name, the password and the automatic login,
    // all in the same write as the flag. Turning it on saves the flag alone.
    if (!value) {
        store->remove(QStringLiteral("LoginNick"));
        store->remove(QStringLiteral("LoginPassword"));
        store->remove(QStringLiteral("AutoLogin"));
    }
    finishWrite(*store);
}

void ZANSettings::setAutoLogin(bool value)
{
    setAnyValue(QStringLiteral("AutoLogin"), value);
}

void ZANSettings::setPortToInit(int value)
{
    setAnyValue(QStringLiteral("portToInit"), value);
}

void ZANSettings::setAddressToInit(QString value)
{
    setAnyValue(QStringLiteral("addressToInit"), value);
}

void ZANSettings::setFriendsAppPath(QString value)
{
    setAnyValue(QStringLiteral("FriendsApplicationPath"), value);
}

void ZANSettings::setAnyValue(QString key, QVariant value)
{
    auto store = openForWrite();
    store->setValue(key, value);
    finishWrite(*store);
}

void ZANSettings::saveMainWindowSettings(QString windowName, QSize size, QPoint pos)
{
    auto store = openForWrite();
    // The group prefixes the keys: a window named "Lobby" is kept as "Lobby/size" and "Lobby/pos".
    // Windows that share a name share one entry.
    store->beginGroup(windowName);
    store->setValue(QStringLiteral("size"), size);
    store->setValue(QStringLiteral("pos"), pos);
    store->endGroup();
    finishWrite(*store);
}

QSize ZANSettings::restoreMainWindowSize(QString windowName)
{
    auto store = open();
    store->beginGroup(windowName);
    // A window that was never saved opens at 400 by 400, and restoreMainWindowPos puts it at 200,
    // 200.
    const QSize size = store->value(QStringLiteral("size"), QSize(400, 400)).toSize();
    store->endGroup();
    return size;
}

QPoint ZANSettings::restoreMainWindowPos(QString windowName)
{
    auto store = open();
    store->beginGroup(windowName);
    const QPoint pos = store->value(QStringLiteral("pos"), QPoint(200, 200)).toPoint();
    store->endGroup();
    return pos;
}
