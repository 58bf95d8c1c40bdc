// The chat tracker: time stamps, the emoticon scan, a chat line rendered into
// the chat box (pictures and text, piece by piece), transcripts, opening,
// ending and converting chats, and members' text never turning into markup.

#include "testclientwindow.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QtTest>

namespace {

// 2026-07-04 20:02:03 UTC, 13:02:03 in Los Angeles (daylight-saving time).
const long kSummer = 1783195323;
// 2026-01-15 08:30:00 UTC, 00:30:00 in Los Angeles (standard time).
const long kWinter = 1768465800;

// A picture takes one character, U+FFFC, in a document's text, so this is what toPlainText gives
// where a picture stands.
const QChar kObject(QChar::ObjectReplacementCharacter);

// The chat box as a list of pieces: text runs as they are, pictures as
// "[img name]", so a line can be compared piece by piece.
QStringList pieces(const QTextDocument* document)
{
    // A line break is put between blocks and not after the last one, so a chat line that ends in a
    // new empty block gives a final "\n" with nothing behind it.
    QStringList result;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            result << QStringLiteral("\n");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                // Neighbouring characters of one format share a fragment, so the same picture
                // twice in a row is one fragment of length 2; counting its length gives one piece
                // for each picture.
                for (int i = 0; i < fragment.length(); ++i)
                    result << QStringLiteral("[img %1]").arg(fragment.charFormat().toImageFormat().name());
            } else {
                result << fragment.text();
            }
        }
    }
    return result;
}

// The picture pieces alone, in document order and still in their "[img name]" form, so a test can
// tell which pictures a line made and that no others crept in.
QStringList imageNames(const QTextDocument* document)
{
    return pieces(document).filter(QRegularExpression(QStringLiteral("^\\[img ")));
}

// Fixture emoticon table: overlapping codes, a code that is a prefix of
// another, an upper-case code, an empty code and a code without a picture.
QHash<QString, int> fixtureTable()
{
    // ":)" begins ":))", so the scan must prefer the longer code; "XD" can't match text that has
    // been lower-cased; the empty code must not match everywhere; 11970 is a number for which
    // there is no picture.
    return QHash<QString, int>{
        {":)", 10001}, {":))", 10002}, {":-(", 10003}, {"b)", 10004},
        {"XD", 10005}, {"", 10006},    {":x", 11970},
    };
}

