// Clicks of a seated player and of a watcher: the click areas with their
// inclusive edges and their order, the cut, the discard, the play, the next
// deal, resignation and the option board.

#include "relay.h"
#include "testhost.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

// Clicks fixed pixels through ZANGame::MouseDown and judges the result by what the game leaves in
// its record and what its host collected: messages, boxes, timer calls and redraws. Cases with one
// client start from seated(), which builds a fresh game and wipes the traffic of entering. Cases
// that need both sides run over a Relay, where settle() has to be called before the other side's
// record is read. A data function fills the rows for the slot of the same name, which fetches them
// by column name. Rows pin the last pixel that hits and the first that misses.
class tst_Clicks : public QObject
{
    Q_OBJECT

private slots:
    void clickAreas_data();
    void clickAreas();
    void watcherClicks_data();
    void watcherClicks();
    void panelOptions_data();
    void panelOptions();
    void handSlots_data();
    void handSlots();
    void cutParity_data();
    void cutParity();
    void cribDiscard_data();
    void cribDiscard();
    void selectThenLay_data();
    void selectThenLay();
    void resign_data();
    void resign();
    void resignedAtTheOtherSide();
    void nextDealOnce_data();
    void nextDealOnce();
    void optionBoard_data();
    void optionBoard();
    void okOpensTheMatch_data();
    void okOpensTheMatch();

private:
    // The game keeps a plain pointer to the host, so host is declared first: members are destroyed
    // in reverse order and the game goes before the host it points to.
    std::unique_ptr<TestHost> host;
    std::unique_ptr<ZANGame> game;
    // The reference is good until the next call, which destroys the game behind it. Without a
    // second argument a plain TestHost is made.
    ZANGame& seated(int seat, std::unique_ptr<TestHost> withHost = nullptr);
    QStringList sent() const;
};

// A host whose message box runs something while it is up, as the event
// loop of a modal box would.
class BoxHost : public TestHost
{
public:
    // Runs at most once. The next message box takes it away.
    std::function<void()> duringBox;
    bool msgBox(TarrowGame& g, const QString& informative, const QString& text, int kind) override
    {
        // The base class handles the question before the callback can raise a box of its own. That
        // keeps the question at boxes.first(), where resign() looks for it, and lets it take the
        // queued answer.
        const bool answer = TestHost::msgBox(g, informative, text, kind);
        // Taken out and cleared before it runs, because the callback may open another box and so
        // come back into this function. Left in place, it would then run again inside itself. The
        // explicit nullptr is needed since a moved-from std::function has no specified content.
        auto once = std::move(duringBox);
        duringBox = nullptr;
        if (once)
            once();
        return answer;
    }
};

// Seats 1 and 2 give the players Alice (id 11) and Bob (id 22). Another number, such as the -1 and
// -2 used below, gives the watcher Kibitz with id 33. Both players are entered in either case, so
// a watcher also sees a full table.
ZANGame& tst_Clicks::seated(int seat, std::unique_ptr<TestHost> withHost)
{
    // The old game has to go before the next line replaces the host it still points to.
    game.reset();
    host = withHost ? std::move(withHost) : std::make_unique<TestHost>();
    game = std::make_unique<ZANGame>(nullptr, host.get());
    host->game = game.get();
    game->tableNumber = 7;
    // A QByteArray rather than a literal, because data() then yields a writable char buffer, which
    // lives until the end of this function.
    QByteArray nick = seat == 1 ? "Alice" : seat == 2 ? "Bob" : "Kibitz";
    const int id = seat == 1 ? 11 : seat == 2 ? 22 : 33;
    game->InitializeGame(id, nick.data(), seat, 2, 7);
    QByteArray a = "Alice", b = "Bob";
    game->UserEnter(11, a.data(), 1);
    game->UserEnter(22, b.data(), 2);
    // Entering the table causes traffic of its own. With these lists emptied, a test can compare
    // the whole list with what one click should cause. serverCommands is not emptied, which is why
    // resign() takes a copy of it first.
    host->messages.clear();
    host->boxes.clear();
    host->timerCalls.clear();
    return *game;
}

// Gives one "id:value" string for a message, in sending order, so a whole exchange can be compared
// at once. Payload bytes are left out; tests that care for them read SentMessage::data.
QStringList tst_Clicks::sent() const
{
    QStringList list;
    for (const SentMessage& m : host->messages)
        list.append(QStringLiteral("%1:%2").arg(m.msgId).arg(m.value));
    return list;
}

namespace {

void setHand(ZANGame& g, const QList<int>& cards)
{
    // The eight hand bytes are blanked first, so slots behind the last card hold kNoCard and not a
    // card of an earlier hand. The list may therefore hold eight cards at most; the callers pass
    // up to six.
    std::memset(g.record.myHand, kNoCard, 8);
    for (int i = 0; i < cards.size(); ++i)
        g.record.myHand[i] = uint8_t(cards.at(i));
    // The marks are cleared with the hand, since they go by slot and would otherwise point at
    // different cards.
    g.record.myCardCount = uint8_t(cards.size());
    std::memset(g.record.selected, 0, 6);
}

// A card byte of rank 1 (ace) .. 13 (king) and suit 0..3.
int card(int rank, int suit = 0)
{
    // The bytes run from 2 to 53: the ace of suit 0 is 2 + 0 + 0 = 2, the king of suit 3 is 2 + 48
    // + 3 = 53. Neither 0 nor 0xFF can come out, so both are free to mean "no card".
    return 2 + (rank - 1) * 4 + suit;
}

} // namespace

// --------------------------------------------------------------- areas

