// The lobby window's chat and events, handed to it as the room connection's
// poll hands them: the chat text pass (emoticons, escaping, the bullet,
// blank lines, ignored senders, lines before the room is initialised), the
// event dispatch, the chat option words and fonts, table chat and sounds
// with their filters, the send decisions for lobby and table lines, and the
// line estimate measured with the font it uses. What would go to the server
// is taken where it leaves the room's protocol object.

#include "fakeclock.h"
#include "lobbylinks.h"
#include "boxanswers.h"
#include "modalboxes.h"
#include "observedroom.h"
#include "recordinggame.h"
#include "recordingroot.h"
#include "zan_cmd.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"
#include "zangamehost.h"
#include "zanimageprovider.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include "typedmarkup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTextCodec>
#include <QtTest>

#include <memory>

namespace {

// The client's own member id. connect() gives it to the room, and moderatedChat() adds a member
// with the same id, so that the lobby finds itself in the population.
constexpr uint32_t kOwnId = 4660;
// The thirty low bits, all set. Rows take a right away by clearing its bit: 0x8 for chatting in
// the room, 0x400 for speaking at silenced or gagged tables.
constexpr uint32_t kAllRights = 0x3FFFFFFF;

// Each command that would go, as "0xNUM[text,text](long,long)".
QString describeSent(const ZAN_Cmd& back)
{
    // The description is compact so that tests can match it by pattern. A command 0x410 with the
    // texts "7" and "hi" and the longs 1 and 2 reads "0x410[7,hi](0x1,0x2)".
    QStringList texts;
    for (int i = 0; i < back.GetNumBuffers(); ++i) {
        QByteArray b(back.GetBufferData(uint16_t(i)), int(back.GetBufferSize(uint16_t(i))));
        // A text may go with its closing zero byte counted in its size. One such byte is dropped,
        // or the expected texts would not match.
        if (b.endsWith('\0'))
            b.chop(1);
        texts << QString::fromUtf8(b);
    }
    QStringList longs;
    for (int i = 0; i < back.GetNumLongs(); ++i)
        longs << QStringLiteral("0x%1").arg(back.GetLong(uint16_t(i)), 0, 16);
    // The texts and longs go in with one two-argument arg() call. Two calls in a row would take a
    // "%3" inside a chat text for the place of the longs.
    return QStringLiteral("0x%1[%2](%3)").arg(back.m_nCommand, 0, 16).arg(texts.join(','), longs.join(','));
}
using ObservedRoom = ObservedRoomOf<describeSent>;

// The program's game host, linked to the lobby as start-up links it, with
// the table's system sounds noted.
class SoundNotingHost : public ZANGameHost
{
public:
    // The links are made from the lobby itself, so the lobby must exist before the host does.
    SoundNotingHost(ZANImageProvider* provider, ZANMobileLobby& lobby)
        : ZANGameHost(provider, nullptr, lobbyLinks(lobby))
    {
    }
    // Not owned. While it is null a sound start leaves no note; init() points it at the test's own
    // list.
    QStringList* log = nullptr;
    // The base method is not called, so a sound start leaves a note here and does nothing else.
    void systemSoundStart(TarrowGame& game, int soundId) override
    {
        if (log)
            *log << QStringLiteral("SystemSound(%1,%2)").arg(game.tableNumber).arg(soundId);
    }
};

// Answers each modal box in place of a user and keeps what it said. A box that waited for a click
// would hold up the whole run.
class CountingBoxes : public MessageBoxAnswers
{
public:
    QStringList shown;
    int answerBox(QMessageBox& box) override
    {
        // The two texts are joined by a bar, so a box with text "a" and informative text "b" is
        // noted as "a|b". Tests compare this whole string, blanks included.
        shown << box.text() + QLatin1Char('|') + box.informativeText();
        return QMessageBox::Ok;
    }
};

// The picture tag exactly as the chat pass writes it, for comparison character by character. 10001
// gives a tag for qrc:/10001.png. Its width of 24 is also what the line estimate counts for a
// picture.
QString picture(int icon)
{
    return QStringLiteral("<img src=\"qrc:/%1.png\" width=\"24\" />").arg(icon);
}

// The member's text as the line model shows it: between the text span and
// the line's end.
QString shownText(const QString& line)
{
    // The search runs backwards from the line's end, because the markup before the member's text
    // can hold further spans. From "...;'>hi</span><br />" it returns "hi", the 3 being the length
    // of the ";'>" that is skipped. A typed ">" arrives as "&gt;", so the text itself cannot end
    // the search too early.
    const int end = line.lastIndexOf(QLatin1String("</span><br />"));
    const int start = line.lastIndexOf(QLatin1String(";'>"), end);
    return start < 0 || end < 0 ? QStringLiteral("<not a line>") : line.mid(start + 3, end - start - 3);
}

} // namespace

// Each row runs on a fresh lobby with its table index, game host and recorders, and without a
// connection until the test calls connect(). Results are read at three places: root notes what the
// QML window is told, room what would be sent, and boxes which modal boxes open. Events that were
// posted, not sent, take effect when the test calls sendPostedEvents().
class tst_LobbyChat : public QObject
{
    Q_OBJECT

private:
    // Made first and released after the other fixture objects, so the lobby and its connection run
    // on the fake time for their whole life.
    std::unique_ptr<FakeClock> clock;
    // The QML window as the lobby sees it.
    std::unique_ptr<RecordingRoot> root;
    // Also published through the global zanImageProvider, which cleanup() sets to null before the
    // object goes.
    std::unique_ptr<ZANImageProvider> provider;
    // Holds plain pointers to root, model and host, so it has to be destroyed before them.
    std::unique_ptr<ZANMobileLobby> lobby;
    std::unique_ptr<ZANTableIndex> model;
    std::unique_ptr<CountingBoxes> boxes;
    std::unique_ptr<SoundNotingHost> host;
    // Filled by the host's log pointer, one entry for each system sound started.
    QStringList sounds;
    // Not owned: connect() hands the object to the lobby and keeps this pointer for reading. It is
    // null until then, and no test reads it after stopping the connection.
    ObservedRoom* room = nullptr;

    // Gives the lobby a room connection that records instead of sending. Within this class the
    // name hides QObject::connect. The defaults are an ordinary room and full rights; tests pass
    // other values to meet a refusal.
    void connect(uint32_t permits = kAllRights, uint32_t type = 0x100)
    {
        auto observed = std::make_unique<ObservedRoom>(lobby.get());
        // The pointer is taken before the object is moved into the lobby, since the unique_ptr is
        // empty after the move.
        room = observed.get();
        room->m_nMyId = kOwnId;
        QCOMPARE(room->Initialize(kOwnId, 2), 0);
        // Both permission words get the same value, so a check finds the same rights whichever of
        // the two it reads. This comes after Initialize(), so nothing set there can replace it.
        room->m_nCurrentPermissions = room->m_nLoginPermissions = permits;
        room->m_nLobbyType = type;
        lobby->setClientComm(std::move(observed));
    }

