// The menu ids and request codes are listed once in C++; the pages' script
// libraries and the resource of slash commands spell them again. These
// tests hold every copy to the C++ lists: same names, same numbers, the
// resource written exactly as the table gives it, no page passing a bare
// number where a menu id or a request code goes, and every page entry
// offering a request through the menu entry the table gives it.

#include "linecommands.h"
#include "menuids.h"
#include "requestcodes.h"
#include "zan_wirewords.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString resourceText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The variables a script library defines, by name.
QMap<QString, int> scriptNumbers(const QString& path)
{
    QString source = resourceText(path);
    // The pragma is the engine's import directive, not script.
    source.remove(QStringLiteral(".pragma library"));
    QJSEngine engine;
    const QJSValue result = engine.evaluate(source, path);
    QMap<QString, int> numbers;
    if (result.isError())
        return numbers;
    // Variables of a script evaluated at the top level are globals; keep
    // those the script itself declared.
    static const QRegularExpression declared(QStringLiteral("^var (\\w+) = "), QRegularExpression::MultilineOption);
    for (auto it = declared.globalMatch(source); it.hasNext();) {
        const QString name = it.next().captured(1);
        const QJSValue value = engine.globalObject().property(name);
        numbers.insert(name, value.isNumber() ? value.toInt() : -1000);
    }
    return numbers;
}

QStringList pageFiles()
{
    QStringList files;
    const QStringList names = QDir(QStringLiteral(":/")).entryList({QStringLiteral("*.qml")}, QDir::Files);
    for (const QString& name : names)
        files << QStringLiteral(":/") + name;
    return files;
}

QString rowText(int value)
{
    return value == kEmptyField ? QString() : QString::number(value);
}

} // namespace

class tst_WireNames : public QObject
{
    Q_OBJECT

private:
    QMap<QString, int> globals;
    QMap<QString, int> requestCodes;

private slots:
    void initTestCase()
    {
        globals = scriptNumbers(QStringLiteral(":/Globals.js"));
        requestCodes = scriptNumbers(QStringLiteral(":/RequestCodes.js"));
        QVERIFY(!globals.isEmpty());
        QVERIFY(!requestCodes.isEmpty());
        QVERIFY(!pageFiles().isEmpty());
    }

    void menuIdsAreTheSameInThePages()
    {
        QCOMPARE(int(MenuId::Count), 104);
        for (int id = 0; id < MenuId::Count; ++id) {
            const QString name = QLatin1String(MenuId::kNames[id]);
            QVERIFY2(globals.contains(name), qPrintable(name + " is missing from Globals.js"));
            QCOMPARE(globals.value(name), id);
        }
        QCOMPARE(globals.size(), int(MenuId::Count));
    }

    void requestCodesAreTheSameInThePages()
    {
        QCOMPARE(int(RequestCode::Count), 96);
        for (int code = 0; code < RequestCode::Count; ++code) {
            const QString name = QLatin1String(RequestCode::kNames[code]);
            QVERIFY2(requestCodes.contains(name), qPrintable(name + " is missing from RequestCodes.js"));
            QCOMPARE(requestCodes.value(name), code);
        }
        QCOMPARE(requestCodes.size(), int(RequestCode::Count));
    }

    void resourceIsWrittenFromTheTable()
    {
        QString expected;
        int lines = 0;
        for (int i = 0; i < kRequestRowCount; ++i) {
            const RequestRow& row = kRequestRows[i];
            if (!row.word)
                continue;
            expected += QLatin1String(row.word) + QLatin1Char(',') + rowText(row.argCount) + QLatin1Char(',')
                        + rowText(row.code) + QStringLiteral("\r\n");
            ++lines;
        }
        QCOMPARE(lines, 68);
        QCOMPARE(resourceText(QStringLiteral(":/text/lineCommands.txt")), expected);
    }

