// Matches kept on the server, through the server commands the host double
// records: the query's answer read as pairs or triples, the restore
// question, saves from both chairs, the restore of the own save and of the
// opponent's (mirrored) in the discard, the play and the show, a restore
// whose side must answer the saver's card with a go, malformed blocks, and
// the score and result reports.

#include "matchview.h"
#include "relay.h"
#include "restorepoints.h"
#include "robot.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstring>
#include <functional>
#include <random>
#include <utility>

// Plays two relayed games to a chosen point, takes the block that the host double kept from the
// last save, and hands it to fresh games to see whether they stand where the old ones stood. Other
// slots call the query, restore and report methods directly and compare the exact text of the
// server commands. The order is the same in most of them: seat both players, answer the query if a
// match is to open, clear or read the host's lists, act, compare. A slot builds its own relay, so
// no state passes from one to the next.
class tst_MatchStore : public QObject
{
    Q_OBJECT

private slots:
    void query_data();
    void query();
    void savesFromBothChairs();
    void decidedMatchSavedByBoth_data();
    void decidedMatchSavedByBoth();
    void roundTrip_data();
    void roundTrip();
    void restoredGoPlaysOn_data();
    void restoredGoPlaysOn();
    void malformedBlocks_data();
    void malformedBlocks();
    void emptyBlock_data();
    void emptyBlock();
    void ownSaveWithALongNick();
    void ownSaveWithAnAccentedNick_data();
    void ownSaveWithAnAccentedNick();
    void scoreReport_data();
    void scoreReport();
    void scoreNeedsBothNames();
    void resultReports_data();
    void resultReports();
    void decidedMatchPlaces_data();
    void decidedMatchPlaces();
};

namespace {

// The ids appear literally in the expected commands, as in "11,22", and chair 1's id comes first
// there.
constexpr int kOne = 11;
constexpr int kTwo = 22;

void seat(Relay& relay, const QByteArray& nickOne = "Alice", const QByteArray& nickTwo = "Bob")
{
    // Set before the joins. The start depends on the user id alone, so every relay in these tests
    // deals from the same random numbers, and different matches come from the robots' generator.
    relay.prepareHost = [](TestHost& host) {
        quint32 state = 977u * quint32(host.userId);
        host.random = [state]() mutable {
            state = state * 1664525u + 1013904223u;
            return state ^ (state >> 16);
        };
    };
    relay.join(kOne, nickOne, 1);
    relay.join(kTwo, nickTwo, 2);
    relay.settle();
}

// The robots click random moves at both chairs, one side at a time, each
// turn settled, until done() holds; false when it never does within the
// bound or neither side has a move.
bool playUntil(Relay& relay, std::mt19937& rng, int bound, const std::function<bool()>& done)
{
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    // The condition is asked before a click, so a position that already meets it is left
    // untouched.
    for (int i = 0; i < bound && !done(); ++i) {
        ZANGame& g = (rng() & 1) ? one : two;
        if (!robot::clickMove(g, rng) && !robot::clickMove(&g == &one ? two : one, rng))
            return false;
        relay.settle();
    }
    // Asked once more because the last click within the bound may have been the one that reached
    // the goal.
    return done();
}

// Both seated at a table that keeps matches, and chair 1 has heard that
// none is kept: the option board of a fresh match opens.
void openFreshMatch(Relay& relay)
{
    seat(relay);
    // Zero ids with a null list is the answer for no kept match.
    relay.game(kOne).OnMatchQuery(0, 0, nullptr);
}

} // namespace

// ----------------------------------------------------------------- query

void tst_MatchStore::query_data()
{
    QTest::addColumn<bool>("multiTable");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("answer");

    // Table 7: the tag is -7.
    QTest::newRow("the pair, yes") << false << QList<int>{11, 22} << true << true;
    QTest::newRow("the pair, no") << false << QList<int>{11, 22} << true << false;
    // The order of the ids counts: chair 1's has to come first.
    QTest::newRow("other order is no match") << false << QList<int>{22, 11} << false << true;
    QTest::newRow("second pair") << false << QList<int>{11, 33, 11, 22} << true << true;
    // 11 and 22 stand side by side here, but at places 1 and 2. The pairs read are (5, 11) and
    // (22, 6), and neither fits.
    QTest::newRow("pairs are read at even places") << false << QList<int>{5, 11, 22, 6} << false << true;
    QTest::newRow("nothing") << false << QList<int>{} << false << true;
    // An answer of just two ids carries no table tag, and it is accepted even where the table
    // setting would call for triples.
    QTest::newRow("two ids with several tables are a pair") << true << QList<int>{11, 22} << true << true;
    // The first triple has the right players but the tag of table 3, so the search has to go on to
    // the second.
    QTest::newRow("the triple") << true << QList<int>{11, 22, -3, 11, 22, -7} << true << true;
    QTest::newRow("another table's triple") << true << QList<int>{11, 22, -3} << false << true;
    QList<int> many;
    for (int i = 0; i < 150; ++i)
        many << 1000 + i;
    QList<int> late = many;
    // 120 is an even place, so a pair here would be read as a pair; the limit of a hundred ids is
    // what keeps it from being found. The early list below puts the same pair at place 10.
    late[120] = 11;
    late[121] = 22;
    QTest::newRow("beyond the hundred ids kept") << false << late << false << true;
    QList<int> early = many;
    early[10] = 11;
    early[11] = 22;
    QTest::newRow("long answer, within the hundred") << false << early << true << true;
}