    // Returns what has gone out since the last call and empties the record. Tests call it once
    // before the step they look at, to discard what connecting itself sent. Without a room it
    // returns an empty list.
    QStringList taken()
    {
        if (!room)
            return {};
        const QStringList out = room->sent;
        room->sent.clear();
        return out;
    }

    void chat(uint32_t id, const QByteArray& text, uint16_t icon = 5)
    {
        // The receiving call takes a writable char pointer. data() on this copy detaches it, so
        // the caller's bytes stay as they are even if the text is changed in place.
        QByteArray copy = text;
        char nick[] = "bob";
        lobby->Rcv_AddNewChat(id, nick, copy.data(), 0, icon, 1765500000);
    }

private slots:
    // Runs before every data row. The order follows the dependencies: the box answers are in place
    // before the lobby exists, the table index and the lobby are then linked both ways, and the
    // host comes last because it needs the provider and the lobby.
    void init()
    {
        clock = std::make_unique<FakeClock>();
        root = std::make_unique<RecordingRoot>();
        provider = std::make_unique<ZANImageProvider>();
        provider->qmlRoot = root.get();
        zanImageProvider = provider.get();
        boxes = std::make_unique<CountingBoxes>();
        setModalDialogs(boxes.get());
        lobby = std::make_unique<ZANMobileLobby>();
        model = std::make_unique<ZANTableIndex>(2);
        model->connectMobileLobby(lobby.get());
        lobby->setLobbyTables(model.get());
        lobby->setQMLInterface(root.get());
        provider->lobby = lobby.get();
        host = std::make_unique<SoundNotingHost>(provider.get(), *lobby);
        host->log = &sounds;
        lobby->setGameHost(host.get());
        // QtTest runs all rows on one object of this class, so the list would otherwise carry
        // sounds over from an earlier test.
        sounds.clear();
        // Sets up tables 1 to 12. tableSendWithoutARoom() relies on these bounds when it tries
        // tables 0 and 13.
        model->setupTableIndex(1, 12);
        room = nullptr;
    }

    // Takes the fixture down from its users to what they use. The lobby goes first, and with it a
    // connection it still owns, while the host, table index and root it points to are still alive.
    void cleanup()
    {
        room = nullptr;
        lobby.reset();
        host.reset();
        model.reset();
        setModalDialogs(nullptr);
        boxes.reset();
        zanImageProvider = nullptr;
        provider.reset();
        root.reset();
        clock.reset();
        // Comes last, when the lobby and its connection, which may hold packets, are gone.
        ZAN_Packet::DestroyMemoryPools();
    }

    // ---- the chat text pass

    void chatPass_data()
    {
        QTest::addColumn<bool>("emoticons");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");

        // Icon numbers the codes must turn into. They are written out here so that a changed code
        // table shows up as a failure.
        const int smile = 10001; // ":)"
        const int grin = 10003;  // ":d"
        QTest::newRow("a code alone, emoticons on") << true << QByteArray(":)") << picture(smile);
        QTest::newRow("a code alone, emoticons off") << false << QByteArray(":)") << ":)";
        QTest::newRow("text around a code") << true << QByteArray("hi :)!") << "hi " + picture(smile) + "!";
        // At one position the longest code wins. Taking the first that fits would give the smile
        // followed by "))".
        QTest::newRow("the longer code at one place") << true << QByteArray(":)))") << picture(10007);
        QTest::newRow("a code in capitals is found") << true << QByteArray("ha :D") << "ha " + picture(grin);
        QTest::newRow("a code in capitals, emoticons off") << false << QByteArray("ha :D") << "ha :D";
        QTest::newRow("two codes") << true << QByteArray(":):d") << picture(smile) + picture(grin);
        // The first code begins at offset 10 and the second at 10 + 2 + 408 = 420, in a line of
        // 450 bytes. The first becomes a picture and the second does not, so the limit is on where
        // a code begins and not on how long the line is.
        const QByteArray longLine = QByteArray(10, 'a') + ":)" + QByteArray(408, 'b') + ":)" + QByteArray(28, 'c');
        QTest::newRow("a code near the length limit stays text")
            << true << longLine
            << QString(10, 'a') + picture(smile) + QString(408, 'b') + ":)" + QString(28, 'c');
        // This row and the next fix the limit: offset 401, counted from 0, is the last place where
        // a code is replaced, and at 402 the same two characters stay as typed.
        QTest::newRow("a code at 401 is still found")
            << true << QByteArray(401, 'q') + ":)" << QString(401, 'q') + picture(smile);
        QTest::newRow("a code at 402 stays text") << true << QByteArray(402, 'q') + ":)" << QString(402, 'q') + ":)";
        QTest::newRow("less-than escaped") << true << QByteArray("a<b") << "a&lt;b";
        QTest::newRow("greater-than escaped") << false << QByteArray("a>b") << "a&gt;b";
        // An entity the sender typed: typedMarkupAsShown.
        QTest::newRow("a typed picture tag is text")
            << true << QByteArray("<img src=\"http://x/y.png\" />") << "&lt;img src=\"http://x/y.png\" /&gt;";
        // The typed tag has the very form the program writes. It must come out as text while the
        // tag made from ":)" stays markup, so the finished line cannot simply be escaped as a
        // whole.
        QTest::newRow("a typed picture tag beside a real one")
            << true << QByteArray("<img src=\"qrc:/1.png\" width=\"24\" /> :)")
            << "&lt;img src=\"qrc:/1.png\" width=\"24\" /&gt; " + picture(smile);
        QTest::newRow("markup around a code") << true << QByteArray("<b> :) </b>")
                                              << "&lt;b&gt; " + picture(smile) + " &lt;/b&gt;";
        // ">:)" is a code of its own, beginning before ":)".
        QTest::newRow("an earlier code wins") << true << QByteArray("<b>:)") << "&lt;b" + picture(11480);
        // Byte 0x95 becomes U+2022. The literal is split in two because "b" is a hexadecimal digit
        // and would otherwise be read as part of the \x escape.
        QTest::newRow("the 8-bit bullet") << true << QByteArray("a\x95" "b") << QString("a") + QChar(0x2022) + "b";
        // C3 A9 is one accented letter in UTF-8, but the room's text is read byte by byte, so two
        // characters are expected.
        QTest::newRow("Latin-1 bytes one character each") << false << QByteArray("caf\xc3\xa9")
                                                          << QString::fromLatin1("caf\xc3\xa9");
        // Blanks are not trimmed from a line that has other text; droppedLines covers lines made
        // of blanks alone.
        QTest::newRow("blanks kept around text") << false << QByteArray("  hi  ") << "  hi  ";
    }
    void chatPass()
    {
        QFETCH(bool, emoticons);
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        // 0x10 is the emoticon bit of the option word, and the rest stays 0. The size index is
        // then 0 too, which does not matter here because only the text is compared.
        lobby->chatOptions = emoticons ? 0x10 : 0;
        // Set directly to skip the start-up exchange. Without it the line would be held back and
        // lobbyLines would stay empty.
        lobby->lobbyInitialized = true;
        chat(77, text);
        QCOMPARE(root->lobbyLines.size(), 1);
        QCOMPARE(shownText(root->lobbyLines.at(0)), shown);
        // The line must also be in the stored list, which is what a later refill of the page is
        // made from.
        QCOMPARE(model->lobbyChat().getLobbyChatLineCount(), 1);
    }

