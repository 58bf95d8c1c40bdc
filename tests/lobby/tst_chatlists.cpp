// Lobby and table chat lines: the rich text of each line byte for byte, the
// lobby's 100-line limit and its trim, the tables' chat kept and cleared per
// table and bound to 500 lines a table, the notices views get, and the slash-command and menu rights of
// every permission word, with the friends connection's word read only where
// it decides.

#include "chatlists.h"
#include "zan_friendscomm.h"
#include "zanmobilefriends.h"
#include "zantableindex.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

// The lobby window as the models see it: values the test sets, and a count
// of every read, so a test can tell which word a question consulted.
struct RecordingLobby
{
    // Chat option bits as the rows below use them: the low bits pick the point size, 0x200 turns
    // on the time stamp, 0x400 the senders' colours and 0x800 the senders' fonts.
    uint16_t options = 0;
    // Laid out like a sender's key: red in the lowest byte, then green, then blue, the font index
    // from bit 24 up, and the bold and italic bits at the top. 0xFF is therefore pure red with
    // font index 0.
    uint32_t ownKey = 0;
    uint32_t permits = 0;
    uint32_t friendsPermits = 0;
    // The counters grow with each call of a reader and nothing sets them back, so a test that asks
    // several questions compares running totals.
    int permitReads = 0;
    int friendsReads = 0;

    // The readers hold this object's address, so the object must stay in place and outlive the
    // questions put to the model. The tests declare the lobby before the chat, which destroys it
    // after the chat.
    ChatLineSource source()
    {
        ChatLineSource s;
        // The field is read when the model calls, not when the source is made. A test can thus
        // change a word after setSource and see the new value in the next answer.
        s.chatOptions = [this] { return options; };
        s.ownFontKey = [this] { return ownKey; };
        s.permits = [this] {
            ++permitReads;
            return permits;
        };
        return s;
    }
    // Kept apart from source() because the friends word reaches a lobbyChatList by its own call,
    // setFriendsPermits. A table chat gets source() and nothing more.
    std::function<uint32_t()> friendsReader()
    {
        return [this] {
            ++friendsReads;
            return friendsPermits;
        };
    }
};

const QString kDelimiter = QStringLiteral("<img src=\"qrc:/ico_Nick_Delimiter.png\" >");

// Opens the span around the name. The family is fixed as Arial whatever font the text has; size
// and colour vary. The closing tag is left to the caller, since a notice keeps this span open to
// the end of its line.
QString nameSpan(int points, const char* colour)
{
    return QStringLiteral("<span style='font-family:Arial;font-size:%1pt;color:%2;'>").arg(points).arg(colour);
}

// Opens the span around the text. The last arg call fills %3, %4 and %5 in one pass, so the order
// of colour, style and weight must match the markers.
QString textSpan(const QString& family, int points, const char* colour, const char* style, const char* weight)
{
    return QStringLiteral("<span style='font-family:%1;font-size:%2pt;color:%3;font-style:%4;font-weight:%5;'>")
        .arg(family)
        .arg(points)
        .arg(colour, style, weight);
}

// Closes whichever span is still open: the text span of an ordinary line, or the name span of a
// notice, which has no other.
const QString kEnd = QStringLiteral("</span><br />\n");

// The menu id of a rights row that asks a slash command.
constexpr int kCommand = INT_MIN;

// The lines a table chat keeps of one table, in order.
QStringList linesOfTable(const tableChatList& chat, int table)
{
    // Rows of other tables are skipped without disturbing the order, so the result can be compared
    // directly with the list of lines a test collected while adding.
    QStringList kept;
    for (int row = 0; row < chat.rowCount(); ++row) {
        if (chat.data(chat.index(row), tableChatList::TableNumberRole).toInt() == table)
            kept << chat.data(chat.index(row), tableChatList::TableChatLineRole).toString();
    }
    return kept;
}

} // namespace

// Qt Test runs the private slots one after another and calls a slot once per row of the slot with
// the same name plus _data. Each test builds its own models, so none relies on what an earlier one
// left behind.
class TestChatLists : public QObject
{
    Q_OBJECT

private slots:
    void lobbyLine_data();
    void lobbyLine();
    void tableLine_data();
    void tableLine();
    void lobbyTrimsAtTheHundredAndFirstLine();
    void resetAnnouncesRemovalOnlyWithRows();
    void tableChatIsKeptAndClearedPerTable();
    void tableChatKeepsFiveHundredLinesATable();
    void clearedTableChatKeepsFiveHundredAgain_data();
    void clearedTableChatKeepsFiveHundredAgain();
    void rolesOfBothModels();
    void rightsMatrix_data();
    void rightsMatrix();
    void rightsReadTheDecidingWordOnly();
    void tableModelWiresTheWindowsWords();
};

// ---------------------------------------------------------------- lobby lines