void tst_MatchStore::query()
{
    QFETCH(bool, multiTable);
    QFETCH(QList<int>, ids);
    QFETCH(bool, found);
    QFETCH(bool, answer);
    Relay relay(7, multiTable ? "rst MULTITABLEON" : "rst");
    seat(relay);
    ZANGame& one = relay.game(kOne);
    TestHost& host = relay.host(kOne);
    // Chair 1 asks the server as soon as both are seated, and its game stays in no phase until the
    // answer comes.
    QCOMPARE(host.commandsWith(QStringLiteral("MatchQuery")), QStringList{QStringLiteral("MatchQuery 11")});
    QCOMPARE(int(one.record.myPhase), int(PHS_NONE));
    // Queued before the query is answered, because the question may be put during that call. In
    // the rows without a match it stays unused.
    host.boxAnswers.enqueue(answer);

    QVector<int> list = ids.toVector();
    // An empty answer is passed as a null pointer, the form the game has to accept with a length
    // of zero.
    one.OnMatchQuery(0, list.size(), list.isEmpty() ? nullptr : list.data());
    relay.settle();

    // With several tables the negated table number joins the ids, so that the same two players can
    // have a match kept for each table.
    const QString participants = multiTable ? QStringLiteral("11,22,-7") : QStringLiteral("11,22");
    if (!found) {
        QVERIFY(host.boxes.isEmpty());
        QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
        QCOMPARE(int(one.record.matchSaveStarted), 0);
        QVERIFY(host.commandsWith(QStringLiteral("MatchRestore")).isEmpty());
        QVERIFY(host.commandsWith(QStringLiteral("MatchCancel")).isEmpty());
        return;
    }
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(host.boxes.at(0).text, QStringLiteral("Previous Game Found with Bob"));
    QCOMPARE(host.boxes.at(0).informative, QStringLiteral("Do you want to restore it?"));
    QCOMPARE(host.boxes.at(0).kind, 3);
    // After Yes the game waits in the match-start phase for the server's block and already counts
    // the match as being saved. After No it is back at the options, as if nothing had been found.
    if (answer) {
        QCOMPARE(host.commandsWith(QStringLiteral("MatchRestore")), QStringList{QStringLiteral("MatchRestore ") + participants});
        QCOMPARE(int(one.record.myPhase), int(PHS_MATCHSTART));
        QCOMPARE(int(one.record.matchSaveStarted), 1);
        QVERIFY(host.messagesWithId(MSG_MATCHCANCEL).isEmpty());
        return;
    }
    // No goes two ways: a message to the opponent's game and a command to the server.
    QCOMPARE(host.messagesWithId(MSG_MATCHCANCEL).size(), 1);
    QCOMPARE(host.commandsWith(QStringLiteral("MatchCancel")), QStringList{QStringLiteral("MatchCancel ") + participants});
    QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(one.record.matchSaveStarted), 0);
    // The other side is told.
    QCOMPARE(relay.host(kTwo).boxes.size(), 1);
    QCOMPARE(relay.host(kTwo).boxes.at(0).informative, QStringLiteral("Your opponent cancelled the saved match"));
    QCOMPARE(relay.host(kTwo).boxes.at(0).kind, 1);
}

// ------------------------------------------------------------ saving

void tst_MatchStore::savesFromBothChairs()
{
    Relay relay(7, "rst");
    openFreshMatch(relay);
    ZANGame& one = relay.game(kOne);
    std::mt19937 rng(3);
    for (int i = 0; i < 60; ++i) {
        ZANGame& g = (rng() & 1) ? one : relay.game(kTwo);
        // The result is ignored on purpose: if the chosen side has no move, the turn is simply
        // used up.
        robot::clickMove(g, rng);
        relay.settle();
    }
    // Chair 1 alone announces the match, once; both save their own view.
    QCOMPARE(relay.host(kOne).commandsWith(QStringLiteral("MatchStart")), QStringList{QStringLiteral("MatchStart 11,22 1")});
    QVERIFY(relay.host(kTwo).commandsWith(QStringLiteral("MatchStart")).isEmpty());
    for (int id : {kOne, kTwo}) {
        // An explicit save, so that the block read below holds the present state and not that of
        // some earlier step.
        relay.game(id).Do_MatchSave();
        const QStringList saves = relay.host(id).commandsWith(QStringLiteral("MatchSave"));
        QVERIFY(!saves.isEmpty());
        for (const QString& s : saves)
            QCOMPARE(s, QStringLiteral("MatchSave 11,22 1 2524"));
        const auto* saved = reinterpret_cast<const GameStateRecord*>(relay.host(id).lastSaved.constData());
        // The nick tells a later restore whose view the block holds, so each side has to write its
        // own.
        QCOMPARE(QByteArray(saved->saverNick), relay.nickOf(id));
        // The record keeps a score in a byte, so only the low eight bits are compared.
        QCOMPARE(int(saved->scoreBytes[0]), relay.game(id).getrealscore(SCORE_OWN) & 0xFF);
    }
}

