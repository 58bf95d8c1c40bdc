// The table options in the settings store (defaults, values read back
// within what each option can take, toggles kept for the next game), the
// hand history (compaction, text), and the debug dump: the file's layout and
// length, the block a player sends when asked, answers nobody asked for,
// and failures reported as failures.
//
// The options live in this test's own store (CTest points the configuration
// folder at a folder of the test); the debug files go to a data folder of
// the test's own.

#include "relay.h"
#include "robot.h"
#include "zan_settings.h"
#include "zangame.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <random>
#include <sys/resource.h>

namespace {

constexpr int kOne = 11;
constexpr int kTwo = 22;
constexpr int kWatcher = 33;

const char* const kKeys[] = {"OPTIONSSOUND",      "OPTIONSKIBBERSCANSEE", "OPTIONSVIEWOWNPLAYON",
                             "OPTIONSVIEWOWNSHOWON", "OPTIONSVIEWPLAYON",  "OPTIONSDRAWBACKGROUNDS"};

// The six option fields in the order of their keys, as 0 or 1 (any other
// value shows that an unbounded value got through).
QList<int> optionsOf(const ZANGame& g)
{
    return {int(g.soundOn), int(g.watchersSeeHands), g.staggerOwnPlayed, g.staggerOwnCrib, int(g.showPlayPoints),
            int(g.contrastBackgrounds)};
}

// What the store holds under a key, as 0 or 1; -1 for anything else.
int storedAsChoice(const QString& key)
{
    const QVariant v = ZANSettings().anyValue(key, -1);
    if (v.userType() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    const QString text = v.toString();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return 1;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return 0;
    return -1;
}

QByteArray hand(std::initializer_list<char> cards)
{
    return QByteArray(cards.begin(), int(cards.size()));
}

void clearStore()
{
    ZANSettings store;
    QFile::remove(store.fileName());
}

// Writes a raw text under a key, as a member editing the file would.
void storeRaw(const QString& key, const QString& text)
{
    ZANSettings store;
    QSettings raw(store.fileName(), QSettings::IniFormat);
    raw.setValue(key, text);
    raw.sync();
}

QByteArray header()
{
    return QByteArray("Cribbage Game Debug Information File.\r\nPlease send this file with a description of the "
                      "problem to ")
           + ZANGame::SupportAddress + ".\r\n\x1a";
}

quint32 le32(const QByteArray& b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

QStringList debugFiles()
{
    return QDir(ZANGame::debugFolder()).entryList(QDir::Files, QDir::Name);
}

void removeDebugFiles()
{
    QDir(ZANGame::debugFolder()).removeRecursively();
    QFile::remove(ZANGame::debugFolder());
}

// Two players at a restorable table, a few moves into their first deal.
void playSome(Relay& relay, int moves)
{
    relay.prepareHost = [](TestHost& host) {
        quint32 state = 31u * quint32(host.userId);
        host.random = [state]() mutable {
            state = state * 1664525u + 1013904223u;
            return state ^ (state >> 16);
        };
    };
    relay.join(kOne, "Alice", 1);
    relay.join(kTwo, "Bob", 2);
    relay.settle();
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    one.OnMatchQuery(0, 0, nullptr);
    relay.settle();
    std::mt19937 rng(3);
    for (int i = 0; i < moves; ++i) {
        ZANGame& g = (rng() & 1) ? one : two;
        if (!robot::clickMove(g, rng))
            robot::clickMove(&g == &one ? two : one, rng);
        relay.settle();
    }
}

// Keeps files from growing beyond a size for as long as it lives: writes
// beyond it fail, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

class tst_Options : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void defaults();
    void storedValuesAreBounded_data();
    void storedValuesAreBounded();
    void togglesAreKept_data();
    void togglesAreKept();
    void watcherKeepsTheOwnChoiceOfWhatWatchersSee();

    void historyCompaction_data();
    void historyCompaction();
    void historyText_data();
    void historyText();
    void dealtHandsEnterTheHistory();

    void ownDumpLayout();
    void askedPlayerAnswersAndTheAnswerIsWritten();
    void watcherGetsBothPlayersBlocks();
    void unaskedBlocksAreIgnored_data();
    void unaskedBlocksAreIgnored();
    void blocksOfAnotherSize_data();
    void blocksOfAnotherSize();
    void failureIsReportedAsFailure_data();
    void failureIsReportedAsFailure();

private:
    QTemporaryDir m_data;
};

void tst_Options::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"), "CTest gives the test a store of its own");
    QVERIFY(ZANSettings().fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QVERIFY(m_data.isValid());
    qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    QVERIFY(ZANGame::debugFolder().startsWith(m_data.path()));
}

void tst_Options::init()
{
    clearStore();
    removeDebugFiles();
}

// ---------------------------------------------------------------- options

void tst_Options::defaults()
{
    ZANGame g(nullptr);
    // Sound off, watchers may see the hand, both staggers on, play points
    // shown, no contrasting backgrounds.
    QCOMPARE(optionsOf(g), (QList<int>{0, 1, 1, 1, 1, 0}));
    // Reading writes nothing.
    QVERIFY(!QFile::exists(ZANSettings().fileName()));
}

void tst_Options::storedValuesAreBounded_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");

    const int defaults[] = {0, 1, 1, 1, 1, 0};
    for (int option = 0; option < 6; ++option) {
        const QString key = QLatin1String(kKeys[option]);
        const int other = 1 - defaults[option];
        auto row = [&](const char* what, const QString& stored, int expected) {
            QTest::addRow("%s %s", kKeys[option], what) << option << stored << expected;
        };
        row("true", QStringLiteral("true"), 1);
        row("false", QStringLiteral("false"), 0);
        row("the other choice as a number", QString::number(other), other);
        row("2", QStringLiteral("2"), defaults[option]);
        row("-1", QStringLiteral("-1"), defaults[option]);
        row("a large number", QStringLiteral("4294967297"), defaults[option]);
        row("a word", QStringLiteral("sometimes"), defaults[option]);
        row("empty", QString(), defaults[option]);
    }
}

void tst_Options::storedValuesAreBounded()
{
    QFETCH(int, option);
    QFETCH(QString, stored);
    QFETCH(int, expected);

    storeRaw(QLatin1String(kKeys[option]), stored);
    ZANGame g(nullptr);
    QList<int> wanted{0, 1, 1, 1, 1, 0};
    wanted[option] = expected;
    QCOMPARE(optionsOf(g), wanted);

    // A toggle from whatever was read stays within the two choices.
    if (option == 2 || option == 3) {
        int& field = option == 2 ? g.staggerOwnPlayed : g.staggerOwnCrib;
        field = 1 - field;
        QVERIFY(field == 0 || field == 1);
    }
}

void tst_Options::togglesAreKept_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<bool>("panel");