void TestChatLists::lobbyLine_data()
{
    // Column names and types must match the QFETCH calls in lobbyLine exactly, and the values of a
    // row must be streamed in this order. That is why the nick is wrapped in QByteArray and the
    // keys carry a u suffix.
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("senderKey");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<uint>("options");
    QTest::addColumn<uint>("ownKey");
    QTest::addColumn<QString>("expected");

    const QString black20 = nameSpan(20, "#000000") + kDelimiter;
    // Option 0x400 is off, so the sender's green 0x00FF00 is ignored and the own key 0xFF colours
    // the text: its low byte is red, giving #ff0000. Size index 2 gives 20pt in both spans.
    QTest::newRow("Bob, icon 42, size index 2, own red key")
        << QByteArray("Bob") << "hello" << 0x00FF00u << 42 << false << 2u << 0xFFu
        << black20 + "<img src=\"qrc:/42.png\" width=\"24\"><b>Bob</b>></span> "
               + textSpan("Arial", 20, "#ff0000", "normal", "normal") + "hello" + kEnd;
    // The sign of the icon carries the name's colour and its absolute value picks the picture, so
    // 42 and -42 share 42.png.
    QTest::newRow("icon -42: same picture, blue name, text colour unchanged")
        << QByteArray("Bob") << "hi" << 0u << -42 << false << 2u << 0xFFu
        << nameSpan(20, "#0000ff") + kDelimiter + "<img src=\"qrc:/42.png\" width=\"24\"><b>Bob</b>></span> "
               + textSpan("Arial", 20, "#ff0000", "normal", "normal") + "hi" + kEnd;
    // Icon 1 is the one value here that drops the img tag. The next two rows pin its neighbours: 0
    // and -1 both still show a picture.
    QTest::newRow("icon 1: no picture") << QByteArray("Bob") << "x" << 0u << 1 << false << 2u << 0u
                                        << black20 + "<b>Bob</b>></span> "
                                               + textSpan("Arial", 20, "#000000", "normal", "normal") + "x" + kEnd;
    QTest::newRow("icon 0: picture 0") << QByteArray("Bob") << "x" << 0u << 0 << false << 2u << 0u
                                       << black20 + "<img src=\"qrc:/0.png\" width=\"24\"><b>Bob</b>></span> "
                                              + textSpan("Arial", 20, "#000000", "normal", "normal") + "x" + kEnd;
    QTest::newRow("icon -1: picture 1 and a blue name")
        << QByteArray("Bob") << "x" << 0u << -1 << false << 2u << 0u
        << nameSpan(20, "#0000ff") + kDelimiter + "<img src=\"qrc:/1.png\" width=\"24\"><b>Bob</b>></span> "
               + textSpan("Arial", 20, "#000000", "normal", "normal") + "x" + kEnd;
    // The text follows the name after a blank, inside the name span, so the line holds a single
    // span and takes the name's colour. The own red key has no effect here.
    QTest::newRow("notice: no '>' and no text span")
        << QByteArray("Bob") << "Enters" << 0u << 42 << true << 2u << 0xFFu
        << black20 + "<img src=\"qrc:/42.png\" width=\"24\"><b>Bob</b> Enters" + kEnd;
    // Bits 24 and up of the sender's key hold the font index, and option 0x800 makes it count.
    // Indexes 8 and 9 sit on either side of the border between two lists, so a shift by one in the
    // lookup shows in this row or the next.
    QTest::newRow("senders' fonts: index 9 is the second list's first")
        << QByteArray("A") << "t" << (9u << 24) << 1 << false << 0x800u << 0u
        << nameSpan(16, "#000000") + kDelimiter + "<b>A</b>></span> "
               + textSpan("Times New Roman", 16, "#000000", "normal", "normal") + "t" + kEnd;
    QTest::newRow("senders' fonts: index 8 is the first list's last")
        << QByteArray("A") << "t" << (8u << 24) << 1 << false << 0x800u << 0u
        << nameSpan(16, "#000000") + kDelimiter + "<b>A</b>></span> "
               + textSpan("Tempus Sans ITC", 16, "#000000", "normal", "normal") + "t" + kEnd;
    // 63 is the largest index that fits below the two style bits. It must end in the Arial
    // fallback and not in a read past a list.
    QTest::newRow("senders' fonts: index 63 is Arial")
        << QByteArray("A") << "t" << (63u << 24) << 1 << false << 0x800u << 0u
        << nameSpan(16, "#000000") + kDelimiter + "<b>A</b>></span> "
               + textSpan("Arial", 16, "#000000", "normal", "normal") + "t" + kEnd;
    // The two top bits add bold and italic and must be masked off before the index is used:
    // 0xC3000000 leaves index 3, Comic Sans MS.
    QTest::newRow("senders' fonts: the sender's bold and italic")
        << QByteArray("A") << "t" << (0xC0000000u | (3u << 24)) << 1 << false << 0x800u << 0u
        << nameSpan(16, "#000000") + kDelimiter + "<b>A</b>></span> "
               + textSpan("Comic Sans MS", 16, "#000000", "italic", "bold") + "t" + kEnd;
    // With 0x800 off, neither the sender's index 3 nor the own index 5 chooses the family; the
    // text stays Arial while the style bits still apply.
    QTest::newRow("own fonts: first family whatever the own key, own bold and italic")
        << QByteArray("A") << "t" << (0xC0000000u | (3u << 24)) << 1 << false << 0u << (0xC0000000u | (5u << 24))
        << nameSpan(16, "#000000") + kDelimiter + "<b>A</b>></span> "
               + textSpan("Arial", 16, "#000000", "italic", "bold") + "t" + kEnd;
    // The key stores its bytes as blue, green, red from the top, the reverse of an HTML colour.
    // 0xFF8000 therefore becomes #0080ff, and the own red key is ignored because 0x400 is set.
    QTest::newRow("senders' colours: red 0, green 0x80, blue 0xff")
        << QByteArray("A") << "t" << 0xFF8000u << 1 << false << 0x400u << 0x0000FFu
        << nameSpan(16, "#000000") + kDelimiter + "<b>A</b>></span> "
               + textSpan("Arial", 16, "#0080ff", "normal", "normal") + "t" + kEnd;
    // Index 6 is the last before the fallback: 7 and 15, the ends of the remaining range, both
    // give 18pt.
    QTest::newRow("size index 6: 36pt") << QByteArray("A") << "t" << 0u << 1 << false << 6u << 0u
                                        << nameSpan(36, "#000000") + kDelimiter + "<b>A</b>></span> "
                                               + textSpan("Arial", 36, "#000000", "normal", "normal") + "t" + kEnd;
    QTest::newRow("size index 7: 18pt") << QByteArray("A") << "t" << 0u << 1 << false << 7u << 0u
                                        << nameSpan(18, "#000000") + kDelimiter + "<b>A</b>></span> "
                                               + textSpan("Arial", 18, "#000000", "normal", "normal") + "t" + kEnd;
    QTest::newRow("size index 15: 18pt") << QByteArray("A") << "t" << 0u << 1 << false << 15u << 0u
                                         << nameSpan(18, "#000000") + kDelimiter + "<b>A</b>></span> "
                                                + textSpan("Arial", 18, "#000000", "normal", "normal") + "t" + kEnd;
    // The stamp stands inside the name span but before the bold name. Its value comes from the
    // fixed time that lobbyLine passes for every row.
    QTest::newRow("time stamp after the delimiter")
        << QByteArray("A") << "t" << 0u << 1 << false << 0x200u << 0u
        << nameSpan(16, "#000000") + kDelimiter + "[04:00:00 PM PST]<b>A</b>></span> "
               + textSpan("Arial", 16, "#000000", "normal", "normal") + "t" + kEnd;
    // The name has its markup characters turned into entities, while the text arrives as finished
    // rich text and must not be escaped again. Its "100%1" would be damaged if the line were put
    // together by chained arg calls that scan text already inserted.
    QTest::newRow("a name is escaped, the prepared text goes in unchanged")
        << QByteArray("<i>x&\"") << "<img src=\"qrc:/10001.png\" width=\"24\" /> &lt;b&gt; 100%1" << 0u << 1 << false
        << 0u << 0u
        << nameSpan(16, "#000000") + kDelimiter + "<b>&lt;i&gt;x&amp;&quot;</b>></span> "
               + textSpan("Arial", 16, "#000000", "normal", "normal")
               + "<img src=\"qrc:/10001.png\" width=\"24\" /> &lt;b&gt; 100%1" + kEnd;
    // Byte 0xE9 is é in Latin-1 but no complete character in UTF-8, so decoding the nick as UTF-8
    // would lose the letter.
    QTest::newRow("a name is read as Latin-1") << QByteArray("Jos\xe9") << "t" << 0u << 1 << false << 0u << 0u
                                               << nameSpan(16, "#000000") + kDelimiter
                                                      + QString::fromUtf8("<b>José</b>></span> ")
                                                      + textSpan("Arial", 16, "#000000", "normal", "normal") + "t"
                                                      + kEnd;
}

