// Several game objects at one table, joined by the relay as the network
// would join them: chair 1, chair 2 and a watcher arrive in every order; the
// first deal and the start card reach every client.

#include "relay.h"
#include "zan_settings.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <algorithm>

class tst_Relay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrivals_data();
    void arrivals();
    void deliveryWaitsForTheSendersHandler();
    void firstDealReachesEveryClient();
    void watcherCannotMoveForAPlayer();
};

namespace {

struct Arrival
{
    int userId;
    const char* nick;
    int seat;
};

const Arrival kChair1{11, "Alice", 1};
const Arrival kChair2{22, "Bob", 2};
const Arrival kWatcher{33, "Kibitz", -1};

QByteArray bytesOf(const GameStateRecord& r)
{
    return QByteArray(reinterpret_cast<const char*>(&r), kRecordSize);
}

int indexOf(const QList<Relay::Delivery>& list, int to, int from, int msgId)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).to == to && list.at(i).from == from && list.at(i).msgId == msgId)
            return i;
    }
    return -1;
}

void seatAll(Relay& relay, const QList<Arrival>& order)
{
    for (const Arrival& a : order) {
        relay.join(a.userId, a.nick, a.seat);
        QVERIFY(relay.settle() < 100000);
    }
}

} // namespace

void tst_Relay::initTestCase()
{
    // With the sound option on, opening the options step plays its sound:
    // a way to count the openings.
    ZANSettings().setAnyValue(QStringLiteral("OPTIONSSOUND"), true);
}

void tst_Relay::arrivals_data()
{
    QTest::addColumn<QList<int>>("order"); // indexes into chair 1, chair 2, watcher
    QList<int> order{0, 1, 2};
    do {
        const QByteArray name = QByteArray::number(order[0]) + QByteArray::number(order[1])
                                + QByteArray::number(order[2]);
        QTest::newRow(name.constData()) << order;
    } while (std::next_permutation(order.begin(), order.end()));
}

void tst_Relay::arrivals()
{
    QFETCH(QList<int>, order);
    const Arrival all[] = {kChair1, kChair2, kWatcher};
    QList<Arrival> arrivals;
    for (int i : order)
        arrivals.append(all[i]);

    Relay relay;
    seatAll(relay, arrivals);

    ZANGame& chair1 = relay.game(11);
    ZANGame& chair2 = relay.game(22);
    ZANGame& watcher = relay.game(33);
    QCOMPARE(chair1.playersSeen, 2);
    QCOMPARE(chair2.playersSeen, 2);
    QCOMPARE(watcher.playersSeen, 2);

    // Chair 1 opens the options step, once; chair 2 waits.
    QCOMPARE(int(chair1.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(chair1.record.opponentPhase), int(PHS_OPTIONSWAIT));
    QCOMPARE(relay.host(11).sounds, (QList<int>{4005, 4000}));
    QCOMPARE(int(chair2.record.myPhase), int(PHS_OPTIONSWAIT));
    QCOMPARE(relay.host(22).sounds, QList<int>{4005});

    // The watcher behind chair 1 has the whole record before the table's update.
    const int record = indexOf(relay.deliveries, 33, 11, MSG_SENDINGGS);
    const int update = indexOf(relay.deliveries, 33, 11, MSG_UPDATEVIEWCARDS);
    QVERIFY(record >= 0);
    QVERIFY(update > record);
    const auto sent = relay.host(11).messagesWithId(MSG_SENDINGGS);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).toUser, 33);
    QByteArray expected = sent.at(0).data;
    if (order.last() == 1) {
        // Chair 2 arriving after the watcher has its record starts the
        // watcher's view: its phase words and whose turn it is.
        const QByteArray own = bytesOf(watcher.record);
        expected.replace(0, 8, own.mid(0, 8));
        expected[16] = own.at(16);
        QCOMPARE(int(watcher.record.myPhase), int(PHS_WATCHSTART));
    }
    QCOMPARE(bytesOf(watcher.record), expected);
    QCOMPARE(watcher.getrealscore(SCORE_MATCH_TARGET), 1);
    QVERIFY(watcher.watchersSeeHands);
    // Chair 2 sends no record: the watcher follows the other chair.
    QVERIFY(relay.host(22).messagesWithId(MSG_SENDINGGS).isEmpty());
    QCOMPARE(chair1.watchersOwnChair, 1);
    QCOMPARE(chair2.watchersOtherChair, 1);
    QCOMPARE(watcher.playerIds[0], 11);
    QCOMPARE(watcher.playerIds[1], 22);
}