void tst_MatchStore::decidedMatchSavedByBoth_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

// Whichever step decides the match (a card, a go, the show, the start card)
// and whichever side learns it from the other, each side's last save is its
// final record: a save from before the decision may reach the server after
// the other side's final one.
void tst_MatchStore::decidedMatchSavedByBoth()
{
    QFETCH(quint32, seed);
    Relay relay(7, "rst");
    openFreshMatch(relay);
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    std::mt19937 rng(seed);
    // Waits for both flags, since one side learns of the decision through a message from the
    // other.
    QVERIFY2(playUntil(relay, rng, 20000, [&] { return one.record.matchOver && two.record.matchOver; }),
             "the match was never decided");
    for (ZANGame* g : {&one, &two}) {
        const QByteArray saved = relay.host(g->ownUserId).lastSaved;
        QCOMPARE(saved.size(), kRecordSize);
        const auto* last = reinterpret_cast<const GameStateRecord*>(saved.constData());
        QCOMPARE(int(last->matchOver), 1);
        QCOMPARE(int(last->scoreBytes[4]), g->getrealscore(SCORE_OWN_MATCH) & 0xFF);
        QCOMPARE(int(last->scoreBytes[5]), g->getrealscore(SCORE_OPPONENT_MATCH) & 0xFF);
        // Compares memory and not single fields, so a change to any byte after the last save shows
        // up, be it a flag or a counter.
        QVERIFY2(saved == QByteArray(reinterpret_cast<const char*>(&g->record), kRecordSize),
                 qPrintable(QStringLiteral("chair %1's last save is not its final record").arg(g->ownSeat)));
    }
}

void tst_MatchStore::roundTrip_data()
{
    QTest::addColumn<int>("saver");
    QTest::addColumn<QString>("stage");
    for (int saver : {1, 2}) {
        for (const char* stage : {"discard, one given", "discard", "play", "show"})
            QTest::newRow(qPrintable(QStringLiteral("chair %1 saved, %2").arg(saver).arg(QLatin1String(stage))))
                << saver << QString::fromLatin1(stage);
    }
}

void tst_MatchStore::roundTrip()
{
    QFETCH(int, saver);
    QFETCH(QString, stage);
    // Judges from chair 1's record, with chair 2's where the stage concerns both.
    auto reached = [&stage](const ZANGame& a, const ZANGame& b) {
        const GameStateRecord& r = a.record;
        const GameStateRecord& s = b.record;
        if (stage == QLatin1String("discard"))
            return r.myPhase == PHS_DISCARD && s.myPhase == PHS_DISCARD && r.deckPosition > 13;
        // The inequality holds if exactly one side has discarded, and the two cards in the crib
        // are that side's.
        if (stage == QLatin1String("discard, one given"))
            return (r.myPhase == PHS_DISCARDED) != (s.myPhase == PHS_DISCARDED) && r.cribCount == 2;
        // A third card on the pile means that the play is well under way, with cards from earlier
        // turns to be restored.
        if (stage == QLatin1String("play"))
            return (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT) && r.peggingPile[2] != kNoCard && !r.gameOver;
        return r.myPhase == PHS_SHOW && s.myPhase == PHS_SHOW && !r.gameOver;
    };

    QStringList before[2];
    QByteArray block;
    bool found = false;
    // A seed whose match ends or runs out of moves before the stage is given up, and the next one
    // starts on a new relay.
    for (quint32 seed = 1; seed < 40 && !found; ++seed) {
        Relay relay(7, "rst");
        openFreshMatch(relay);
        ZANGame& one = relay.game(kOne);
        ZANGame& two = relay.game(kTwo);
        std::mt19937 rng(seed);
        // The return value would not tell the stage from the end of the match, as either stops the
        // loop; both are asked again below.
        playUntil(relay, rng, 3000, [&] { return one.record.matchOver || reached(one, two); });
        if (one.record.matchOver || !reached(one, two))
            continue;
        found = true;
        ZANGame& s = saver == 1 ? one : two;
        s.Do_MatchSave();
        // Block and views are copied out because the relay with its games is gone at the end of
        // this pass.
        block = relay.host(s.ownUserId).lastSaved;
        before[0] = view(one);
        before[1] = view(two);
    }
    QVERIFY2(found, "the stage was never reached");
    QCOMPARE(block.size(), kRecordSize);

    // The same two players meet again: chair 1 finds the save and restores it.
    Relay relay(7, "rst");
    seat(relay);
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    relay.host(kOne).boxAnswers.enqueue(true);
    int ids[2] = {kOne, kTwo};
    one.OnMatchQuery(0, 2, ids);
    QCOMPARE(relay.host(kOne).commandsWith(QStringLiteral("MatchRestore")).size(), 1);
    // The server hands the block to both.
    for (ZANGame* g : {&one, &two}) {
        // The game takes a writable pointer, so each side gets a copy and nothing one side does to
        // it can reach the other.
        QByteArray copy = block;
        g->OnMatchRestore(2, ids, 0, 0, copy.size(), copy.data());
    }
    // Taken before the relay settles: each side must be right from the block alone, the saver
    // reading it as it stands and the other side mirrored, without messages to mend a difference.
    const QStringList after[2] = {view(one), view(two)};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < before[side].size(); ++i)
            QCOMPARE(after[side].at(i), before[side].at(i));
    }
    for (int id : {kOne, kTwo}) {
        const QStringList chat = relay.host(id).chatLines;
        QVERIFY(chat.contains(QStringLiteral("Server*Cribbage: Your match has automatically been restored.")));
        QVERIFY(relay.game(id).record.matchSaveStarted);
        // The side that took the opponent's block has to put its own nick in place of the saver's,
        // or its next save would pass for the opponent's.
        QCOMPARE(QByteArray(relay.game(id).record.saverNick), relay.nickOf(id));
    }
    relay.settle();
    // And the match goes on from there.
    std::mt19937 rng(5);
    for (int i = 0; i < 300 && !one.record.gameOver; ++i) {
        ZANGame& g = (rng() & 1) ? one : two;
        if (!robot::clickMove(g, rng))
            QVERIFY(robot::clickMove(&g == &one ? two : one, rng));
        relay.settle();
        // Scores are compared crosswise, as each record keeps them from its own side. The pile
        // below is the same in both and is compared directly.
        QCOMPARE(one.getrealscore(SCORE_OWN), two.getrealscore(SCORE_OPPONENT));
        QCOMPARE(one.getrealscore(SCORE_OPPONENT), two.getrealscore(SCORE_OWN));
        QCOMPARE(bytes(one.record.peggingPile, 8), bytes(two.record.peggingPile, 8));
    }
}