    // The sound icon and the watchers icon on the table; the four display
    // options' marks on the play-options panel.
    QTest::newRow("sound") << 0 << QPoint(105, 450) << false;
    QTest::newRow("watchers may see") << 1 << QPoint(135, 450) << false;
    QTest::newRow("stagger own cards played") << 2 << QPoint(398, 230) << true;
    QTest::newRow("stagger own crib cards") << 3 << QPoint(398, 250) << true;
    QTest::newRow("play points") << 4 << QPoint(398, 210) << true;
    QTest::newRow("contrasting backgrounds") << 5 << QPoint(398, 270) << true;
}

void tst_Options::togglesAreKept()
{
    QFETCH(int, option);
    QFETCH(QPoint, click);
    QFETCH(bool, panel);

    const QList<int> before{0, 1, 1, 1, 1, 0};
    QList<int> after = before;
    after[option] = 1 - before[option];

    for (int round = 0; round < 2; ++round) {
        TestHost host;
        ZANGame g(nullptr, &host);
        host.game = &g;
        g.tableNumber = 7;
        QByteArray nick("Alice");
        g.InitializeGame(kOne, nick.data(), 1, 2, 7);
        QCOMPARE(optionsOf(g), round == 0 ? before : after);
        g.playOptionsShown = panel;
        g.MouseDown(click.x(), click.y(), 1);
        // Each click flips its own option only, and the store has all six.
        QCOMPARE(optionsOf(g), round == 0 ? after : before);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(storedAsChoice(QLatin1String(kKeys[k])), optionsOf(g).at(k));
    }
}