// A member with status 16 and an empty group; only the id, the name and the icon number matter to
// the tests that use it.
PlayerItem member(uint32_t id, const char* name, uint16_t icon = 1)
{
    return PlayerItem(id, name, "", 16, 0, 0, icon, 0);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// and "_data" behind it. Each test makes its own windows or trackers, so no chat, transcript or
// emoticon table carries over from one to the next.
class tst_chattracker : public QObject
{
    Q_OBJECT

private slots:
    void formatDateTime_data();
    void formatDateTime();
    void formatDateTimeIgnoresLocale();

    void findNextEmot_data();
    void findNextEmot();
    void findNextEmotWithoutTable();
    void returnEmotIndex_data();
    void returnEmotIndex();

    void rendersChatLine_data();
    void rendersChatLine();
    void lineFormats();
    void membersTextNeverBecomesMarkup();
    void linesGoToTheEndWhateverIsSelected();

    void addChatOpensForStrangerAndFriend();
    void transcriptsOutliveChats();
    void endChatLeavesNoDanglingRow();
    void endChatWithoutChat();
    void conversationFallsToOneToOne();
    void conversionNeverCollidesWithOpenChat();
    void statusChangesLeaveConversation();
    void addToConvoWritesEntryLine();
    void namesAndTitles();
    void delimiterAndPlayerPictures();
};

// Bit 0x100 asks for date and time, 0x200 for the time alone, and 0x100 wins when both are set.
// Other bits add nothing: 0x0FF has neither, so the stamp is empty.
void tst_chattracker::formatDateTime_data()
{
    QTest::addColumn<qlonglong>("time");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("expected");
    QTest::newRow("summer, date and time") << qlonglong(kSummer) << 0x100 << "[2026-07-04 01:02:03 PM PDT]";
    QTest::newRow("summer, time") << qlonglong(kSummer) << 0x200 << "[01:02:03 PM PDT]";
    QTest::newRow("summer, both bits: date wins") << qlonglong(kSummer) << 0x300 << "[2026-07-04 01:02:03 PM PDT]";
    QTest::newRow("summer, no stamp") << qlonglong(kSummer) << 0x0 << "";
    QTest::newRow("winter, date and time") << qlonglong(kWinter) << 0x100 << "[2026-01-15 12:30:00 AM PST]";
    QTest::newRow("winter, time") << qlonglong(kWinter) << 0x200 << "[12:30:00 AM PST]";
    QTest::newRow("winter, other bits only") << qlonglong(kWinter) << 0x0FF << "";
    // The next four rows stand on both sides of the two clock changes. In March one second takes
    // the clock from 01:59:59 PST to 03:00:00 PDT; in autumn 01:59:59 PDT is followed by 01:00:00
    // PST, an hour that comes twice and is told apart by the zone's name alone.
    QTest::newRow("last second of standard time") << 1772963999LL << 0x100 << "[2026-03-08 01:59:59 AM PST]";
    QTest::newRow("first second of daylight time") << 1772964000LL << 0x100 << "[2026-03-08 03:00:00 AM PDT]";
    QTest::newRow("last second of daylight time") << 1793523599LL << 0x200 << "[01:59:59 AM PDT]";
    QTest::newRow("first second of standard time again") << 1793523600LL << 0x200 << "[01:00:00 AM PST]";
    // Seconds are an unsigned 32-bit count: -1 is the last second it can hold.
    QTest::newRow("unsigned seconds") << -1LL << 0x100 << "[2106-02-06 10:28:15 PM PST]";
}

void tst_chattracker::formatDateTime()
{
    QFETCH(qlonglong, time);
    QFETCH(int, options);
    QFETCH(QString, expected);
    // The times in the table fit a 32-bit long, so the cast loses nothing, even for the row with
    // -1.
    QCOMPARE(ChatTracker::formatDateTime(long(time), (unsigned short)(options)), expected);
}

// The stamp must keep its digits, its AM or PM and its layout whatever the default locale is.
// Arabic is held against a stamp made before the change, German against fixed text.
void tst_chattracker::formatDateTimeIgnoresLocale()
{
    const QString before = ChatTracker::formatDateTime(kSummer, 0x100);
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString arabic = ChatTracker::formatDateTime(kSummer, 0x100);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = ChatTracker::formatDateTime(kWinter, 0x200);
    // The locale is put back before the comparisons, since a failing QCOMPARE leaves the function
    // at once and the tests after it would run under the German locale.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(arabic, before);
    QCOMPARE(german, QStringLiteral("[12:30:00 AM PST]"));
}

// The scan answers the icon number and writes the position and length of the code found. Finding
// nothing is answered as icon -1, position 401 and length 0.
void tst_chattracker::findNextEmot_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    // Both ":)" and ":))" begin at position 3; the longer one is taken, so the length is 3 and no
    // stray ")" is left in the text.
    QTest::newRow("longest at the same position") << "hi :)) there" << 0 << 10002 << 3 << 3;
    // ":-(" at 1 comes before ":))" at 5: length decides only between codes that begin at the same
    // position.
    QTest::newRow("earliest wins over longer") << "a:-( :))" << 0 << 10003 << 1 << 3;
    QTest::newRow("code at 3 and code at 1") << "xb)x:)" << 0 << 10004 << 1 << 2;
    QTest::newRow("code at the very start") << ":)abc" << 0 << 10001 << 0 << 2;
    QTest::newRow("code at the very end") << "abc:)" << 0 << 10001 << 3 << 2;
    QTest::newRow("text is just a code") << ":-(" << 0 << 10003 << 0 << 3;
    // The scan begins at 1 and so passes over the ":)" at 0, but the position answered, 3, is
    // still counted from the start of the text.
    QTest::newRow("start skips an earlier code") << ":) b)" << 1 << 10004 << 3 << 2;
    QTest::newRow("start inside a code") << ":):)" << 1 << 10001 << 2 << 2;
    QTest::newRow("text is lower-cased") << "B)" << 0 << 10004 << 0 << 2;
    // The text is lower-cased for the search and the table's codes are not, so "XD" in the table
    // meets neither spelling.
    QTest::newRow("upper-case codes never match") << "XD xd" << 0 << -1 << 401 << 0;
    QTest::newRow("nothing there") << "plain words" << 0 << -1 << 401 << 0;
    QTest::newRow("empty text") << "" << 0 << -1 << 401 << 0;
    // Position 401 is the last one searched and also the value that stands for nothing found. A
    // caller must therefore go by the icon: here it is 10001, in the next row, with the code one
    // place further on, it is -1.
    QTest::newRow("found at position 401") << QString(401, 'a') + ":)" << 0 << 10001 << 401 << 2;
    QTest::newRow("not found at position 402") << QString(402, 'a') + ":)" << 0 << -1 << 401 << 0;
    QTest::newRow("start past the end") << "a:)" << 9 << -1 << 401 << 0;
    QTest::newRow("negative start scans from the beginning") << ":)...b)" << -3 << 10001 << 0 << 2;
    // Lower-casing U+0130 fully gives two units; positions must stay those of the text.
    QTest::newRow("length-changing lower case") << QString(QChar(0x130)) + ":)" << 0 << 10001 << 1 << 2;
}