void tst_Clicks::clickAreas_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // The words in this column are the ones clickAreas() works out from the traces of the click,
    // so a new effect needs a branch there too.
    QTest::addColumn<QString>("effect");

    // Held as int because Qt Test wants the type of a streamed value to match its column exactly;
    // an enum value streamed directly would not fit a column of int. The int(...) casts further
    // down serve the same purpose.
    const int show = PHS_SHOW;
    // In this phase the table itself takes no click, so the rows using it see just the areas that
    // work regardless of the phase.
    const int none = PHS_PLAYWAIT;
    // The options-panel toggle, 9..74 x 442..467.
    QTest::newRow("panel left top") << none << 9 << 442 << "panel";
    QTest::newRow("panel right bottom") << none << 74 << 467 << "panel";
    QTest::newRow("panel beyond right") << none << 75 << 450 << "none";
    QTest::newRow("panel beyond bottom") << none << 40 << 468 << "none";
    QTest::newRow("left of everything") << none << 8 << 450 << "none";
    // Resign, 85..144 x 2..29.
    QTest::newRow("resign left top") << none << 85 << 2 << "resign";
    QTest::newRow("resign right bottom") << none << 144 << 29 << "resign";
    QTest::newRow("resign beyond right") << none << 145 << 10 << "none";
    QTest::newRow("resign beyond bottom") << none << 100 << 30 << "none";
    QTest::newRow("resign above") << none << 100 << 1 << "none";
    // Hand history, 530..620 x 2..29: nothing to see but no phase action.
    QTest::newRow("hand history") << show << 620 << 29 << "history";
    // Sound, 99..123 x 442..467; watchers may see, 129..155 x 442..466.
    QTest::newRow("sound left") << none << 99 << 442 << "sound";
    QTest::newRow("sound right bottom") << none << 123 << 467 << "sound";
    // 126 lies in the gap between the last sound pixel, 123, and the first watchers pixel, 129.
    QTest::newRow("between sound and watchers") << none << 126 << 450 << "none";
    QTest::newRow("watchers left") << none << 129 << 442 << "watchers";
    QTest::newRow("watchers right bottom") << none << 155 << 466 << "watchers";
    // The watchers area ends one pixel higher than the sound area beside it: y = 467 still hits
    // sound but misses here.
    QTest::newRow("watchers beyond bottom") << none << 140 << 467 << "none";
    QTest::newRow("watchers beyond right") << none << 156 << 450 << "none";
    // The deck (304..388 x 310..330) and continue (384..468): the deck wins
    // where they overlap.
    QTest::newRow("cut deck left top") << int(PHS_CUT) << 304 << 310 << "deck";
    QTest::newRow("cut deck right bottom") << int(PHS_CUT) << 388 << 330 << "deck";
    // One pixel left of the deck. The deck rows in this phase use its opposite corners, 304 x 310
    // and 388 x 330.
    QTest::newRow("cut beyond deck") << int(PHS_CUT) << 303 << 320 << "none";
    QTest::newRow("cut below deck") << int(PHS_CUT) << 350 << 331 << "none";
    QTest::newRow("shown deck again") << int(PHS_CUTSHOWN) << 350 << 320 << "deck";
    // 386 lies in both areas, deck 304..388 and continue 384..468, so this row depends on the
    // order in which they are tested. 389 in the next row is the first pixel that belongs to
    // continue alone.
    QTest::newRow("shown overlap is the deck") << int(PHS_CUTSHOWN) << 386 << 320 << "deck";
    QTest::newRow("shown continue") << int(PHS_CUTSHOWN) << 389 << 320 << "continue";
    QTest::newRow("shown continue right bottom") << int(PHS_CUTSHOWN) << 468 << 330 << "continue";
    QTest::newRow("shown beyond continue") << int(PHS_CUTSHOWN) << 469 << 320 << "none";
    QTest::newRow("done overlap is the deck") << int(PHS_CUTDONE) << 384 << 310 << "deck";
    QTest::newRow("done continue") << int(PHS_CUTDONE) << 400 << 310 << "continue";
    // To the crib, 291..397 x 284..308 (two cards selected).
    QTest::newRow("crib left top") << int(PHS_DISCARD) << 291 << 284 << "crib";
    QTest::newRow("crib right bottom") << int(PHS_DISCARD) << 397 << 308 << "crib";
    QTest::newRow("crib beyond right") << int(PHS_DISCARD) << 398 << 290 << "none";
    QTest::newRow("crib above") << int(PHS_DISCARD) << 300 << 283 << "none";
    // Next deal, 339..423 x 405..435.
    QTest::newRow("next deal left top") << show << 339 << 405 << "nextdeal";
    QTest::newRow("next deal right bottom") << show << 423 << 435 << "nextdeal";
    QTest::newRow("next deal beyond right") << show << 424 << 420 << "none";
    QTest::newRow("next deal left of it") << show << 338 << 420 << "none";
    // The time-out prompt: take the win 324..390 x 333..363, wait on
    // 390..456 x 333..351; x = 390 takes the win.
    QTest::newRow("take win left top") << int(PHS_TIMEOUTOFFER) << 324 << 333 << "takewin";
    QTest::newRow("take win at 390") << int(PHS_TIMEOUTOFFER) << 390 << 340 << "takewin";
    // y = 363 is reached by this button only; the one beside it ends at 351.
    QTest::newRow("take win bottom") << int(PHS_TIMEOUTOFFER) << 350 << 363 << "takewin";
    QTest::newRow("wait on") << int(PHS_TIMEOUTOFFER) << 391 << 333 << "waiton";
    QTest::newRow("wait on right bottom") << int(PHS_TIMEOUTOFFER) << 456 << 351 << "waiton";
    QTest::newRow("wait on is 18 high") << int(PHS_TIMEOUTOFFER) << 420 << 352 << "none";
    QTest::newRow("prompt beyond right") << int(PHS_TIMEOUTOFFER) << 457 << 340 << "none";
    // Phases that take no click.
    QTest::newRow("waiting ignores the deck") << int(PHS_PLAYWAIT) << 350 << 320 << "none";
    QTest::newRow("stopped ignores next deal") << int(PHS_STOPPED) << 380 << 420 << "none";
    QTest::newRow("options wait ignores OK") << int(PHS_OPTIONSWAIT) << 360 << 340 << "none";
}

void tst_Clicks::clickAreas()
{
    QFETCH(int, phase);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, effect);

    ZANGame& g = seated(1);
    g.record.myPhase = phase;
    g.record.opponentPhase = PHS_CUTSHOWN;
    // Six cards with two marked are what the crib area needs: with another number of marks a click
    // there gives nothing, as cribDiscard() shows.
    setHand(g, {card(1), card(5), card(7), card(9), card(11), card(13)});
    g.record.selected[0] = g.record.selected[1] = 1;
    // The prompt lies over a running play. The push leaves myPhase itself at PHS_TIMEOUTOFFER,
    // which the "none" rows of that phase rely on at the end.
    if (phase == PHS_TIMEOUTOFFER)
        g.pushGamePhase(PHS_PLAY);
    // Panel and sound leave no message, so they are recognised by comparing with the state before
    // the click.
    const bool panelBefore = g.playOptionsShown;
    const bool soundBefore = g.soundOn;
    // Answers the resignation question with no. The click then shows up as a box and nothing more,
    // and the game goes on.
    host->boxAnswers.enqueue(false);

    g.MouseDown(x, y, 1);

    // The chain names the first trace it finds. Boxes come first, and a box that is not the hand
    // history counts as the resignation question. If nothing matches, the click had no visible
    // effect and "none" remains.
    QString seen = QStringLiteral("none");
    auto has = [&](int id) { return !host->messagesWithId(id).isEmpty(); };
    if (!host->boxes.isEmpty())
        seen = host->boxes.first().text == QLatin1String("Hand History") ? QStringLiteral("history")
                                                                           : QStringLiteral("resign");
    else if (g.playOptionsShown != panelBefore)
        seen = QStringLiteral("panel");
    else if (g.soundOn != soundBefore)
        seen = QStringLiteral("sound");
    else if (has(MSG_UPDATEVIEWCARDS))
        seen = QStringLiteral("watchers");
    else if (has(MSG_CARDDRAWN))
        seen = QStringLiteral("deck");
    else if (has(MSG_CARDDRAWNCONTINUE))
        seen = QStringLiteral("continue");
    else if (has(MSG_ADDTOCRIB))
        seen = QStringLiteral("crib");
    else if (has(MSG_NEWDEAL))
        seen = QStringLiteral("nextdeal");
    else if (has(MSG_ACCEPT_TIMEOUT_RESIGN))
        seen = QStringLiteral("takewin");
    else if (has(MSG_REJECT_TIMEOUT_RESIGN))
        seen = QStringLiteral("waiton");
    QCOMPARE(seen, effect);
    // A click that misses must also leave the phase alone. The excepted phases are judged by the
    // effect word only.
    if (effect == QLatin1String("none") && phase != PHS_CUT && phase != PHS_OPTIONS && phase != PHS_SHOW)
        QCOMPARE(g.record.myPhase, phase);
}

void tst_Clicks::watcherClicks_data()
{
    // The pixels are ones that clickAreas_data() uses or that lie inside its areas, so a "none"
    // here comes from the seat and not from a miss.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("effect");
    QTest::newRow("panel toggle") << 9 << 442 << "panel";
    QTest::newRow("sound") << 123 << 467 << "sound";
    QTest::newRow("resign is no watcher's") << 100 << 10 << "none";
    QTest::newRow("hand history is no watcher's") << 560 << 10 << "none";
    QTest::newRow("watchers may see is no watcher's") << 140 << 450 << "none";
    QTest::newRow("left edge") << 8 << 450 << "none";
}

