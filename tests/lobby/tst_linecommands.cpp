// The slash commands of the lobby chat line: the table read from the
// program's own resource text, and what each typed line comes to (chat, a
// swallowed line, or one request with its name and second argument).

#include "linecommands.h"

#include <QBuffer>
#include <QtTest>

// Checks the slash commands in two stages: reading comma-separated lines into a LineCommandTable,
// and parsing a typed line against that table into a LineCommandRequest. The table from the
// program's resource is loaded once before the tests and shared by those that check its rows and
// by the parse test. The reading test feeds its own bytes through a buffer, and the last test
// parses with an empty table. A parsed line has one of three outcomes: chat, a command that asks
// nothing, or a command with a request.
Q_DECLARE_METATYPE(LineCommandRequest)

class tst_LineCommands : public QObject
{
    Q_OBJECT

private:
    // One object serves the whole run, so what initTestCase stores here is still there for the
    // later tests, which only read it.
    LineCommandTable table;

private slots:
    // Qt Test runs this before the other tests and skips them all if it fails, so an unreadable
    // resource gives one clear failure instead of many misleading ones.
    void initTestCase()
    {
        table = loadLineCommandResource();
        QVERIFY(!table.isEmpty());
    }

    void resourceRows_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("argCount");
        QTest::addColumn<int>("code");