// What watchers may see is the member's choice as a player. As a watcher his
// game holds the watched player's permission in its place: an option click
// there stores the other options and leaves his choice as it was.
void tst_Options::watcherKeepsTheOwnChoiceOfWhatWatchersSee()
{
    storeRaw(QLatin1String(kKeys[1]), QStringLiteral("false"));
    TestHost host;
    ZANGame g(nullptr, &host);
    host.game = &g;
    g.tableNumber = 7;
    QByteArray nick("Kibitz"), alice("Alice"), bob("Bob");
    g.InitializeGame(kWatcher, nick.data(), -1, 2, 7);
    g.UserEnter(kOne, alice.data(), 1);
    g.UserEnter(kTwo, bob.data(), 2);
    QVERIFY(!g.watchersSeeHands);
    // The watched player lets his watchers see his hand.
    g.GetGameMsg(kOne, MSG_UPDATEVIEWCARDS, 1 | 0x100, nullptr, 0);
    QVERIFY(g.watchersSeeHands);
    g.MouseDown(105, 450, 1); // the sound icon
    QVERIFY(g.soundOn);
    QCOMPARE(storedAsChoice(QLatin1String(kKeys[0])), 1);
    QCOMPARE(storedAsChoice(QLatin1String(kKeys[1])), 0);
    // The display options go to the store as well.
    g.playOptionsShown = true;
    g.MouseDown(398, 210, 1);
    QCOMPARE(storedAsChoice(QLatin1String(kKeys[4])), 0);
    QCOMPARE(storedAsChoice(QLatin1String(kKeys[1])), 0);
    // As a player again, the member finds his own choice.
    ZANGame seated(nullptr, &host);
    QVERIFY(!seated.watchersSeeHands);
}

// ----------------------------------------------------------- hand history

void tst_Options::historyCompaction_data()
{
    QTest::addColumn<int>("deals");
    QTest::addColumn<int>("newest");
    QTest::addColumn<int>("firstKept"); // the deal now in entry 0

    QTest::newRow("none") << 0 << -1 << -1;
    QTest::newRow("one") << 1 << 0 << 1;
    QTest::newRow("49 deals fill 0..48") << 49 << 48 << 1;
    QTest::newRow("the 50th fills entry 49") << 50 << 49 << 1;
    QTest::newRow("the 51st keeps the newest 25 and itself") << 51 << 25 << 26;
    QTest::newRow("52") << 52 << 26 << 26;
    QTest::newRow("74 fill it again") << 74 << 48 << 26;
    QTest::newRow("75") << 75 << 49 << 26;
    QTest::newRow("76 compact again") << 76 << 25 << 51;
    QTest::newRow("500") << 500 << 49 << 451;
}

void tst_Options::historyCompaction()
{
    QFETCH(int, deals);
    QFETCH(int, newest);
    QFETCH(int, firstKept);

    ZANGame g(nullptr);
    QCOMPARE(g.savedHandCount, -1);
    // Deal n holds its number in its first card and five fixed others.
    for (int n = 1; n <= deals; ++n) {
        const uchar hand[8] = {uchar(n & 0xFF), 2, 3, 4, 5, 6, 0xFF, 0xFF};
        std::memcpy(g.record.myHand, hand, 8);
        g.SaveHand();
    }
    QCOMPARE(g.savedHandCount, newest);
    if (newest < 0)
        return;
    for (int i = 0; i <= newest; ++i) {
        QCOMPARE(int(g.savedHands[i][0]), (firstKept + i) & 0xFF);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.savedHands[i]) + 1, 5), QByteArray("\x02\x03\x04\x05\x06"));
    }
    QCOMPARE(int(g.savedHands[newest][0]), deals & 0xFF);
}