void tst_Clicks::watcherClicks()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, effect);
    ZANGame& g = seated(-1);
    const bool panelBefore = g.playOptionsShown;
    const bool soundBefore = g.soundOn;
    // Kept apart from the effect word, because a flipped watchersSeeHands would otherwise pass
    // unseen as "none".
    const bool seeBefore = g.watchersSeeHands;
    g.MouseDown(x, y, 1);
    QString seen = QStringLiteral("none");
    if (g.playOptionsShown != panelBefore)
        seen = QStringLiteral("panel");
    else if (g.soundOn != soundBefore)
        seen = QStringLiteral("sound");
    QCOMPARE(seen, effect);
    QCOMPARE(g.watchersSeeHands, seeBefore);
    // Holds for the rows with an effect too: a watcher's panel and sound switches stay local and
    // send nothing to the table.
    QVERIFY(host->boxes.isEmpty());
    QVERIFY(host->messages.isEmpty());
}

void tst_Clicks::panelOptions_data()
{
    QTest::addColumn<bool>("watcher");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("option");
    // The rows are doubled for both kinds of seat, since these options belong to the viewer and
    // must work alike for a player and a watcher.
    for (bool watcher : {false, true}) {
        const QByteArray who = watcher ? "watcher " : "player ";
        QTest::newRow(who + "backgrounds") << watcher << true << 394 << 264 << "backgrounds";
        QTest::newRow(who + "play points") << watcher << true << 409 << 219 << "playpoints";
        // Only five pixels separate this hit at y = 244 from the next row's at 239, so the pair
        // checks that neighbouring marks are told apart.
        QTest::newRow(who + "own show") << watcher << true << 400 << 244 << "ownshow";
        QTest::newRow(who + "own play") << watcher << true << 400 << 239 << "ownplay";
        // x = 409 is a hit in the play points row, so 410 is the first column past the marks.
        QTest::newRow(who + "beyond the mark") << watcher << true << 410 << 264 << "none";
        QTest::newRow(who + "between rows") << watcher << true << 400 << 220 << "none";
        // The pixel of the backgrounds row again, now with the panel hidden: marks that are not
        // shown must not react.
        QTest::newRow(who + "panel hidden") << watcher << false << 394 << 264 << "none";
    }
}

void tst_Clicks::panelOptions()
{
    QFETCH(bool, watcher);
    QFETCH(bool, shown);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, option);
    // The watcher sits at -2 here and at -1 in watcherClicks(), so both negative seats are tried.
    ZANGame& g = seated(watcher ? -2 : 2);
    g.record.myPhase = PHS_PLAYWAIT;
    g.playOptionsShown = shown;
    const bool backgrounds = g.contrastBackgrounds;
    const bool playPoints = g.showPlayPoints;
    // The two stagger settings are numbers 0 and 1, not bools, so a toggle is recognised below as
    // 1 minus the old value.
    const int ownShow = g.staggerOwnCrib;
    const int ownPlay = g.staggerOwnPlayed;
    const int draws = g.drawCount;
    g.MouseDown(x, y, 1);
    // All four settings are compared in each row, so a click that flips the right option but
    // disturbs another one fails as well.
    QCOMPARE(g.contrastBackgrounds != backgrounds, option == QLatin1String("backgrounds"));
    QCOMPARE(g.showPlayPoints != playPoints, option == QLatin1String("playpoints"));
    QCOMPARE(g.staggerOwnCrib == 1 - ownShow, option == QLatin1String("ownshow"));
    QCOMPARE(g.staggerOwnPlayed == 1 - ownPlay, option == QLatin1String("ownplay"));
    // Only a hit has to redraw. Nothing is demanded of a miss.
    if (option != QLatin1String("none"))
        QVERIFY(g.drawCount > draws);
}

void tst_Clicks::handSlots_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("slot");
    // Four cards: 278..414 x 323..423.
    QTest::newRow("four, left edge") << 4 << 278 << 323 << 0;
    // A hand of n cards is (n - 1) * 22 + 70 wide and centred on 346. Four cards take 136 pixels
    // from 278, so x = 300 is (300 - 278) / 22 = slot 1.
    QTest::newRow("four, x 300") << 4 << 300 << 400 << 1;
    // (400 - 278) / 22 would be 5, but the last card shows its full width of 70, so everything
    // from its left edge on counts as slot 3.
    QTest::newRow("four, x 400 is the last") << 4 << 400 << 400 << 3;
    QTest::newRow("four, right edge") << 4 << 414 << 423 << 3;
    QTest::newRow("four, beyond right") << 4 << 415 << 400 << -1;
    QTest::newRow("four, left of it") << 4 << 277 << 400 << -1;
    // A marked card is drawn raised, yet the hit area keeps its top at 323 for every slot.
    QTest::newRow("four, raised card is not hit above 323") << 4 << 300 << 322 << -1;
    QTest::newRow("four, below") << 4 << 300 << 424 << -1;
    // One card: 311..381.
    QTest::newRow("one, anywhere on it") << 1 << 380 << 350 << 0;
    QTest::newRow("one, left edge") << 1 << 311 << 350 << 0;
    QTest::newRow("one, beyond") << 1 << 382 << 350 << -1;
    // Six cards: 256..436.
    QTest::newRow("six, slot 4") << 6 << 256 + 4 * 22 << 330 << 4;
    QTest::newRow("six, last card whole") << 6 << 436 << 330 << 5;
    QTest::newRow("six, beyond") << 6 << 437 << 330 << -1;
    // An empty hand has no slot, even at the centre pixel where a single card would lie.
    QTest::newRow("none") << 0 << 346 << 350 << -1;
}

void tst_Clicks::handSlots()
{
    QFETCH(int, cards);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, slot);
    ZANGame& g = seated(1);
    QList<int> hand;
    for (int i = 0; i < cards; ++i)
        hand.append(card(i + 1));
    setHand(g, hand);
    // Asked directly first, then again through MouseDown, so a failure tells whether the slot
    // arithmetic or the click handling is at fault.
    QCOMPARE(g.handSlotAt(x, y), slot);
    // In the discard a hit toggles that card's mark, nothing else.
    g.record.myPhase = PHS_DISCARD;
    g.MouseDown(x, y, 1);
    // With slot -1 no index matches, so a miss demands that all six marks stay 0.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(g.record.selected[i]), i == slot ? 1 : 0);
}

// ------------------------------------------------------------------ cut

void tst_Clicks::cutParity_data()
{
    QTest::addColumn<int>("chair");
    // A normal draw uses up two of these numbers, r for the rank and then s for the suit.
    QTest::addColumn<QList<quint32>>("random");
    QTest::addColumn<int>("opponentCard");
    QTest::addColumn<int>("expected");
    // The flag belongs to the seated side: 0 means that it deals itself, 1 that the other side
    // does.
    QTest::addColumn<int>("opponentIsDealer"); // -1: not decided yet

    // Chair 1: 2 + 8 (r mod 7) + s; chair 2: 6 + 8 (r mod 6) + s.
    QTest::newRow("chair 1, ace of clubs") << 1 << QList<quint32>{0, 0} << 0 << 2 << -1;
    // 2 + 8 * 6 = 50 is the king of suit 0. The second number, 7, is reduced to suit 3, which
    // gives 53.
    QTest::newRow("chair 1, king of spades") << 1 << QList<quint32>{6, 7} << 0 << 53 << -1;
    // 9 mod 7 is 2, so the card is 2 + 8 * 2 + 1 = 19.
    QTest::newRow("chair 1, r wraps at 7") << 1 << QList<quint32>{7 + 2, 1} << 0 << 2 + 16 + 1 << -1;
    QTest::newRow("chair 2, two of clubs") << 2 << QList<quint32>{0, 0} << 0 << 6 << -1;
    QTest::newRow("chair 2, queen of spades") << 2 << QList<quint32>{5, 3} << 0 << 6 + 40 + 3 << -1;
    // 6 mod 6 is 0, so the rank falls back to the two, and suit 2 makes it 6 + 2 = 8.
    QTest::newRow("chair 2, r wraps at 6") << 2 << QList<quint32>{6, 2} << 0 << 8 << -1;
    // With the other card known the deal is decided here: the lower deals.
    QTest::newRow("chair 1 lower deals") << 1 << QList<quint32>{0, 0} << card(2) << 2 << 0;
    // r = 6 gives 50, above the opponent's two (6), so the opponent has the lower card and deals.
    QTest::newRow("chair 1 higher") << 1 << QList<quint32>{6, 0} << card(2) << 50 << 1;
    // The opponent's three is 10 and the drawn two is 6, so the own side deals.
    QTest::newRow("chair 2 lower deals") << 2 << QList<quint32>{0, 0} << card(3) << 6 << 0;
    // A foreign client's card of the same rank: drawn again until it differs.
    QTest::newRow("tie drawn again") << 1 << QList<quint32>{0, 0, 1, 40} << card(1, 2) << 2 + 40 << 1;
}