void TestChatLists::lobbyLine()
{
    QFETCH(QByteArray, nick);
    QFETCH(QString, text);
    QFETCH(uint, senderKey);
    QFETCH(int, icon);
    QFETCH(bool, notice);
    QFETCH(uint, options);
    QFETCH(uint, ownKey);
    QFETCH(QString, expected);

    RecordingLobby lobby;
    // The column is a plain uint, while the window's option word has 16 bits. The highest option
    // bit used in the rows, 0x800, fits.
    lobby.options = uint16_t(options);
    lobby.ownKey = ownKey;
    lobbyChatList chat;
    chat.setSource(lobby.source());
    // 2026-01-01 00:00:00 UTC is 4 pm the day before on the site's clock.
    const QString line = chat.addtoLobbyChatList(7, nick.constData(), text, senderKey, int16_t(icon), 1767225600, notice);
    // The returned line is what a page appends. With one line stored, the whole history must equal
    // it, and no leading blank appears because nothing was trimmed.
    QCOMPARE(line, expected);
    QCOMPARE(chat.retrieveAllLobbyChatList(), expected);
    // formatTime follows the same option bit as the line itself and returns an empty string when
    // the bit is off, so a caller can insert its result without a check.
    QCOMPARE(chat.formatTime(1767225600), options & 0x200 ? QStringLiteral("[04:00:00 PM PST]") : QString());
}

// ---------------------------------------------------------------- table lines

void TestChatLists::tableLine_data()
{
    // Here the nick is a QString and the icon an unsigned number, unlike the lobby's byte string
    // and signed icon. Size, own key and text are fixed in tableLine.
    QTest::addColumn<QString>("nick");
    QTest::addColumn<uint>("icon");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("expected");

    // The top bit of the 16-bit icon turns the name blue, yet the picture number is the whole
    // unsigned value: 0x8005 is 32773. The lobby would instead take the absolute value of a signed
    // icon.
    QTest::newRow("icon 0x8005: picture 32773, blue name, name not bold")
        << "Bob" << 0x8005u << false
        << nameSpan(20, "#0000ff") + kDelimiter + "<img src=\"qrc:/32773.png\" width=\"24\">Bob></span> "
               + textSpan("Arial", 20, "#ff0000", "normal", "normal") + "hello" + kEnd;
    QTest::newRow("icon 5: black name") << "Bob" << 5u << false
                                        << nameSpan(20, "#000000") + kDelimiter
                                               + "<img src=\"qrc:/5.png\" width=\"24\">Bob></span> "
                                               + textSpan("Arial", 20, "#ff0000", "normal", "normal") + "hello"
                                               + kEnd;
    // As in the lobby, icon 1 shows no picture. The name has no b tags in any table line.
    QTest::newRow("icon 1: no picture") << "Bob" << 1u << false
                                        << nameSpan(20, "#000000") + kDelimiter + "Bob></span> "
                                               + textSpan("Arial", 20, "#ff0000", "normal", "normal") + "hello"
                                               + kEnd;
    QTest::newRow("notice: no '>' and no text span")
        << "Bob" << 5u << true
        << nameSpan(20, "#000000") + kDelimiter + "<img src=\"qrc:/5.png\" width=\"24\">Bob hello" + kEnd;
    // The tags arrive as entities, so a nick cannot make itself bold or change the markup around
    // it.
    QTest::newRow("a name is escaped") << "<b>x</b>" << 1u << false
                                       << nameSpan(20, "#000000") + kDelimiter + "&lt;b&gt;x&lt;/b&gt;></span> "
                                              + textSpan("Arial", 20, "#ff0000", "normal", "normal") + "hello"
                                              + kEnd;
}

void TestChatLists::tableLine()
{
    QFETCH(QString, nick);
    QFETCH(uint, icon);
    QFETCH(bool, notice);
    QFETCH(QString, expected);

    RecordingLobby lobby;
    // Fixed for all rows: size index 2 gives 20pt and the own key 0xFF gives red text, as the
    // expected strings assume.
    lobby.options = 2;
    lobby.ownKey = 0xFF;
    tableChatList chat;
    chat.setSource(lobby.source());
    // The tester listens to the model's signals and fails the test when a notice and the row count
    // disagree. It has to be attached before the first line is added to see that insertion.
    QAbstractItemModelTester tester(&chat, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&chat, &QAbstractItemModel::rowsInserted);
    QCOMPARE(chat.addtoTableChatList(12, 7, nick, QStringLiteral("hello"), 0, uint16_t(icon), 0, notice), expected);
    QCOMPARE(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row; argument 0 is the parent.
    // Both are 0 for the first line of an empty model.
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 0);
    QCOMPARE(chat.data(chat.index(0), tableChatList::TableNumberRole).toInt(), 12);
    // The stored row must be the same string the call returned, so a view on the model and a page
    // that appends return values show the same chat.
    QCOMPARE(chat.data(chat.index(0), tableChatList::TableChatLineRole).toString(), expected);
}