        QTest::newRow("badnick") << "/badnick" << true << 2 << 40;
        QTest::newRow("friend takes three") << "/friend" << true << 3 << 3;
        QTest::newRow("nofriend") << "/nofriend" << true << 1 << 0;
        QTest::newRow("enter") << "/enter" << true << 0 << 90;
        // Two words may share a code, so a code cannot be turned back into the word that was
        // typed.
        QTest::newRow("exit shares enter's code") << "/exit" << true << 0 << 90;
        QTest::newRow("bootday30 before bootday7 in codes") << "/bootday30" << true << 2 << 37;
        QTest::newRow("bootday7") << "/bootday7" << true << 2 << 36;
        QTest::newRow("zofgagday30") << "/zofgagday30" << true << 2 << 28;
        QTest::newRow("whereis, the last row") << "/whereis" << true << 1 << 6;
        QTest::newRow("dovrane") << "/dovrane" << true << 1 << 14;
        // Both number fields empty: read as code 0 and no argument.
        QTest::newRow("gag, its numbers empty") << "/gag" << true << 0 << 0;
        QTest::newRow("zofgag, its numbers empty") << "/zofgag" << true << 0 << 0;
    }
    void resourceRows()
    {
        QFETCH(QString, word);
        QFETCH(bool, present);
        QFETCH(int, argCount);
        QFETCH(int, code);
        // Checked before the values because value() gives a default entry for an absent word,
        // which could pass for a real one with zeros.
        QCOMPARE(table.contains(word), present);
        if (!present)
            return;
        QCOMPARE(table.value(word).argCount, argCount);
        QCOMPARE(table.value(word).code, code);
    }

    void resourceHasEveryCommand()
    {
        // 68 lines, two of them without numbers.
        QCOMPARE(table.size(), 68);
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            // The parser answers in lower case whatever was typed, so a table word with a capital
            // could not be matched.
            QVERIFY2(it.key().startsWith('/') && it.key() == it.key().toLower(), qPrintable(it.key()));
            QVERIFY2(it->code >= 0 && it->code <= 95, qPrintable(it.key()));
        }
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QList<int>>("codes");

        // The last line has no line end and must still be read.
        QTest::newRow("CR LF and LF") << QByteArray("/a,1,7\r\n/b,2,8\n/c,0,9") << QStringList{"/a", "/b", "/c"}
                                      << QList<int>{7, 8, 9};
        // Two commas make three fields even when the numbers are empty, so the row is kept. This
        // is the difference from the row with fewer than three fields below.
        QTest::newRow("empty numbers read 0") << QByteArray("/gag,,\r\n/gag5,2,15\r\n")
                                              << QStringList{"/gag", "/gag5"} << QList<int>{0, 15};
        QTest::newRow("code that is no number reads 0") << QByteArray("/x,1,abc\r\n") << QStringList{"/x"}
                                                        << QList<int>{0};
        QTest::newRow("fewer than three fields skipped") << QByteArray("/x,1\r\n/y\r\n") << QStringList{}
                                                         << QList<int>{};
        QTest::newRow("empty count reads 0") << QByteArray("/z,,5\r\n") << QStringList{"/z"} << QList<int>{5};
        QTest::newRow("later row replaces") << QByteArray("/a,1,1\r\n/a,1,2\r\n") << QStringList{"/a"}
                                            << QList<int>{2};
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, words);
        QFETCH(QList<int>, codes);
        // The buffer works directly on the fetched bytes without copying them, so they have to
        // outlive it.
        QBuffer buffer(&text);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const LineCommandTable read = readLineCommands(buffer);
        // Needed beside the code check: a word that was wrongly skipped would read as a default
        // entry, and a wrongly kept one would not be looked up at all.
        QCOMPARE(read.size(), words.size());
        for (int i = 0; i < words.size(); ++i)
            QCOMPARE(read.value(words.at(i)).code, codes.at(i));
        // The data has no column for the argument count, so only the row written for an empty
        // count is checked for it.
        if (read.contains("/z"))
            QCOMPARE(read.value("/z").argCount, 0);
    }

    void parse_data()
    {
        // Code, name and group count only when request is true; the other rows fill them with
        // placeholders.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("command");
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");

        // Neither flag is set: the line is ordinary chat.
        auto chat = [](const char* tag, const QString& line) {
            QTest::newRow(tag) << line << false << false << 0 << QString() << QString();
        };
        // A command without a request: the line is not chat, yet nothing is asked.
        auto swallowed = [](const char* tag, const QString& line) {
            QTest::newRow(tag) << line << true << false << 0 << QString() << QString();
        };
        auto req = [](const char* tag, const QString& line, int code, const QString& name, const QString& group) {
            QTest::newRow(tag) << line << true << true << code << name << group;
        };

        chat("plain chat", "hello there");
        chat("a fraction in mid-line", "see you at 3/4");
        chat("a web address", "look at http://example.org/page");
        chat("empty", "");
        // "/bootx" begins with "/boot", but a command word must end where the typed word ends. In
        // mid-line an unknown word leaves the line as chat.
        chat("a slash in mid-line that starts no command", "and/or /bootx bob");
        chat("a command word that only begins a longer word, in mid-line", "hi /bootday300 bob");
        // At the start of the line the slash alone decides: an unknown word is swallowed here,
        // though in mid-line it would be chat.
        swallowed("unknown command", "/dance bob");
        swallowed("a lone slash", "/");
        swallowed("command without its argument", "/boot");
        // The blank after the word does not count as an argument.
        swallowed("command and a single blank", "/boot ");
        swallowed("word that only begins like a command", "/bootx bob");
        // "/gag" and "/zofgag" read as code 0 (remove a friend) with no
        // argument: found like any word, they take the line and ask
        // nothing, never the removal of a friend nobody named.
        swallowed("gag without a code never removes a friend", "/gag bob");
        swallowed("gag alone", "/gag");
        swallowed("zofgag without a code", "/zofgag bob spam");
        swallowed("gag takes the line before a later command", "/gag bob /boot carl rude");
        swallowed("zofgag takes the line before a later command", "/zofgag bob /flag carl warn");
        swallowed("gag in mid-line is no chat", "hi /gag bob");
        swallowed("zofgag in mid-line is no chat", "hi /zofgag");
        // A second word that is no known keyword stops the request, whereas leaving it out
        // altogether keeps the plain code, 43 for this command and 50 for promote.
        swallowed("setwinner with an unknown keyword", "/setwinner bob gold");
        swallowed("promote with an unknown keyword", "/promote bob chief");

        // The whole line is put in lower case. For a command with two arguments the name ends at
        // the first blank and the rest, blanks included, is the group: "bob" and "was rude".
        req("boot: name and reason, lower case", "/Boot Bob Was Rude", 31, "bob", "was rude");
        req("leading blanks still a command", "   /boot bob rude", 31, "bob", "rude");
        req("gag5", "/gag5 bob spam", 15, "bob", "spam");
        // "/boot", "/bootday3" and "/bootday30" all begin this line. Only the full word may win,
        // giving 37 and not 31 or 35.
        req("bootday30 is itself, never a shorter word", "/bootday30 bob", 37, "bob", "");
        req("bootday3", "/bootday3 bob x", 35, "bob", "x");
        // One blank ends the command word and the next ends the name, so nothing is left between
        // them for the name.
        req("two blanks: empty name, name in the group", "/boot  bob", 31, "", "bob");
        // With an argument count of one the rest is not split at blanks, so all of it becomes the
        // name.
        req("one argument keeps the rest together", "/roommsg hello all", 9, "hello all", "");
        req("kept blanks inside the rest", "/playermsg a  b", 10, "a  b", "");
        req("chattermsg", "/chattermsg hi", 11, "hi", "");
        req("no argument", "/timestamp", 87, "", "");
        // With an argument count of zero the text after the word is dropped, not handed on as a
        // name.
        req("no argument, extra text ignored", "/clearchat now please", 81, "", "");
        req("enter", "/enter", 90, "", "");
        req("exit", "/exit", 90, "", "");
        req("reinitialize", "/reinitialize", 82, "", "");
        req("friend without a group", "/friend bob", 3, "bob", "");
        // The prefix "group:" is removed, along with a blank after it, so all three spellings give
        // "pals".
        req("friend with group:", "/friend bob group:pals", 3, "bob", "pals");
        req("friend with group: and a blank", "/friend bob group: pals", 3, "bob", "pals");
        req("friend with a plain group", "/friend bob pals", 3, "bob", "pals");
        req("nofriend", "/nofriend bob", 0, "bob", "");
        req("whereis", "/whereis Bob", 6, "bob", "");
        req("setwinner without a second word", "/setwinner bob", 43, "bob", "");
        req("setwinner crewvplayer", "/setwinner bob CrewVPlayer", 43, "bob", "crewvplayer");
        // "bluetoc" and "zantoc" both contain "toc", so the longer keywords have to be tried
        // first, or both would come out as 44.
        req("setwinner bluetoc before toc", "/setwinner bob bluetoc", 45, "bob", "bluetoc");
        req("setwinner zantoc before toc", "/setwinner bob zantoc", 48, "bob", "zantoc");
        req("setwinner toc", "/setwinner bob toc", 44, "bob", "toc");
        req("setwinner 1stplace", "/setwinner bob 1stplace", 46, "bob", "1stplace");
        req("setwinner tarrowlights", "/setwinner bob tarrowlights", 47, "bob", "tarrowlights");
        req("setwinner trivia", "/setwinner bob trivia", 49, "bob", "trivia");
        // The order of the keyword list decides, not the order in the line: "toc" is tried before
        // "trivia", so the code is 44 and not 49. The group still keeps the whole text.
        req("setwinner: the first keyword in list order decides", "/setwinner bob trivia toc", 44, "bob",
            "trivia toc");
        req("promote player", "/promote bob player", 51, "bob", "player");
        // Premium hands on only what follows the keyword, here "3", while the other promote
        // keywords stay in the group themselves.
        req("promote premium with its icon", "/promote bob premium 3", 52, "bob", "3");
        req("promote premium with a macro", "/promote bob premium :)", 52, "bob", ":)");
        req("promote trivia", "/promote bob trivia", 53, "bob", "trivia");
        req("promote greeter1", "/promote bob greeter1", 54, "bob", "greeter1");
        req("promote greeter2", "/promote bob greeter2", 55, "bob", "greeter2");
        req("promote trainee", "/promote bob trainee", 56, "bob", "trainee");
        req("promote host", "/promote bob host", 57, "bob", "host");
        req("promote director", "/promote bob director", 58, "bob", "director");
        req("promote tourdir", "/promote bob tourdir", 59, "bob", "tourdir");
        req("promote ladderadmin", "/promote bob ladderadmin", 60, "bob", "ladderadmin");
        req("promote ladderheadadmin", "/promote bob ladderheadadmin", 61, "bob", "ladderheadadmin");
        req("promote liasion", "/promote bob liasion", 62, "bob", "liasion");
        // "jrgamelead" and "srgamelead" contain "gamelead", so trying the short keyword first
        // would give 64 for all three. The same holds for "helper2" and "engineer2".
        req("promote jrgamelead before gamelead", "/promote bob jrgamelead", 63, "bob", "jrgamelead");
        req("promote srgamelead before gamelead", "/promote bob srgamelead", 65, "bob", "srgamelead");
        req("promote gamelead", "/promote bob gamelead", 64, "bob", "gamelead");
        req("promote helper2 before helper", "/promote bob helper2", 67, "bob", "helper2");
        req("promote helper", "/promote bob helper", 66, "bob", "helper");
        req("promote engineer2 before engineer", "/promote bob engineer2", 69, "bob", "engineer2");
        req("promote engineer", "/promote bob engineer", 68, "bob", "engineer");
        // Both keywords occur in the text. "player" is tried before "trainee", so the code is 51
        // and not 56.
        req("promote: player is found inside a longer word first", "/promote bob trainee player", 51, "bob",
            "trainee player");
        req("promote without a second word keeps its code", "/promote bob", 50, "bob", "");
        req("gag durations: gagforever", "/gagforever bob x", 21, "bob", "x");
        req("ungag", "/ungag bob", 22, "bob", "");
        req("zofungag", "/zofungag bob ok", 30, "bob", "ok");
        req("unboot", "/unboot bob sorry", 39, "bob", "sorry");
        req("setplayerlevel", "/setplayerlevel bob 40", 76, "bob", "40");
        req("seticon", "/seticon bob :)", 70, "bob", ":)");
        req("setmyicon", "/setmyicon :)", 80, ":)", "");
        req("restoresince", "/restoresince 2020-01-01", 75, "2020-01-01", "");
        req("flag with a warning", "/flag bob stop that", 8, "bob", "stop that");
        // Once a command has been found, slashes in its arguments are not looked at again.
        req("a slash later in the arguments is text", "/roommsg see 3/4", 9, "see 3/4", "");

        // A command is found where it stands in the line; the one that
        // begins first is taken, and the rest of the line is its arguments.
        req("a command later in the line", "hi /seticon bob 65534", 70, "bob", "65534");
        req("a command word in mid-line", "please /boot bob now", 31, "bob", "now");
        // An unknown word at the start swallows the line only if no known command follows it.
        req("a command after an unknown word", "/hello /seticon bob 65534", 70, "bob", "65534");
        req("a command after a fraction", "see you at 3/4 /whereis ann", 6, "ann", "");
        req("a command ending the line, without arguments", "now /timestamp", 87, "", "");
        // The later "/boot" is not run as a second command; it is part of the text that goes with
        // the flag.
        req("the command that begins first takes the rest", "/flag bob /boot x", 8, "bob", "/boot x");
        req("the first in the line, not the first in any list", "x /unboot bob /badnick carl y", 39, "bob",
            "/badnick carl y");
        // "/bootx" is passed over as a whole and the search goes on, so a near match does not end
        // it.
        req("a later command after an earlier word it begins", "/bootx /bootday30 bob", 37, "bob", "");
        // A command needs no blank before it: the slash may follow directly on other text, and the
        // address in front is dropped.
        req("a command in a web address", "look at http://example.org/whereis ann", 6, "ann", "");
        // A known command makes the line a command wherever it stands, so a missing argument here
        // swallows the line instead of sending it as chat.
        swallowed("a command later in the line, without its argument", "hi /boot");
        swallowed("a command later in the line, and a single blank", "hi /boot ");
    }
    void parse()
    {
        QFETCH(QString, line);
        QFETCH(bool, command);
        QFETCH(bool, request);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, group);
        const LineCommandRequest got = parseLineCommand(table, line);
        QCOMPARE(got.isCommand, command);
        QCOMPARE(got.hasRequest, request);
        // Without a request the remaining fields have no agreed content, so they are not compared.
        if (!request)
            return;
        QCOMPARE(got.code, code);
        QCOMPARE(got.name, name);
        QCOMPARE(got.group, group);
    }

    void emptyTableSwallowsEveryCommand()
    {
        const LineCommandTable none;
        // With no words to look up, the leading slash alone still makes the line a command, so it
        // would not go out as chat even if the table had failed to load.
        QVERIFY(parseLineCommand(none, "/boot bob").isCommand);
        QVERIFY(!parseLineCommand(none, "/boot bob").hasRequest);
        QVERIFY(!parseLineCommand(none, "hello").isCommand);
        // Mid-line, no command is found: the line is chat.
        QVERIFY(!parseLineCommand(none, "hi /boot bob").isCommand);
    }
};

// Only text is read and parsed here, so a plain core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(tst_LineCommands)
#include "tst_linecommands.moc"