void tst_chattracker::findNextEmot()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, icon);
    QFETCH(int, position);
    QFETCH(int, length);
    TestClientWindow window;
    window.iconMacroList = fixtureTable();
    // No row expects -7, so an out-value the scan forgot to write makes the comparison fail.
    int foundAt = -7;
    int foundLength = -7;
    QCOMPARE(window.chatTracker.FindNextEmot(text, start, &foundAt, &foundLength), icon);
    QCOMPARE(foundAt, position);
    QCOMPARE(foundLength, length);

    // Another window's table is used when one is given.
    TestClientWindow other;
    // This window's own table was not filled from the fixture, so the match must come from the
    // table of the window passed last.
    QCOMPARE(other.chatTracker.FindNextEmot(text, start, &foundAt, &foundLength, &window), icon);
    QCOMPARE(foundAt, position);
}

// A tracker that belongs to no window has no table to search. It must still write both out-values,
// which begin here as 0 and 9 so that 401 and 0 can only come from the call.
void tst_chattracker::findNextEmotWithoutTable()
{
    ChatTracker loose;
    int position = 0;
    int length = 9;
    QCOMPARE(loose.FindNextEmot(":)", 0, &position, &length), -1);
    QCOMPARE(position, 401);
    QCOMPARE(length, 0);
    TestClientWindow window;
    window.iconMacroList = fixtureTable();
    QCOMPARE(window.chatTracker.FindNextEmot(":)", 0, nullptr, nullptr), 10001); // out-values are optional
}

// Text that reads as a number is answered as that number without asking the table, so "42" gives
// 42. Anything else is lower-cased and looked up, and an unknown code gives 0, not the scan's -1.
void tst_chattracker::returnEmotIndex_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("expected");
    QTest::newRow("a number is itself") << "10001" << 10001;
    QTest::newRow("a number not in the table") << "42" << 42;
    QTest::newRow("a code") << ":-(" << 10003;
    QTest::newRow("a code is lower-cased") << "B)" << 10004;
    QTest::newRow("unknown code") << ":?" << 0;
    // The empty code is found here by an exact look-up, although the scan through a text never
    // matches it.
    QTest::newRow("empty code in the table") << "" << 10006;
}

void tst_chattracker::returnEmotIndex()
{
    QFETCH(QString, code);
    QFETCH(int, expected);
    TestClientWindow window;
    window.iconMacroList = fixtureTable();
    QCOMPARE(window.chatTracker.returnEmotIndex(code), expected);
    // Without a window there is no table, and a code then counts as unknown.
    QCOMPARE(ChatTracker().returnEmotIndex(QStringLiteral("zz")), 0);
}

// Bits 0x100 and 0x200 choose the stamp as in formatDateTime, and 0x10 turns emoticon codes into
// pictures. The last two pieces of a row are the line break after the message and the empty block
// it opens.
void tst_chattracker::rendersChatLine_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected");
    const QString delimiter = QStringLiteral("[img :/ico_Nick_Delimiter.png]");
    const QString icon = QStringLiteral("[img :/3.png]");
    QTest::newRow("date stamp, emoticons as pictures")
        << (0x100 | 0x10) << "bob" << "hi :) there :))x"
        << QStringList{delimiter, "[2026-07-04 01:02:03 PM PDT] ", icon, " bob>hi ", "[img :/10001.png]", " there ",
                       "[img :/10002.png]", "x", "\n", ""};
    QTest::newRow("time stamp, emoticon codes kept as text")
        << 0x200 << "bob" << "hi :) there"
        << QStringList{delimiter, "[01:02:03 PM PDT] ", icon, " bob>hi :) there", "\n", ""};
    // Without a stamp the blank between the delimiter and the icon remains. An empty sender name
    // is shown as "Dovrane" in the box.
    QTest::newRow("no stamp, nameless sender, message is one emoticon")
        << 0x10 << "" << ":-("
        << QStringList{delimiter, " ", icon, " Dovrane>", "[img :/10003.png]", "\n", ""};
    // ":x" is in the table, but its number 11970 has no picture, so the code stays in the text run
    // and the scan goes on to the ":)" behind it.
    QTest::newRow("emoticon without a picture stays text")
        << 0x10 << "bob" << "a:xb:)"
        << QStringList{delimiter, " ", icon, " bob>a:xb", "[img :/10001.png]", "\n", ""};
}

