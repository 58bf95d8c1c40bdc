// The deck: the shuffle with a scripted random source, the deals from 0, 13
// and 26 and the reshuffle at 39, the start card, the new deal, and the deck
// staying a permutation of the 52 cards over many deals.

#include "testhost.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

// Checks how ZANGame shuffles, deals and turns the start card, without a peer: a TestHost supplies
// the random draws and collects the messages the game sends. Each test seats a fresh game through
// seated(), drives it with openDeck(), Cards_DealRound(), Cards_GetStartCard() or Cards_NewDeal(),
// then reads g.record and host->messages. Expected decks come from shuffled(), a separate model of
// the shuffle fed the same scripted values, so game and model must draw in the same order. A deal
// uses 13 deck places, twelve for the two hands and one for the start card, hence the positions
// 13, 26 and 39.
class tst_Deck : public QObject
{
    Q_OBJECT

private slots:
    void shuffleWithoutExchangesReverses();
    void scriptedShuffle();
    void firstDealsAndTheReshuffle();
    void startCard();
    void startCardNeedsADealtPosition_data();
    void startCardNeedsADealtPosition();
    void watcherTurnsNoStartCard();
    void spareHandSlotsTravel();
    void newDeal_data();
    void newDeal();
    void deckStaysAPermutation();

private:
    // The game keeps a raw pointer to the host, so host is declared first: members are destroyed
    // in reverse order, and the game goes before the host it points to.
    std::unique_ptr<TestHost> host;
    std::unique_ptr<ZANGame> game;
    ZANGame& seated(int seat);
};

namespace {

// Returns a copy, so a deck saved before further deals can still be compared after the game has
// reshuffled its own.
QVector<uchar> deckOf(const ZANGame& g)
{
    return QVector<uchar>(g.record.deck, g.record.deck + 52);
}

// Card bytes run from 2 to 53, which leaves 0 free to mean that no start card is turned.
QVector<uchar> ordered()
{
    QVector<uchar> d;
    for (int c = 2; c <= 53; ++c)
        d.append(uchar(c));
    return d;
}

// The shuffle as the rules of the table describe it, over the values a
// scripted source hands out.
QVector<uchar> shuffled(QVector<uchar> d, const std::function<quint32()>& next)
{
    const int n = d.size();
    for (int pass = 0; pass < 20; ++pass) {
        for (int k = 0; k < n; ++k) {
            // The two draws are separate statements because their order matters: inside one call's
            // arguments the compiler could evaluate them either way round, and the model would
            // drift from the game.
            const quint32 r1 = next();
            const quint32 r2 = next();
            // Both draws are reduced to a slot, so with 52 cards the draws 60 and 5 exchange slots
            // 8 and 5. Equal slots leave the deck as it is.
            std::swap(d[int(r1 % quint32(n))], d[int(r2 % quint32(n))]);
        }
    }
    // The reversal comes once, after all the passes, which is why a shuffle with only null
    // exchanges still turns the deck round.
    std::reverse(d.begin(), d.end());
    return d;
}

// The hands are dealt alternately, so one hand is every second card: from 13 it takes slots 13, 15
// up to 23, and the other hand, from 14, takes 14 up to 24. Sorting matches the order in which the
// record holds a dealt hand.
QVector<uchar> sortedHand(const QVector<uchar>& deck, int from)
{
    QVector<uchar> hand;
    for (int i = 0; i < 6; ++i)
        hand.append(deck.at(from + 2 * i));
    std::sort(hand.begin(), hand.end());
    return hand;
}

QVector<uchar> handOf(const uint8_t* hand)
{
    return QVector<uchar>(hand, hand + 6);
}

QList<quint32> scriptValues(int count, quint32 start)
{
    QList<quint32> v;
    quint32 x = start;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is well defined and the same on
        // every run.
        x = x * 2654435761u + 97u;
        v.append(x);
    }
    return v;
}

} // namespace

// Positive seats are players, with user ids 11 and 12; a negative seat is a watcher, with id 30.
// The returned reference is good only until the next call, which destroys that game.
ZANGame& tst_Deck::seated(int seat)
{
    // The old game must go before its host is replaced, or it would be left pointing at a
    // destroyed host.
    game.reset();
    host = std::make_unique<TestHost>();
    game = std::make_unique<ZANGame>(nullptr, host.get());
    host->game = game.get();
    game->tableNumber = 3;
    QByteArray nick("Dealer");
    game->InitializeGame(seat > 0 ? 10 + seat : 30, nick.data(), seat, 2, 3);
    // Drops whatever was sent while seating, so that a test counts only the messages it causes
    // itself.
    host->messages.clear();
    return *game;
}