void tst_MatchStore::restoredGoPlaysOn_data()
{
    QTest::addColumn<int>("goer");
    QTest::addColumn<int>("afterCard");
    QTest::addColumn<bool>("goerFirst");
    for (int goer : {1, 2}) {
        for (int kind = 0; kind < restorepoints::AfterCardCount; ++kind) {
            for (bool goerFirst : {true, false})
                QTest::addRow("chair %d, %s, %s restored first", goer, qPrintable(restorepoints::name(kind)),
                              goerFirst ? "it" : "the other")
                    << goer << kind << goerFirst;
        }
    }
}

// A save made right after one side's card, restored: the other side, on
// move with no card that fits, answers with its go as it would have in the
// play - it waits for the other's card, its move timer stopped, or the run
// or the play ends - and the deal is played to its show with both sides'
// records and both watchers' in step, whichever side takes the block first.
void tst_MatchStore::restoredGoPlaysOn()
{
    QFETCH(int, goer);
    QFETCH(int, afterCard);
    QFETCH(bool, goerFirst);
    // 3 - goer is the other chair: for a go from chair 1 the block is the one chair 2 saved after
    // its card. A block of another size means that no match offered this position.
    QByteArray block = restorepoints::saveAfterCard(afterCard, 3 - goer);
    QVERIFY2(block.size() == kRecordSize, "the robots' matches made no such save");
    // The two had chosen the move timer.
    auto* saved = reinterpret_cast<GameStateRecord*>(block.data());
    saved->optionFlags |= OPT_MOVETIMER;
    // Two minutes are the 120000 milliseconds expected of the timer further down.
    saved->moveTimerMinutes = 2;

    Relay relay(7, "rst");
    relay.join(kOne, "Alice", 1);
    relay.join(kTwo, "Bob", 2);
    relay.join(33, "Kibitz", -1);
    relay.join(44, "Rail", -2);
    relay.settle();
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    const int goerId = goer == 1 ? kOne : kTwo;
    ZANGame& goes = relay.game(goerId);
    relay.host(kOne).boxAnswers.enqueue(true);
    int ids[2] = {kOne, kTwo};
    one.OnMatchQuery(0, 2, ids);
    // The server hands both the block before either has moved; each
    // watcher gets what the two send in the order they send it.
    ZANGame& saver = relay.game(goer == 1 ? kTwo : kOne);
    ZANGame* order[2] = {&goes, &saver};
    if (!goerFirst)
        std::swap(order[0], order[1]);
    for (ZANGame* side : order) {
        // What was sent while seating must not count among the messages of the restore.
        relay.host(side->ownUserId).messages.clear();
        QByteArray copy = block;
        side->OnMatchRestore(2, ids, 0, 0, copy.size(), copy.data());
    }
    // The go is said once, as in the play. Below 31 the side then waits
    // for the other's card, its move timer stopped; at 31 it closes the run
    // and leads the next, timed, while it has cards, or the play is over.
    const TestHost& goerHost = relay.host(goerId);
    // Counted before the relay settles, so this go comes from the restore and not from an answer
    // to the other side.
    QCOMPARE(goerHost.messagesWithId(MSG_CANTPLAY).size(), 1);
    if (saved->peggingCount < 31) {
        QCOMPARE(int(goes.record.myPhase), int(PHS_PLAYWAIT));
        QCOMPARE(int(goes.record.opponentPhase), int(PHS_PLAY));
        QCOMPARE(int(goes.record.turnPending), 0);
        QCOMPARE(int(goes.record.myGo), 1);
        QCOMPARE(goerHost.messagesWithId(MSG_ENDMOVE).size(), 1);
        QCOMPARE(goerHost.messagesWithId(MSG_ENDMOVE).at(0).value, 0);
        // The wait has no limit for this side; a timer left running would act for a player who is
        // not on move.
        QVERIFY(!goerHost.runningTimers.contains(TIMER_MOVE));
    } else if (saved->myCardCount + saved->opponentCardCount > 0) {
        // The other laid the 31: this side leads while it has cards.
        const bool leads = goes.record.myCardCount > 0;
        QCOMPARE(goerHost.messagesWithId(MSG_NEWROUND).size(), 1);
        QCOMPARE(int(goes.record.peggingCount), 0);
        QCOMPARE(int(goes.record.myPhase), int(leads ? PHS_PLAY : PHS_PLAYWAIT));
        // A timer that is not running is missing from the table, and value() then gives 0.
        QCOMPARE(goerHost.runningTimers.value(TIMER_MOVE), leads ? 120000u : 0u);
    } else {
        QCOMPARE(goerHost.messagesWithId(MSG_ENDHAND).size(), 1);
        QCOMPARE(int(goes.record.myPhase), int(PHS_SHOW));
        QVERIFY(!goerHost.runningTimers.contains(TIMER_MOVE));
    }
    relay.settle();

    // Both orders of restoring get the same seed, so those two rows draw the same random numbers
    // for the clicks that follow.
    std::mt19937 rng(goer * 31 + afterCard);
    // After every settled exchange: both sides agree, the move timer runs
    // for the side on move and for no other, and each watcher shows its
    // player's play.
    const auto inStep = [&](int step) {
        const QString fault = disagreement(one, two);
        if (!fault.isEmpty())
            return QStringLiteral("step %1: %2").arg(step).arg(fault);
        for (int id : {kOne, kTwo}) {
            const QString late = timerFault(relay.game(id), relay.host(id));
            if (!late.isEmpty())
                return QStringLiteral("step %1, user %2: %3").arg(step).arg(id).arg(late);
            const GameStateRecord& r = relay.game(id).record;
            // Asks for the timer where it has to run, with its full length. Once the game is
            // decided no timer is demanded.
            if (r.myPhase == PHS_PLAY && r.turnPending == 1 && !r.gameOver
                && relay.host(id).runningTimers.value(TIMER_MOVE) != 120000u)
                return QStringLiteral("step %1, user %2: on move, untimed").arg(step).arg(id);
            int compared = 0;
            // User 33 watches behind chair 1 and user 44 behind chair 2, so each is compared with
            // the game of that chair.
            const QString seen = playFault(relay.game(id == kOne ? 33 : 44), relay.game(id), compared);
            if (!seen.isEmpty())
                return QStringLiteral("step %1, user %2's watcher: %3").arg(step).arg(id).arg(seen);
        }
        return QString();
    };
    const auto shown = [&] { return one.record.myPhase == PHS_SHOW && two.record.myPhase == PHS_SHOW; };
    int step = 0;
    for (; step < 400 && !shown(); ++step) {
        const QString fault = inStep(step);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        ZANGame& mover = (rng() & 1) ? one : two;
        if (!robot::clickMove(mover, rng) && !robot::clickMove(&mover == &one ? two : one, rng))
            QFAIL(qPrintable(QStringLiteral("step %1: neither side can move, phases %2/%3 and %4/%5, counts %6 and %7")
                                 .arg(step)
                                 .arg(one.record.myPhase)
                                 .arg(one.record.opponentPhase)
                                 .arg(two.record.myPhase)
                                 .arg(two.record.opponentPhase)
                                 .arg(one.record.peggingCount)
                                 .arg(two.record.peggingCount)));
        relay.settle();
    }
    QVERIFY2(shown(), "the deal never reached its show");
    // The loop ends as soon as both show, before that state has been checked, so the check is made
    // once more here.
    QCOMPARE(inStep(step), QString());
    // Every card of the deal was laid, unless the play decided the game.
    if (!one.record.gameOver) {
        // Four cards from each hand fill the eight places, so no place may still be empty. The
        // cast is needed because QByteArray searches for a char.
        QCOMPARE(bytes(one.record.peggingPile, 8).indexOf(char(kNoCard)), -1);
        QCOMPARE(one.record.myCardCount + two.record.myCardCount, 0);
    }
    // The watchers hold their players' records of the show.
    for (int id : {33, 44}) {
        const QString differs = watcherDifference(relay.game(id), relay.game(id == 33 ? kOne : kTwo));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
}

void tst_MatchStore::malformedBlocks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("sound");
    // The contents of the first three rows are good, so the length alone has to turn them away.
    // The last row has the right length and bad contents.
    QTest::newRow("one byte short") << kRecordSize - 1 << true;
    QTest::newRow("one byte long") << kRecordSize + 1 << true;
    QTest::newRow("a few bytes") << 12 << true;
    QTest::newRow("whole but unsound") << kRecordSize << false;
}