// ---------------------------------------------------------------- storage

void TestChatLists::lobbyTrimsAtTheHundredAndFirstLine()
{
    RecordingLobby lobby;
    lobbyChatList chat;
    chat.setSource(lobby.source());
    QAbstractItemModelTester tester(&chat, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&chat, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&chat, &QAbstractItemModel::rowsRemoved);
    // The rows at the end of every notice: whoever follows them must never
    // see more than the chat keeps.
    int mostRows = 0;
    QStringList notices;
    // The handlers run inside addtoLobbyChatList, at the moment of the notice. Inserting before
    // trimming would thus show up as a row count of 101, even though the count after the call is
    // right.
    connect(&chat, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int) {
        mostRows = qMax(mostRows, chat.rowCount());
        notices << QStringLiteral("in %1").arg(first);
    });
    connect(&chat, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex&, int first, int last) {
        mostRows = qMax(mostRows, chat.rowCount());
        notices << QStringLiteral("out %1-%2").arg(first).arg(last);
    });

    QStringList built;
    // The number n is the text of its line, so a line can be recognised later. built takes the
    // line from the model's last row and not from the return value, because on a trim the return
    // value is the whole history.
    auto add = [&](int n) {
        const QString result = chat.addtoLobbyChatList(1, "a", QString::number(n), 0, 5, 0, false);
        built << chat.data(chat.index(chat.rowCount() - 1), lobbyChatList::LobbyChatLineRole).toString();
        return result;
    };
    for (int n = 1; n <= 100; ++n) {
        // Added first: the line it built is the last one only afterwards.
        const QString line = add(n);
        QCOMPARE(line, built.last());
    }
    // The limit is inclusive: the hundredth line is stored without a removal, and the trim waits
    // for the next one.
    QCOMPARE(chat.rowCount(), 100);
    QCOMPARE(chat.getLobbyChatLineCount(), 100);
    QCOMPARE(inserted.count(), 100);
    QCOMPARE(removed.count(), 0);
    // The text stands directly between the end of the opening span and its closing tag, so the
    // pattern matches the number 100 itself and not a longer one.
    QVERIFY(built.at(99).contains(QLatin1String(">100</span>")));
    QCOMPARE(mostRows, 100);

    // The 101st line: the 11 oldest go first, then the line comes as the
    // 90th; the page gets all of them behind a blank.
    notices.clear();
    // 100 lines less the 11 oldest leave 89, and the new line makes 90. Its row is therefore 89,
    // the last one.
    const QString result = add(101);
    QCOMPARE(chat.rowCount(), 90);
    QCOMPARE(notices, QStringList({QStringLiteral("out 0-10"), QStringLiteral("in 89")}));
    QCOMPARE(mostRows, 100);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(removed.at(0).at(2).toInt(), 10);
    const QStringList kept = built.mid(11);
    QCOMPARE(kept.size(), 90);
    // The lines are joined with nothing between them, since each carries its own line break. The
    // blank in front belongs to the return value of the adding call; retrieveAllLobbyChatList
    // gives the same lines without it.
    QCOMPARE(result, QLatin1Char(' ') + kept.join(QString()));
    QCOMPARE(chat.retrieveAllLobbyChatList(), kept.join(QString()));
    QVERIFY(chat.data(chat.index(0), lobbyChatList::LobbyChatLineRole).toString().contains(QLatin1String(">12</span>")));

    // Ten more single lines, then the next trim.
    for (int n = 102; n <= 111; ++n)
        QVERIFY(!add(n).startsWith(QLatin1Char(' ')));
    QCOMPARE(chat.rowCount(), 100);
    QVERIFY(add(112).startsWith(QLatin1Char(' ')));
    QCOMPARE(chat.rowCount(), 90);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(mostRows, 100);
}

void TestChatLists::resetAnnouncesRemovalOnlyWithRows()
{
    // No source is set here: adding, reading and resetting must work without a window behind the
    // model.
    lobbyChatList chat;
    QSignalSpy removed(&chat, &QAbstractItemModel::rowsRemoved);
    QCOMPARE(chat.retrieveAllLobbyChatList(), QString());
    // An empty model has no valid range of rows to announce, as the last row would be -1, so reset
    // must stay silent.
    chat.reset();
    QCOMPARE(removed.count(), 0);
    // A null nick is accepted and treated as an empty name.
    chat.addtoLobbyChatList(1, nullptr, "a", 0, 1, 0, false);
    chat.addtoLobbyChatList(1, nullptr, "b", 0, 1, 0, false);
    QVERIFY(chat.retrieveAllLobbyChatList().contains(QLatin1String("<b></b>"))); // no nick, empty name
    chat.reset();
    QCOMPARE(removed.count(), 1);
    // Both rows go in one notice, 0 to 1, and not one by one.
    QCOMPARE(removed.at(0).at(2).toInt(), 1);
    QCOMPARE(chat.rowCount(), 0);
    QCOMPARE(chat.retrieveAllLobbyChatList(), QString());

    tableChatList tables;
    QSignalSpy tableRemoved(&tables, &QAbstractItemModel::rowsRemoved);
    tables.reset();
    QCOMPARE(tableRemoved.count(), 0);
    tables.addtoTableChatList(1, 1, "a", "b", 0, 1, 0, false);
    tables.reset();
    QCOMPARE(tableRemoved.count(), 1);
    QCOMPARE(tables.rowCount(), 0);
}