void tst_Deck::shuffleWithoutExchangesReverses()
{
    ZANGame& g = seated(1);
    host->scriptRandom(QList<quint32>()); // every draw 0: every exchange is i = j
    g.openDeck();
    QVector<uchar> reversed = ordered();
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(deckOf(g), reversed);
    // 53, 52, ..., 2 dealt alternately, own hand first, each sorted.
    QCOMPARE(handOf(g.record.myHand), (QVector<uchar>{43, 45, 47, 49, 51, 53}));
    QCOMPARE(handOf(g.record.opponentHand), (QVector<uchar>{42, 44, 46, 48, 50, 52}));
    QCOMPARE(int(g.record.myCardCount), 6);
    QCOMPARE(int(g.record.opponentCardCount), 6);
    QCOMPARE(int(g.record.deckPosition), 13);
    QCOMPARE(int(g.record.deckCount), 52);
    QCOMPARE(int(g.record.opponentIsDealer), 0);

    // The hand goes out, then the whole record.
    QCOMPARE(host->messages.size(), 2);
    QCOMPARE(host->messages.at(0).msgId, int(MSG_SENDINGMYCARDS));
    QCOMPARE(host->messages.at(0).value, 6);
    // Eight bytes travel although the value says six cards: the hand array has two spare slots,
    // which spareHandSlotsTravel() checks.
    QCOMPARE(host->messages.at(0).data, QByteArray(reinterpret_cast<const char*>(g.record.myHand), 8));
    QCOMPARE(host->messages.at(1).msgId, int(MSG_SENDINGFIRSTDEAL));
    QCOMPARE(host->messages.at(1).value, 6);
    QCOMPARE(host->messages.at(1).data, QByteArray(reinterpret_cast<const char*>(&g.record), kRecordSize));
    // The hand history has it.
    QCOMPARE(g.savedHandCount, 0);
    QCOMPARE(QVector<uchar>(g.savedHands[0], g.savedHands[0] + 6), handOf(g.record.myHand));
}

void tst_Deck::scriptedShuffle()
{
    ZANGame& g = seated(1);
    const QList<quint32> values = scriptValues(2100, 7);
    int draws = 0;
    host->scriptRandom(values);
    // Wraps the scripted source in a counter: the values stay the same, but the number of draws
    // can be checked too. A game drawing more or fewer than the model would throw off every later
    // shuffle.
    auto scripted = host->random;
    host->random = [&draws, scripted]() {
        ++draws;
        return scripted();
    };
    g.openDeck();
    QCOMPARE(draws, 2080); // 20 passes of 52 exchanges, two draws each

    int pos = 0;
    const QVector<uchar> expected = shuffled(ordered(), [&]() { return values.at(pos++); });
    QCOMPARE(deckOf(g), expected);
    QCOMPARE(handOf(g.record.myHand), sortedHand(expected, 0));
    QCOMPARE(handOf(g.record.opponentHand), sortedHand(expected, 1));
}

void tst_Deck::firstDealsAndTheReshuffle()
{
    ZANGame& g = seated(1);
    // Two shuffles take 2 x 2080 = 4160 draws, so 4200 values cover both.
    const QList<quint32> values = scriptValues(4200, 1234);
    host->scriptRandom(values);
    g.openDeck();
    int pos = 0;
    // pos is held by reference, so the second shuffle goes on at value 2080, where the game's own
    // source stands by then.
    auto next = [&]() { return values.at(pos++); };
    const QVector<uchar> first = shuffled(ordered(), next);
    QCOMPARE(deckOf(g), first);

    // The second and third deals deal on from 13 and 26 without shuffling.
    g.Cards_DealRound(0, 6);
    QCOMPARE(int(g.record.deckPosition), 26);
    QCOMPARE(deckOf(g), first);
    QCOMPARE(handOf(g.record.myHand), sortedHand(first, 13));
    QCOMPARE(handOf(g.record.opponentHand), sortedHand(first, 14));

    g.Cards_DealRound(0, 6);
    QCOMPARE(int(g.record.deckPosition), 39);
    QCOMPARE(handOf(g.record.myHand), sortedHand(first, 26));
    QCOMPARE(handOf(g.record.opponentHand), sortedHand(first, 27));
    g.Cards_GetStartCard();
    // The start card is the last of the 13 places of a deal: at position 39 it is deck[38], just
    // after the opponent's last card at 37.
    QCOMPARE(int(g.record.starterCard), int(first.at(38)));

    // The fourth finds 39: the deck is shuffled as it stands and dealt from 0.
    g.Cards_DealRound(0, 6);
    // The model starts from first, not from an ordered deck, because a reshuffle works on the
    // cards as they lie.
    const QVector<uchar> second = shuffled(first, next);
    QCOMPARE(deckOf(g), second);
    QCOMPARE(int(g.record.deckPosition), 13);
    QCOMPARE(handOf(g.record.myHand), sortedHand(second, 0));
    QCOMPARE(handOf(g.record.opponentHand), sortedHand(second, 1));
}

