// A match between the member's lobby window and an opponent, in the
// in-process scripted room. The member's game is the window's own, made by
// the cribbage module when the room echoes his Start; the opponent's game
// stands on the host double as her client's would, and the room relays the
// two games' messages. In the middle of the play the room announces the
// opponent again (her Start again, her seat again once she is visible after
// going invisible); and the member resigns before the opponent has said
// Start. Either way the member's table moves on, and the match is played to
// its end.

#include "matchview.h"
#include "robot.h"
#include "roomrows.h"
#include "testhost.h"
#include "zangame.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <random>

namespace {

constexpr int kTable = 3;
constexpr uint32_t kMemberPerms = 0x3FFFFBFFu;
constexpr uint32_t kAnn = 100;
const char* const kAnnEntry = R"(403 BS3L4W [{"b": "%1"}, "ann", 100, 2147483647, 0, 3, 3, 16, 0])";

QString annAt(int number, int chair)
{
    return QStringLiteral("%1 L2W [%2, %3, %4] from %2").arg(number, 0, 16).arg(kAnn).arg(kTable).arg(chair);
}

// The program's host with the game's web pages out of reach, as when the
// site does not answer: the room has no web server beside it, and a test
// looks up no name.
class RoomHost : public ZANGameHost
{
public:
    using ZANGameHost::ZANGameHost;
    QByteArray fetchUrl(TarrowGame&, const QString&) override { return QByteArray(); }
};

} // namespace

class tst_LobbyMatch : public QObject, private RoomRows
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opponentAnnouncedAgain_data();
    void opponentAnnouncedAgain();
    void resignBeforeTheOpponentSays_data();
    void resignBeforeTheOpponentSays();

private:
    // Ann is in the room and sits at the table with her thumbs up; the
    // member sits in `chair` and says Start, and the room echoes it (with
    // `annStarts`, her Start comes right behind his, and her client makes
    // her game).
    bool sitDown(int chair, bool annStarts);
    // Ann's client takes her own Start: her game is made and told of both.
    void annGame(int chair);
    // What the two games sent reaches the other as the room relays it, and
    // whatever the room answers is handled, until nothing moves.
    bool exchange();
    ZANGame* member() { return static_cast<ZANGame*>(lobby->tableGames().game(kTable)); }
    // Chair 1's game opens a short match, one game of 61 points, and the
    // room relays what it sent.
    bool openShortMatch();
    QString playToTheEnd(std::mt19937& rng);

    std::unique_ptr<TestHost> annHost;
    std::unique_ptr<ZANGame> ann;
    int annSent = 0;
    int memberChair = 0;
};

void tst_LobbyMatch::init()
{
    setUp();
    delete host;
    host = new RoomHost(provider, nullptr, lobbyLinks(*lobby));
    lobby->setGameHost(host);
    // The window's games are the cribbage module's.
    lobby->setGameFactory([](const char* parameters) -> TarrowGame* {
        return new ZANGame(parameters);
    });
    // A whole match is settled move by move.
    pollAtOnce = true;
    QVERIFY(enter(kMemberPerms));
    QVERIFY(injectAndSettle({memberEntry(QStringLiteral("ann"), kAnn)}));
}

void tst_LobbyMatch::cleanup()
{
    ann.reset();
    annHost.reset();
    tearDown();
}

bool tst_LobbyMatch::sitDown(int chair, bool annStarts)
{
    memberChair = chair;
    const int annChair = 3 - chair;
    if (!injectAndSettle(parseEvents({annAt(0x425, annChair), annAt(0x427, annChair)})))
        return false;
    echoSeat(kTable, chair);
    if (annStarts)
        server->answers[0x428] += parseEvents({annAt(0x428, annChair)});
    model->cppSlot(kTable, chair, false);
    if (!exchange())
        return false;
    model->cppSlot(kTable, chair, true);
    if (!exchange() || !member())
        return false;
    // From now on the room echoes the member's Start alone.
    echoSeat(kTable, chair);
    if (annStarts)
        annGame(annChair);
    return exchange();
}

void tst_LobbyMatch::annGame(int chair)
{
    annHost = std::make_unique<TestHost>();
    annHost->userId = int(kAnn);
    annSent = 0;
    ann = std::make_unique<ZANGame>(nullptr, annHost.get());
    annHost->game = ann.get();
    ann->tableNumber = kTable;
    QByteArray nick = "ann", me = "me";
    ann->InitializeGame(int(kAnn), nick.data(), chair, 2, kTable);
    ann->UserEnter(int(kMe), me.data(), memberChair);
    ann->UserEnter(int(kAnn), nick.data(), chair);
}