void tst_Clicks::cutParity()
{
    QFETCH(int, chair);
    QFETCH(QList<quint32>, random);
    QFETCH(int, opponentCard);
    QFETCH(int, expected);
    QFETCH(int, opponentIsDealer);
    ZANGame& g = seated(chair);
    g.record.myPhase = g.record.opponentPhase = PHS_CUT;
    // 0 means that the other side has not cut yet; the lowest real card byte is 2.
    g.record.opponentCutCard = uint8_t(opponentCard);
    // 7 is neither of the flag's real values, so a row expecting -1 can prove that the flag was
    // not written at all.
    g.record.opponentIsDealer = 7;
    host->scriptRandom(random);
    g.MouseDown(350, 320, 1);
    QCOMPARE(int(g.record.myCutCard), expected);
    QCOMPARE(int(g.record.myPhase), int(PHS_CUTSHOWN));
    // The whole list is compared: a redraw after a tie must not announce the rejected card.
    QCOMPARE(sent(), QStringList{QStringLiteral("%1:%2").arg(MSG_CARDDRAWN).arg(expected)});
    QCOMPARE(int(g.record.opponentIsDealer), opponentIsDealer == -1 ? 7 : opponentIsDealer);
    // Counted from 0, chair 1 draws even ranks (ace, three .. king, seven of them) and chair 2 odd
    // ones (two, four .. queen, six of them). Two clients that keep to this can never cut the same
    // rank, so no tie has to be settled between them. The row with the tie passes too: 42 gives
    // rank 10.
    const int rank = (expected - 2) / 4;
    QCOMPARE(rank % 2, chair == 1 ? 0 : 1);
}

// -------------------------------------------------------------- discard

void tst_Clicks::cribDiscard_data()
{
    QTest::addColumn<int>("chair");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<bool>("opponentDone");
    QTest::addColumn<bool>("given");
    QTest::newRow("chair 1, two") << 1 << QList<int>{1, 4} << false << true;
    QTest::newRow("chair 2, two") << 2 << QList<int>{0, 5} << false << true;
    QTest::newRow("chair 1, two, opponent done: the play starts") << 1 << QList<int>{2, 3} << true << true;
    QTest::newRow("chair 2, two, opponent done: the play starts") << 2 << QList<int>{2, 3} << true << true;
    QTest::newRow("one") << 1 << QList<int>{3} << false << false;
    QTest::newRow("three") << 2 << QList<int>{0, 1, 2} << false << false;
    QTest::newRow("none") << 1 << QList<int>{} << false << false;
}

void tst_Clicks::cribDiscard()
{
    QFETCH(int, chair);
    QFETCH(QList<int>, marks);
    QFETCH(bool, opponentDone);
    QFETCH(bool, given);
    ZANGame& g = seated(chair);
    // Six different ranks, bytes 2, 10, 18, 30, 38 and 46, so the cards can be followed by value
    // once the hand closes up.
    const QList<int> hand{card(1), card(3), card(5), card(8), card(10), card(12)};
    setHand(g, hand);
    std::memset(g.record.opponentHand, kNoCard, 8);
    g.record.myPhase = g.record.opponentPhase = PHS_DISCARD;
    // Starts non-zero so that the closing MSG_BUTTONS with value 0 reports a real change.
    g.record.myButtons = 0x08;
    // The start card is expected from deck[12], the entry just below this position. card(6, 1) is
    // 23, which is not in either hand.
    g.record.deckPosition = 13;
    g.record.deck[12] = uint8_t(card(6, 1));
    g.record.opponentIsDealer = 1;
    // The other side has already given its pair: two cards lie in the crib and four remain in its
    // hand. The own pair is then the last thing missing before the play.
    if (opponentDone) {
        g.record.opponentPhase = PHS_DISCARDED;
        g.record.cribCount = 2;
        for (int i = 0; i < 4; ++i)
            g.record.opponentHand[i] = uint8_t(card(2 + i, 3));
    }
    // Only the marks are set here; selectedCount is left to the click to work out.
    for (int m : marks)
        g.record.selected[m] = 1;

    g.MouseDown(340, 295, 1);

    if (!given) {
        QVERIFY(host->messages.isEmpty());
        QCOMPARE(int(g.record.myPhase), int(PHS_DISCARD));
        QCOMPARE(int(g.record.myCardCount), 6);
        // The click counts the marks even when it then refuses the discard, so the count must
        // follow the row: 1, 3 or 0.
        QCOMPARE(int(g.record.selectedCount), marks.size());
        return;
    }
    const int a = hand.at(marks.at(0));
    const int b = hand.at(marks.at(1));
    // The crib has fixed places for the chairs: chair 1 fills 0 and 1, chair 2 fills 2 and 3. Both
    // sides thus build the same crib whoever discards first.
    const int base = 2 * chair - 2;
    QCOMPARE(int(g.record.crib[base]), a);
    QCOMPARE(int(g.record.crib[base + 1]), b);
    QCOMPARE(int(g.record.myCribPair[0]), a);
    QCOMPARE(int(g.record.myCribPair[1]), b);
    QCOMPARE(int(g.record.cribCount), opponentDone ? 4 : 2);
    QCOMPARE(int(g.record.myCardCount), 4);
    // The four cards left must move up without changing order. Marks 1 and 4 give away 10 and 38,
    // so the hand becomes 2, 18, 30, 46, with 0xFF in the last two slots.
    QList<int> kept;
    for (int c : hand) {
        if (c != a && c != b)
            kept.append(c);
    }
    for (int i = 0; i < 4; ++i)
        QCOMPARE(int(g.record.myHand[i]), kept.at(i));
    QCOMPARE(int(g.record.myHand[4]), 0xFF);
    QCOMPARE(int(g.record.myHand[5]), 0xFF);
    const auto cards = host->messagesWithId(MSG_SENDINGMYCARDS);
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.at(0).value, 4);
    // The value counts four cards, but the payload is the full eight-byte hand, blanks included.
    QCOMPARE(cards.at(0).data.size(), 8);
    const auto crib = host->messagesWithId(MSG_ADDTOCRIB);
    QCOMPARE(crib.size(), 1);
    QCOMPARE(crib.at(0).value, 2);
    QCOMPARE(crib.at(0).data, QByteArray() + char(a) + char(b));
    // The order is fixed: the reduced hand, then the pair, and the buttons last. When the play
    // starts at once, the start card has to go out between them.
    QCOMPARE(host->messages.first().msgId, int(MSG_SENDINGMYCARDS));
    QCOMPARE(host->messages.at(1).msgId, int(MSG_ADDTOCRIB));
    QCOMPARE(host->messages.last().msgId, int(MSG_BUTTONS));
    QCOMPARE(host->messages.last().value, 0);
    // The dealer's "doing the crib" that comes after the pair was given (the
    // deal had arrived in an earlier poll) leaves the given pair alone: no
    // second discard opens.
    const QByteArray before(reinterpret_cast<const char*>(&g.record), int(sizeof g.record));
    // This local hides the member function sent() for the rest of the test.
    const int sent = host->messages.size();
    // Sent under the other player's id, 22 for chair 1 and 11 for chair 2, as it would come from
    // the table.
    g.GetGameMsg(chair == 1 ? 22 : 11, MSG_DOINGCRIB, 0, nullptr, 0);
    // Comparing the raw bytes of the record catches a change in any field, not just in the phase
    // or the hand.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&g.record), int(sizeof g.record)), before);
    QCOMPARE(host->messages.size(), sent);
    if (opponentDone) {
        // The non-dealer plays first and turns the start card.
        QCOMPARE(int(g.record.myPhase), int(PHS_PLAY));
        QCOMPARE(int(g.record.opponentPhase), int(PHS_PLAYWAIT));
        QCOMPARE(int(g.record.starterCard), card(6, 1));
        // The cards for the show are counted apart from myCardCount, because that count goes down
        // as cards are laid.
        QCOMPARE(int(g.record.myShowCount), 4);
        QCOMPARE(host->messagesWithId(MSG_STARTCARD).size(), 1);
    } else {
        // With the other pair still missing the side only waits, and no start card may be turned.
        QCOMPARE(int(g.record.myPhase), int(PHS_DISCARDED));
        QVERIFY(host->messagesWithId(MSG_STARTCARD).isEmpty());
    }
}