void tst_chattracker::rendersChatLine()
{
    QFETCH(int, options);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    TestClientWindow window;
    window.iconMacroList = fixtureTable();
    window.Rcv_SetChatOptions(0x0000FF, uint16_t(options));
    // The chat is opened first, so addChat finds it and answers false; it answers true only when
    // it had to open the chat itself.
    window.chatTracker.openNewChatWindow(member(5, "bob", 3), ChatIndexType(5, 0));
    QVERIFY(!window.chatTracker.addChat(ChatIndexType(5, 0), 5, name, message, 0x0000FF, 3, kSummer));

    const QTextDocument* document = window.chatBox.document();
    // Adjacent runs of one format merge; compare the text and the pictures in order.
    QCOMPARE(pieces(document).join(QString()), expected.join(QString()));
    QString plain = expected.join(QString());
    // Each picture name shrinks to the one character the document holds for it, which turns the
    // expected pieces into the expected plain text. The stamp's brackets don't begin with "[img "
    // and are left alone.
    plain.replace(QRegularExpression(QStringLiteral("\\[img [^\\]]*\\]")), QString(kObject));
    QCOMPARE(document->toPlainText(), plain);
    // The transcript keeps the name and message as they were given, without stamp or pictures. The
    // nameless sender's line is therefore ">:-(" there and not the name the box shows.
    QCOMPARE(window.chatTracker.transcript(ChatIndexType(5, 0)), name + QLatin1Char('>') + message + "\n");
}