    void everyCodeHasItsRowAndEveryWordOne()
    {
        QSet<int> codes;
        QSet<QString> words;
        QSet<QString> rightsWords;
        for (int i = 0; i < kRequestRowCount; ++i) {
            const RequestRow& row = kRequestRows[i];
            if (row.code != kEmptyField) {
                QVERIFY(row.code >= 0 && row.code < RequestCode::Count);
                codes.insert(row.code);
            }
            if (row.word) {
                QVERIFY2(!words.contains(QLatin1String(row.word)), row.word);
                words.insert(QLatin1String(row.word));
            }
            if (row.rightsWord) {
                QVERIFY2(!rightsWords.contains(QLatin1String(row.rightsWord)), row.rightsWord);
                rightsWords.insert(QLatin1String(row.rightsWord));
            }
            QVERIFY(row.menuId == MenuId::None || (row.menuId >= 0 && row.menuId < MenuId::Count));
        }
        QCOMPARE(codes.size(), int(RequestCode::Count));
        // The command table the program reads has every word, an empty
        // field read as 0.
        const LineCommandTable table = loadLineCommandResource();
        const auto read = [](int field) { return field == kEmptyField ? 0 : field; };
        for (int i = 0; i < kRequestRowCount; ++i) {
            const RequestRow& row = kRequestRows[i];
            if (!row.word)
                continue;
            QVERIFY2(table.contains(QLatin1String(row.word)), row.word);
            QCOMPARE(table.value(QLatin1String(row.word)).code, read(row.code));
            QCOMPARE(table.value(QLatin1String(row.word)).argCount, read(row.argCount));
        }
    }

    // A name a page spells wrong is undefined in the script and reaches the
    // table model as 0: the wrong entry, silently.
    void pagesNameOnlyKnownIds()
    {
        static const QRegularExpression named(QStringLiteral("(?<!\")\\b(Globals|RequestCodes)\\.([A-Za-z_0-9]+)"));
        for (const QString& path : pageFiles()) {
            const QString text = resourceText(path);
            for (auto it = named.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const auto& known = m.captured(1) == QLatin1String("Globals") ? globals : requestCodes;
                QVERIFY2(known.contains(m.captured(2)), qPrintable(path + ": " + m.captured(0)));
            }
        }
    }