// ----------------------------------------------------------------- play

void tst_Clicks::selectThenLay_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("hand");
    QTest::addColumn<QList<int>>("clicks"); // slots clicked in order
    QTest::addColumn<int>("laid");          // card laid, 0 for none
    QTest::addColumn<int>("selectedAfter"); // slot selected afterwards, -1 none

    // The count may not pass 31. From 25 the six makes exactly 31, while the king, worth ten,
    // would make 35.
    const QList<int> sixKing{card(6), card(13)};
    QTest::newRow("king does not fit at 25") << 25 << sixKing << QList<int>{1} << 0 << -1;
    QTest::newRow("six selected") << 25 << sixKing << QList<int>{0} << 0 << 0;
    QTest::newRow("six selected then laid: 31") << 25 << sixKing << QList<int>{0, 0} << card(6) << -1;
    // A card that cannot be laid is ignored altogether: clicking it must not even clear the mark
    // on the six.
    QTest::newRow("king does not take the selection") << 25 << sixKing << QList<int>{0, 1} << 0 << 0;
    const QList<int> three{card(2), card(4), card(9)};
    QTest::newRow("selection moves") << 0 << three << QList<int>{0, 2} << 0 << 2;
    // The first click on slot 2 only moves the mark there. The second click, on the marked card,
    // lays it.
    QTest::newRow("moved selection is laid") << 0 << three << QList<int>{0, 2, 2} << card(9) << -1;
}

void tst_Clicks::selectThenLay()
{
    QFETCH(int, count);
    QFETCH(QList<int>, hand);
    QFETCH(QList<int>, clicks);
    QFETCH(int, laid);
    QFETCH(int, selectedAfter);
    ZANGame& g = seated(1);
    setHand(g, hand);
    // The pile is empty even in the rows that start at 25, so the card laid must land in place 0
    // whatever the count says.
    std::memset(g.record.peggingPile, kNoCard, 8);
    g.record.peggingCount = uint8_t(count);
    g.record.myPhase = PHS_PLAY;
    g.record.opponentPhase = PHS_PLAYWAIT;
    g.record.turnPending = 1;
    for (int slot : clicks) {
        // Where the slot is drawn while the hand has its present size.
        const int n = g.record.myCardCount;
        // For two cards this is 92, so the hand starts at 346 - 46 = 300 and slot 1 is clicked at
        // 300 + 22 + 5 = 327. Five pixels in stays inside the 22 that show of a covered card.
        const int width = (n - 1) * 22 + 70;
        g.MouseDown(346 - width / 2 + slot * 22 + 5, 380, 1);
    }
    // 0 can stand for "no card laid" because no card byte has that value.
    if (!laid) {
        QVERIFY(host->messages.isEmpty());
        QCOMPARE(int(g.record.myCardCount), hand.size());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(int(g.record.selected[i]), i == selectedAfter ? 1 : 0);
        return;
    }
    // The expected count uses the game's own point function, so a six at 25 gives 31.
    QCOMPARE(int(g.record.peggingCount), count + ZANGame::CardMeld_CardPoints(uint8_t(laid)));
    QCOMPARE(int(g.record.peggingPile[0]), laid);
    QCOMPARE(int(g.record.pileByOwn[0]), 1);
    QCOMPARE(int(g.record.myCardCount), hand.size() - 1);
    QCOMPARE(int(g.record.myPhase), int(PHS_PLAYWAIT));
    QCOMPARE(int(g.record.opponentPhase), int(PHS_PLAY));
    QCOMPARE(int(g.record.turnPending), 0);
    QCOMPARE(int(g.record.lastCardSeat), 1);
    // Exactly two messages: the shortened hand first, then the move with the card as its value.
    QCOMPARE(host->messages.size(), 2);
    QCOMPARE(host->messages.at(0).msgId, int(MSG_SENDINGMYCARDS));
    QCOMPARE(host->messages.at(0).value, hand.size() - 1);
    QCOMPARE(host->messages.at(1).msgId, int(MSG_ENDMOVE));
    QCOMPARE(host->messages.at(1).value, laid);
    // Looks for a call on the move timer with 0 among the recorded ones; other timer calls may
    // stand beside it.
    QVERIFY(host->timerCalls.contains(qMakePair(unsigned(TIMER_MOVE), 0u)));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(g.record.selected[i]), 0);
}

// --------------------------------------------------------------- resign

void tst_Clicks::resign_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("overBefore");
    QTest::addColumn<bool>("overDuringBox");
    QTest::addColumn<int>("opponentMatchPoints");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("resigned");
    const int play = PHS_PLAY;
    QTest::newRow("yes") << true << play << false << false << 0 << true << true;
    QTest::newRow("no") << false << play << false << false << 0 << true << false;
    QTest::newRow("match already over: no question") << true << play << true << false << 0 << false << false;
    // The answer is yes, yet no resignation may go out: the match was decided while the question
    // was open, so it has to be looked at again after the box closes.
    QTest::newRow("match ends while the box is up") << true << play << false << true << 0 << true << false;
    // 3 is above the target of 2 that the test sets, so the match points must be left as they are.
    QTest::newRow("opponent already at the target") << true << play << false << false << 3 << true << true;
    QTest::newRow("no match opened yet: no question") << true << int(PHS_NONE) << false << false << 0 << false << false;
    QTest::newRow("a saved match asked for: no question")
        << true << int(PHS_MATCHSTART) << false << false << 0 << false << false;
    QTest::newRow("the options being set: the match is there")
        << true << int(PHS_OPTIONS) << false << false << 0 << true << true;
}