// The sample label's font sets the look of the stamp and the message, at twice its point size (9
// becomes 18). The name keeps the family but is always of normal weight and upright, and only the
// message takes the sender's colour.
void tst_chattracker::lineFormats()
{
    TestClientWindow window;
    window.iconMacroList = fixtureTable();
    QFont sample(QStringLiteral("DejaVu Serif"), 9);
    sample.setItalic(true);
    sample.setWeight(75);
    window.sampleLabel.setFont(sample);
    window.Rcv_SetChatOptions(0, 0x200 | 0x10);
    window.chatTracker.openNewChatWindow(member(5, "bob", 3), ChatIndexType(5, 0));
    // Colour word: red in the low byte, then green, then blue.
    window.chatTracker.addChat(ChatIndexType(), 5, "bob", "yo", 0x123456, 3, kSummer);
    QCOMPARE(window.chatTracker.getFont().pointSize(), 18);

    QTextBlock block = window.chatBox.document()->begin();
    // The runs are looked up by their text, which works because the stamp, the name and the
    // message differ. A run that merged with its neighbour would not be found, and the default
    // format returned for it would fail the checks.
    QMap<QString, QTextCharFormat> formats;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().isImageFormat())
            formats.insert(it.fragment().text(), it.fragment().charFormat());
    }
    const QTextCharFormat stamp = formats.value("[01:02:03 PM PDT] "); // the blank before the icon runs on in the stamp's format
    QCOMPARE(stamp.foreground().color(), QColor(Qt::black));
    QCOMPARE(stamp.fontPointSize(), 18.0);
    QVERIFY(stamp.fontItalic());
    QCOMPARE(stamp.fontWeight(), 75);
    const QTextCharFormat name = formats.value("bob>");
    QCOMPARE(name.fontFamily(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(name.fontWeight(), 50);
    QVERIFY(!name.fontItalic());
    QCOMPARE(name.foreground().color(), QColor(Qt::black));
    const QTextCharFormat text = formats.value("yo");
    // 0x123456 has 0x56 in its low byte, which is red, then 0x34 for green and 0x12 for blue: the
    // reverse of the order QColor takes from an RGB word.
    QCOMPARE(text.foreground().color(), QColor(0x56, 0x34, 0x12));
    QCOMPARE(text.fontPointSize(), 18.0);
    QVERIFY(text.fontItalic());
}

// The name and the message both carry tags that name pictures. If either were read as HTML,
// ":/1.png" or ":/296.png" would join the picture list and the tags would vanish from the plain
// text.
void tst_chattracker::membersTextNeverBecomesMarkup()
{
    TestClientWindow window;
    window.iconMacroList = fixtureTable();
    window.Rcv_SetChatOptions(0, 0x10);
    const QString hostile = QStringLiteral("<img src=\":/296.png\"><b>bold</b> &amp; <a href=\"x\">:)</a>");
    const QString hostileName = QStringLiteral("<img src=\":/1.png\">eve");
    const ChatIndexType key(7, 0);
    window.chatTracker.addChat(key, 7, hostileName, hostile, 0, 2, kSummer);

    const QTextDocument* document = window.chatBox.document();
    // The three pictures are the delimiter, the sender's icon 2 and the ":)" inside the link's
    // text: emoticons still work within text that looks like markup.
    QCOMPARE(imageNames(document),
             (QStringList{"[img :/ico_Nick_Delimiter.png]", "[img :/2.png]", "[img :/10001.png]"}));
    QVERIFY(document->toPlainText().contains(hostileName + QLatin1Char('>')));
    QVERIFY(document->toPlainText().contains(QStringLiteral("<b>bold</b> &amp; <a href=\"x\">")));
    QVERIFY(window.chatTitleLabel.text().contains(hostileName));
    // A QLabel left to detect the format itself could take a name with tags for rich text, so the
    // format must be fixed as plain.
    QCOMPARE(window.chatTitleLabel.textFormat(), Qt::PlainText);
    QCOMPARE(window.chatTree.topLevelItem(0)->text(0), hostileName);

    // The transcript comes back as text when the chat is shown again.
    window.chatTracker.endChat(key);
    window.chatTracker.openNewChatWindow(member(7, "eve"), key);
    // A transcript shown again is text alone: no delimiter, no icon, and ":)" stays as its two
    // characters.
    QCOMPARE(imageNames(document), QStringList());
    QCOMPARE(document->toPlainText(), hostileName + QLatin1Char('>') + hostile + QLatin1Char('\n'));
}

void tst_chattracker::linesGoToTheEndWhateverIsSelected()
{
    TestClientWindow window;
    const ChatIndexType key(5, 0);
    window.chatTracker.openNewChatWindow(member(5, "bob"), key);
    window.chatTracker.addChat(key, 5, "bob", "first", 0, 1, kSummer);
    QTextCursor selection(window.chatBox.document());
    // Characters 2 to 5 of the first line are selected in the visible box. A line inserted at the
    // box's own cursor would replace them and land in the middle of the first line.
    selection.setPosition(2);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    window.chatBox.setTextCursor(selection);
    window.chatTracker.addChat(key, 5, "bob", "second", 0, 1, kSummer);
    const QString text = window.chatBox.toPlainText();
    QVERIFY(text.indexOf("bob>first") < text.indexOf("bob>second"));
    QVERIFY(text.endsWith(QStringLiteral("bob>second\n")));
}

void tst_chattracker::addChatOpensForStrangerAndFriend()
{
    TestClientWindow window;
    window.friendsTree.addFriend(PlayerItem(8, "Fred", "Pals", 17, 0, 0, 4, 0));
    // The key (0, 0) stands for the current chat. There is none yet, so the line opens nothing and
    // the answer is false; the count of two rows at the end relies on that.
    QVERIFY(!window.chatTracker.addChat(ChatIndexType(), 8, "Fred", "hi", 0, 4, kSummer)); // no current chat

    QVERIFY(window.chatTracker.addChat(ChatIndexType(8, 0), 8, "Fred", "hi", 0, 4, kSummer));
    ChatWindowItem* item = window.chatTracker.chatItem(ChatIndexType(8, 0));
    QVERIFY(item);
    QCOMPARE(item->participants.value(8)->onlineStatus, 17u); // the friend's record, copied
    QCOMPARE(item->participants.value(8)->group, QStringLiteral("Pals"));
    // Opening a chat puts the friends tree out of sight; endChat brings it back when no chat is
    // left.
    QVERIFY(window.friendsTree.isHidden());
    QVERIFY(!window.chatTracker.addChat(ChatIndexType(8, 0), 8, "Fred", "again", 0, 4, kSummer));

    const QString name = QString::fromUtf8("Zo\xc3\xab \xe6\x9d\x8e");
    QVERIFY(window.chatTracker.addChat(ChatIndexType(9, 0), 9, name, "hey", 0, 6, kSummer));
    // There is no friend with id 9, so the participant is made from the call's own id, name and
    // icon, with status 0.
    const PlayerItem* stranger = window.chatTracker.chatItem(ChatIndexType(9, 0))->participants.value(9);
    QCOMPARE(stranger->name, name); // whatever the machine's 8-bit encoding
    QCOMPARE(stranger->iconNumber, uint16_t(6));
    QCOMPARE(stranger->onlineStatus, 0u);
    // A chat opened by an incoming line becomes the current one, even though Fred's chat was open
    // before it.
    QVERIFY(window.chatTracker.getCurrentChatWindowIndex() == ChatIndexType(9, 0));
    QCOMPARE(window.chatTree.topLevelItemCount(), 2);
}

void tst_chattracker::transcriptsOutliveChats()
{
    TestClientWindow window;
    const ChatIndexType key(5, 0);
    window.chatTracker.openNewChatWindow(member(5, "bob"), key);
    // Each line of a message is trimmed and blank ones are dropped before it goes to the
    // transcript, so this text is kept as "one" and "two" on two lines.
    window.chatTracker.addChat(key, 5, "bob", "  one  \n\t two \n\n", 0, 1, kSummer);
    window.chatTracker.addChat(key, 6, "me", "three", 0, 1, kSummer);
    const QString transcript = QStringLiteral("bob>one\ntwo\nme>three\n");
    QCOMPARE(window.chatTracker.transcript(key), transcript);
    // Ending a chat frees its item but keeps the transcript under the same key, from which opening
    // the chat again fills the box.
    window.chatTracker.endChat(key);
    QCOMPARE(window.chatTracker.transcript(key), transcript);
    QVERIFY(!window.chatTracker.chatItem(key));
    window.chatTracker.openNewChatWindow(member(5, "bob"), key);
    QCOMPARE(window.chatBox.toPlainText(), transcript);
    // A line for a chat that is open but not shown goes to its transcript only.
    window.chatTracker.openNewChatWindow(member(6, "cy"), ChatIndexType(6, 0));
    window.chatTracker.writeRegularChat(key, 5, "bob", "later", 0, 1, kSummer);
    QVERIFY(window.chatTracker.transcript(key).endsWith("bob>later\n"));
    QVERIFY(!window.chatBox.toPlainText().contains("later"));
}

void tst_chattracker::endChatLeavesNoDanglingRow()
{
    TestClientWindow window;
    const ChatIndexType key(5, 0);
    window.chatTracker.openNewChatWindow(member(5, "bob", 2), key);
    QCOMPARE(window.chatTree.topLevelItemCount(), 1);
    // The tree is shown outright, so the check that it is hidden can pass only if ending the last
    // chat hides it.
    window.chatTree.show();
    window.chatTracker.endChat(ChatIndexType());
    QCOMPARE(window.chatTree.topLevelItemCount(), 0);
    QCOMPARE(window.chatTracker.openChatCount(), 0);
    QVERIFY(window.chatTree.isHidden());
    QVERIFY(!window.friendsTree.isHidden());
    // The chat tree's record of bob outlives the chat's own participants.
    QCOMPARE(window.chatTree.FindPlayerId(5)->name, QStringLiteral("bob"));
    // The tree still finds its record of bob after the chat is gone, so that record must not point
    // at the participant the chat owned.
    QVERIFY(window.chatTree.updatePlayerStatus(5, Status_Busy));

    // The chat tree emptied behind the tracker's back: ending the chat later is harmless.
    window.chatTracker.openNewChatWindow(member(6, "cy"), ChatIndexType(6, 0));
    window.chatTree.clear();
    // The tracker still counts cy's chat as open while its row is gone, so ending it must cope
    // with a missing row.
    window.chatTracker.clearChats();
    QCOMPARE(window.chatTracker.openChatCount(), 0);
    QVERIFY(!window.chatTracker.currentlyChatting());
}

void tst_chattracker::endChatWithoutChat()
{
    TestClientWindow window;
    // Hidden first, so that the next check shows endChat brings the friends tree back even when
    // there was no chat to end.
    window.friendsTree.hide();
    window.chatTracker.endChat(ChatIndexType());
    QVERIFY(!window.friendsTree.isHidden());
    QVERIFY(!window.chatTracker.currentlyChatting());
    QCOMPARE(window.chatTracker.openChatCount(), 0);

    // (0, 0) is never a chat of its own.
    window.chatTracker.openNewChatWindow(member(0, "nobody"), ChatIndexType());
    QCOMPARE(window.chatTracker.openChatCount(), 0);
    QCOMPARE(window.chatTree.topLevelItemCount(), 0);

    // A key without a chat still becomes current, with everything disabled.
    window.chatTracker.showChat(ChatIndexType(3, 0));
    QVERIFY(window.chatTracker.currentlyChatting());
    QVERIFY(!window.chatBox.isEnabled());
    QVERIFY(!window.chatInputLine.isEnabled());
    QCOMPARE(window.chatTitleLabel.text(), QString());
}

// A conversation has 1 as the second number of its key and a one-to-one chat has 0. When its
// members fall from two to one, the conversation becomes a chat keyed by the one who is left:
// (900, 1) turns into (5, 0).
void tst_chattracker::conversationFallsToOneToOne()
{
    TestClientWindow window;
    const ChatIndexType convo(900, 1);
    window.chatTracker.openNewChatWindow(member(5, "bob"), convo);
    // reAddToChat adds the member without writing an entry line, which is why the transcript
    // checked further down holds bob's message alone.
    window.chatTracker.reAddToChat(member(6, "cy"), convo, kSummer);
    window.chatTracker.reAddToChat(member(7, "di"), convo, kSummer);
    window.chatTracker.showChat(convo);
    QCOMPARE(window.chatTitleLabel.text(), QStringLiteral("Conversation: bob, cy, di"));
    window.chatTracker.addChat(convo, 5, "bob", "hello all", 0, 1, kSummer);
    // The row is remembered by address to prove that the conversion keeps it. After endChat the
    // pointer is only compared with the tree's rows and must not be followed.
    QTTreeWidgetItem* row = static_cast<QTTreeWidgetItem*>(window.chatTree.topLevelItem(0));

    window.chatTracker.removeFromChat(convo, 7, kSummer, false);
    QVERIFY(window.chatTracker.chatItem(convo)); // three fell to two: still a conversation
    QCOMPARE(window.chatTitleLabel.text(), QStringLiteral("Conversation: bob, cy"));
    QVERIFY(window.convertedChats.isEmpty());

    window.chatTracker.removeFromChat(convo, 6, kSummer, false);
    const ChatIndexType chat(5, 0);
    QVERIFY(!window.chatTracker.chatItem(convo));
    ChatWindowItem* item = window.chatTracker.chatItem(chat);
    QVERIFY(item);
    QVERIFY(item->key == chat);
    // The owner is told once, with the conversation's number and the member who remains, and not
    // for the earlier fall from three to two.
    QCOMPARE(window.convertedChats, (QList<QPair<int, int>>{{900, 5}}));
    QVERIFY(window.chatTracker.getCurrentChatWindowIndex() == chat);
    QCOMPARE(window.chatTitleLabel.text(), QStringLiteral("Chat: bob"));
    // The transcript moves to the new key along with the chat, and the old key is left empty.
    QCOMPARE(window.chatTracker.transcript(chat), QStringLiteral("bob>hello all\n"));
    QCOMPARE(window.chatTracker.transcript(convo), QString());
    window.chatTracker.endChat(chat); // the moved row is the one removed
    QCOMPARE(window.chatTree.indexOfTopLevelItem(row), -1);
    QCOMPARE(window.chatTree.topLevelItemCount(), 0);

    // The last participant is never removed.
    window.chatTracker.openNewChatWindow(member(5, "bob"), chat);
    window.chatTracker.removeFromChat(chat, 5, kSummer, false);
    QCOMPARE(window.chatTracker.chatItem(chat)->participants.size(), 1);
}

void tst_chattracker::conversionNeverCollidesWithOpenChat()
{
    TestClientWindow window;
    window.chatTracker.openNewChatWindow(member(5, "bob"), ChatIndexType(5, 0));
    const ChatIndexType convo(900, 1);
    window.chatTracker.openNewChatWindow(member(5, "bob"), convo);
    window.chatTracker.reAddToChat(member(6, "cy"), convo, kSummer);
    // Bob alone would make the key (5, 0), which is already an open chat. The conversation keeps
    // its key (900, 1) with one member, so neither chat overwrites the other.
    window.chatTracker.removeFromChat(convo, 6, kSummer, false);
    QCOMPARE(window.chatTracker.openChatCount(), 2);
    QVERIFY(window.chatTracker.chatItem(convo));
    QCOMPARE(window.chatTree.topLevelItemCount(), 2);
    window.chatTracker.clearChats();
    QCOMPARE(window.chatTree.topLevelItemCount(), 0);
}

// Busy only updates the member's status. Do-not-disturb, appear-offline and offline take the
// member out as removeFromChat does, so losing cy and then di turns the conversation into bob's
// chat (5, 0).
void tst_chattracker::statusChangesLeaveConversation()
{
    TestClientWindow window;
    const ChatIndexType convo(900, 1);
    window.chatTracker.openNewChatWindow(member(5, "bob"), convo);
    window.chatTracker.reAddToChat(member(6, "cy"), convo, kSummer);
    window.chatTracker.reAddToChat(member(7, "di"), convo, kSummer);
    window.chatTracker.updatePlayerInChat(6, Status_Busy);
    QCOMPARE(window.chatTracker.chatItem(convo)->participants.value(6)->onlineStatus, 17u);
    window.chatTracker.updatePlayerInChat(6, Status_DoNotDisturb);
    QVERIFY(!window.chatTracker.chatItem(convo)->participants.contains(6));
    window.chatTracker.updatePlayerInChat(7, Status_AppearOffline);
    QVERIFY(window.chatTracker.chatItem(ChatIndexType(5, 0)));
    window.chatTracker.updatePlayerInChat(5, Status_Offline); // the last one stays
    QCOMPARE(window.chatTracker.chatItem(ChatIndexType(5, 0))->participants.size(), 1);
}

void tst_chattracker::addToConvoWritesEntryLine()
{
    TestClientWindow window;
    window.Rcv_SetChatOptions(0, 0);
    const ChatIndexType convo(900, 1);
    window.chatTracker.openNewChatWindow(member(5, "bob"), convo);
    // addToConvo writes an entry line, unlike reAddToChat. Of the three calls only this one
    // writes: the second finds cy already there, and the third names a conversation that isn't
    // open.
    window.chatTracker.addToConvo(member(6, "cy"), convo, kSummer);
    window.chatTracker.addToConvo(member(6, "cy"), convo, kSummer); // already there
    window.chatTracker.addToConvo(member(7, "di"), ChatIndexType(901, 1), kSummer); // no such chat
    QCOMPARE(window.chatTracker.transcript(convo), QStringLiteral(">cy Entered chat\n"));
    // The entry line has no sender, so the box shows "Dovrane" where the transcript has nothing
    // before ">". The box also ends in one line break more than the transcript.
    QCOMPARE(pieces(window.chatBox.document()).join(QString()),
             QStringLiteral("[img :/ico_Nick_Delimiter.png] [img :/296.png] Dovrane>cy Entered chat\n\n"));
    QCOMPARE(window.chatTitleLabel.text(), QStringLiteral("Conversation: bob, cy"));
}

void tst_chattracker::namesAndTitles()
{
    TestClientWindow window;
    window.chatTracker.setCurrentChatName("ignored without a chat");
    QCOMPARE(window.chatTitleLabel.text(), QString());
    const ChatIndexType key(5, 0);
    window.chatTracker.openNewChatWindow(member(5, "bob"), key);
    QCOMPARE(window.chatTracker.getChatname(key), QStringLiteral("Chat: bob"));
    window.chatTracker.setCurrentChatName("Bobby");
    // The arrow is added for the label only; the chat's stored name stays "Bobby", as the next
    // check shows.
    QCOMPARE(window.chatTitleLabel.text(), QStringLiteral("<--    Bobby"));
    QCOMPARE(window.chatTracker.getChatname(ChatIndexType()), QStringLiteral("Bobby"));
    window.chatTracker.updateChatName(key, "Robert");
    QCOMPARE(window.chatTracker.getChatname(key), QStringLiteral("Robert"));
    QCOMPARE(window.chatTracker.getChatname(ChatIndexType(99, 0)), QString(""));
    // The search goes by participant and answers the key of the chat; a null participant gives the
    // key that stands for no chat.
    QVERIFY(window.chatTracker.openChatExists(window.chatTracker.chatItem(key)->participants.value(5)) == key);
    QVERIFY(window.chatTracker.openChatExists(nullptr).isNone());
    QCOMPARE(ChatTracker::generateChatLine("a", "b"), QStringLiteral("a>b"));
}

// Pictures need no owner window, so a bare tracker will do. The corner pixel must be keyed out,
// while a pixel inside the figure must be the same as in the picture's resource.
void tst_chattracker::delimiterAndPlayerPictures()
{
    ChatTracker tracker;
    const QImage delimiter = tracker.generateStartingChatImage();
    QVERIFY(!delimiter.isNull());
    QCOMPARE(delimiter.format(), QImage::Format_ARGB32);
    QCOMPARE(delimiter.pixel(0, 0), ZAN_KEYED_OUT);
    const QImage player = tracker.generatePlayerImage(4);
    QCOMPARE(player.pixel(0, 0), ZAN_KEYED_OUT);
    // The resource is converted to the format the tracker's pictures use, so that the two pixels
    // can be compared as equal values.
    QCOMPARE(player.pixel(9, 6), QImage(":/4.png").convertToFormat(QImage::Format_ARGB32).pixel(9, 6));
    QVERIFY(tracker.generatePlayerImage(11970).isNull()); // past the last emoticon: no picture
}

// The macro makes the application object before any test runs, which the windows need as they are
// widgets. The moc output is included below because the test class is declared in this source and
// not in a header.
QTEST_MAIN(tst_chattracker)
#include "tst_chattracker.moc"