void TestChatLists::tableChatIsKeptAndClearedPerTable()
{
    tableChatList chat;
    QAbstractItemModelTester tester(&chat, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Table 3 owns row 0, rows 2 to 3 and row 5: three runs, one of them two rows long. Clearing
    // it leaves rows 1 and 4, which are line1 of table 5 and line4 of table 7.
    const QList<int> tables{3, 5, 3, 3, 7, 3};
    for (int i = 0; i < tables.size(); ++i)
        chat.addtoTableChatList(tables.at(i), 1, "n", QStringLiteral("line%1").arg(i), 0, 1, 0, false);
    QCOMPARE(chat.getTableChatLineCount(), 6);

    // Made after the lines were added, so its count covers the two clear calls alone.
    QSignalSpy removed(&chat, &QAbstractItemModel::rowsRemoved);
    chat.clearTableChat(9); // a table without lines
    QCOMPARE(removed.count(), 0);
    QCOMPARE(chat.rowCount(), 6);

    chat.clearTableChat(3);
    // Removing from the last run back keeps the numbers of the earlier rows valid: taking out row
    // 5 does not move rows 2 to 3 or row 0.
    QCOMPARE(chat.rowCount(), 2);
    // One notice per run of the table's rows, from the last run back.
    QCOMPARE(removed.count(), 3);
    QCOMPARE(chat.data(chat.index(0), tableChatList::TableNumberRole).toInt(), 5);
    QVERIFY(chat.data(chat.index(0), tableChatList::TableChatLineRole).toString().contains(QLatin1String("line1")));
    QCOMPARE(chat.data(chat.index(1), tableChatList::TableNumberRole).toInt(), 7);
    QVERIFY(chat.data(chat.index(1), tableChatList::TableChatLineRole).toString().contains(QLatin1String("line4")));

    // Through the table model too: clearing one table leaves the others'.
    ZANTableIndex model(2);
    // tableChat() hands out the model's own chat and not a copy, so the lines added here are the
    // ones clearTableChat works on.
    model.tableChat().addtoTableChatList(12, 1, "a", "x", 0, 1, 0, false);
    model.tableChat().addtoTableChatList(4, 1, "a", "y", 0, 1, 0, false);
    model.clearTableChat(12);
    QCOMPARE(model.tableChat().rowCount(), 1);
    QCOMPARE(model.tableChat().data(model.tableChat().index(0), tableChatList::TableNumberRole).toInt(), 4);
}

void TestChatLists::tableChatKeepsFiveHundredLinesATable()
{
    tableChatList chat;
    // The lines of each table as a view counts them from the notices, at
    // the end of every notice; and the most any table held.
    QHash<int, int> counted;
    int most = 0;
    QStringList notices;
    // An unseen table starts at 0 in the hash, and most is updated row by row. Going over the
    // bound for even one notice would be recorded.
    connect(&chat, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            most = qMax(most, ++counted[chat.data(chat.index(row), tableChatList::TableNumberRole).toInt()]);
        notices << QStringLiteral("in %1").arg(first);
    });
    // The count is lowered in rowsAboutToBeRemoved because the rows can still be read then. In
    // rowsRemoved their table numbers would be gone.
    connect(&chat, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            --counted[chat.data(chat.index(row), tableChatList::TableNumberRole).toInt()];
        notices << QStringLiteral("out %1-%2").arg(first).arg(last);
    });
    const auto lineOf = [&](int row) { return chat.data(chat.index(row), tableChatList::TableChatLineRole).toString(); };

    // Table 2 up to its bound, with a line of table 7 now and then.
    QStringList tableTwo;
    QStringList tableSeven;
    // Table 7 gets a line at 1, 101, 201, 301 and 401, directly after table 2's line of the same
    // number. That makes five, and 505 rows in all.
    for (int i = 1; i <= 500; ++i) {
        tableTwo << chat.addtoTableChatList(2, 1, "n", QStringLiteral("two %1").arg(i), 0, 1, 0, false);
        if (i % 100 == 1)
            tableSeven << chat.addtoTableChatList(7, 1, "n", QStringLiteral("seven %1").arg(i), 0, 1, 0, false);
    }
    QCOMPARE(chat.rowCount(), 505);
    QCOMPARE(counted.value(2), 500);
    // The 500th line is kept and returned like the first.
    QCOMPARE(lineOf(0), tableTwo.first());
    QCOMPARE(lineOf(504), tableTwo.last());
    QVERIFY(tableTwo.last().contains(QLatin1String("two 500")));

    // The 501st: the table's oldest line goes first, then the new one
    // comes at the end; table 7's lines stay.
    QAbstractItemModelTester tester(&chat, QAbstractItemModelTester::FailureReportingMode::QtTest);
    notices.clear();
    const QString next = chat.addtoTableChatList(2, 1, "n", QStringLiteral("two 501"), 0, 1, 0, false);
    // The removal comes first, so 505 rows drop to 504 and the new line lands at row 504. The
    // other order would leave table 2 with 501 lines for a moment.
    QCOMPARE(notices, QStringList({QStringLiteral("out 0-0"), QStringLiteral("in 504")}));
    QCOMPARE(chat.rowCount(), 505);
    QCOMPARE(lineOf(504), next);
    QVERIFY(next.contains(QLatin1String("two 501")));
    QCOMPARE(lineOf(0), tableSeven.first()); // "two 1" went; "seven 1" came after it
    QCOMPARE(lineOf(1), tableTwo.at(1));
    // A hundred more: always the oldest of table 2, never a line of 7.
    for (int i = 502; i <= 600; ++i)
        chat.addtoTableChatList(2, 1, "n", QStringLiteral("two %1").arg(i), 0, 1, 0, false);
    // The bound counts per table: table 7 holds five lines, so its old rows stay although they are
    // among the oldest in the model.
    QCOMPARE(linesOfTable(chat, 7), tableSeven);
    QCOMPARE(counted.value(2), 500);
    QCOMPARE(counted.value(7), 5);
    QCOMPARE(chat.getTableChatLineCount(), 505);
    // Of 600 lines table 2 keeps 101 to 600. Row 0 is "seven 1", row 1 is "two 101" at list
    // position 100, and row 2 is "seven 101", which was added right after it.
    QCOMPARE(lineOf(1), tableTwo.at(100));
    QCOMPARE(lineOf(2), tableSeven.at(1));
    // No notice ever left a table with more than its bound.
    QCOMPARE(most, tableChatList::kMaxLinesPerTable);
}