void tst_Clicks::resign()
{
    QFETCH(bool, answer);
    QFETCH(int, phase);
    QFETCH(bool, overBefore);
    QFETCH(bool, overDuringBox);
    QFETCH(int, opponentMatchPoints);
    QFETCH(bool, asked);
    QFETCH(bool, resigned);
    auto boxHost = std::make_unique<BoxHost>();
    // Taken before the move, since boxHost is empty afterwards. The object itself now belongs to
    // the host member and lives on with it.
    BoxHost* bh = boxHost.get();
    ZANGame& g = seated(1, std::move(boxHost));
    g.setrealscore(SCORE_MATCH_TARGET, 2);
    g.setrealscore(SCORE_OWN_MATCH, 1);
    g.setrealscore(SCORE_OPPONENT_MATCH, opponentMatchPoints);
    g.record.pointsToWin = 61;
    g.record.myPhase = GmPhs(phase);
    g.record.opponentPhase = PHS_PLAYWAIT;
    g.record.turnPending = 1;
    g.record.optionFlags |= OPT_MOVETIMER;
    g.record.matchOver = overBefore ? 1 : 0;
    // Entered as running, so that its absence later shows that ending the match stopped it.
    host->runningTimers.insert(TIMER_MOVE, 60000);
    bh->boxAnswers.enqueue(answer);
    if (overDuringBox) {
        // The opponent's resignation arrives while the question is open.
        bh->duringBox = [&g]() { g.GetGameMsg(22, MSG_RESIGNMATCH, 0, nullptr, 0); };
    }
    // Counted from here because building the game may already have drawn.
    const int drawsBefore = g.drawCount;
    const QStringList commandsBefore = host->serverCommands;

    g.MouseDown(100, 10, 1);

    // Asked of all rows: the click redraws even when no question is put.
    QVERIFY(g.drawCount > drawsBefore);
    if (!asked) {
        QVERIFY(host->boxes.isEmpty());
        QCOMPARE(host->serverCommands, commandsBefore);
    } else {
        QVERIFY(!host->boxes.isEmpty());
        // first() is needed because the opponent's resignation can put a second box behind the
        // question.
        QCOMPARE(host->boxes.first().informative, QStringLiteral("Are you sure you want to resign?"));
        QCOMPARE(host->boxes.first().text, QStringLiteral("Alert"));
        QCOMPARE(host->boxes.first().kind, 3);
    }
    QCOMPARE(host->messagesWithId(MSG_RESIGNMATCH).size(), resigned ? 1 : 0);
    if (overDuringBox) {
        // The opponent resigned first: the own side won and stays the winner.
        QCOMPARE(g.getrealscore(SCORE_OWN_MATCH), 2);
        // The row began at 1 to 0. The own side rises to the target of 2, and the late yes must
        // not turn the result round.
        QCOMPARE(g.getrealscore(SCORE_OPPONENT_MATCH), 0);
        QVERIFY(!host->runningTimers.contains(TIMER_MOVE));
        return;
    }
    if (!resigned) {
        QCOMPARE(int(g.record.myPhase), phase);
        QCOMPARE(int(g.record.matchOver), overBefore ? 1 : 0);
        return;
    }
    // From 1 to 0 with a target of 2, resigning sets the opponent to 2 and the own side to 0. If
    // the opponent already has 3, both numbers stay at 3 and 1, since lowering them to the target
    // would change a decided result.
    QCOMPARE(g.getrealscore(SCORE_OPPONENT_MATCH), opponentMatchPoints >= 2 ? opponentMatchPoints : 2);
    QCOMPARE(g.getrealscore(SCORE_OWN_MATCH), opponentMatchPoints >= 2 ? 1 : 0);
    // The running game is given to the opponent as well: its score becomes pointsToWin, 61 here,
    // also in the row where the match points stay.
    QCOMPARE(g.getrealscore(SCORE_OPPONENT), 61);
    QCOMPARE(int(g.record.matchOver), 1);
    QCOMPARE(int(g.record.gameOver), 1);
    QCOMPARE(int(g.record.turnPending), 0);
    QCOMPARE(int(g.record.myPhase), int(PHS_STOPPED));
    QCOMPARE(int(g.record.opponentPhase), int(PHS_STOPPED));
    QVERIFY(!host->runningTimers.contains(TIMER_MOVE));
    // Resigning again does nothing but redraw.
    host->messages.clear();
    host->boxes.clear();
    g.MouseDown(100, 10, 1);
    QVERIFY(host->messages.isEmpty());
    QVERIFY(host->boxes.isEmpty());
}

void tst_Clicks::resignedAtTheOtherSide()
{
    Relay relay;
    relay.join(11, "Alice", 1);
    relay.join(22, "Bob", 2);
    relay.settle();
    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    // The relay leaves both records as after joining, so the match is written into both by hand.
    // The phases must mirror each other: what is "my" phase for one is the opponent's for the
    // other.
    for (ZANGame* g : {&one, &two}) {
        g->setrealscore(SCORE_MATCH_TARGET, 3);
        g->record.pointsToWin = 121;
        g->record.myPhase = g == &one ? PHS_PLAY : PHS_PLAYWAIT;
        g->record.opponentPhase = g == &one ? PHS_PLAYWAIT : PHS_PLAY;
    }
    // Only Bob is asked to confirm, so only his host needs an answer.
    relay.host(22).boxAnswers.enqueue(true);
    two.MouseDown(100, 10, 1);
    relay.settle();
    // Chair 1 is told and wins the match; both sides are stopped alike.
    const auto boxes = relay.host(11).boxes;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).informative, QStringLiteral("Your opponent resigned the match"));
    QCOMPARE(boxes.at(0).text, QStringLiteral("Alert"));
    QCOMPARE(boxes.at(0).kind, 0);
    QCOMPARE(one.getrealscore(SCORE_OWN_MATCH), 3);
    // The same result seen from both chairs: what is "own" for the winner is "opponent" for the
    // one who resigned.
    QCOMPARE(two.getrealscore(SCORE_OPPONENT_MATCH), 3);
    QCOMPARE(one.getrealscore(SCORE_OWN), 121);
    QCOMPARE(two.getrealscore(SCORE_OPPONENT), 121);
    for (ZANGame* g : {&one, &two}) {
        QCOMPARE(int(g->record.matchOver), 1);
        QCOMPARE(int(g->record.myPhase), int(PHS_STOPPED));
        QCOMPARE(int(g->record.opponentPhase), int(PHS_STOPPED));
    }
    // A second resignation reaching a decided match changes nothing.
    relay.post(22, -1, MSG_RESIGNMATCH, 0, QByteArray());
    relay.settle();
    // Still the single box from before, so the repeated message was dropped without telling the
    // player again.
    QCOMPARE(relay.host(11).boxes.size(), 1);
}

// ------------------------------------------------------------ next deal

void tst_Clicks::nextDealOnce_data()
{
    QTest::addColumn<bool>("chairOneFirst");
    QTest::addColumn<bool>("clickTwice");
    // Sends the request once more from both chairs after the deal, in the order that the first
    // column gives.
    QTest::addColumn<bool>("repeatRequest");
    QTest::newRow("chair 1 first") << true << false << false;
    QTest::newRow("chair 2 first") << false << false << false;
    QTest::newRow("chair 1 first, second click twice") << true << true << false;
    QTest::newRow("chair 2 first, second click twice") << false << true << false;
    QTest::newRow("request repeated by the first") << true << false << true;
    QTest::newRow("request repeated by the second") << false << false << true;
}