void tst_Options::historyText_data()
{
    QTest::addColumn<QList<QByteArray>>("hands");
    QTest::addColumn<QString>("text");

    auto c = [](int rank, int suit) { return char(2 + (rank - 1) * 4 + suit); };
    QTest::newRow("empty") << QList<QByteArray>{} << QString();
    QTest::newRow("aces to tens") << QList<QByteArray>{hand({c(1, 0), c(2, 1), c(5, 2), c(9, 3), c(10, 2), c(10, 0)})}
                                  << QStringLiteral("AC,2D,5H,9S,10H,10C\n");
    QTest::newRow("faces") << QList<QByteArray>{hand({c(11, 0), c(12, 1), c(13, 2), c(13, 3), c(1, 3), c(11, 1)})}
                           << QStringLiteral("JC,QD,KH,KS,AS,JD\n");
    QTest::newRow("two hands, one line each")
        << QList<QByteArray>{hand({c(1, 0), c(2, 0), c(3, 0), c(4, 0), c(5, 0), c(6, 0)}),
                             hand({c(7, 1), c(8, 1), c(9, 1), c(10, 1), c(11, 1), c(12, 1)})}
        << QStringLiteral("AC,2C,3C,4C,5C,6C\n7D,8D,9D,10D,JD,QD\n");
}

void tst_Options::historyText()
{
    QFETCH(QList<QByteArray>, hands);
    QFETCH(QString, text);

    TestHost host;
    ZANGame g(nullptr, &host);
    for (const QByteArray& hand : hands) {
        std::memcpy(g.record.myHand, hand.constData(), 6);
        g.SaveHand();
    }
    g.WriteHands();
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(host.boxes[0].text, QStringLiteral("Hand History"));
    QCOMPARE(host.boxes[0].informative, text);
    QCOMPARE(host.boxes[0].kind, 2);
}

void tst_Options::dealtHandsEnterTheHistory()
{
    // Both players keep their own six cards of every deal, sorted.
    Relay relay(7, "rst");
    playSome(relay, 400);
    for (int id : {kOne, kTwo}) {
        const ZANGame& g = relay.game(id);
        QVERIFY(g.savedHandCount >= 1);
        for (int i = 0; i <= g.savedHandCount; ++i) {
            for (int k = 0; k < 5; ++k)
                QVERIFY(g.savedHands[i][k] < g.savedHands[i][k + 1]);
            QVERIFY(g.savedHands[i][0] >= 2 && g.savedHands[i][5] <= 53);
        }
    }
    // The two histories are two different hands of each deal.
    const ZANGame& one = relay.game(kOne);
    const ZANGame& two = relay.game(kTwo);
    QCOMPARE(one.savedHandCount, two.savedHandCount);
    for (int i = 0; i <= one.savedHandCount; ++i) {
        const QByteArray a(reinterpret_cast<const char*>(one.savedHands[i]), 6);
        const QByteArray b(reinterpret_cast<const char*>(two.savedHands[i]), 6);
        for (char card : a)
            QVERIFY(!b.contains(card));
    }
}

// ------------------------------------------------------------- debug dump

void tst_Options::ownDumpLayout()
{
    Relay relay(7, "rst");
    playSome(relay, 60);
    ZANGame& one = relay.game(kOne);
    // A restore delivered earlier travels in the block.
    for (int i = 0; i < kRecordSize; ++i)
        reinterpret_cast<uchar*>(&one.restoredRecord)[i] = uchar(i * 7);
    TestHost& host = relay.host(kOne);
    host.messages.clear();
    host.boxes.clear();
    host.chatLines.clear();

    one.OnInvokeDebugger();

    // The own block is written at once; the opponent is asked for its own.
    QCOMPARE(debugFiles().size(), 1);
    const QString name = debugFiles().first();
    QVERIFY2(name.startsWith(QStringLiteral("cribbage-table7-")) && name.endsWith(QStringLiteral("-own.dbg")),
             qPrintable(name));
    QFile file(ZANGame::debugFolder() + '/' + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), header().size() + 11356);
    QCOMPARE(bytes.left(header().size()), header());
    const QByteArray block = bytes.mid(header().size());

    GameStateRecord expected = one.record;
    QCOMPARE(block.left(kRecordSize), QByteArray(reinterpret_cast<const char*>(&expected), kRecordSize));
    // The record's plain score bytes are fresh.
    QCOMPARE(int(uchar(block[170])), one.getrealscore(SCORE_OWN) & 0xFF);
    QCOMPARE(int(uchar(block[171])), one.getrealscore(SCORE_OPPONENT) & 0xFF);
    QCOMPARE(block.mid(kRecordSize, kRecordSize),
             QByteArray(reinterpret_cast<const char*>(&one.restoredRecord), kRecordSize));
    // The ring is taken before the request is logged.
    QCOMPARE(one.msgLog[(one.msgLogIndex + ZANGame::kMsgLogSize - 1) % ZANGame::kMsgLogSize], int(MSG_DEBUGREQUEST));
    for (int i = 0; i < ZANGame::kMsgLogSize; ++i) {
        if (i == (one.msgLogIndex + ZANGame::kMsgLogSize - 1) % ZANGame::kMsgLogSize)
            continue;
        QCOMPARE(qint32(le32(block, 5048 + 4 * i)), one.msgLog[i]);
    }
    QCOMPARE(qint32(le32(block, 11048)), (one.msgLogIndex + ZANGame::kMsgLogSize - 1) % ZANGame::kMsgLogSize);
    QCOMPARE(qint32(le32(block, 11052)), one.savedHandCount);
    QCOMPARE(block.mid(11056, 300), QByteArray(reinterpret_cast<const char*>(one.savedHands), 300));

    // The member is told where it went, in a box and in the table chat.
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(host.boxes[0].text, QStringLiteral("Debug File Saved"));
    QVERIFY(host.boxes[0].informative.startsWith(QStringLiteral("Debug File Saved as ")));
    QVERIFY(host.boxes[0].informative.contains(name));
    QCOMPARE(host.boxes[0].kind, 0);
    QCOMPARE(host.chatLines, QStringList{QStringLiteral("Server*Cribbage: ") + host.boxes[0].informative});

    // The request goes to the opponent alone.
    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages[0].toUser, kTwo);
    QCOMPARE(host.messages[0].msgId, int(MSG_DEBUGREQUEST));
    QCOMPARE(host.messages[0].value, 0);
    QVERIFY(host.messages[0].data.isEmpty());
}