void TestChatLists::clearedTableChatKeepsFiveHundredAgain_data()
{
    QTest::addColumn<bool>("resetAll");
    QTest::newRow("the table cleared") << false;
    QTest::newRow("the model reset") << true;
}

// A table's game replaced (its chat cleared) or the model reset: the next
// game's chat keeps its own 500 lines again, its first among them, however
// full the table's chat was before.
void TestChatLists::clearedTableChatKeepsFiveHundredAgain()
{
    QFETCH(bool, resetAll);
    tableChatList chat;
    // Returns every line it added, including those the model dropped again, so a caller that goes
    // past 500 has to cut the front off itself.
    const auto fill = [&chat](int table, const QString& game, int lines) {
        QStringList added;
        for (int i = 1; i <= lines; ++i)
            added << chat.addtoTableChatList(table, 1, "n", QStringLiteral("%1 %2").arg(game).arg(i), 0, 1, 0, false);
        return added;
    };
    const auto linesOf = [&chat](int table) { return linesOfTable(chat, table); };
    // Tables 2 and 7 at their bound, with lines past it.
    fill(2, QStringLiteral("first at two"), 520);
    // 510 lines were added and 500 are kept, so the first ten of the returned list are no longer
    // in the model.
    const QStringList sevenBefore = fill(7, QStringLiteral("first at seven"), 510).mid(10);
    QCOMPARE(linesOf(2).size(), 500);
    QCOMPARE(linesOf(7), sevenBefore);

    if (resetAll)
        chat.reset();
    else
        chat.clearTableChat(2);
    // Emptying the rows is half of the job: whatever the model uses to count a table's lines must
    // start again too. With a count left at 500, the next game's first line would be treated as
    // the 501st.
    QCOMPARE(linesOf(2), QStringList());

    // Each table's next 500 lines are all kept; the 501st lets the first go.
    const QStringList two = fill(2, QStringLiteral("next at two"), 500);
    QCOMPARE(linesOf(2), two);
    QVERIFY(linesOf(2).first().contains(QLatin1String("next at two 1<")));
    if (resetAll) {
        const QStringList seven = fill(7, QStringLiteral("next at seven"), 500);
        QCOMPARE(linesOf(7), seven);
    } else {
        // The other table's lines and count stand as they were.
        QCOMPARE(linesOf(7), sevenBefore);
        // Table 7 is still at its bound after table 2 was cleared, so one more line must push out
        // its oldest. A count wrongly reset along with table 2 would let it grow to 501.
        const QString more = chat.addtoTableChatList(7, 1, "n", QStringLiteral("first at seven 511"), 0, 1, 0, false);
        QCOMPARE(linesOf(7), sevenBefore.mid(1) << more);
    }
    const QString next = chat.addtoTableChatList(2, 1, "n", QStringLiteral("next at two 501"), 0, 1, 0, false);
    // The fresh count must also end at the bound: the 501st line of the new game drops the first
    // and keeps the other 499.
    QCOMPARE(linesOf(2), two.mid(1) << next);
}

void TestChatLists::rolesOfBothModels()
{
    lobbyChatList lobby;
    // 257 is Qt::UserRole + 1. Role names are what QML delegates bind to, so both the numbers and
    // the spelling are part of the interface.
    QCOMPARE(lobby.roleNames().value(257), QByteArray("IdRole"));
    QCOMPARE(lobby.roleNames().value(258), QByteArray("LobbyChatLine"));
    QCOMPARE(lobby.columnCount(), 2);
    lobby.addtoLobbyChatList(1, "a", "b", 0, 1, 0, false);
    QCOMPARE(lobby.data(lobby.index(0), 257).toInt(), 0);
    // A role past the last one and a row past the last one both give an invalid QVariant, not an
    // empty string.
    QVERIFY(!lobby.data(lobby.index(0), 259).isValid());
    QVERIFY(!lobby.data(lobby.index(1), 258).isValid());

    tableChatList table;
    // The table model has one role more, so 258 is the table number here while it is the chat line
    // in the lobby model. Role numbers must not be carried from one model to the other.
    QCOMPARE(table.roleNames().value(258), QByteArray("TableNumber"));
    QCOMPARE(table.roleNames().value(259), QByteArray("TableChatLine"));
    QCOMPARE(table.columnCount(), 2);
    table.addtoTableChatList(4, 1, "a", "b", 0, 1, 0, false);
    QCOMPARE(table.data(table.index(0), 257).toInt(), 0);
    QVERIFY(!table.data(table.index(0), 260).isValid());
}

// ---------------------------------------------------------------- rights