void tst_Clicks::nextDealOnce()
{
    QFETCH(bool, chairOneFirst);
    QFETCH(bool, clickTwice);
    QFETCH(bool, repeatRequest);
    Relay relay;
    relay.join(11, "Alice", 1);
    relay.join(22, "Bob", 2);
    relay.settle();
    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    // The show of a deal that chair 1 dealt: chair 2 deals next.
    one.openDeck();
    relay.settle();
    one.record.opponentIsDealer = 0;
    two.record.opponentIsDealer = 1;
    for (ZANGame* g : {&one, &two}) {
        g->record.myPhase = g->record.opponentPhase = PHS_SHOW;
        // Both ready flags start at 0 on both sides. A flag left over from earlier would let the
        // first click deal alone.
        g->record.myNextDealReady = g->record.opponentNextDealReady = 0;
    }
    // Opening the deck has already caused messages; without this the counts at the end would
    // include them.
    relay.host(11).messages.clear();
    relay.host(22).messages.clear();

    ZANGame& first = chairOneFirst ? one : two;
    ZANGame& second = chairOneFirst ? two : one;
    first.MouseDown(380, 420, 1);
    first.MouseDown(380, 420, 1); // ignored: already asked
    relay.settle();
    // The request has crossed the table but nothing is dealt yet. The first side waits in
    // PHS_SHOWDONE until the second asks too.
    QCOMPARE(int(second.record.opponentNextDealReady), 1);
    QCOMPARE(int(first.record.myPhase), int(PHS_SHOWDONE));
    second.MouseDown(380, 420, 1);
    // By now both sides have asked, so this click must neither send a request nor deal again.
    if (clickTwice)
        second.MouseDown(380, 420, 1);
    relay.settle();
    // These arrive when the new deal is already on the table. Taken at face value they would mark
    // a side ready for the next deal or deal a second time.
    if (repeatRequest) {
        const int from = chairOneFirst ? 11 : 22;
        relay.post(from, -1, MSG_NEWDEAL, 0, QByteArray());
        relay.post(from == 11 ? 22 : 11, -1, MSG_NEWDEAL, 0, QByteArray());
        relay.settle();
    }

    // Chair 2 dealt once; both are at the discard with the same deck.
    QCOMPARE(relay.host(22).messagesWithId(MSG_SENDINGFIRSTDEAL).size(), 1);
    QCOMPARE(relay.host(22).messagesWithId(MSG_DOINGCRIB).size(), 1);
    // Whoever clicks first, chair 2 deals, because the deal passes on from chair 1.
    QVERIFY(relay.host(11).messagesWithId(MSG_SENDINGFIRSTDEAL).isEmpty());
    // One request from either side, however often it was clicked. The posted repeats do not count
    // here, since they go through the relay and not through a host.
    QCOMPARE(relay.host(11).messagesWithId(MSG_NEWDEAL).size() + relay.host(22).messagesWithId(MSG_NEWDEAL).size(), 2);
    QCOMPARE(int(one.record.myPhase), int(PHS_DISCARD));
    QCOMPARE(int(two.record.myPhase), int(PHS_DISCARD));
    // The dealer flags have changed places compared with the values set above.
    QCOMPARE(int(one.record.opponentIsDealer), 1);
    QCOMPARE(int(two.record.opponentIsDealer), 0);
    QCOMPARE(int(one.record.myCardCount), 6);
    // Chair 1's own six cards must be byte for byte what chair 2 holds as its opponent's hand.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(one.record.myHand), 6),
             QByteArray(reinterpret_cast<const char*>(two.record.opponentHand), 6));
    // Cleared again by the deal, so the next show needs two new clicks.
    QCOMPARE(int(one.record.myNextDealReady), 0);
    QCOMPARE(int(two.record.myNextDealReady), 0);
}

// --------------------------------------------------------- option board

void tst_Clicks::optionBoard_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("flagsBefore");
    QTest::addColumn<int>("targetBefore");
    QTest::addColumn<int>("flagsAfter");
    QTest::addColumn<int>("targetAfter");
    QTest::addColumn<int>("pointsBefore");
    QTest::addColumn<int>("points");
    // 0 means that the minutes are not checked in that row.
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QStringList>("messages");

    const int regular = int(OPT_REGULAR | OPT_SKUNK);
    const QStringList none;
    auto msg = [](int id, int value) { return QStringLiteral("%1:%2").arg(id).arg(value); };
    QTest::newRow("left of the board") << 165 << 190 << regular << 1 << regular << 1 << 121 << 121 << 0 << none;
    // 166 x 187 is the left top of this mark and the next row takes 181 x 203, its right bottom.
    // The skunk switches send nothing when clicked.
    QTest::newRow("double skunk on") << 166 << 187 << regular << 1 << int(regular | OPT_DOUBLESKUNK) << 1 << 121 << 121 << 0 << none;
    QTest::newRow("double skunk right bottom") << 181 << 203 << int(regular | OPT_DOUBLESKUNK) << 1 << regular << 1 << 121 << 121 << 0 << none;
    QTest::newRow("skunk off") << 181 << 183 << regular << 1 << int(OPT_REGULAR) << 1 << 121 << 121 << 0 << none;
    QTest::newRow("skunk beyond right") << 182 << 175 << regular << 1 << regular << 1 << 121 << 121 << 0 << none;
    QTest::newRow("61 points") << 248 << 225 << regular << 1 << regular << 1 << 121 << 61 << 0 << QStringList{msg(MSG_POINTS, 61)};
    QTest::newRow("121 points") << 294 << 209 << regular << 1 << regular << 1 << 61 << 121 << 0 << QStringList{msg(MSG_POINTS, 121)};
    // Stakes games are of 121 points: a change of the points goes to the
    // other side at once.
    QTest::newRow("stakes") << 170 << 235 << int(regular | OPT_DOUBLESKUNK) << 3 << int(OPT_SKUNK | OPT_STAKES) << 3 << 61 << 121 << 0
                            << QStringList{msg(MSG_MAXMATCH, 3), msg(MSG_POINTS, 121)};
    // Stakes replaces the regular flag and brings skunk along, even if it was off before. The
    // match length is sent although it did not change.
    QTest::newRow("stakes from no skunk") << 181 << 247 << int(OPT_REGULAR) << 1 << int(OPT_SKUNK | OPT_STAKES) << 1 << 61 << 121 << 0
                                          << QStringList{msg(MSG_MAXMATCH, 1), msg(MSG_POINTS, 121)};
    // The points are already 121, so no MSG_POINTS follows.
    QTest::newRow("stakes at 121 points") << 170 << 235 << regular << 2 << int(OPT_SKUNK | OPT_STAKES) << 2 << 121 << 121 << 0
                                          << QStringList{msg(MSG_MAXMATCH, 2)};
    QTest::newRow("regular keeps the points") << 166 << 253 << int(OPT_SKUNK | OPT_STAKES) << 2 << regular << 2 << 61 << 61 << 0
                                             << QStringList{msg(MSG_MAXMATCH, 2)};
    QTest::newRow("match length up") << 321 << 274 << regular << 1 << regular << 2 << 121 << 121 << 0 << QStringList{msg(MSG_MAXMATCH, 2)};
    QTest::newRow("match length up at 285") << 340 << 285 << regular << 5 << regular << 6 << 121 << 121 << 0 << QStringList{msg(MSG_MAXMATCH, 6)};
    // The match length runs from 1 to 24 and wraps both ways: up from 24 gives 1, down from 1
    // gives 24.
    QTest::newRow("match length up wraps") << 330 << 280 << regular << 24 << regular << 1 << 121 << 121 << 0 << QStringList{msg(MSG_MAXMATCH, 1)};
    QTest::newRow("match length down") << 330 << 290 << regular << 5 << regular << 4 << 121 << 121 << 0 << QStringList{msg(MSG_MAXMATCH, 4)};
    QTest::newRow("match length down wraps") << 340 << 296 << regular << 1 << regular << 24 << 121 << 121 << 0 << QStringList{msg(MSG_MAXMATCH, 24)};
    QTest::newRow("match length below the arrows") << 330 << 297 << regular << 5 << regular << 5 << 121 << 121 << 0 << none;
    const int timed = int(regular | OPT_MOVETIMER);
    // Turning the timer off clears the flag alone; the 2 minutes set before stay for the next
    // time.
    QTest::newRow("timer off sends nothing") << 235 << 300 << timed << 1 << regular << 1 << 121 << 121 << 2 << none;
    QTest::newRow("one minute") << 316 << 316 << regular << 1 << timed << 1 << 121 << 121 << 1 << QStringList{msg(MSG_TIMER, 1)};
    QTest::newRow("two minutes") << 368 << 300 << regular << 1 << timed << 1 << 121 << 121 << 2 << QStringList{msg(MSG_TIMER, 2)};
    QTest::newRow("three minutes") << 456 << 316 << regular << 1 << timed << 1 << 121 << 121 << 3 << QStringList{msg(MSG_TIMER, 3)};
    QTest::newRow("between the marks") << 340 << 305 << regular << 1 << regular << 1 << 121 << 121 << 2 << none;
    QTest::newRow("left of OK misses the off mark") << 290 << 318 << regular << 1 << regular << 1 << 121 << 121 << 2 << none;
}