void tst_Options::askedPlayerAnswersAndTheAnswerIsWritten()
{
    Relay relay(7, "rst");
    playSome(relay, 80);
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    relay.host(kTwo).messages.clear();
    one.SendPlayerState(0, 0, 0); // asks only: no own file
    QCOMPARE(debugFiles().size(), 0);
    relay.settle();

    // Bob answers Alice alone with his block of 11,356 bytes.
    const QList<SentMessage> answers = relay.host(kTwo).messagesWithId(MSG_SENDINGDEBUG);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].toUser, kOne);
    QCOMPARE(answers[0].data.size(), 11356);
    QCOMPARE(answers[0].data.left(kRecordSize), QByteArray(reinterpret_cast<const char*>(&two.record), kRecordSize));

    // And it lands in Alice's file as the block of chair 2.
    QCOMPARE(debugFiles().size(), 1);
    const QString name = debugFiles().first();
    QVERIFY2(name.endsWith(QStringLiteral("-chair2.dbg")), qPrintable(name));
    QVERIFY(!name.contains(QStringLiteral("Bob")));
    QFile file(ZANGame::debugFolder() + '/' + name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), header() + answers[0].data);
    QVERIFY(one.debugRequestsPending.isEmpty());
}

void tst_Options::watcherGetsBothPlayersBlocks()
{
    Relay relay(7, "rst");
    playSome(relay, 30);
    relay.join(kWatcher, "Watcher", -2);
    relay.settle();
    ZANGame& w = relay.game(kWatcher);
    w.OnInvokeDebugger();
    relay.settle();
    // No own block (a watcher's view is its player's), one file per player,
    // named by chair.
    QStringList whose;
    for (const QString& name : debugFiles())
        whose << name.section(QLatin1Char('-'), -1);
    whose.sort();
    QCOMPARE(whose, (QStringList{QStringLiteral("chair1.dbg"), QStringLiteral("chair2.dbg")}));
    QCOMPARE(relay.host(kWatcher).boxes.size(), 2);
    // The players only answered: they wrote nothing and said nothing.
    for (int id : {kOne, kTwo}) {
        for (const BoxShown& box : relay.host(id).boxes)
            QVERIFY(!box.text.startsWith(QLatin1String("Debug File")));
    }
}

void tst_Options::unaskedBlocksAreIgnored_data()
{
    QTest::addColumn<int>("receiver");
    QTest::addColumn<bool>("askedBefore");

    QTest::newRow("a player, never asked") << kOne << false;
    QTest::newRow("a player, a second answer") << kOne << true;
    QTest::newRow("a watcher, never asked") << kWatcher << false;
    QTest::newRow("a watcher, a second answer") << kWatcher << true;
}