// Rows: a slash command (menu id kCommand) or a menu id, and what it needs, typed
// from the rights table: a word with one of `anyOf` (0: no such condition),
// one of `alsoAnyOf`, none of `noneOf`; `friendsWord`: the lobby model asks
// the friends connection's word (the table model the lobby's); `never`: no
// word allows it. Every row is checked against every word of up to two bits.
void TestChatLists::rightsMatrix_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("menuId");
    QTest::addColumn<uint>("anyOf");
    QTest::addColumn<uint>("alsoAnyOf");
    QTest::addColumn<uint>("noneOf");
    QTest::addColumn<bool>("friendsWord");
    QTest::addColumn<bool>("never");

    struct Row
    {
        const char* command;
        // The order of these fields is the order of the values in the table below. For
        // "/setmyicon" that reads: needs 0x40, no second condition, refused when 0x400 is set.
        uint anyOf, alsoAnyOf, noneOf;
    };
    // A mask with several bits is met by one of them: 0x12000 for "/boot" accepts 0x10000 or
    // 0x2000. The second column tightens with the length: "/gag60" takes 0x10000000, 0x100000 or
    // 0x20000, "/gagday" loses 0x20000, and "/gagforever" leaves 0x10000000 alone.
    const Row commands[] = {
        {"/friend", 0, 0, 0},
        {"/nofriend", 0, 0, 0},
        {"/block", 0, 0, 0},
        {"/unblock", 0, 0, 0},
        {"/ignore", 0, 0, 0},
        {"/unignore", 0, 0, 0},
        {"/flag", 0x1000, 0, 0},
        {"/greet", 0x800, 0, 0},
        {"/ungreet", 0x800, 0, 0},
        {"/setmyicon", 0x40, 0, 0x400},
        {"/timestamp", 0x400, 0, 0},
        {"/dovrane", 0x200000, 0, 0},
        {"/clearchat", 0x400, 0, 0},
        {"/silence", 0x8000, 0, 0},
        {"/unsilence", 0x8000, 0, 0},
        {"/gag5", 0x2000, 0, 0},
        {"/gag60", 0x2000, 0x10120000, 0},
        {"/gagday", 0x2000, 0x10100000, 0},
        {"/gagforever", 0x2000, 0x10000000, 0},
        {"/ungag", 0x2000, 0, 0},
        {"/zofgag", 0x10000000, 0, 0},
        {"/zofgagday", 0x10000000, 0, 0},
        {"/zofgagforever", 0x10000000, 0, 0},
        {"/boot", 0x12000, 0, 0},
        {"/boot5", 0x10000, 0, 0},
        {"/boot60", 0x10000, 0x10120000, 0},
        {"/bootday", 0x10000, 0x10100000, 0},
        {"/bootforever", 0x10000, 0x10000000, 0},
        {"/unboot", 0x12000, 0, 0},
        {"/eventicon", 0x12040000, 0, 0},
        {"/seteventflag", 0x1000000, 0, 0},
        {"/badnick", 0x12040000, 0, 0},
        {"/getip", 0x4000000, 0, 0},
        {"/getping", 0x4000, 0, 0},
        {"/enter", 0x40000000, 0, 0},
        {"/exit", 0x40000000, 0, 0},
        {"/reinitialize", 0x10000000, 0, 0},
        {"/promote", 0x12000000, 0, 0},
        {"/setwinner ", 0x12000000, 0, 0},
        {"/setplayerlevel", 0x10000000, 0, 0},
        {"/getplayerlevel", 0x10000000, 0, 0},
        {"/setmoderate", 0x400000, 0, 0},
        {"/setmaxfriends", 0x10000000, 0, 0},
        {"/getmaxfriends", 0x10000000, 0, 0},
        {"/results", 0x80, 0, 0},
        {"/ratings", 0x80, 0, 0},
    };
    // Guards the table against a row lost or added by accident: 46 rows here and one for
    // "/whereis". A new command needs this number raised.
    QCOMPARE(int(sizeof commands / sizeof *commands) + 1, 47); // with "/whereis" below
    for (const Row& row : commands)
        QTest::newRow(row.command) << row.command << kCommand << row.anyOf << row.alsoAnyOf << row.noneOf << false << false;
    // Kept out of the table because it is the one command whose lobby answer comes from the
    // friends word.
    QTest::newRow("/whereis") << "/whereis" << kCommand << 0x80u << 0u << 0u << true << false;

    // Commands are compared whole and with case: a missing slash, a blank in front, an argument or
    // a trailing blank makes them unknown. "/setwinner" is refused because the accepted form ends
    // in a blank.
    for (const char* unknown : {"/setwinner", "/Flag", "/flag x", " /flag", "/gagday3", "/roommsg", "/tell", "", "flag",
                                "/whereis "})
        QTest::newRow(qPrintable(QStringLiteral("refused '%1'").arg(unknown)))
            << unknown << kCommand << 0u << 0u << 0u << false << true;

    // The menu entries the table model answers for.
    for (int id = -1; id <= 110; ++id) {
        const QString name = QStringLiteral("menu id %1").arg(id);
        // Entries outside the listed cases are allowed with any word, even 0, and that includes -1
        // and the ids up to 110. Entry 4 follows the friends word like "/whereis", and entry 7 has
        // the same condition as "/setmyicon".
        switch (id) {
        case 4: QTest::newRow(qPrintable(name)) << QString() << id << 0x80u << 0u << 0u << true << false; break;
        case 5:
        case 6: QTest::newRow(qPrintable(name)) << QString() << id << 0x80u << 0u << 0u << false << false; break;
        case 7: QTest::newRow(qPrintable(name)) << QString() << id << 0x40u << 0u << 0x400u << false << false; break;
        case 93:
        case 94:
        case 95:
        case 96: QTest::newRow(qPrintable(name)) << QString() << id << 0x80u << 0u << 0u << false << false; break;
        // These two are refused for every word tested, so no combination of bits may open them.
        case 97:
        case 98: QTest::newRow(qPrintable(name)) << QString() << id << 0u << 0u << 0u << false << true; break;
        default: QTest::newRow(qPrintable(name)) << QString() << id << 0u << 0u << 0u << false << false; break;
        }
    }
}