void tst_Clicks::optionBoard()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, flagsBefore);
    QFETCH(int, targetBefore);
    QFETCH(int, flagsAfter);
    QFETCH(int, targetAfter);
    QFETCH(int, pointsBefore);
    QFETCH(int, points);
    QFETCH(int, minutes);
    QFETCH(QStringList, messages);
    ZANGame& g = seated(1);
    // Chair 1 comes to the option board simply by both players entering. The clicks below depend
    // on this phase.
    QCOMPARE(int(g.record.myPhase), int(PHS_OPTIONS));
    g.record.optionFlags = uint32_t(flagsBefore);
    g.setrealscore(SCORE_MATCH_TARGET, targetBefore);
    // Starts at 2 so that the rows for one and three minutes see a change and those that keep it
    // see it survive.
    g.record.moveTimerMinutes = 2;
    g.record.pointsToWin = uint8_t(pointsBefore);
    const int draws = g.drawCount;
    g.MouseDown(x, y, 1);
    QVERIFY(g.drawCount > draws); // every click on the board redraws
    QCOMPARE(int(g.record.optionFlags), flagsAfter);
    QCOMPARE(g.getrealscore(SCORE_MATCH_TARGET), targetAfter);
    QCOMPARE(int(g.record.pointsToWin), points);
    if (minutes)
        QCOMPARE(g.record.moveTimerMinutes, minutes);
    QCOMPARE(sent(), messages);
    // None of these marks leaves the board; that is left to OK.
    QCOMPARE(int(g.record.myPhase), int(PHS_OPTIONS));
}

void tst_Clicks::okOpensTheMatch_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("line");
    QTest::newRow("regular, skunk, no timer")
        << int(OPT_REGULAR | OPT_SKUNK) << 121 << 1 << 0
        << "Options are set to : Skunk enabled, Double Skunk not enabled, move timer is turned off, 121 points to win "
           "game, 1 points to win match. ";
    // The minutes appear as seconds in the text: 2 becomes 120.
    QTest::newRow("regular, both skunks, two minutes")
        << int(OPT_REGULAR | OPT_SKUNK | OPT_DOUBLESKUNK | OPT_MOVETIMER) << 61 << 3 << 2
        << "Options are set to : Skunk enabled, Double Skunk enabled, move timer is set to 120 seconds, 61 points to "
           "win game, 3 points to win match. ";
    QTest::newRow("no skunks")
        << int(OPT_REGULAR) << 121 << 2 << 0
        << "Options are set to : Skunk not enabled, Double Skunk not enabled, move timer is turned off, 121 points to "
           "win game, 2 points to win match. ";
    // With stakes the text names the match target as the stake and does not mention a skunk that
    // is off. It also ends without the blank that closes the regular text, which matters because
    // the lines are compared exactly.
    QTest::newRow("stakes, skunk off, two minutes")
        << int(OPT_STAKES | OPT_MOVETIMER) << 121 << 5 << 2
        << "Options are set to : 5 Stake enabled, move timer is set to 120 seconds, 121 points to win game, 5 points "
           "to win match.";
    // minutes is 1 but the timer flag is missing, and the flag decides: the text says turned off.
    QTest::newRow("stakes with skunk")
        << int(OPT_STAKES | OPT_SKUNK) << 121 << 1 << 1
        << "Options are set to : 1 Stake enabled, Skunk enabled, move timer is turned off, 121 points to win game, 1 "
           "points to win match.";
}

void tst_Clicks::okOpensTheMatch()
{
    QFETCH(int, flags);
    QFETCH(int, points);
    QFETCH(int, target);
    QFETCH(int, minutes);
    QFETCH(QString, line);
    Relay relay;
    relay.join(11, "Alice", 1);
    relay.join(22, "Bob", 2);
    relay.settle();
    ZANGame& one = relay.game(11);
    ZANGame& two = relay.game(22);
    // Flags, points and minutes are set at chair 1 only. If chair 2 has them at the end, they came
    // by message.
    one.record.optionFlags = uint32_t(flags);
    one.record.pointsToWin = uint8_t(points);
    one.setrealscore(SCORE_MATCH_TARGET, target);
    two.setrealscore(SCORE_MATCH_TARGET, target); // as told by the match-length arrows
    one.record.moveTimerMinutes = minutes;
    relay.host(11).messages.clear();

    one.MouseDown(441, 366, 1); // OK's right bottom corner
    QStringList ids;
    for (const SentMessage& m : relay.host(11).messages)
        ids.append(QString::number(m.msgId));
    // The other side has to know the options before the deal, so these three lead the list in this
    // order.
    QCOMPARE(ids.mid(0, 3), (QStringList{QString::number(MSG_TIMER), QString::number(MSG_POINTS), QString::number(MSG_OPTIONS)}));
    QCOMPARE(relay.host(11).messages.at(0).value, minutes);
    QCOMPARE(relay.host(11).messages.at(1).value, points);
    QCOMPARE(relay.host(11).messages.at(2).value, flags);
    // The deal lies somewhere between the options and this last message.
    QCOMPARE(ids.last(), QString::number(MSG_DRAWCARD));
    QVERIFY(ids.contains(QString::number(MSG_SENDINGFIRSTDEAL)));
    QCOMPARE(relay.host(11).chatLines, QStringList{QStringLiteral("Cribbage Watcher: ") + line});
    // Checked before settle(): chair 1 goes on to the cut by itself and does not wait for an
    // answer.
    QCOMPARE(int(one.record.myPhase), int(PHS_CUT));
    QCOMPARE(int(one.record.opponentPhase), int(PHS_CUT));
    QCOMPARE(int(one.record.turnPending), 1);
    QCOMPARE(int(one.record.myCardCount), 6);
    relay.settle();
    // The other side takes the options, says them in its chat, and cuts.
    QCOMPARE(int(two.record.optionFlags), flags);
    QCOMPARE(int(two.record.pointsToWin), points);
    // The minutes cross over even when the timer flag is off, as in the last row.
    QCOMPARE(two.record.moveTimerMinutes, minutes);
    // Both sides build the line from their own options, so equal text shows that the options
    // arrived whole.
    QCOMPARE(relay.host(22).chatLines, QStringList{QStringLiteral("Cribbage Watcher: ") + line});
    QCOMPARE(int(two.record.myPhase), int(PHS_CUT));
    QCOMPARE(int(two.record.myCardCount), 6);
}

int main(int argc, char** argv)
{
    // Must exist before a game is built and drawn. Declared before the test object, it is also
    // destroyed after it.
    QGuiApplication app(argc, argv);
    tst_Clicks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clicks.moc"