void tst_Options::unaskedBlocksAreIgnored()
{
    QFETCH(int, receiver);
    QFETCH(bool, askedBefore);

    Relay relay(7, "rst");
    playSome(relay, 20);
    relay.join(kWatcher, "Watcher", -1);
    relay.settle();
    ZANGame& g = relay.game(receiver);
    if (askedBefore) {
        g.SendPlayerState(0, 0, 0);
        relay.settle();
    }
    const int filesBefore = debugFiles().size();
    const int boxesBefore = relay.host(receiver).boxes.size();
    QByteArray block(11356, '\x5a');
    g.GetGameMsg(kTwo, MSG_SENDINGDEBUG, 0, block.data(), block.size());
    QCOMPARE(debugFiles().size(), filesBefore);
    QCOMPARE(relay.host(receiver).boxes.size(), boxesBefore);
    // Logged all the same.
    QCOMPARE(g.msgLog[(g.msgLogIndex + ZANGame::kMsgLogSize - 1) % ZANGame::kMsgLogSize], -int(MSG_SENDINGDEBUG));
}

void tst_Options::blocksOfAnotherSize_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("a record") << kRecordSize;
    QTest::newRow("one short") << 11355;
    QTest::newRow("one over") << 11357;
    QTest::newRow("twice") << 22712;
}

void tst_Options::blocksOfAnotherSize()
{
    QFETCH(int, length);

    Relay relay(7, "rst");
    playSome(relay, 10);
    ZANGame& one = relay.game(kOne);
    one.debugRequestsPending.insert(kTwo);
    QByteArray block(length, '\0');
    for (int i = 0; i < length; ++i)
        block[i] = char(i % 251);
    one.GetGameMsg(kTwo, MSG_SENDINGDEBUG, 0, length ? block.data() : nullptr, length);
    QCOMPARE(debugFiles().size(), 1);
    QFile file(ZANGame::debugFolder() + '/' + debugFiles().first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Always the header and a whole block: what came, cut or padded with
    // zeros.
    QCOMPARE(written.size(), header().size() + 11356);
    QByteArray wanted = block.left(11356);
    wanted.append(QByteArray(11356 - wanted.size(), '\0'));
    QCOMPARE(written.mid(header().size()), wanted);
}

void tst_Options::failureIsReportedAsFailure_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the folder cannot be made") << "folder";
    QTest::newRow("the disk fills in the header") << "full:40";
    QTest::newRow("the disk fills in the block") << "full:4000";
}

void tst_Options::failureIsReportedAsFailure()
{
    QFETCH(QString, how);

    Relay relay(7, "rst");
    playSome(relay, 10);
    ZANGame& one = relay.game(kOne);
    TestHost& host = relay.host(kOne);
    host.boxes.clear();
    host.chatLines.clear();
    const QByteArray block = one.debugBlock();

    bool saved = true;
    if (how == QLatin1String("folder")) {
        // A plain file where the folder should be.
        QDir().mkpath(QFileInfo(ZANGame::debugFolder()).path());
        QFile blocker(ZANGame::debugFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        saved = one.SaveDebugFile(block.constData(), block.size(), -1);
    } else {
        QDir().mkpath(ZANGame::debugFolder());
        FileSizeLimit limit(rlim_t(how.mid(5).toInt()));
        saved = one.SaveDebugFile(block.constData(), block.size(), -1);
    }
    QVERIFY(!saved);
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(host.boxes[0].text, QStringLiteral("Debug File NOT Saved"));
    QCOMPARE(host.boxes[0].informative, QStringLiteral("Unable to save Debug File"));
    QVERIFY(host.chatLines.isEmpty());
    // Nothing half-written is left to be sent in.
    if (how != QLatin1String("folder"))
        QCOMPARE(debugFiles(), QStringList());
    QVERIFY(one.lastDebugFile.isEmpty());

    // With room again, the same block is saved.
    removeDebugFiles();
    QVERIFY(one.SaveDebugFile(block.constData(), block.size(), -1));
    QCOMPARE(debugFiles().size(), 1);
}

QTEST_MAIN(tst_Options)
#include "tst_options.moc"