void tst_MatchStore::malformedBlocks()
{
    QFETCH(int, length);
    QFETCH(bool, sound);
    Relay relay(7, "rst");
    seat(relay);
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    GameStateRecord r = one.record;
    // 200 cards cannot be in a hand of eight places; a game that took this count over would index
    // past the hand.
    r.myCardCount = sound ? 6 : 200;
    QByteArray block(reinterpret_cast<const char*>(&r), kRecordSize);
    block.resize(length); // a block of exactly this size on the heap
    for (ZANGame* g : {&one, &two}) {
        // Kept for each game by itself, as a block that is turned away must leave the hand exactly
        // as it was.
        const QByteArray hand = bytes(g->record.myHand, 8);
        QByteArray copy = block;
        // The ids are null although the count says two, so the game has to get by without reading
        // them.
        g->OnMatchRestore(2, nullptr, 0, 0, copy.size(), copy.data());
        QCOMPARE(bytes(g->record.myHand, 8), hand);
        QCOMPARE(int(g->record.matchSaveStarted), 0);
    }
    // The server keeps its save: nobody cancels it; chair 1 opens fresh.
    QVERIFY(relay.host(kOne).commandsWith(QStringLiteral("MatchCancel")).isEmpty());
    QVERIFY(relay.host(kTwo).commandsWith(QStringLiteral("MatchCancel")).isEmpty());
    QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(two.record.myPhase), int(PHS_OPTIONSWAIT));
}

