// The settings store: values written by one instance read back by a fresh
// one as they were written, in a plain settings file, the login options, window
// geometry, and a store file that only its owner can read.

#include "zan_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Kept at file scope because a Qt message handler is a plain function pointer and cannot carry an
// object. The list grows until a test clears it.
QStringList g_messages;

// While installed, this takes the place of the previous handler, so captured messages are recorded
// here instead of printed. Severity and context are dropped, since the checks look at the text
// alone.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages.append(text);
}

// Gives the permission bits, or 0 when the file cannot be examined. A missing file therefore fails
// a comparison with 0600 instead of passing unnoticed.
mode_t fileMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type that shares this field: a regular file with mode 0100600 gives
    // 0600.
    return info.st_mode & 07777;
}

// The toolkit keeps parsed stores in memory for the process, with the types
// they were set with; moving the file's time makes the next reader parse the
// file again, as a new run of the program would.
void forgetParsedStore(const QString& path)
{
    // The file has to be open before its time can be set. ReadWrite does not truncate, so the
    // stored text stays as it was, and the destructor closes the file.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QFileInfo(path).lastModified().addSecs(-10), QFileDevice::FileModificationTime);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Most tests write through one ZANSettings and read through
// another, so a value has to pass through the shared store rather than a member of the writer.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run, unlike m_store, because the environment variable set in
    // initTestCase keeps pointing at it.
    QTemporaryDir m_configHome;
    QScopedPointer<QTemporaryDir> m_store;

    // Valid once init() has run, since m_store is null before that.
    QString storeFolder() const { return m_store->path(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_configHome.isValid());
        // The user's configuration folder, as the toolkit finds it; set before
        // any store is opened so the default store lands here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_configHome.path()));
    }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // values left by the one before. Resetting the pointer deletes the previous folder together
    // with its contents.
    void init()
    {
        m_store.reset(new QTemporaryDir);
        QVERIFY(m_store->isValid());
    }

    void valuesKeepTheirTypes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("flag true") << "OPTIONSVIEWPLAYON" << QVariant(true);
        QTest::newRow("flag false") << "OPTIONSSOUND" << QVariant(false);
        QTest::newRow("int") << "OPTIONSVIEWOWNPLAYON" << QVariant(3);
        QTest::newRow("negative int") << "OriginalID" << QVariant(-42);
        // This is 1099511627776, which does not fit in 32 bits, so a read that went through a
        // plain int would lose it.
        QTest::newRow("long long") << "BigNumber" << QVariant(qlonglong(1) << 40);
        QTest::newRow("double") << "Ratio" << QVariant(0.1);
        QTest::newRow("text") << "UUID" << QVariant(QStringLiteral("3f2b8c1e-5d4a"));
        // In a file without type tags, the number 12345 and the text "12345" look alike. The text
        // must come back as text and not be guessed into a number.
        QTest::newRow("text of digits stays text") << "UUID" << QVariant(QStringLiteral("12345"));
        QTest::newRow("text 'true' stays text") << "Word" << QVariant(QStringLiteral("true"));
        // The toolkit marks typed values with a leading "@" and escapes a text that begins with
        // one by adding another. This text is stored as "@@Bool(true)", and the next row's "@@x"
        // as "@@@x".
        QTest::newRow("text like a tag") << "Word" << QVariant(QStringLiteral("@Bool(true)"));
        QTest::newRow("text with leading @@") << "Word" << QVariant(QStringLiteral("@@x"));
        // An empty text is a stored value, not a missing key, so reading it must not fall back to
        // the default.
        QTest::newRow("empty text") << "Word" << QVariant(QString());
        QTest::newRow("size") << "Shape" << QVariant(QSize(640, 480));
    }

    // Values come back as the toolkit's store keeps them: texts as the same
    // texts, every other value as text that converts back to what was written.
    void valuesKeepTheirTypes()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);

        ZANSettings writer(storeFolder());
        writer.setAnyValue(key, value);
        // Without this the reader below would get the value from memory, still with the type it
        // was set with, and the text form in the file would go untested.
        forgetParsedStore(writer.fileName());
        // The default is an int on purpose: a text that was lost would come back as 99 and fail
        // the type check below.
        QVariant read = ZANSettings(storeFolder()).anyValue(key, 99);

        // Texts are checked for their type before their content, because nearly any value can be
        // turned into a string and a content check alone would hide a changed type.
        if (value.userType() == QMetaType::QString) {
            QCOMPARE(read.userType(), int(QMetaType::QString));
            QCOMPARE(read.toString(), value.toString());
            return;
        }
        // convert() changes the value in place and reports whether it could. For the negative int
        // row the text "-42" becomes the int -42, which is then compared with the original.
        QVERIFY(read.convert(value.userType()));
        QCOMPARE(read, value);
    }

    // The file reads as a normal settings file: no type tags.
    void fileReadsAsAPlainSettingsFile()
    {
        ZANSettings writer(storeFolder());
        writer.setSaveUserOption(true);
        writer.setPortToInit(2140);
        writer.setAnyValue(QStringLiteral("OPTIONSSOUND"), false);
        // The writer is still alive and no sync has been asked for, so this passes only if the
        // setters have already put their values on disk.
        QFile file(writer.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        // The line end in the searched text pins the whole value: "portToInit=2140" alone would
        // also match a stored 21400.
        QVERIFY2(text.contains(QStringLiteral("NewSavePassword=true\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("portToInit=2140\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("OPTIONSSOUND=false\n")), qPrintable(text));
        // Type tags begin with "@", and none of the values written here contains one, so a single
        // search covers all kinds of tag.
        QVERIFY2(!text.contains(QLatin1Char('@')), qPrintable(text));
        forgetParsedStore(writer.fileName());
        ZANSettings reader(storeFolder());
        QCOMPARE(reader.saveUserOption(), true);
        QCOMPARE(reader.portToInit(), 2140);
        // The default 1 would convert to true, so a false here must have come from the file.
        QCOMPARE(reader.anyValue(QStringLiteral("OPTIONSSOUND"), 1).toBool(), false);
    }

    // A store written by an earlier build, with tagged booleans and numbers,
    // still reads as what it held.
    void earlierTaggedValuesStillRead()
    {
        // The temporary instance is used just to learn where the store lies. Opening a QFile does
        // not create missing folders, hence the mkpath below.
        const QString path = ZANSettings(storeFolder()).fileName();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // Two steps are needed to read these values. The toolkit removes one "@" as its own
        // escape, so "@@Int(2140)" arrives as the text "@Int(2140)", and ZANSettings then has to
        // read that tag as the number 2140.
        file.write("[General]\nNewSavePassword=@@Bool(true)\nportToInit=@@Int(2140)\nOriginalID=@@Int(-42)\n"
                   "AutoLogin=@@Bool(false)\nUUID=@@Int(7)\n");
        // Closing flushes the text first, so that no later write can undo the file time set on the
        // next line.
        file.close();
        forgetParsedStore(path);
        ZANSettings reader(storeFolder());
        QCOMPARE(reader.saveUserOption(), true);
        QCOMPARE(reader.autoLogin(), false);
        QCOMPARE(reader.portToInit(), 2140);
        // toInt() on the text "@Int(-42)" would give 0, so anyValue itself must have resolved the
        // tag.
        QCOMPARE(reader.anyValue(QStringLiteral("OriginalID"), 0).toInt(), -42);
        // A text key keeps any text, even one that looks like a tag.
        QCOMPARE(reader.anyValue(QStringLiteral("UUID"), 0), QVariant(QStringLiteral("@Int(7)")));
    }

    void typedReadersAndDefaults()
    {
        // Nothing has been written yet, so these reads show what a new user gets: empty texts,
        // false and 0.
        ZANSettings fresh(storeFolder());
        QCOMPARE(fresh.username(), QString());
        QCOMPARE(fresh.password(), QString());
        QCOMPARE(fresh.saveUserOption(), false);
        QCOMPARE(fresh.autoLogin(), false);
        QCOMPARE(fresh.portToInit(), 0);
        QCOMPARE(fresh.addressToInit(), QString());
        QCOMPARE(fresh.friendsAppPath(), QString());
        const QVariant id = fresh.anyValue(QStringLiteral("OriginalID"), 0);
        // For an absent key the default comes back with its own type, here an int.
        QCOMPARE(id.userType(), int(QMetaType::Int));
        QCOMPARE(id.toInt(), 0);

        {
            ZANSettings writer(storeFolder());
            writer.setUsername(QStringLiteral("Ann Smith"));
            writer.setPassword(QStringLiteral("p&ss=w+rd%"));
            // Has to be true for the login written just above to survive: passing false removes
            // it, as the saveUserOption test shows.
            writer.setSaveUserOption(true);
            writer.setAutoLogin(true);
            writer.setPortToInit(2001);
            writer.setAddressToInit(QStringLiteral("192.0.2.10"));
            writer.setFriendsAppPath(QStringLiteral("/opt/friends"));
            forgetParsedStore(writer.fileName());
        }
        ZANSettings reader(storeFolder());
        QCOMPARE(reader.username(), QStringLiteral("Ann Smith"));
        QCOMPARE(reader.password(), QStringLiteral("p&ss=w+rd%"));
        QCOMPARE(reader.saveUserOption(), true);
        QCOMPARE(reader.autoLogin(), true);
        QCOMPARE(reader.portToInit(), 2001);
        QCOMPARE(reader.addressToInit(), QStringLiteral("192.0.2.10"));
        QCOMPARE(reader.friendsAppPath(), QStringLiteral("/opt/friends"));
        // Unconverted, the free read gives what the file holds.
        QCOMPARE(reader.anyValue(QStringLiteral("AutoLogin"), 0), QVariant(QStringLiteral("true")));
        // The int default does not turn the result into an int. A caller of anyValue that needs a
        // number must convert it, while portToInit() does so itself.
        QCOMPARE(reader.anyValue(QStringLiteral("portToInit"), 0), QVariant(QStringLiteral("2001")));

        // A number stored as text by someone else reads through the variant rules.
        ZANSettings(storeFolder()).setAnyValue(QStringLiteral("portToInit"), QStringLiteral("not a port"));
        // Text that is no number converts to 0, the same answer as for a port that was never
        // stored.
        QCOMPARE(ZANSettings(storeFolder()).portToInit(), 0);
    }

    void passwordStoredAsTyped_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("plainReader"); // whether another reader of the file sees it as typed
        // Several of these characters have a meaning in an INI file, such as the quote, the
        // backslash, the semicolon and the equals sign, so they must be escaped on writing and
        // restored on reading.
        QTest::newRow("form and file characters") << QStringLiteral("pa ss&=+%\"\\;#[]") << true;
        // The toolkit escapes a text that begins with "@"; every reader of
        // the file reads it back as typed.
        QTest::newRow("leading @") << QStringLiteral("@Bool(true)") << true;
        QTest::newRow("leading @@") << QStringLiteral("@@ab") << true;
    }

    void passwordStoredAsTyped()
    {
        QFETCH(QString, password);
        QFETCH(bool, plainReader);
        ZANSettings(storeFolder()).setPassword(password);
        ZANSettings probe(storeFolder());
        if (plainReader) {
            // Reads the file without going through ZANSettings, so an encoding known only to that
            // class would show up here as a different text.
            QSettings plain(probe.fileName(), QSettings::IniFormat);
            QCOMPARE(plain.value(QStringLiteral("LoginPassword")).toString(), password);
        }
        // A password that looks like a tag must stay text. Read as a tag, "@Bool(true)" would come
        // back as a boolean.
        QCOMPARE(probe.anyValue(QStringLiteral("LoginPassword"), 0).type(), QVariant::String);
        QCOMPARE(ZANSettings(storeFolder()).password(), password);
    }

    void saveUserOption_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("false forgets the login") << false;
        QTest::newRow("true keeps it") << true;
    }

    void saveUserOption()
    {
        QFETCH(bool, save);
        ZANSettings writer(storeFolder());
        writer.setUsername(QStringLiteral("ann"));
        writer.setPassword(QStringLiteral("secret"));
        writer.setAutoLogin(true);
        // Called last on purpose: with false it has to remove a login that is already stored, not
        // merely refuse to store one later.
        writer.setSaveUserOption(save);
        forgetParsedStore(writer.fileName());

        ZANSettings reader(storeFolder());
        QCOMPARE(reader.saveUserOption(), save);
        // The option itself stays stored when the login is forgotten. Were it absent, the default
        // 7 would come back, which does not equal false.
        QCOMPARE(reader.anyValue(QStringLiteral("NewSavePassword"), 7), QVariant(save));
        QCOMPARE(reader.username(), save ? QStringLiteral("ann") : QString());
        QCOMPARE(reader.password(), save ? QStringLiteral("secret") : QString());
        QCOMPARE(reader.autoLogin(), save);
        // Removed keys are absent, not stored empty.
        QCOMPARE(reader.anyValue(QStringLiteral("LoginPassword"), 7), save ? QVariant(QStringLiteral("secret")) : QVariant(7));
    }

    void windowGeometry()
    {
        // The negative y checks that a position above the screen's origin keeps its sign.
        ZANSettings(storeFolder()).saveMainWindowSettings(QStringLiteral("LobbyWindow"), QSize(812, 640), QPoint(33, -4));
        ZANSettings reader(storeFolder());
        QCOMPARE(reader.restoreMainWindowSize(QStringLiteral("LobbyWindow")), QSize(812, 640));
        QCOMPARE(reader.restoreMainWindowPos(QStringLiteral("LobbyWindow")), QPoint(33, -4));
        // A window name that was never saved falls back to 400 by 400 at position 200, 200. The
        // values saved for the other window do not leak into it, so the name is part of what is
        // looked up.
        QCOMPARE(reader.restoreMainWindowSize(QStringLiteral("FriendsWindow")), QSize(400, 400));
        QCOMPARE(reader.restoreMainWindowPos(QStringLiteral("FriendsWindow")), QPoint(200, 200));
    }

    // Both instances exist before the first write and neither is reopened. Writing in both
    // directions shows that neither answers from a private copy taken when it was built.
    void instancesShareTheStore()
    {
        ZANSettings first(storeFolder());
        ZANSettings second(storeFolder());
        first.setUsername(QStringLiteral("first"));
        QCOMPARE(second.username(), QStringLiteral("first"));
        second.setUsername(QStringLiteral("second"));
        QCOMPARE(first.username(), QStringLiteral("second"));
    }

    void storeIsOwnerOnly()
    {
        ZANSettings store(storeFolder());
        const QString path = store.fileName();
        // Creating the object and asking for its file name must not create the file, so the first
        // write decides its permissions.
        QVERIFY(!QFileInfo::exists(path));

        store.setPassword(QStringLiteral("secret"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(fileMode(path), mode_t(0600));

        // A store left readable by others is closed again by the next write.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        QCOMPARE(fileMode(path), mode_t(0644));
        store.setAnyValue(QStringLiteral("OPTIONSSOUND"), true);
        QCOMPARE(fileMode(path), mode_t(0600));
        // Window geometry is saved through another method than single values, so it is checked
        // separately that this write keeps the mode.
        store.saveMainWindowSettings(QStringLiteral("LobbyWindow"), QSize(1, 1), QPoint(1, 1));
        QCOMPARE(fileMode(path), mode_t(0600));
    }

    void defaultStoreIsTheUsersConfiguration()
    {
        // Without a folder argument the store goes to the user's configuration folder, which
        // initTestCase has pointed at m_configHome.
        ZANSettings platform;
        const QString expected = m_configHome.path() + QStringLiteral("/OrvaneGames, LP/Orvane Games.conf");
        QCOMPARE(QFileInfo(platform.fileName()).absoluteFilePath(), QFileInfo(expected).absoluteFilePath());
        platform.setUsername(QStringLiteral("platform user"));
        platform.setAnyValue(QStringLiteral("OPTIONSDRAWBACKGROUNDS"), true);
        QCOMPARE(fileMode(expected), mode_t(0600));

        // Naming the configuration folder explicitly leads to the same file, so both constructors
        // must build the same path below their folder.
        ZANSettings sameFolder(m_configHome.path());
        QCOMPARE(sameFolder.username(), QStringLiteral("platform user"));
        QCOMPARE(sameFolder.anyValue(QStringLiteral("OPTIONSDRAWBACKGROUNDS"), 0), QVariant(true));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Orvane Games, LP"));
    }

    void passwordIsNeverLogged()
    {
        const QString password = QStringLiteral("Zq9-unlikely-secret");
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        {
            // The inner scope ends the store's life while the handler is still installed, so
            // messages from its destructor are captured too.
            ZANSettings store(storeFolder());
            store.setUsername(QStringLiteral("ann"));
            store.setPassword(password);
            store.username();
            store.password();
            store.setSaveUserOption(true);
        }
        // Restored before the checks, because a failing check returns from the function at once
        // and would leave the capturing handler in place.
        qInstallMessageHandler(previous);
        // With no messages at all the loop below would pass without having checked anything.
        QVERIFY(!g_messages.isEmpty());
        for (const QString& line : qAsConst(g_messages))
            QVERIFY2(!line.contains(password), qPrintable(line));
    }
};

// Creates an application object without a GUI, so these tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