    // What the chat shows of a line whose words look like markup, in the
    // room and at a table, with emoticons as pictures and without: the
    // line the page is given, laid out as rich text as the pages lay it out.
    void typedMarkupAsShown_data()
    {
        // The shared helper adds the columns typed, shown, pictures and bold. The two columns
        // below must follow it, because each row is filled by the helper first and then continued
        // with atTable and emoticons.
        addTypedMarkupColumns();
        QTest::addColumn<bool>("atTable");
        QTest::addColumn<bool>("emoticons");
        for (const bool atTable : {false, true}) {
            for (const bool emoticons : {true, false}) {
                // The tag goes into the row's name, so that the four runs of one markup sample can
                // be told apart in the output.
                const QString tag = QStringLiteral("%1, emoticons %2")
                                        .arg(atTable ? "table" : "room", emoticons ? "on" : "off");
                for (const TypedMarkup& row : typedMarkupRows())
                    addTypedMarkupRow(row, QStringLiteral("http://127.0.0.1:9/y.png"), tag) << atTable << emoticons;
            }
        }
    }
    void typedMarkupAsShown()
    {
        QFETCH(bool, atTable);
        QFETCH(bool, emoticons);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, pictures);
        QFETCH(bool, bold);
        lobby->chatOptions = emoticons ? 0x10 : 0;
        lobby->lobbyInitialized = true;
        // Table text is decoded with the locale's codec and room text as Latin-1, so the sample is
        // encoded the way its reader expects.
        QByteArray text = atTable ? typed.toLocal8Bit() : typed.toLatin1();
        char nick[] = "bob";
        QString line;
        QStringList gameLog;
        if (atTable) {
            // A table without a game drops its chat, so one has to be there before the line
            // arrives.
            lobby->setGamePointer(3, new RecordingGame(&gameLog, "g3"));
            lobby->Rcv_Add_New_Table_Chat(3, 20, nick, text.data(), 0, 7, 1765500000);
            QCOMPARE(root->tableLines.size(), 1);
            // Table lines are recorded as "3:" followed by the line. Only that first part is cut
            // off; colons later in the markup, as in "qrc:/", stay.
            line = root->tableLines.at(0).section(QLatin1Char(':'), 1);
        } else {
            lobby->Rcv_AddNewChat(77, nick, text.data(), 0, 5, 1765500000);
            QCOMPARE(root->lobbyLines.size(), 1);
            line = root->lobbyLines.at(0);
        }
        // The words after the sender's name and its ">".
        const ShownWords words = wordsShownAfter(line, QStringLiteral("bob> "));
        // Both sides are put into words first, so a failure prints the text, picture count and
        // boldness instead of only saying that they differ.
        QCOMPARE(describeWords(words), describeWords({shown, pictures, bold}));
    }

    void droppedLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ignored");

        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("blanks only") << QByteArray("   ") << false;
        // Line breaks and tabs count as blank, alone or mixed with spaces.
        QTest::newRow("blank lines") << QByteArray("\n\n \t\n") << false;
        QTest::newRow("an ignored sender") << QByteArray("hello") << true;
    }
    // A dropped line must reach neither the page nor the stored list. The line from member 78 at
    // the end shows that only the one line was refused and that the chat goes on working.
    void droppedLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ignored);
        lobby->lobbyInitialized = true;
        if (ignored)
            lobby->Rcv_FriendIgnoreOrUnignore(77, 1);
        chat(77, text);
        QVERIFY(root->lobbyLines.isEmpty());
        QCOMPARE(model->lobbyChat().getLobbyChatLineCount(), 0);
        // Another sender's line still arrives.
        chat(78, "still here");
        QCOMPARE(root->lobbyLines.size(), 1);
    }

    // Lines that come too early are stored but not shown. Initialisation then hands over the whole
    // list in one piece, after which each line goes on its own.
    void linesBeforeInitialisationShowOnceInitialised()
    {
        lobby->chatOptions = 0x10;
        chat(77, "first :)");
        chat(78, "second");
        QVERIFY(root->lobbyLines.isEmpty());
        lobby->Msg_LobbyInitialized();
        QCOMPARE(root->lobbyLines.size(), 1);
        const QString all = root->lobbyLines.at(0);
        // The handed-over text is one blank followed by the stored list. The blank is there even
        // when the list is empty, as lobbyInitialisedSendsOneInLobbyEach() shows.
        QVERIFY(all.startsWith(' '));
        QCOMPARE(all.mid(1), model->retrieveAllLobbyChatList());
        QVERIFY(all.indexOf("first " + picture(10001)) > 0);
        QVERIFY(all.indexOf("first") < all.indexOf("second"));
        // From now on each line goes as it comes.
        chat(79, "third");
        QCOMPARE(root->lobbyLines.size(), 2);
        QCOMPARE(shownText(root->lobbyLines.at(1)), QStringLiteral("third"));
        // Runs what the initialisation posted to the lobby while the fixture is still standing.
        // There is no connection here, so this also passes through that step without a room.
        QCoreApplication::sendPostedEvents(lobby.get());
    }

    // A notice has no ">" between name and text, unlike a chat line, which reads "bob> ". The
    // comparison includes the closing span to show that nothing follows the text.
    void noticeLinesKeepTheirText()
    {
        lobby->lobbyInitialized = true;
        char nick[] = "ann";
        lobby->addtoLobbyChatList(5, nick, QStringLiteral("Enters"), 0, 3, 0, true);
        QCOMPARE(root->lobbyLines.size(), 1);
        QVERIFY(root->lobbyLines.at(0).contains("<b>ann</b> Enters</span><br />"));
    }

    // ---- moderated rooms

    void moderatedChat_data()
    {
        // The type is the room's type word. Only 0x100 lets a member with neither role chat; type
        // 0 gives the same answers as the moderated type 0x200.
        QTest::addColumn<uint>("type");
        QTest::addColumn<int>("node"); // the member's moderation node; 0 none
        QTest::addColumn<bool>("allowed");

        QTest::newRow("ordinary room") << 0x100u << 0 << true;
        QTest::newRow("moderated room, neither") << 0x200u << 0 << false;
        QTest::newRow("moderated room, moderating") << 0x200u << -1 << true;
        QTest::newRow("moderated room, asking") << 0x200u << -2 << true;
        QTest::newRow("room of type 0, neither") << 0u << 0 << false;
        QTest::newRow("room of type 0, asking") << 0u << -2 << true;
    }
    void moderatedChat()
    {
        QFETCH(uint, type);
        QFETCH(int, node);
        QFETCH(bool, allowed);
        connect(kAllRights, type);
        char nick[] = "tester";
        // The client's own entry must be in the population before its node can be changed, and the
        // permission check looks at this member.
        model->population().addtoLobbyList(PlayerItem(kOwnId, nick, "", 16, kAllRights, 0, 3, 0));
        // For 0 the update is skipped, so the row tests a member just as it was added.
        if (node)
            model->population().updateModeratedNode(kOwnId, short(node));
        QCOMPARE(lobby->IsMyModeratedChatAllowed(), allowed);
    }

    // ---- events

    void eventDispatch_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("stops");

        // The calls that closing the pages makes, in this order. The rows that expect them are the
        // same ones that expect the connection to be gone.
        const QStringList closing{"removeAllTableObjects", "removeTournamentPage"};
        QTest::newRow("1059 close") << 1059 << closing << true;
        QTest::newRow("1060 force close") << 1060 << closing << true;
        QTest::newRow("1500 file-transfer error") << 1500 << QStringList{} << false;
        QTest::newRow("1501 file-transfer complete") << 1501 << QStringList{} << false;
        // The server's message is a modal box, not an alert (below).
        QTest::newRow("1502 message box") << 1502 << QStringList{} << false;
        QTest::newRow("1503 disconnect") << 1503 << closing << true;
        QTest::newRow("1504 start lobby") << 1504 << QStringList{} << false;
        // The flag page keeps the message's line break, while the alert of 1507 shows the two
        // lines joined by a blank.
        QTest::newRow("1506 flag message") << 1506 << QStringList{"createFlagPage(Title|line one\nline two)"}
                                           << false;
        QTest::newRow("1507 white message") << 1507 << QStringList{"showAlertWindow(line one line two|Title)"}
                                            << false;
    }
    void eventDispatch()
    {
        QFETCH(int, type);
        QFETCH(QStringList, calls);
        QFETCH(bool, stops);
        connect();
        const QByteArray text("line one\nline two");
        const QByteArray title("Title");
        std::unique_ptr<QEvent> event;
        // The row gives the event's number and this picks the matching class. A number without a
        // case leaves the pointer null, which the check after the switch reports.
        switch (type) {
        case 1059: event = std::make_unique<ZANCloseProgramEvent>(); break;
        case 1060: event = std::make_unique<ZANForceCloseProgramEvent>(); break;
        case 1500: event = std::make_unique<ZANFileTransferErrorEvent>(3, text.constData()); break;
        case 1501: event = std::make_unique<ZANFileTransferCompleteEvent>(3, text.constData()); break;
        case 1502: event = std::make_unique<ZANShowMessageBoxEvent>(text.constData(), title.constData()); break;
        case 1503: event = std::make_unique<ZANDisconnectEvent>(text.constData(), title.constData()); break;
        case 1504: event = std::make_unique<ZANStartLobbyEvent>(); break;
        case 1506: event = std::make_unique<ZANFlagMessageEvent>(text.constData(), title.constData()); break;
        case 1507: event = std::make_unique<ZANShowWhiteMessageEvent>(text.constData(), title.constData()); break;
        }
        QVERIFY(event);
        // Counted just before the event, so windows left from earlier work do not matter; only a
        // new one would fail the comparison at the end.
        const int windowsBefore = QApplication::topLevelWidgets().size();
        boxes->shown.clear();
        // sendEvent() delivers at once and returns what the receiver's event handling returned.
        // Events with no visible effect, such as 1500, must therefore still be accepted by the
        // lobby.
        QVERIFY(QCoreApplication::sendEvent(lobby.get(), event.get()));
        QCOMPARE(root->calls, calls);
        // Only the server's message opens a box: its text as written, with
        // "Message" below it; the title is not shown.
        QCOMPARE(boxes->shown, type == 1502 ? QStringList{"line one\nline two|Message"} : QStringList());
        // A stop is seen by the lobby no longer having a connection. Events that do not stop must
        // leave it in place.
        QCOMPARE(lobby->lobbyComm() == nullptr, stops);
        // No dialog of the window base: the lobby's messages are QML's.
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
    }

    void lobbyInitialisedSendsOneInLobbyEach()
    {
        connect();
        // Discards what connecting sent, so the counts below belong to the initialisation alone.
        taken();
        lobby->Msg_LobbyInitialized();
        QCoreApplication::sendPostedEvents(lobby.get());
        // The pattern includes the opening bracket, so that 0x12 is counted but a longer number
        // such as 0x120 is not.
        QCOMPARE(taken().filter(QRegularExpression("^0x12\\[")).size(), 1);
        // The server re-initialises the room, then reports it initialised again.
        lobby->Msg_ReInitialize();
        QCOMPARE(taken().filter(QRegularExpression("^0x12\\[")).size(), 0);
        lobby->Msg_LobbyInitialized();
        QCoreApplication::sendPostedEvents(lobby.get());
        QCOMPARE(taken().filter(QRegularExpression("^0x12\\[")).size(), 1);
        // No one has chatted, so each of the two initialisations hands the page an empty list,
        // recorded as a single blank.
        QCOMPARE(root->lobbyLines, (QStringList{" ", " "}));
    }

    void disconnectAlertSurvivesTheStop()
    {
        connect();
        lobby->Msg_Disconnect("Bad password", "Logging Out");
        // The alert is up as soon as the call returns, while the connection still exists. The stop
        // itself is posted and happens only when the posted events run below.
        QCOMPARE(root->calls, QStringList{"showAlertWindow(Bad password|Logging Out)"});
        QVERIFY(lobby->lobbyComm());
        QCoreApplication::sendPostedEvents(lobby.get());
        QVERIFY(!lobby->lobbyComm());
        // The stop closes the pages, never the alert.
        QCOMPARE(root->calls, (QStringList{"showAlertWindow(Bad password|Logging Out)", "removeAllTableObjects",
                                           "removeTournamentPage"}));
    }

    void messageTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("calls");
        // The text "a\nb" is shown as "a b": the alert puts the message on one line.
        QTest::newRow("normal: one line") << 0 << QStringList{"showAlertWindow(a b|T)"};
        QTest::newRow("flag box: not QML") << 1 << QStringList{};
        QTest::newRow("table refusal: not QML") << 2 << QStringList{};
    }
    void messageTypes()
    {
        QFETCH(int, type);
        QFETCH(QStringList, calls);
        lobby->showMessageToUser(QTMessageType(type), "T", "a\nb");
        QCOMPARE(root->calls, calls);
        // Closes what a row may have opened outside QML before the fixture is taken down.
        lobby->closeDialogs();
    }

    // ---- chat option words and fonts

    void serverSizeIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("points");
        // Point sizes for the indexes 0 to 6. The index is the low four bits of the option word,
        // so the server can send up to 15, and 7 to 15 fall back to 9 points.
        const int sizes[] = {8, 9, 10, 11, 12, 14, 18};
        for (int i = 0; i < 16; ++i)
            QTest::addRow("index %d", i) << i << (i < 7 ? sizes[i] : 9);
    }
    void serverSizeIndex()
    {
        QFETCH(int, index);
        QFETCH(int, points);
        // The emoticon bit is sent along to show that only the low four bits pick the size. Index
        // 6 gives the word 0x16 and 18 points.
        lobby->Rcv_SetChatOptions(0x12345678, uint16_t(0x10 | index));
        QCOMPARE(lobby->chatTextColor, 0x12345678u);
        QCOMPARE(lobby->chatOptions, uint16_t(0x10 | index));
        // This size is in twentieths of a point, so 18 points read 360, while the table index
        // reports plain points.
        QCOMPARE(lobby->chatFontSize(), points * 20);
        QCOMPARE(model->getCurrentFontSize(), points);
        // The line of such a word uses twice the size.
        lobby->lobbyInitialized = true;
        chat(5, "x");
        // For index 6 the line carries "font-size:36pt".
        QVERIFY(root->lobbyLines.value(0).contains(QStringLiteral("font-size:%1pt").arg(points * 2)));
    }

    void fontTables_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("style");
        // An index outside a table falls back to that table's default: 9 points, Helvetica or
        // Regular. Each table has its own length, so index 7 has a name but no longer a size or
        // style of its own.
        QTest::newRow("-1") << -1 << 9 << "Helvetica" << "Regular";
        QTest::newRow("0") << 0 << 8 << "Arial" << "Regular";
        QTest::newRow("3") << 3 << 11 << "Comic Sans MS" << "Bold Italic";
        QTest::newRow("6") << 6 << 18 << "Palatino" << "Regular";
        QTest::newRow("7") << 7 << 9 << "Palatino Linotype" << "Regular";
        QTest::newRow("8") << 8 << 9 << "Tempus Sans ITC" << "Regular";
        QTest::newRow("12: not the second list") << 12 << 9 << "Helvetica" << "Regular";
    }
    void fontTables()
    {
        QFETCH(int, index);
        QFETCH(int, size);
        QFETCH(QString, name);
        QFETCH(QString, style);
        QCOMPARE(model->getFontSizeByIndex(index), size);
        QCOMPARE(model->getFontNamebyIndex(index), name);
        // For 0 to 3 the expected style comes from this list, so the style column counts only in
        // the other rows. The order follows the bits, 1 for italic and 2 for bold, which makes 3
        // both.
        if (index <= 3 && index >= 0)
            QCOMPARE(model->getFontStylebyIndex(index), QStringList({"Regular", "Italic", "Bold", "Bold Italic"}).at(index));
        else
            QCOMPARE(model->getFontStylebyIndex(index), style);
    }

    void setCurrentFont_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("name");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("colour");
        // The word holds blue, green and red from its third byte down to its lowest, the font name
        // in the low six bits of the top byte and the style in the two bits above them. Name 12
        // with style 3 gives 0x0C | 0xC0 = 0xCC, and "#1a2b3c" gives 0x3C2B1A.
        QTest::addColumn<uint>("key");
        QTest::addColumn<QString>("colourBack");

        QTest::newRow("red") << 2 << 0 << 0 << "#ff0000" << 0x000000FFu << "#ff0000";
        QTest::newRow("mixed colour") << 6 << 1 << 0 << "#1a2b3c" << 0x013C2B1Au << "#1a2b3c";
        QTest::newRow("bold italic") << 0 << 12 << 3 << "#000000" << 0xCC000000u << "#000000";
        // The largest name index, 63, with style 1 gives 0x3F | 0x40 = 0x7F. The colour is also
        // accepted without its "#".
        QTest::newRow("italic") << 1 << 63 << 1 << "00ff00" << 0x7F00FF00u << "#00ff00";
        QTest::newRow("not hexadecimal: black") << 1 << 5 << 2 << "#zzzzzz" << 0x85000000u << "#000000";
        // 64 does not fit in six bits. It is cut to 0, so it must not spill over into the style
        // bits.
        QTest::newRow("name index masked") << 1 << 64 << 0 << "#0000ff" << 0x00FF0000u << "#0000ff";
    }
    void setCurrentFont()
    {
        QFETCH(int, size);
        QFETCH(int, name);
        QFETCH(int, style);
        QFETCH(QString, colour);
        QFETCH(uint, key);
        QFETCH(QString, colourBack);
        // The option bits are all set and the size is 0, so the check below shows that choosing a
        // font writes the size and leaves the options alone.
        lobby->chatOptions = 0x0FF0;
        // An older colour in place, to show that the new word replaces it and is not merged into
        // it.
        lobby->chatTextColor = 0x00ABCDEF;
        lobby->setCurrentFont(size, name, style, colour);
        QCOMPARE(lobby->chatTextColor, key);
        QCOMPARE(int(lobby->chatOptions), 0x0FF0 | size);
        QCOMPARE(model->getCurrentFontColor(), colourBack);
        QCOMPARE(model->getCurrentFontNameIndex(), name & 63);
        QCOMPARE(model->getCurrentFontStyleIndex(), style);
        QCOMPARE(model->getCurrentFontBold(), (style & 2) != 0);
        QCOMPARE(model->getCurrentFontItalic(), (style & 1) != 0);
    }

    void optionBits_data()
    {
        QTest::addColumn<int>("stamp");
        QTest::addColumn<QList<bool>>("flags"); // emoticons, urls, exits, table exits, colours, fonts
        // The expected bits, from the lowest: emoticons 0x10, exits 0x20, urls 0x40, table exits
        // 0x80, date and time 0x100, time only 0x200, colours 0x400 and fonts 0x800. "time only"
        // with emoticons is therefore 0x200 | 0x10 = 0x210.
        QTest::addColumn<uint>("word");
        QTest::addColumn<int>("stampBack");

        QTest::newRow("all off") << 0 << QList<bool>{false, false, false, false, false, false} << 0x0u << 0;
        QTest::newRow("time only") << 1 << QList<bool>{true, false, false, false, false, false} << 0x210u << 1;
        QTest::newRow("date and time") << 2 << QList<bool>{false, true, false, false, false, false} << 0x140u << 2;
        // A stamp choice other than 1 or 2 sets neither stamp bit and reads back as 0.
        QTest::newRow("stamp 5 is off") << 5 << QList<bool>{false, false, true, false, false, false} << 0x20u << 0;
        QTest::newRow("table exits and colours")
            << 0 << QList<bool>{false, false, false, true, true, false} << 0x480u << 0;
        QTest::newRow("everything") << 2 << QList<bool>{true, true, true, true, true, true} << 0xDF0u << 2;
    }
    void optionBits()
    {
        QFETCH(int, stamp);
        QFETCH(QList<bool>, flags);
        QFETCH(uint, word);
        QFETCH(int, stampBack);
        // Starting with every option bit set shows that the setters clear bits as well as set
        // them. For "all off" only 0xF004 remains.
        lobby->chatOptions = 0xF000 | 0x0FF0 | 4; // unused bits and the size stay
        lobby->setTimeStamp(stamp);
        lobby->setChatOptions(flags[0], flags[1], flags[2], flags[3]);
        lobby->setCustomPlayers(flags[4], flags[5]);
        QCOMPARE(uint(lobby->chatOptions), 0xF000u | 4u | word);
        QCOMPARE(model->getTimeStampOption(), stampBack);
        QCOMPARE(model->getShowEmoticons(), flags[0]);
        QCOMPARE(model->getShockClickableURLS(), flags[1]);
        QCOMPARE(model->getExitEntries(), flags[2]);
        QCOMPARE(model->getTableExitEntries(), flags[3]);
        QCOMPARE(model->getShowPlayerColors(), flags[4]);
        QCOMPARE(model->getShowPlayerFonts(), flags[5]);
    }

    // The setters write one stamp bit at a time, but a stored or received word may hold both.
    // 0x100 then wins over 0x200.
    void bothStampBitsReadAsDateAndTime()
    {
        lobby->chatOptions = 0x300;
        QCOMPARE(model->getTimeStampOption(), 2);
    }

    void optionsWithoutAConnectionSendNothing()
    {
        model->setChatOptions(3, 2, 1, "#102030", 1, true, false, true, false, true, false);
        // Size 3, the time-only stamp, emoticons, exits and player colours make 0x633. The choice
        // is kept locally even though there is no one to send it to.
        QCOMPARE(int(lobby->chatOptions), 3 | 0x200 | 0x10 | 0x20 | 0x400);
        QCOMPARE(model->getCurrentFontColor(), QStringLiteral("#102030"));
        // And after a stop.
        connect();
        // A stopped connection must be treated like one that never was: the options change and
        // nothing else happens.
        lobby->StopZANCommunications();
        model->setChatOptions(0, 0, 0, "#000000", 0, false, false, false, false, false, false);
        QCOMPARE(int(lobby->chatOptions), 0);
    }

    // ---- table chat and sounds

    void tableChat_data()
    {
        QTest::addColumn<int>("table");     // where the line goes
        QTest::addColumn<uint>("sender");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ignoreWatchers"); // a seated player's option at table 3
        QTest::addColumn<bool>("ignored");        // the sender on the ignore list
        // The game gets the text as typed, before escaping and pictures, so this column and the
        // shown one differ for codes and markup.
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("shown"); // empty: nothing shown

        // Table 3 has a game; bob (20) sits there, carl (30) watches.
        QTest::newRow("seated player's line") << 3 << 20u << QByteArray("hi :)") << false << false
                                              << QStringList{"NewChat(hi :))"} << "hi " + picture(10001);
        QTest::newRow("no game at the table") << 4 << 20u << QByteArray("hi") << false << false << QStringList{}
                                              << QString();
        QTest::newRow("watcher's line") << 3 << 30u << QByteArray("psst") << false << false
                                        << QStringList{"NewChat(psst)"} << "psst";
        QTest::newRow("watcher's line, watchers ignored") << 3 << 30u << QByteArray("psst") << true << false
                                                          << QStringList{} << QString();
        QTest::newRow("player's line, watchers ignored") << 3 << 20u << QByteArray("ok") << true << false
                                                         << QStringList{"NewChat(ok)"} << "ok";
        QTest::newRow("blank line") << 3 << 20u << QByteArray(" \n ") << false << false << QStringList{} << QString();
        QTest::newRow("ignored sender") << 3 << 20u << QByteArray("hi") << false << true << QStringList{}
                                        << QString();
        QTest::newRow("markup escaped") << 3 << 20u << QByteArray("<i>x</i>") << false << false
                                        << QStringList{"NewChat(<i>x</i>)"} << "&lt;i&gt;x&lt;/i&gt;";
        // The game gets the byte unchanged, and the page shows it as the locale's codec reads it.
        // The expected text is computed with that codec because it depends on where the test runs.
        QTest::newRow("no bullet at tables") << 3 << 20u << QByteArray("a\x95") << false << false
                                             << QStringList{QStringLiteral("NewChat(a\x95)")}
                                             << QTextCodec::codecForLocale()->toUnicode("a\x95");
    }
    void tableChat()
    {
        QFETCH(int, table);
        QFETCH(uint, sender);
        QFETCH(QByteArray, text);
        QFETCH(bool, ignoreWatchers);
        QFETCH(bool, ignored);
        QFETCH(QStringList, log);
        QFETCH(QString, shown);
        QStringList gameLog;
        auto* game = new RecordingGame(&gameLog, "g3");
        lobby->setGamePointer(3, game);
        // Drops what the game noted while it was being put at the table.
        gameLog.clear();
        Table* t = model->table(3);
        t->seats[0].userId = 20;
        t->seats[0].state = 0x21;
        // 0x0004 is the option to ignore watchers. It is set on the first seat while the watcher
        // sits behind the second, so one player's choice holds for the watchers of the whole
        // table.
        t->seats[0].options = ignoreWatchers ? 0x0004 : 0;
        t->seats[1].watchers.append(30);
        if (ignored)
            lobby->Rcv_FriendIgnoreOrUnignore(sender, 1);
        lobby->chatOptions = 0x10;
        char nick[] = "bob";
        QByteArray copy = text;
        lobby->Rcv_Add_New_Table_Chat(uint16_t(table), sender, nick, copy.data(), 0, 7, 1765500000);
        // The game hears the line once its owner hands it over.
        QCoreApplication::sendPostedEvents(&lobby->tableGames());
        // The recorder puts its game's name before each entry, which the rows leave out.
        for (QString& entry : log)
            entry.prepend(QStringLiteral("g3 "));
        QCOMPARE(gameLog, log);
        // A line that is not shown must not be stored either, so both the page and the table's
        // list are checked.
        if (shown.isEmpty()) {
            QVERIFY(root->tableLines.isEmpty());
            QCOMPARE(model->tableChat().getTableChatLineCount(), 0);
        } else {
            QCOMPARE(root->tableLines.size(), 1);
            QVERIFY(root->tableLines.at(0).startsWith(QStringLiteral("%1:").arg(table)));
            QCOMPARE(shownText(root->tableLines.at(0)), shown);
            QCOMPARE(model->tableChat().getTableChatLineCount(), 1);
        }
    }

    // Sounds need a game at the table, like chat, so the one for table 4 leaves no trace. They
    // skip the ignore list, which chat does not.
    void tableSounds()
    {
        QStringList gameLog;
        auto* game = new RecordingGame(&gameLog, "g3");
        lobby->setGamePointer(3, game);
        gameLog.clear();
        char nick[] = "bob";
        char label[] = "ding";
        lobby->Rcv_Add_New_Table_Sound(3, 20, nick, label, 6, 0, 0);
        lobby->Rcv_Add_New_Table_Sound(4, 20, nick, label, 7, 0, 0);
        // An ignored sender's sound still plays: sounds are the table's.
        lobby->Rcv_FriendIgnoreOrUnignore(21, 1);
        lobby->Rcv_Add_New_Table_Sound(3, 21, nick, label, 8, 0, 0);
        QCoreApplication::sendPostedEvents(&lobby->tableGames());
        QCOMPARE(sounds, (QStringList{"SystemSound(3,6)", "SystemSound(3,8)"}));
        // The sound goes to the host, not to the game, and its label "ding" does not turn into a
        // chat line.
        QVERIFY(gameLog.isEmpty());
        QVERIFY(root->tableLines.isEmpty());
        lobby->setGamePointer(3, nullptr);
    }

    void gamesOwnLineShowsLocally()
    {
        connect();
        // A line the game adds itself is shown with the client's own icon, which the check for
        // 12.png relies on.
        room->m_nMyIconNumber = 12;
        lobby->chatTextColor = 0x000000FF;
        QStringList gameLog;
        auto* game = new RecordingGame(&gameLog, "g3");
        lobby->setGamePointer(3, game);
        // Discards what connecting and placing the game sent, so the final check covers AddChat()
        // alone.
        taken();
        game->AddChat(QStringLiteral("Cribbage"), QStringLiteral("Your match has been restored."));
        QCOMPARE(root->tableLines.size(), 1);
        const QString line = root->tableLines.at(0);
        QVERIFY(line.startsWith(QStringLiteral("3:")));
        QVERIFY(line.contains(QStringLiteral("qrc:/12.png")));
        QVERIFY(line.contains(QStringLiteral("Cribbage")));
        QCOMPARE(shownText(line), QStringLiteral("Your match has been restored."));
        QCOMPARE(model->tableChat().getTableChatLineCount(), 1);
        // Never sent: the line is this client's alone.
        QVERIFY(taken().isEmpty());
    }

    // ---- sending

    void tableSend_data()
    {
        QTest::addColumn<uint>("permits");
        QTest::addColumn<uint>("seatOptions");
        QTest::addColumn<bool>("gagged");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("alert");

        // All rights but 0x400. With that bit, as in the staff rows, neither the silencing nor the
        // gag holds a line back.
        const uint member = kAllRights & ~0x400u;
        QTest::newRow("plain table") << member << 0u << false << "hi" << true << 1 << false;
        QTest::newRow("empty line") << member << 0u << false << "" << true << 0 << false;
        QTest::newRow("silenced table") << member << 0x2u << false << "hi" << false << 0 << true;
        // The silence is checked before the empty text, so even an empty line is refused with the
        // alert.
        QTest::newRow("silenced table, empty line") << member << 0x2u << false << "" << false << 0 << true;
        // The call reports success and shows nothing, so the sender is not told that the line went
        // nowhere.
        QTest::newRow("gagged table: swallowed") << member << 0u << true << "hi" << true << 0 << false;
        QTest::newRow("staff at a silenced table") << kAllRights << 0x2u << false << "hi" << true << 1 << false;
        QTest::newRow("staff at a gagged table") << kAllRights << 0u << true << "hi" << true << 1 << false;
        // Every one of the low sixteen option bits except 0x2, which shows that this bit alone
        // silences a table.
        QTest::newRow("other option bits") << member << 0xFFFDu << false << "hi" << true << 1 << false;
    }
    void tableSend()
    {
        QFETCH(uint, permits);
        QFETCH(uint, seatOptions);
        QFETCH(bool, gagged);
        QFETCH(QString, text);
        QFETCH(bool, result);
        QFETCH(int, sent);
        QFETCH(bool, alert);
        connect(permits);
        QStringList gameLog;
        lobby->setGamePointer(3, new RecordingGame(&gameLog, "g3"));
        Table* t = model->table(3);
        // The option sits on a seat that is not the sender's own; a single seat is enough to
        // silence the table.
        t->seats[1].options = seatOptions;
        t->gagged = gagged ? 1 : 0;
        taken();
        QCOMPARE(model->sendTableChat(text, 3), result);
        // 0x411 is the command for a table line. Others may go out as well, and the filter leaves
        // them aside.
        const QStringList out = taken().filter(QRegularExpression("^0x411\\["));
        QCOMPARE(out.size(), sent);
        if (sent)
            QVERIFY2(out.at(0).contains("," + text + "]"), qPrintable(out.at(0)));
        QCOMPARE(root->calls.contains("showAlertWindow(Sorry, this table has been silenced.|Chat at Table)"), alert);
    }

    void tableSendWithoutARoom()
    {
        QVERIFY(!model->sendTableChat("hi", 3));
        connect();
        // Just below and just above the tables 1 to 12. Even with a connection such a line is
        // refused, without an alert.
        QVERIFY(!model->sendTableChat("hi", 0));
        QVERIFY(!model->sendTableChat("hi", 13));
        lobby->StopZANCommunications();
        QVERIFY(!model->sendTableChat("hi", 3));
        QVERIFY(root->calls.filter("showAlertWindow").isEmpty());
    }

    void lobbySend_data()
    {
        QTest::addColumn<uint>("permits");
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("gagged");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("box"); // the refusal's text, or empty

        const uint all = kAllRights;
        // The blanks on both sides must go out too; the check below looks for the exact text as
        // the command's last one.
        QTest::newRow("plain line as typed") << all << 0x100u << false << "  hello  " << 1 << QString();
        QTest::newRow("empty line") << all << 0x100u << false << "" << 0 << QString();
        QTest::newRow("a fraction is chat") << all << 0x100u << false << "see you at 3/4" << 1 << QString();
        // Only a slash at the very start makes a line a command. The one in "3/4" above is
        // ordinary text.
        QTest::newRow("a slash line is not chat") << all << 0x100u << false << "/dance" << 0 << QString();
        // 0x8 is the right to chat in the room. All other rights are left, so the refusal can come
        // from nothing else.
        QTest::newRow("no chat right") << (all & ~0x8u) << 0x100u << false << "hi" << 0
                                       << "You do not have permissions to enable your chat.";
        QTest::newRow("moderated room, neither asking nor moderating")
            << all << 0x200u << false << "hi" << 0 << "You cannot chat unless your are 'Asking' or 'Moderating'.";
        QTest::newRow("gagged") << all << 0x100u << true << "hi" << 0 << "You cannot chat when you have been gagged.";
    }
    void lobbySend()
    {
        QFETCH(uint, permits);
        QFETCH(uint, type);
        QFETCH(bool, gagged);
        QFETCH(QString, text);
        QFETCH(int, sent);
        QFETCH(QString, box);
        connect(permits, type);
        // Ten minutes after the fake clock's time, so the gag is still running when the line is
        // entered.
        if (gagged)
            room->m_nGagEnd = int64_t(1765500000) + 600; // the fake clock stands still
        taken();
        root->calls.clear();
        model->sendEnteredChat(text);
        const QStringList out = taken().filter(QRegularExpression("^0x410\\["));
        QCOMPARE(out.size(), sent);
        if (sent)
            QVERIFY2(out.at(0).contains("," + text + "]"), qPrintable(out.at(0)));
        // Emptied after the sending call, so a refusal counted below must come from the posted
        // events, not from within sendEnteredChat().
        boxes->shown.clear();
        QCoreApplication::sendPostedEvents(lobby.get());
        QVERIFY(root->calls.filter("showAlertWindow").isEmpty());
        // A refusal is the server's kind of message: a modal box.
        QCOMPARE(boxes->shown, box.isEmpty() ? QStringList() : QStringList{box + "|Message"});
    }

    void ownIconCheck_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("box");
        QTest::newRow("known code") << "/setmyicon :)" << false;
        QTest::newRow("known code in capitals") << "/setmyicon :D" << false;
        QTest::newRow("a number") << "/setmyicon 10005" << false;
        QTest::newRow("unknown code") << "/setmyicon :nosuch" << true;
        // The icon check knows the command only in small letters, so this spelling passes it
        // without a box even though the code is unknown.
        QTest::newRow("checked case-sensitively") << "/SetMyIcon :nosuch" << false;
        // The line's reading takes the code after both blanks: it is asked for.
        QTest::newRow("two blanks before a known code") << "/setmyicon  :)" << false;
        QTest::newRow("another command") << "/boot :nosuch" << false;
    }
    void ownIconCheck()
    {
        QFETCH(QString, line);
        QFETCH(bool, box);
        // The rights hold no chat bit 0x8, yet no refusal about chatting is expected: the line is
        // a command from the start.
        connect(0x40);
        model->sendEnteredChat(line);
        // The blanks are part of the texts and must match exactly. The bar between the two parts
        // is the recorder's.
        if (box)
            QCOMPARE(boxes->shown, QStringList{"                 Set My Icon Error                       |"
                                               "            Invalid Icon          "});
        else
            QVERIFY(boxes->shown.isEmpty());
        // Never chat.
        QVERIFY(taken().filter(QRegularExpression("^0x410\\[")).isEmpty());
    }

    // Nothing here has a visible result. It shows that these calls return without a connection,
    // before one was made and after one was stopped, and that they put up no alert.
    void sendingWithoutARoomDoesNothing()
    {
        model->sendEnteredChat("hello");
        model->sendEnteredChat("/boot bob rude");
        // Goes one code past each end of the range 0 to 95 used below, and tries both values of
        // the last argument.
        for (int code = -1; code <= 96; ++code) {
            model->requestFriendAction("bob", "x", code, 0);
            model->requestFriendAction("bob", "x", code, 1);
        }
        connect();
        lobby->StopZANCommunications();
        model->sendEnteredChat("hello");
        for (int code = 0; code <= 95; ++code)
            model->requestFriendAction("bob", "x", code, 0);
        QVERIFY(root->calls.filter("showAlertWindow").isEmpty());
    }

    // ---- the line estimate

    void lineEstimate_data()
    {
        QTest::addColumn<int>("pictures");
        // The column is derived from the measured text, so the rows hold for any installed font.
        QTest::addColumn<double>("ratio"); // column width = total / ratio; 0: a zero column
        QTest::addColumn<double>("lines");

        QTest::newRow("zero column") << 0 << 0.0 << 0.0;
        // A line narrower than the column is estimated at 1.3 lines instead of a plain 1.
        QTest::newRow("short line") << 0 << 0.5 << 1.3;
        QTest::newRow("short line with pictures") << 2 << 0.9 << 1.3;
        // 1.2 would round to 1, but a line that does not fit needs at least two. From there on
        // normal rounding decides, so 2.4 gives 2 and 2.5 gives 3.
        QTest::newRow("1.2 columns: at least 2") << 0 << 1.2 << 2.0;
        QTest::newRow("2.4 columns") << 1 << 2.4 << 2.0;
        QTest::newRow("2.5 columns: halves up") << -1 << 2.5 << 3.0;
        QTest::newRow("3.7 columns") << 3 << 3.7 << 4.0;
    }
    void lineEstimate()
    {
        QFETCH(int, pictures);
        QFETCH(double, ratio);
        QFETCH(double, lines);
        // The same font the estimate builds: the application's font with the given size and
        // Helvetica. With any other, the widths here would not match the ones it measures.
        QFont font = QGuiApplication::font();
        font.setPointSize(14);
        font.setFamily(QStringLiteral("Helvetica"));
        const QFontMetrics metrics(font);
        const QString text = QStringLiteral("abc");
        // The estimate adds a run of X to the text before measuring it, so the expected width has
        // to include the same run.
        const int plain = metrics.boundingRect(text + QStringLiteral("XXXXXXXXXXXXX")).width();
        QVERIFY(plain > 0);
        // -1: as many pictures as make the total a multiple of 5, for an exact half.
        if (pictures < 0) {
            // Each picture adds 24, which leaves 4 when divided by 5, so at most four are needed.
            // A width of 101 takes one, giving 125.
            pictures = 0;
            while ((plain + 24 * pictures) % 5)
                ++pictures;
        }
        QString line = text;
        for (int i = 0; i < pictures; ++i)
            line += picture(10001 + i);
        const int total = plain + 24 * pictures;
        int column = 0;
        // For 2.5 the column is worked out in whole numbers: a total of 125 gives 50, and 125 / 50
        // is exactly 2.5. The minimum of 1 keeps a narrow result from turning into the zero
        // column, which has a row of its own.
        if (ratio > 0)
            column = qMax(1, ratio == 2.5 ? total * 2 / 5 : int(std::lround(total / ratio)));
        QCOMPARE(model->calcNumberOfLines(14, line, column), lines);
    }

    // The tag has no closing bracket, so everything from it to the end is dropped. The words
    // "never closed" must not add to the width, only the 24 of one picture.
    void lineEstimateCutsAnOpenPictureToTheEnd()
    {
        QFont font = QGuiApplication::font();
        font.setPointSize(10);
        font.setFamily(QStringLiteral("Helvetica"));
        const int x = QFontMetrics(font).boundingRect(QStringLiteral("ab") + QString(13, 'X')).width();
        // "ab" stays, the open tag is gone and counts one picture.
        QCOMPARE(model->calcNumberOfLines(10, "ab<img src=\"qrc:/1.png\" never closed", x + 24 + 1), 1.3);
        // The total width is x + 24. One pixel more makes it a short line above; an equal column
        // does not, so the line must be strictly narrower than the column to count as short.
        QCOMPARE(model->calcNumberOfLines(10, "ab<img src=\"qrc:/1.png\" never closed", x + 24), 2.0);
    }
};

// In a build with widgets this creates a QApplication, which the fonts and the count of top-level
// windows need. The moc file is included below because the class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(tst_LobbyChat)
#include "tst_lobbychat.moc"