void tst_MatchStore::emptyBlock_data()
{
    QTest::addColumn<bool>("multiTable");
    QTest::newRow("one table") << false;
    QTest::newRow("several tables") << true;
}

void tst_MatchStore::emptyBlock()
{
    QFETCH(bool, multiTable);
    // Here the word follows without a space, while the query test puts one before it; both
    // spellings have to switch the table tag on.
    Relay relay(7, multiTable ? "rstMULTITABLEON" : "rst");
    seat(relay);
    ZANGame& one = relay.game(kOne);
    ZANGame& two = relay.game(kTwo);
    // Chair 2 goes first, to show that it stays silent: the cancel is chair 1's to send, so the
    // server gets it once.
    two.OnMatchRestore(0, nullptr, 0, 0, 0, nullptr);
    QVERIFY(relay.host(kTwo).commandsWith(QStringLiteral("MatchCancel")).isEmpty());
    one.OnMatchRestore(0, nullptr, 0, 0, 0, nullptr);
    // An empty block leads to a cancel, unlike a damaged one, for which the server's save is left
    // alone. Either way chair 1 ends up at the options.
    QCOMPARE(relay.host(kOne).commandsWith(QStringLiteral("MatchCancel")),
             QStringList{multiTable ? QStringLiteral("MatchCancel 11,22,-7") : QStringLiteral("MatchCancel 11,22")});
    QCOMPARE(int(one.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(one.record.matchSaveStarted), 0);
}

void tst_MatchStore::ownSaveWithALongNick()
{
    // 45 letters, while the record has room for 27 and a NUL. The saver has to be recognised by
    // the part that fits; a comparison of whole nicks would take the save for the opponent's and
    // mirror it.
    const QByteArray longNick = "A_member_whose_nick_runs_well_past_the_record";
    Relay relay(7, "rst");
    seat(relay, longNick, "Bob");
    ZANGame& one = relay.game(kOne);
    one.OnMatchQuery(0, 0, nullptr);
    std::mt19937 rng(9);
    for (int i = 0; i < 40; ++i) {
        robot::clickMove((rng() & 1) ? one : relay.game(kTwo), rng);
        relay.settle();
    }
    one.Do_MatchSave();
    QByteArray block = relay.host(kOne).lastSaved;
    const QStringList before = view(one);
    // The own save restores as it is, not mirrored.
    Relay again(7, "rst");
    seat(again, longNick, "Bob");
    ZANGame& same = again.game(kOne);
    // No query comes before it: the game takes a block whenever the server hands it one.
    same.OnMatchRestore(2, nullptr, 0, 0, block.size(), block.data());
    QCOMPARE(view(same), before);
}

void tst_MatchStore::ownSaveWithAnAccentedNick_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("savedAsLatin1");
    const QString zoe = QStringLiteral("Zo\u00EB");
    // 27 letters: as Latin-1 they just fill the field with its NUL. As UTF-8 they take 48 bytes,
    // and the cut at 27 leaves 8 bytes of the first part, nine whole letters and half of the
    // tenth, so the comparison must cope with a split letter.
    const QString longer = QStringLiteral("\u00C9lodie_") + QString(20, QChar(0xE9));
    QTest::newRow("saved as UTF-8") << zoe << false;
    QTest::newRow("saved before, in Latin-1") << zoe << true;
    QTest::newRow("a long nick saved as UTF-8") << longer << false;
    QTest::newRow("a long nick saved before, in Latin-1") << longer << true;
}