void tst_Relay::deliveryWaitsForTheSendersHandler()
{
    Relay relay;
    seatAll(relay, {kChair1, kChair2});
    ZANGame& chair1 = relay.game(11);
    ZANGame& chair2 = relay.game(22);
    const QByteArray before = bytesOf(chair2.record);
    chair1.openDeck();
    // Nothing has reached chair 2 while chair 1 was dealing.
    QCOMPARE(bytesOf(chair2.record), before);
    QVERIFY(relay.settle() > 0);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(chair2.record.deck), 52),
             QByteArray(reinterpret_cast<const char*>(chair1.record.deck), 52));
}

void tst_Relay::firstDealReachesEveryClient()
{
    Relay relay;
    const Arrival behindChair2{44, "Rail", -2};
    seatAll(relay, {kChair1, kWatcher, kChair2, behindChair2});
    ZANGame& chair1 = relay.game(11);
    ZANGame& chair2 = relay.game(22);
    ZANGame& watcher = relay.game(33);
    ZANGame& watcher2 = relay.game(44);

    relay.host(11).scriptRandom(QList<quint32>()); // a reversed deck: 53 .. 2
    chair1.openDeck();
    relay.settle();

    auto hand = [](const uint8_t* h) { return QByteArray(reinterpret_cast<const char*>(h), 6); };
    const QByteArray dealerOwn = hand(chair1.record.myHand);
    const QByteArray dealerOther = hand(chair1.record.opponentHand);
    QCOMPARE(dealerOwn, QByteArray("\x2B\x2D\x2F\x31\x33\x35"));
    QCOMPARE(dealerOther, QByteArray("\x2A\x2C\x2E\x30\x32\x34"));

    // Chair 2 takes the dealer's other hand as its own, and the deck.
    QCOMPARE(hand(chair2.record.myHand), dealerOther);
    QCOMPARE(int(chair2.record.myCardCount), 6);
    QCOMPARE(hand(chair2.record.opponentHand), dealerOwn);
    QCOMPARE(int(chair2.record.opponentCardCount), 6);
    QCOMPARE(int(chair2.record.deckPosition), 13);
    QCOMPARE(int(chair2.record.deckCount), 52);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(chair2.record.deck), 52),
             QByteArray(reinterpret_cast<const char*>(chair1.record.deck), 52));
    QCOMPARE(chair2.savedHandCount, 0);

    // The watcher behind chair 1 sees the dealer's hands from the dealer's side.
    QCOMPARE(hand(watcher.record.myHand), dealerOwn);
    QCOMPARE(hand(watcher.record.opponentHand), dealerOther);
    QCOMPARE(int(watcher.record.opponentIsDealer), 0);

    // The player with a watcher behind its chair sends it the record after
    // the deal: the two records are alike byte for byte.
    QCOMPARE(relay.host(22).messagesWithId(MSG_SENDINGGS).size(), 2); // on arrival, after the deal
    QCOMPARE(bytesOf(watcher2.record), bytesOf(chair2.record));
    QCOMPARE(int(watcher2.record.opponentIsDealer), 1);

    // The non-dealer turns the start card; everybody has it.
    chair2.Cards_GetStartCard();
    relay.settle();
    QCOMPARE(bytesOf(watcher2.record), bytesOf(chair2.record));
    QCOMPARE(int(chair2.record.starterCard), 41);
    QCOMPARE(int(chair1.record.starterCard), 41);
    QCOMPARE(int(watcher.record.starterCard), 41);
    QCOMPARE(int(chair1.record.deckCount), 51);
    QCOMPARE(int(watcher.record.deckCount), 51);
}

void tst_Relay::watcherCannotMoveForAPlayer()
{
    Relay relay;
    seatAll(relay, {kChair1, kChair2, kWatcher});
    relay.post(33, -1, MSG_DECKCOUNT, 5, QByteArray());
    relay.post(33, -1, MSG_DOINGOPTIONS, 0, QByteArray());
    relay.settle();
    QCOMPARE(int(relay.game(11).record.deckCount), 52);
    QCOMPARE(int(relay.game(22).record.deckCount), 52);
    QCOMPARE(int(relay.game(22).record.myPhase), int(PHS_OPTIONSWAIT));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    tst_Relay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_relay.moc"