bool tst_LobbyMatch::exchange()
{
    // A game message to the table as the room reads it; its data as the
    // room spells it (writtenpackets.h): none, in hex, or a block that ends
    // in a NUL as the text before the NUL.
    static const QRegularExpression sent(QStringLiteral("^430 W:\\d+ L:0x([0-9a-f]+),0x([0-9a-f]+) S:(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (int round = 0; round < 200; ++round) {
        QList<ServerEvent> events;
        for (; annHost && annSent < annHost->messages.size(); ++annSent) {
            const SentMessage& m = annHost->messages.at(annSent);
            events += parseEvents({gameMessage(m.msgId, m.value, m.data, kAnn, kTable)});
        }
        if (!injectAndSettle(events))
            return false;
        const QStringList requests = requestsSoFar();
        for (const QString& request : requests) {
            const QRegularExpressionMatch m = sent.match(request);
            // The room relays the member's game messages to ann's client,
            // whose game takes them once it is there.
            if (!m.hasMatch() || !ann)
                continue;
            const QString spelled = m.captured(3);
            QByteArray data;
            if (spelled.startsWith(QLatin1String("raw:")))
                data = QByteArray::fromHex(spelled.mid(4).toLatin1());
            else if (spelled != QLatin1String("null"))
                data = spelled.toLatin1() + '\0';
            ann->GetGameMsg(int(kMe), int(m.captured(1).toUInt(nullptr, 16)), int(m.captured(2).toUInt(nullptr, 16)),
                            data.isEmpty() ? nullptr : data.data(), data.size());
        }
        if (events.isEmpty() && requests.isEmpty())
            return true;
    }
    return false;
}

bool tst_LobbyMatch::openShortMatch()
{
    ZANGame& setter = memberChair == 1 ? *member() : *ann;
    setter.MouseDown(240, 215, 1); // 61 points
    setter.MouseDown(robot::kOk.x, robot::kOk.y, 1);
    return exchange() && setter.record.myPhase == PHS_CUT;
}

QString tst_LobbyMatch::playToTheEnd(std::mt19937& rng)
{
    ZANGame& own = *member();
    return robot::playToTheEnd(memberChair == 1 ? own : *ann, memberChair == 1 ? *ann : own, rng, [this]() {
        return exchange() ? QString() : QStringLiteral("the room never settled");
    });
}

// Ann (chair 1) is announced again while the member (chair 2) is in the
// middle of the play: her Start again, or (a moderator typing /enter twice)
// her exit as she goes invisible and her entry at her seat as she comes
// back, after which the member's window says Start again. The member's game
// is told of her once more, and neither side's phase moves.
void tst_LobbyMatch::opponentAnnouncedAgain_data()
{
    QTest::addColumn<QStringList>("announcement");
    QTest::newRow("her Start again") << QStringList{annAt(0x428, 1)};
    QTest::newRow("her seat again, visible after invisible")
        << QStringList{R"(11 SL ["ann", 100])", QString::fromLatin1(kAnnEntry).arg(QStringLiteral("03010000"))};
}

void tst_LobbyMatch::opponentAnnouncedAgain()
{
    QFETCH(QStringList, announcement);
    QVERIFY(sitDown(2, true));
    QCOMPARE(int(ann->record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(member()->record.myPhase), int(PHS_OPTIONSWAIT));
    QVERIFY(openShortMatch());

    // The robots play into the play of the first deal.
    std::mt19937 rng(3);
    const auto midPlay = [this] {
        const GameStateRecord& r = member()->record;
        return (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT) && r.peggingPile[0] != kNoCard;
    };
    for (int i = 0; i < 2000 && !midPlay(); ++i) {
        QVERIFY(robot::clickEither(*member(), *ann, rng));
        QVERIFY(exchange());
    }
    QVERIFY2(midPlay(), "the play was never reached");
    const QString before = phasesOf(*member(), *ann);

    log.clear();
    QVERIFY(injectAndSettle(parseEvents(announcement)));
    QVERIFY(exchange());
    // The game heard of her again.
    QVERIFY2(log.contains(QStringLiteral("addTextToTable(3) ann has joined the game")), qPrintable(log.join('\n')));
    QCOMPARE(phasesOf(*member(), *ann), before);

    const QString end = playToTheEnd(rng);
    QVERIFY2(end.isEmpty(), qPrintable(end));
}

// The member's game opens on his own Start while ann has not said hers: her
// game is not there, and his knows only himself. He clicks Resign, and
// would answer Yes: nothing is asked and nothing leaves the window. Then
// she says Start, the match opens and is played to its end.
void tst_LobbyMatch::resignBeforeTheOpponentSays_data()
{
    QTest::addColumn<int>("chair");
    QTest::newRow("the member in chair 1") << 1;
    QTest::newRow("the member in chair 2") << 2;
}

void tst_LobbyMatch::resignBeforeTheOpponentSays()
{
    QFETCH(int, chair);
    QVERIFY(sitDown(chair, false));
    QVERIFY(!ann);
    QCOMPARE(int(member()->record.myPhase), int(PHS_NONE));

    boxes->answers = {QMessageBox::Yes};
    model->mouseDown(100, 10, 1, kTable);
    QCOMPARE(requestsSoFar(), QStringList());
    QCOMPARE(told(), QStringList());
    QCOMPARE(int(member()->record.myPhase), int(PHS_NONE));
    QCOMPARE(int(member()->record.matchOver), 0);
    boxes->answers.clear();

    QVERIFY(injectAndSettle(parseEvents({annAt(0x428, 3 - chair)})));
    annGame(3 - chair);
    QVERIFY(exchange());
    ZANGame& one = chair == 1 ? *member() : *ann;
    ZANGame& two = chair == 1 ? *ann : *member();
    QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(two.record.myPhase), int(PHS_OPTIONSWAIT));
    QVERIFY(openShortMatch());

    std::mt19937 rng(7);
    const QString end = playToTheEnd(rng);
    QVERIFY2(end.isEmpty(), qPrintable(end));
}

QTEST_MAIN(tst_LobbyMatch)
#include "tst_lobbymatch.moc"