// Names are UTF-8 in the game; a member's saves from before, which hold his
// nick as the wire's Latin-1, are still his own: restored as they are, not
// mirrored as the opponent's.
void tst_MatchStore::ownSaveWithAnAccentedNick()
{
    QFETCH(QString, nick);
    QFETCH(bool, savedAsLatin1);
    Relay relay(7, "rst");
    seat(relay, nick.toUtf8(), "Bob");
    ZANGame& one = relay.game(kOne);
    one.OnMatchQuery(0, 0, nullptr);
    std::mt19937 rng(5);
    // With chair 1 on move in the play the two sides' phases differ, so a block mirrored by
    // mistake could not give the same view.
    QVERIFY(playUntil(relay, rng, 2000,
                      [&] { return one.record.myPhase == PHS_PLAY && one.record.peggingPile[1] != kNoCard; }));
    one.Do_MatchSave();
    QByteArray block = relay.host(kOne).lastSaved;
    auto* saved = reinterpret_cast<GameStateRecord*>(block.data());
    // One byte of the field belongs to the NUL, which leaves 27 for the nick, cut by bytes and not
    // by letters.
    QCOMPARE(QByteArray(saved->saverNick), nick.toUtf8().left(int(sizeof saved->saverNick) - 1));
    if (savedAsLatin1) {
        // Clears the field first, so that no byte of the longer UTF-8 form is left behind the
        // shorter Latin-1 one.
        std::memset(saved->saverNick, 0, sizeof saved->saverNick);
        qstrncpy(saved->saverNick, nick.toLatin1().constData(), sizeof saved->saverNick);
    }
    const QStringList before = view(one);
    Relay again(7, "rst");
    seat(again, nick.toUtf8(), "Bob");
    ZANGame& same = again.game(kOne);
    same.OnMatchRestore(2, nullptr, 0, 0, block.size(), block.data());
    QCOMPARE(view(same), before);
    // The opponent's client takes the same block as the other side's save.
    ZANGame& two = again.game(kTwo);
    two.OnMatchRestore(2, nullptr, 0, 0, block.size(), block.data());
    // The mirrored reading: what chair 1 held as the opponent's phase and score is chair 2's own.
    QCOMPARE(int(two.record.myPhase), int(one.record.opponentPhase));
    QCOMPARE(two.getrealscore(SCORE_OWN), one.getrealscore(SCORE_OPPONENT));
}

// ------------------------------------------------------------- reports

void tst_MatchStore::scoreReport_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("report");
    // The nick has to come out letter for letter; used as part of a printf format, its percent
    // signs would be taken as conversions. It is one letter shorter than Roberta, hence the space
    // before the colon.
    QTest::newRow("format characters in a nick")
        << "Al%s%n" << "Roberta"
        << "Point Length = 61\nAl%s%n :   Points: 12   Score: 1\nRoberta:   Points: 40   Score: 2";
    // The server reads the text as the wire's Latin-1: the names go in that
    // form, and the column is as wide as the longer name in letters.
    QTest::newRow("accented nicks") << QStringLiteral("Zo\u00EB") << QStringLiteral("Bj\u00F6rn")
                                    << QStringLiteral("Point Length = 61\nZo\u00EB  :   Points: 12   Score: 1\n"
                                                      "Bj\u00F6rn:   Points: 40   Score: 2");
}

void tst_MatchStore::scoreReport()
{
    QFETCH(QString, own);
    QFETCH(QString, other);
    QFETCH(QString, report);
    Relay relay(7, "rst");
    seat(relay, own.toUtf8(), other.toUtf8());
    ZANGame& one = relay.game(kOne);
    // The fields are set directly, without any play, so the report has to draw on the record
    // alone.
    one.record.pointsToWin = 61;
    one.setrealscore(SCORE_OWN, 12);
    one.setrealscore(SCORE_OWN_MATCH, 1);
    one.setrealscore(SCORE_OPPONENT, 40);
    one.setrealscore(SCORE_OPPONENT_MATCH, 2);
    // Seating has already sent the query, which would otherwise stand before the report in the
    // list.
    relay.host(kOne).serverCommands.clear();
    one.ReportCurrentScore();
    QCOMPARE(relay.host(kOne).serverCommands, QStringList{QStringLiteral("ReportScore ") + report});
}

// A report names both players, so with one of them missing there is nothing to send. The second
// half has both names but no seat.
void tst_MatchStore::scoreNeedsBothNames()
{
    TestHost host;
    ZANGame game(nullptr, &host);
    host.game = &game;
    // A named array is needed because the calls take a writable char pointer.
    QByteArray nick = "Alice";
    game.InitializeGame(kOne, nick.data(), 1, 2, 7);
    game.UserEnter(kOne, nick.data(), 1);
    host.serverCommands.clear();
    game.ReportCurrentScore();
    game.ReportFinalResults(1);
    game.ReportFinalResults(0);
    QVERIFY(host.serverCommands.isEmpty());
    // A watcher reports nothing either.
    TestHost watcherHost;
    ZANGame watcher(nullptr, &watcherHost);
    QByteArray w = "Kibitz", a = "Alice", b = "Bob";
    // The negative chair makes this game a watcher behind chair 1. It then hears of both players,
    // so a missing name cannot be what keeps it silent.
    watcher.InitializeGame(33, w.data(), -1, 2, 7);
    watcher.UserEnter(kOne, a.data(), 1);
    watcher.UserEnter(kTwo, b.data(), 2);
    watcherHost.serverCommands.clear();
    watcher.ReportCurrentScore();
    watcher.ReportFinalResults(1);
    QVERIFY(watcherHost.serverCommands.isEmpty());
}