void tst_Deck::startCard()
{
    ZANGame& g = seated(2);
    host->scriptRandom(QList<quint32>());
    g.openDeck();
    // openDeck() has already sent the hand and the record; they are cleared so the two messages
    // below are the start card's own.
    host->messages.clear();
    g.Cards_GetStartCard();
    QCOMPARE(int(g.record.starterCard), 41); // the thirteenth card of 53..2
    QCOMPARE(int(g.record.deckCount), 51);
    QCOMPARE(host->messages.size(), 2);
    QCOMPARE(host->messages.at(0).msgId, int(MSG_DECKCOUNT));
    QCOMPARE(host->messages.at(0).value, 51);
    QCOMPARE(host->messages.at(1).msgId, int(MSG_STARTCARD));
    QCOMPARE(host->messages.at(1).value, 41);
}

void tst_Deck::startCardNeedsADealtPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("turned");
    // The card is read at position - 1, so 0 would read before the deck and 53 behind its last
    // slot, 51. Positions 1 and 52 are the outermost valid ones.
    QTest::newRow("before the first deal") << 0 << false;
    QTest::newRow("first card") << 1 << true;
    QTest::newRow("last card") << 52 << true;
    QTest::newRow("past the deck") << 53 << false;
    QTest::newRow("from a peer's record") << 200 << false;
}

void tst_Deck::startCardNeedsADealtPosition()
{
    QFETCH(int, position);
    QFETCH(bool, turned);
    ZANGame& g = seated(2);
    ZANGame::Cards_InitializeDeck(52, g.record.deck);
    g.record.deckPosition = uint8_t(position);
    g.Cards_GetStartCard();
    QCOMPARE(g.record.starterCard != 0, turned);
    if (turned)
        QCOMPARE(int(g.record.starterCard), position + 1); // deck[position - 1] of 2..53
    QCOMPARE(host->messages.isEmpty(), !turned);
}

void tst_Deck::watcherTurnsNoStartCard()
{
    ZANGame& g = seated(-1);
    ZANGame::Cards_InitializeDeck(52, g.record.deck);
    // Position 13 gives a player a start card, so here only the watcher's seat can hold it back.
    g.record.deckPosition = 13;
    g.Cards_GetStartCard();
    QCOMPARE(int(g.record.starterCard), 0);
    QCOMPARE(int(g.record.deckCount), 52);
    QVERIFY(host->messages.isEmpty());
}

void tst_Deck::spareHandSlotsTravel()
{
    ZANGame& g = seated(1);
    // Set before the deal, which writes just the six cards; the marks must come through in the
    // message unchanged.
    g.record.myHand[6] = 0x33;
    g.record.myHand[7] = 0x34;
    g.openDeck();
    const QByteArray hand = host->messagesWithId(MSG_SENDINGMYCARDS).at(0).data;
    QCOMPARE(int(uchar(hand.at(6))), 0x33);
    QCOMPARE(int(uchar(hand.at(7))), 0x34);
}

void tst_Deck::newDeal_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<bool>("matchOver");
    QTest::addColumn<int>("myPhase");
    QTest::addColumn<bool>("deals");
    // Chair 2 starts with the opponent as dealer, so its new deal deals.
    QTest::newRow("this client deals") << 2 << false << int(PHS_DISCARD) << true;
    QTest::newRow("the other client deals") << 1 << false << int(PHS_DISCARD) << false;
    QTest::newRow("match over, would deal") << 2 << true << int(PHS_OPTIONS) << false;
    QTest::newRow("match over, other") << 1 << true << int(PHS_OPTIONSWAIT) << false;
}