void TestChatLists::rightsMatrix()
{
    QFETCH(QString, command);
    QFETCH(int, menuId);
    QFETCH(uint, anyOf);
    QFETCH(uint, alsoAnyOf);
    QFETCH(uint, noneOf);
    QFETCH(bool, friendsWord);
    QFETCH(bool, never);

    // Every word of no, one or two bits.
    QVector<uint32_t> words{0};
    // One empty word, 32 single bits and 496 pairs make 529 words. Pairs are needed because some
    // rules depend on two bits: "/gag60" opens with 0x2000 and 0x20000 together, and "/setmyicon"
    // closes when 0x400 joins 0x40.
    for (int a = 0; a < 32; ++a) {
        words << (1u << a);
        for (int b = a + 1; b < 32; ++b)
            words << ((1u << a) | (1u << b));
    }
    // A mask of 0 counts as met, so a row of zeros allows everything. For "/gag60", word 0x2000
    // meets the first mask but has nothing in 0x10120000 and is refused; 0x22000 passes.
    const auto allows = [&](uint32_t word) {
        return !never && (anyOf == 0 || (word & anyOf)) && (alsoAnyOf == 0 || (word & alsoAnyOf)) && !(word & noneOf);
    };

    RecordingLobby lobby;
    lobbyChatList lobbyChat;
    tableChatList tableChat;
    lobbyChat.setSource(lobby.source());
    lobbyChat.setFriendsPermits(lobby.friendsReader());
    tableChat.setSource(lobby.source());
    for (const uint32_t word : words) {
        // The word under test where the question looks, and its complement
        // where it must not look.
        lobby.permits = friendsWord ? ~word : word;
        // For word 0 the other source holds all 32 bits, so a question put to the wrong word is
        // answered yes where no is expected.
        lobby.friendsPermits = friendsWord ? word : ~word;
        const bool expected = allows(word);
        // A menu entry is given the lobby chat, which can reach the friends word, and the lobby's
        // word as a plain value. Commands go straight to the chat.
        const bool answer =
            menuId == kCommand ? lobbyChat.hasValidRights(command) : menuEntryAllowed(menuId, lobbyChat, lobby.permits);
        // The message names the word in hex, because the data row alone would not tell which of
        // the 529 failed. QFAIL leaves the function at the first mismatch.
        if (answer != expected)
            QFAIL(qPrintable(QStringLiteral("lobby, word 0x%1: %2").arg(word, 8, 16, QLatin1Char('0')).arg(answer)));
        if (menuId == kCommand) {
            // At a table the lobby's own word decides every command.
            lobby.permits = word;
            // The table chat was given no friends reader, so "/whereis" too is decided by the
            // lobby's word here, which is why that word was set again just above.
            if (tableChat.hasValidRights(command) != expected)
                QFAIL(qPrintable(QStringLiteral("table, word 0x%1").arg(word, 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestChatLists::rightsReadTheDecidingWordOnly()
{
    RecordingLobby lobby;
    lobbyChatList chat;
    chat.setSource(lobby.source());
    chat.setFriendsPermits(lobby.friendsReader());

    // "/friend" is allowed with no word at all, and with no reader set.
    lobbyChatList unconnected;
    // Without a source the model acts as if the word were 0: commands that need no right pass and
    // the others are refused.
    QVERIFY(unconnected.hasValidRights("/friend"));
    QVERIFY(!unconnected.hasValidRights("/whereis"));
    QVERIFY(!unconnected.hasValidRights("/flag"));

    lobby.permits = 0x80;
    QVERIFY(!chat.hasValidRights("/whereis")); // the lobby's 0x80 does not count
    // One question costs one read of the deciding word and none of the other.
    QCOMPARE(lobby.friendsReads, 1);
    QCOMPARE(lobby.permitReads, 0);
    lobby.friendsPermits = 0x80;
    lobby.permits = 0;
    QVERIFY(chat.hasValidRights("/whereis"));
    QCOMPARE(lobby.friendsReads, 2);
    // The friends word still holds 0x80 and the lobby's is 0. "/ratings" needs the same bit as
    // "/whereis" but from the lobby, so it is refused, and the totals show that just the lobby's
    // word was read for it.
    QVERIFY(chat.hasValidRights("/ratings") == false);
    QCOMPARE(lobby.friendsReads, 2);
    QCOMPARE(lobby.permitReads, 1);

    // Read at each question: a changed word answers at once.
    lobby.permits = 0x2000 | 0x20000;
    QVERIFY(chat.hasValidRights("/gag60"));
    // 0x20000 belongs to the second mask of "/gag60" but not to that of "/gagday", so the same
    // word answers differently.
    QVERIFY(!chat.hasValidRights("/gagday"));
    lobby.permits = 0x2000;
    QVERIFY(!chat.hasValidRights("/gag60"));
    QVERIFY(chat.hasValidRights("/gag5"));
    // "/boot" accepts 0x2000 or 0x10000, while "/boot5" insists on 0x10000. A word with 0x2000
    // alone opens the first and not the second.
    QVERIFY(chat.hasValidRights("/boot"));
    QVERIFY(!chat.hasValidRights("/boot5"));
    lobby.permits = 0x2000000;
    // 0x2000000 is one of the two bits in 0x12000000 and enough by itself. The trailing blank is
    // part of the command.
    QVERIFY(chat.hasValidRights("/setwinner "));
    QVERIFY(!chat.hasValidRights("/setwinner"));
}

void TestChatLists::tableModelWiresTheWindowsWords()
{
    // The table model gives the chat models the friends window's own
    // connection word: none while the window has no connection.
    ZANTableIndex model(2);
    ZANMobileFriends friends;
    // Connected while the window has no connection yet. The model must look the connection up at
    // each question, since one is set later and its word then changes twice.
    model.connectFriendsList(&friends);
    QVERIFY(!model.lobbyChat().hasValidRights("/whereis"));
    QVERIFY(!model.hasValidRights(4));
    // Ownership of the connection passes to the friends window, so the test reaches it again
    // through friendsComm().
    friends.setClientComm(std::make_unique<ZAN_FriendsComm>(&friends));
    friends.friendsComm()->m_nCurrentPermissions = 0x80;
    // The chat's command and menu entry 4 rest on the same friends word and must change together.
    QVERIFY(model.lobbyChat().hasValidRights("/whereis"));
    QVERIFY(model.hasValidRights(4));
    QVERIFY(!model.hasValidRights(5)); // no lobby connection: its word is 0
    // Entry 8 needs no right, so it is open even with the lobby word at 0, while 97 stays closed
    // whatever the words hold.
    QVERIFY(model.hasValidRights(8));
    QVERIFY(!model.hasValidRights(97));
    friends.friendsComm()->m_nCurrentPermissions = 0;
    QVERIFY(!model.hasValidRights(4));
    friends.StopZANCommunications();
    // The question must still be answered, with a refusal, after the window has stopped its
    // communications.
    QVERIFY(!model.hasValidRights(4));
}

// Supplies main() and runs the class above. The moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestChatLists)
#include "tst_chatlists.moc"