    void pagesPassNoBareNumbers()
    {
        // Where a menu id or a request code goes: the first argument of the
        // menu slots, the code argument of the prompt and the request slot,
        // a comparison with the prompt's code, and the menu id and code of a
        // prompt-menu entry.
        static const QRegularExpression bare(QStringLiteral(
            "(?:isMenuVisible|isMenuEnabled|isMenuChecked|setMenuChecked|hasValidRights|handleMenu|menuVisible"
            "|menuEnabled|hasRight|friendAction)\\(\\s*\\d"
            "|prompt\\(\"[^\"]*\",\\s*\\d"
            "|moveToEnter\\([^,]+,[^,]+,\\s*\\d"
            "|requestFriendAction\\([^,]+,[^,]+,\\s*\\d"
            "|\\b(?:code|questionMode|requestType)\\s*[<>=!]=*\\s*\\d"
            "|\\[\"[^\"]*\",\\s*\"[^\"]*\",\\s*(?:\\d|[^,]+,\\s*\\d)"));
        for (const QString& path : pageFiles()) {
            const QStringList lines = resourceText(path).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                QVERIFY2(!bare.match(lines.at(i)).hasMatch(),
                         qPrintable(QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines.at(i).trimmed())));
            }
        }
    }

    // Each page entry that makes a request shows or enables itself by the
    // menu id the table pairs with that request.
    void pageEntriesUseTheirRequestsMenu()
    {
        static const QRegularExpression entry(
            QStringLiteral("\\[\"[^\"]*\",\\s*\"[^\"]*\",\\s*Globals\\.(\\w+),\\s*RequestCodes\\.(\\w+)"));
        static const QRegularExpression code(QStringLiteral("RequestCodes\\.(\\w+)"));
        static const QRegularExpression gate(QStringLiteral("^\\s*(?:visible|enabled):.*Globals\\.(\\w+)"));
        int checked = 0;
        for (const QString& path : pageFiles()) {
            const QString text = resourceText(path);
            for (auto it = entry.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                QVERIFY2(offers(requestCodes.value(m.captured(2)), globals.value(m.captured(1))),
                         qPrintable(path + ": " + m.captured(0)));
                ++checked;
            }
            // A menu item: its lines up to the brace that closes it.
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                if (lines.at(i).trimmed() != QLatin1String("MenuItem {"))
                    continue;
                const int indent = lines.at(i).indexOf(QLatin1Char('M'));
                QStringList codes;
                QStringList gates;
                for (int j = i + 1; j < lines.size(); ++j) {
                    const QString& line = lines.at(j);
                    if (line.trimmed() == QLatin1String("}") && line.indexOf(QLatin1Char('}')) == indent)
                        break;
                    for (auto c = code.globalMatch(line); c.hasNext();)
                        codes << c.next().captured(1);
                    const auto g = gate.match(line);
                    if (g.hasMatch())
                        gates << g.captured(1);
                }
                if (codes.size() != 1 || gates.isEmpty())
                    continue;
                bool any = false;
                for (const QString& g : gates)
                    any = any || offers(requestCodes.value(codes.first()), globals.value(g));
                QVERIFY2(any, qPrintable(QStringLiteral("%1:%2: %3 behind %4")
                                             .arg(path)
                                             .arg(i + 1)
                                             .arg(codes.first(), gates.join(QLatin1Char(' ')))));
                ++checked;
            }
        }
        // The lobby page's moderator menus alone pair more than this.
        QVERIFY2(checked > 60, qPrintable(QString::number(checked)));
    }

    // Above the protocol library the windows and models compare a member's
    // moderation node, sort order and the address type of a report by the
    // wire words' names; a bare number there is a place the next reader
    // cannot check against the wire.
    // The table options page spells the seat option bits again, one column
    // each: a bit that differs would set another option on the server.
    void tableOptionsPageSpellsTheSeatOptions()
    {
        const QString page = resourceText(QStringLiteral(":/tableOptions.qml"));
        QVERIFY(!page.isEmpty());
        QMap<QString, uint> spelled;
        static const QRegularExpression bit(QStringLiteral("readonly property int gAME_OPT_(\\w+):\\s*(\\S+)"));
        for (auto it = bit.globalMatch(page); it.hasNext();) {
            const auto match = it.next();
            bool number = false;
            const uint value = match.captured(2).toUInt(&number, 0);
            spelled.insert(match.captured(1), number ? value : ~0u);
        }
        const QMap<QString, uint> expected{{QStringLiteral("NO_KIBITZ"), ZAN_SeatOption::NoKibitz},
                                           {QStringLiteral("NO_CHAT"), ZAN_SeatOption::NoChat},
                                           {QStringLiteral("IGNORE_CHAT"), ZAN_SeatOption::IgnoreChat},
                                           {QStringLiteral("NO_JOIN"), ZAN_SeatOption::NoJoin}};
        QCOMPARE(spelled, expected);
        // The columns offer the four in the order of their titles.
        QVERIFY(page.contains(QStringLiteral(
            "optionBits: [gAME_OPT_NO_KIBITZ, gAME_OPT_NO_CHAT, gAME_OPT_IGNORE_CHAT, gAME_OPT_NO_JOIN]")));
    }

    void sourcesCompareWireWordsByName()
    {
        static const QRegularExpression bare(QStringLiteral(
            "\\b(?:moderationNode|node)\\s*[!=]=\\s*-?\\d"
            "|\\bcase\\s+-\\d+\\s*:"
            "|\\bsortOrder\\s*[<>]=?\\s*\\d"
            "|\\baddressType\\s*[!=]=\\s*\\d"
            "|\\bUserEnter\\([^;]*,\\s*-\\d"
            "|\\b(?:chatO|o)ptions\\s*&\\s*(?:15|0x0?[fF])\\b"
            "|\\b(?:chatTextColor|fontKey|senderKey)\\s*>>\\s*(?:24|30|31)\\b"));
        int files = 0;
        QStringList found;
        for (const char* folder : {"app", "friends", "gamehost", "lobby"}) {
            QDirIterator it(QStringLiteral(ZAN_SOURCE_DIR "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QStringList lines = resourceText(path).split(QLatin1Char('\n'));
                ++files;
                for (int i = 0; i < lines.size(); ++i) {
                    const QString code = lines.at(i).section(QStringLiteral("//"), 0, 0);
                    if (bare.match(code).hasMatch())
                        found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines.at(i).trimmed());
                }
            }
        }
        QVERIFY2(files > 50, qPrintable(QString::number(files)));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

private:
    static bool offers(int code, int menuId)
    {
        for (int i = 0; i < kRequestRowCount; ++i) {
            if (kRequestRows[i].code == code && kRequestRows[i].menuId == menuId)
                return true;
        }
        return false;
    }
};

QTEST_GUILESS_MAIN(tst_WireNames)
#include "tst_wirenames.moc"