void tst_Deck::newDeal()
{
    QFETCH(int, seat);
    QFETCH(bool, matchOver);
    QFETCH(int, myPhase);
    QFETCH(bool, deals);
    ZANGame& g = seated(seat);
    ZANGame::Cards_InitializeDeck(52, g.record.deck);
    // At 13 the new deal goes on to 26 without a reshuffle, so no random script is needed.
    g.record.deckPosition = 13;
    g.record.starterCard = 20;
    g.record.matchOver = matchOver ? 1 : 0;
    // 61 points and a target of 3 differ from the 121 and 1 expected after a finished match, so
    // the reset shows.
    g.record.pointsToWin = 61;
    g.setrealscore(SCORE_OWN, 50);
    g.setrealscore(SCORE_MATCH_TARGET, 3);
    std::strcpy(g.record.myPegLines[0], " 2 : Pair");
    g.record.myPegLineCount = 1;
    const int wasDealer = g.record.opponentIsDealer;

    g.Cards_NewDeal();
    // The dealer changes on each path, even when the match is over and no cards are dealt.
    QCOMPARE(int(g.record.opponentIsDealer), 1 - wasDealer);
    QCOMPARE(int(g.record.myPhase), myPhase);
    QCOMPARE(int(g.record.starterCard), 0);
    QCOMPARE(int(g.record.myPegLineCount), 0);
    QCOMPARE(int(g.record.myPegLines[0][0]), 0);
    QCOMPARE(int(g.record.peggingPile[0]), 0xFF);
    QCOMPARE(int(g.record.matchOver), 0);
    QCOMPARE(int(g.record.crib[0]), 0xFF);
    QCOMPARE(host->messagesWithId(MSG_SENDINGFIRSTDEAL).size(), deals ? 1 : 0);
    QCOMPARE(host->messagesWithId(MSG_DOINGCRIB).size(), deals ? 1 : 0);
    if (deals) {
        QCOMPARE(int(g.record.deckPosition), 26);
        QCOMPARE(int(g.record.opponentPhase), int(PHS_DISCARD));
        QCOMPARE(int(g.record.turnPending), 1);
        // Bit 0x08 is the one that shows the Send to Crib button.
        QVERIFY(g.record.myButtons & 0x08);
        const auto buttons = host->messagesWithId(MSG_BUTTONS);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.at(0).value, int(g.record.myButtons));
    } else {
        QCOMPARE(int(g.record.deckPosition), 13);
    }
    if (matchOver) {
        QCOMPARE(g.getrealscore(SCORE_OWN), 0);
        if (myPhase == PHS_OPTIONS) {
            QCOMPARE(int(g.record.pointsToWin), 121);
            QCOMPARE(g.getrealscore(SCORE_MATCH_TARGET), 1);
        }
    } else {
        QCOMPARE(g.getrealscore(SCORE_OWN), 50);
    }
}

void tst_Deck::deckStaysAPermutation()
{
    ZANGame& g = seated(1);
    // No script is set here: the checks hold for whatever order the host's draws give.
    g.openDeck();
    for (int deal = 0; deal < 300; ++deal) {
        QVector<uchar> d = deckOf(g);
        std::sort(d.begin(), d.end());
        QCOMPARE(d, ordered());
        // A deal leaves the position 13 past its start, so 13, 26 and 39 give back 0, 13 and 26.
        const int from = g.record.deckPosition - 13;
        QVERIFY(from == 0 || from == 13 || from == 26);
        // The hands are the deck's cards at the dealing positions.
        QCOMPARE(handOf(g.record.myHand), sortedHand(deckOf(g), from));
        QCOMPARE(handOf(g.record.opponentHand), sortedHand(deckOf(g), from + 1));
        if (deal % 2)
            g.Cards_DealRound(0, 6);
        else
            g.Cards_NewDeal(); // alternates the dealer: every other one deals
        // Makes each pass deal exactly once. On even passes Cards_NewDeal() flips the dealer, and
        // when that makes the opponent dealer this client deals nothing, so the round is dealt
        // here; odd passes have already dealt. Every third deal thus finds 39 and reshuffles.
        if (g.record.opponentIsDealer == 1 && deal % 2 == 0)
            g.Cards_DealRound(0, 6);
    }
}

int main(int argc, char** argv)
{
    // The application object must exist before a game is made, since the game holds QPixmaps,
    // which need it.
    QGuiApplication app(argc, argv);
    tst_Deck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deck.moc"