// Two conditions pick the text: a decided match is reported only by a final call, an open one only
// by a call that is not final. The number in braces is the player's match score, and the higher
// one is named first.
void tst_MatchStore::resultReports_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("matchOver");
    QTest::addColumn<int>("final");
    QTest::addColumn<QString>("ownNick");
    QTest::addColumn<QString>("report");
    const QString alice = QStringLiteral("Alice");
    QTest::newRow("finished, own first") << 3 << 1 << 3 << true << 1 << alice << "Game Finished: Alice {3} over Bob {1}";
    QTest::newRow("finished, other first") << 0 << 2 << 2 << true << 1 << alice << "Game Finished: Bob {2} over Alice {0}";
    QTest::newRow("finished is reported only as final") << 3 << 1 << 3 << true << 0 << alice << "";
    QTest::newRow("incomplete") << 1 << 0 << 3 << false << 0 << alice << "Game Incomplete: Alice {1} vs Bob {0}";
    // The own player comes first only with a strictly higher score, so 1 to 1 puts Bob ahead.
    QTest::newRow("incomplete, equal: the other first") << 1 << 1 << 3 << false << 0 << alice
                                                        << "Game Incomplete: Bob {1} vs Alice {1}";
    QTest::newRow("incomplete while over: nothing") << 1 << 0 << 3 << true << 0 << alice << "";
    // Read by the server as the wire's Latin-1.
    QTest::newRow("an accented nick") << 2 << 0 << 2 << true << 1 << QStringLiteral("Zo\u00EB")
                                      << QStringLiteral("Game Finished: Zo\u00EB {2} over Bob {0}");
}

void tst_MatchStore::resultReports()
{
    QFETCH(int, own);
    QFETCH(int, other);
    QFETCH(int, target);
    QFETCH(bool, matchOver);
    QFETCH(int, final);
    QFETCH(QString, ownNick);
    QFETCH(QString, report);
    Relay relay(7, "rst");
    seat(relay, ownNick.toUtf8());
    ZANGame& one = relay.game(kOne);
    one.setrealscore(SCORE_OWN_MATCH, own);
    one.setrealscore(SCORE_OPPONENT_MATCH, other);
    one.setrealscore(SCORE_MATCH_TARGET, target);
    // Set by hand, so that pairs of flag and argument can be tried which do not depend on how a
    // match ran.
    one.record.matchOver = matchOver ? 1 : 0;
    relay.host(kOne).serverCommands.clear();
    one.ReportFinalResults(final);
    // An empty text in the row stands for no command at all, not for a report without text.
    QCOMPARE(relay.host(kOne).serverCommands,
             report.isEmpty() ? QStringList() : QStringList{QStringLiteral("ReportResult ") + report});
}

// The places are listed by chair, not by winner: if chair 2 wins, chair 1's place comes first and
// is 2, which gives "2,1" just as when chair 1 loses.
void tst_MatchStore::decidedMatchPlaces_data()
{
    QTest::addColumn<int>("chair");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<QString>("places");
    QTest::newRow("chair 1 won") << 1 << 3 << 1 << "1,2";
    QTest::newRow("chair 1 lost") << 1 << 0 << 3 << "2,1";
    QTest::newRow("chair 2 won") << 2 << 3 << 0 << "2,1";
    // At equal scores the side that reports puts itself first, so chair 2 gives "2,1". The result
    // text treats a tie the other way round.
    QTest::newRow("equal: the own player first") << 2 << 2 << 2 << "2,1";
}

void tst_MatchStore::decidedMatchPlaces()
{
    QFETCH(int, chair);
    QFETCH(int, own);
    QFETCH(int, other);
    QFETCH(QString, places);
    Relay relay(7, "rstMULTITABLEON");
    seat(relay);
    // Only the game of the chosen chair is told its scores; the command has to follow from that
    // one record.
    ZANGame& g = relay.game(chair == 1 ? kOne : kTwo);
    g.setrealscore(SCORE_OWN_MATCH, own);
    g.setrealscore(SCORE_OPPONENT_MATCH, other);
    g.setrealscore(SCORE_MATCH_TARGET, 3);
    TestHost& host = relay.host(g.ownUserId);
    host.serverCommands.clear();
    g.Do_MatchFinish();
    // Two commands are due, in this order. The second lists the table tag as a third participant,
    // and the 0 after the places belongs to it: "11,22,-7" goes with "1,2,0". The parentheses keep
    // the macro from splitting the list at its comma.
    QCOMPARE(host.serverCommands,
             (QStringList{QStringLiteral("MatchComplete 11,22 ") + places,
                          QStringLiteral("MatchFinished 11,22,-7 ") + places + QStringLiteral(",0 3")}));
}

int main(int argc, char** argv)
{
    // Made before the test object and destroyed after it, so the application is there for as long
    // as the games run.
    QGuiApplication app(argc, argv);
    tst_MatchStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_matchstore.moc"
