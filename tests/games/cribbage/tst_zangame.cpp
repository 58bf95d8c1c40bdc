// The cribbage game object on its own: construction from the game parameter,
// pictures and sounds, masked scores, the phase stack, the role, players and
// watchers coming and going, the end of a game, sending rules, the message
// log ring and the checks every incoming message passes.

#include "buildconfig.h"
#include "testhost.h"
#include "zangame.h"

#include <QGuiApplication>
#include <QImage>
#include <QUrl>
#include <QtTest>

#include <cstring>
#include <memory>

// Drives one game object through a TestHost that records what the game sends, plays, draws and
// starts, and compares those records with the game's own fields. A test gets its pair of objects
// from make(), or from seated() when the game must already know its chair, then calls the entry
// points for users and messages directly. Slots ending in _data supply rows to the test of the
// same name. The game works on its host through a raw pointer, even in its destructor, so the game
// has to go first whenever both are replaced.
class tst_ZANGame : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void parameters_data();
    void parameters();
    void picturesAreLoaded_data();
    void picturesAreLoaded();
    void cardPicturesAreColourKeyed();
    void soundOfConstruction();
    void scoresAreMasked();
    void phaseStackIsBounded();

    void initialiseSeated_data();
    void initialiseSeated();
    void initialiseAsWatcherSendsNothing();
    void nickIsCutInTheRecord();
    void playerSlots_data();
    void playerSlots();
    void watchersComeAndGo_data();
    void watchersComeAndGo();
    void arrivingWatcherGetsTheRecordFirst();
    void watcherMayNotMoveForAPlayer();
    void restorableMatchQueriesOnce();
    void chairTwoWaits();
    void chairOneStartsOnce_data();
    void chairOneStartsOnce();
    void endGame_data();
    void endGame();
    void destructorStopsTimers();

    void logRingWraps();
    void receivedIdsOutsideTheTableAreOnlyLogged_data();
    void receivedIdsOutsideTheTableAreOnlyLogged();
    void messagesFromTheOwnIdAreDropped();
    void watcherSendsNothingToTheTable();
    void watcherAsksBothPlayersForDebug();
    void setPlayerStateTakesOnlyWholeRecords();
    void peerLengthsAreChecked_data();
    void peerLengthsAreChecked();
    void opponentsCutCard_data();
    void opponentsCutCard();

    void wholeRecordCounts_data();
    void wholeRecordCounts();
    void seedPage_data();
    void seedPage();
    void hostilePeer_data();
    void hostilePeer();

private:
    // Members are destroyed in reverse order of declaration, so the game below goes before the
    // host it points to. Swapping the two lines would let the game's destructor stop timers on a
    // dead host.
    std::unique_ptr<TestHost> host;
    std::unique_ptr<ZANGame> game;
    ZANGame& make(const char* parameters = nullptr);
    ZANGame& seated(int seat, int userId = 11, const char* nick = "Alice");
    // The bytes are copied, so a result taken before a call is a snapshot that later changes to
    // the record do not touch. Several tests rely on this to show that a message was refused.
    static QByteArray bytesOf(const GameStateRecord& r)
    {
        return QByteArray(reinterpret_cast<const char*>(&r), kRecordSize);
    }
};

// Each call replaces both objects, so a reference returned by an earlier call is dead afterwards.
// Without an argument the game is given a null parameter.
ZANGame& tst_ZANGame::make(const char* parameters)
{
    // The old game must be gone before the next line destroys its host, because its destructor
    // still calls the host.
    game.reset();
    host = std::make_unique<TestHost>();
    game = std::make_unique<ZANGame>(parameters, host.get());
    // The back pointer can be set only once the game exists, so whatever the constructor asks of
    // the host happens before this line.
    host->game = game.get();
    game->tableNumber = 7;
    return *game;
}

// A seat of 1 or 2 is a chair; -1 or -2 is a watcher of that chair. The game's answers to
// InitializeGame are already in the host's lists on return, so tests that count messages either
// include them or clear the lists first.
ZANGame& tst_ZANGame::seated(int seat, int userId, const char* nick)
{
    make();
    // InitializeGame takes a writable char pointer, hence the local buffer. It ends with this
    // function, so tests that read ownNick later depend on the game holding its own copy.
    QByteArray n(nick);
    game->InitializeGame(userId, n.data(), seat, 2, 7);
    return *game;
}

// Qt Test runs this before every test function and, for tests with data, before every row, so no
// state passes from one row to the next.
void tst_ZANGame::init()
{
    // The options are the defaults: this test's store is never written.
    game.reset();
    host.reset();
}

// The words are looked for anywhere in the parameter and in exact case: "first" counts because it
// contains rst, while STK does not. The stk option adds 0x08 to the default 0x40, which gives
// 0x48.
void tst_ZANGame::parameters_data()
{
    QTest::addColumn<QByteArray>("parameters");
    // A column of its own is needed because constData() of a null QByteArray still points to an
    // empty string, so a null pointer cannot be passed on through the byte array alone.
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<int>("restorable");
    QTest::addColumn<int>("optionFlags");
    QTest::addColumn<int>("multiTable");

    QTest::newRow("null") << QByteArray() << true << 0 << 0x40 << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0 << 0x40 << 0;
    QTest::newRow("rst inside a word") << QByteArray("first") << false << 1 << 0x40 << 0;
    QTest::newRow("STK is not stk") << QByteArray("STK") << false << 0 << 0x40 << 0;
    QTest::newRow("stk") << QByteArray("-stk-") << false << 0 << 0x48 << 0;
    QTest::newRow("multi-table") << QByteArray("xMULTITABLEONx") << false << 0 << 0x40 << 1;
    QTest::newRow("all three") << QByteArray("rststkMULTITABLEON") << false << 1 << 0x48 << 1;
}

// Besides the options, this fixes the state before InitializeGame: no size, no players and no
// nick. Code that runs that early has to cope with a null ownNick.
void tst_ZANGame::parameters()
{
    QFETCH(QByteArray, parameters);
    QFETCH(bool, isNull);
    QFETCH(int, restorable);
    QFETCH(int, optionFlags);
    QFETCH(int, multiTable);
    ZANGame& g = make(isNull ? nullptr : parameters.constData());
    QCOMPARE(int(g.record.restorable), restorable);
    QCOMPARE(int(g.record.optionFlags), optionFlags);
    QCOMPARE(g.multiTable, multiTable);
    QCOMPARE(g.gameWidth, 0);
    QCOMPARE(g.gameHeight, 0);
    QCOMPARE(g.playersSeen, 0);
    QCOMPARE(g.savedHandCount, -1);
    QVERIFY(!g.ownNick);
    // Nothing is sent or drawn before the game knows its role.
    QVERIFY(host->messages.isEmpty());
    QCOMPARE(host->updates, 0);
}

void tst_ZANGame::picturesAreLoaded_data()
{
    // Every picture at the size the layout is drawn for.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    const struct
    {
        // Pictures of one size share an entry; the loops below turn each id into a row of its own,
        // named after the id, so a failure names the picture.
        QVector<int> ids;
        int width;
        int height;
    } sizes[] = {
        {{500}, 724, 472},
        {{501}, 175, 115},
        {{506}, 210, 386},
        {{521, 522}, 19, 11},
        {{523, 524}, 84, 20},
        {{527, 528, 529}, 84, 30},
        {{535}, 65, 25},
        {{536}, 59, 27},
        {{537}, 90, 27},
        {{992}, 34, 47},
        {{520}, 182, 386},
        {{530, 531}, 8, 8},
        {{532}, 210, 386},
        {{502, 505}, 68, 27},
        {{503, 504, 507}, 89, 27},
        {{517}, 146, 30},
        {{518}, 63, 18},
        {{525, 526}, 106, 24},
        {{909}, 15, 16},
        {{910}, 13, 14},
        {{911}, 15, 14},
        {{912}, 13, 15},
        {{993}, 88, 15},
        {{994}, 72, 41},
        {{995}, 31, 25},
        {{996}, 21, 18},
        {{998}, 35, 48},
        {{999}, 70, 100},
        {{1054, 1055, 1057, 1058, 1059, 1060, 1061, 1062, 1063}, 37, 75},
        {{1056}, 31, 75},
        {{508, 509}, 15, 16},
        {{991}, 69, 100},
        {{513, 514}, 26, 24},
        {{515, 516}, 24, 25},
        {{533, 534}, 15, 15},
        {{510}, 155, 47},
        {{519}, 37, 25},
        {{905, 906}, 121, 22},
        {{511, 512}, 34, 34},
        {{900, 901}, 344, 33},
        {{907, 908}, 72, 27},
    };
    for (const auto& size : sizes) {
        for (int id : size.ids)
            QTest::addRow("%d", id) << id << size.width << size.height;
    }
    // Ids 1000 to 1053 are the 54 card pictures, which the game keeps in cardPics at the index id
    // - 1000 and not in the pictures map.
    for (int c = 0; c < 54; ++c)
        QTest::addRow("card %d", c) << 1000 + c << 70 << 100;
}

void tst_ZANGame::picturesAreLoaded()
{
    QFETCH(int, id);
    QFETCH(int, width);
    QFETCH(int, height);
    ZANGame& g = make();
    // value() gives a null pixmap for an id that is not in the map, so a picture that failed to
    // load shows up as a wrong size.
    const QPixmap pic = id >= 1000 && id <= 1053 ? g.cardPics[id - 1000] : g.pictures.value(id);
    QCOMPARE(TarrowGame::PicWidth(pic), width);
    QCOMPARE(TarrowGame::PicHeight(pic), height);
    // 120 pictures in all, none missing.
    QCOMPARE(g.pictures.size() + 54, 120);
    // The map must hold 66 pictures for the total of 120, and the table above names exactly 66 ids
    // besides the cards. qAsConst keeps the loop from detaching the shared container.
    for (const QPixmap& p : qAsConst(g.pictures))
        QVERIFY(!p.isNull());
}

void tst_ZANGame::cardPicturesAreColourKeyed()
{
    ZANGame& g = make();
    // Index 2 is picture 1002, the one loaded again below with -1 for no key. Any difference at
    // the corner pixel therefore comes from the key alone.
    const QImage card = g.cardPics[2].toImage();
    QCOMPARE(qAlpha(card.pixel(0, 0)), 0);   // the key colour at the corner
    QCOMPARE(qAlpha(card.pixel(35, 50)), 255); // the face
    // Without a key nothing is transparent.
    const QImage plain = TarrowGame::LoadPic(1002, -1).toImage();
    QCOMPARE(qAlpha(plain.pixel(0, 0)), 255);
    // An id without a picture gives a null pixmap, which callers can test for.
    QVERIFY(TarrowGame::LoadPic(4242, -1).isNull());
}

void tst_ZANGame::soundOfConstruction()
{
    ZANGame& g = make();
    QCOMPARE(host->sounds, QList<int>{4005});
    g.soundOn = true;
    // Even with the sound on, a second 4005 and the id 3999 play nothing, so the list still holds
    // only the entry made by the constructor.
    g.PlayGameSound(4005);
    g.PlayGameSound(3999);
    QCOMPARE(host->sounds, QList<int>{4005});
    g.PlayGameSound(4001);
    QCOMPARE(host->sounds, (QList<int>{4005, 4001}));
    g.soundOn = false;
    g.PlayGameSound(4002);
    QCOMPARE(host->sounds.size(), 2);
}

// Scores are stored masked with scoreKey and must be read and written through the accessors; the
// valid slots are 0 to 6. Reading maskedScores directly gives the plain number only when the key
// is 0.
void tst_ZANGame::scoresAreMasked()
{
    ZANGame& g = make();
    for (int slot = 0; slot <= 6; ++slot)
        QCOMPARE(g.getrealscore(slot), 0);
    g.setrealscore(SCORE_OWN, 100);
    QCOMPARE(g.getrealscore(SCORE_OWN), 100);
    // With a key of 0 the masked and the plain value are the same, so the comparison makes sense
    // only for another key.
    if (g.scoreKey != 0)
        QVERIFY(g.maskedScores[SCORE_OWN] != 100);
    // The amount may be negative: 100 - 3 gives 97.
    g.incrementrealscore(SCORE_OWN, -3);
    QCOMPARE(g.getrealscore(SCORE_OWN), 97);
    // Slots out of range change nothing and read 0.
    g.setrealscore(7, 5);
    g.setrealscore(-1, 5);
    QCOMPARE(g.getrealscore(7), 0);
    QCOMPARE(g.getrealscore(SCORE_OWN), 97);
}

void tst_ZANGame::phaseStackIsBounded()
{
    ZANGame& g = make();
    // Three pushes more than the stack holds. They must be dropped and not written over older
    // entries, or the pops below would come back in another order.
    for (int i = 0; i < ZANGame::kPhaseStackDepth + 3; ++i)
        g.pushGamePhase(GmPhs(PHS_CUT + (i % 5)));
    QCOMPARE(g.phaseDepth, ZANGame::kPhaseStackDepth);
    for (int i = ZANGame::kPhaseStackDepth - 1; i >= 0; --i)
        QCOMPARE(int(g.popGamePhase()), int(PHS_CUT + (i % 5)));
    QCOMPARE(g.phaseDepth, 0);
    // Popping an empty stack gives PHS_NONE and leaves the depth at 0. If the depth went negative,
    // the push that follows would write in front of the array.
    QCOMPARE(int(g.popGamePhase()), int(PHS_NONE));
    QCOMPARE(g.phaseDepth, 0);
    g.pushGamePhase(PHS_PLAY);
    QCOMPARE(int(g.popGamePhase()), int(PHS_PLAY));
}

// Chair 1 starts as the dealer, so opponentIsDealer is 0 there and 1 at chair 2. The cut for the
// deal may change it later.
void tst_ZANGame::initialiseSeated_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("opponentIsDealer");
    QTest::newRow("chair 1") << 1 << 0;
    QTest::newRow("chair 2") << 2 << 1;
}

void tst_ZANGame::initialiseSeated()
{
    QFETCH(int, seat);
    QFETCH(int, opponentIsDealer);
    ZANGame& g = seated(seat);
    QCOMPARE(host->gameSizes, (QList<QPair<int, int>>{qMakePair(733, 472)}));
    QCOMPARE(g.gameWidth, 733);
    QCOMPARE(g.matchTableTag, -7);
    QCOMPARE(int(g.record.pointsToWin), 121);
    QCOMPARE(g.getrealscore(SCORE_MATCH_TARGET), 1);
    QCOMPARE(int(g.record.optionFlags), 0x41); // skunk on, double skunk off, regular
    QCOMPARE(int(g.record.opponentIsDealer), opponentIsDealer);
    QCOMPARE(int(g.record.deckCount), 52);
    QCOMPARE(int(g.record.deckPosition), 0);
    QCOMPARE(int(g.record.myPhase), int(PHS_NONE));
    // 0xFF fills the card places of the hand and the pile at the start.
    QCOMPARE(int(g.record.myHand[0]), 0xFF);
    QCOMPARE(int(g.record.peggingPile[7]), 0xFF);
    QCOMPARE(g.playerIds[0], 11);
    QCOMPARE(QByteArray(g.ownNick), QByteArray("Alice"));
    QCOMPARE(QByteArray(g.record.saverNick), QByteArray("Alice"));
    // A seated player announces itself, and the message is logged.
    QCOMPARE(host->messages.size(), 1);
    QCOMPARE(host->messages.at(0).msgId, int(MSG_BUTTONS));
    QCOMPARE(host->messages.at(0).value, 0);
    QCOMPARE(host->messages.at(0).toUser, -1);
    // A sent message is logged as its positive id and a received one as the negative. The
    // announcement is the first entry, so later tests of a seated game find their first message at
    // index 1.
    QCOMPARE(g.msgLog[0], int(MSG_BUTTONS));
    QCOMPARE(g.msgLogIndex, 1);
    // A pair in timerCalls is the timer's id and its interval; an interval of 0 stops the timer.
    QVERIFY(host->timerCalls.contains(qMakePair(107u, 0u)));
    QVERIFY(host->updates >= 1);
}

// A watcher takes the view of the chair it watches: seat -2 gives ownChair() 2 and the same dealer
// flag as a player in chair 2. It is no player, so its id 30 does not go into playerIds and slot 0
// stays 0.
void tst_ZANGame::initialiseAsWatcherSendsNothing()
{
    ZANGame& g = seated(-2, 30, "Watcher");
    QVERIFY(host->messages.isEmpty());
    QCOMPARE(g.msgLogIndex, 0);
    QCOMPARE(int(g.record.opponentIsDealer), 1);
    QCOMPARE(g.playerIds[0], 0);
    QVERIFY(!g.isSeated());
    QCOMPARE(g.ownChair(), 2);
}

void tst_ZANGame::nickIsCutInTheRecord()
{
    const QByteArray longNick(40, 'n');
    ZANGame& g = seated(1, 11, longNick.constData());
    // Reading the field as a C string also checks its end: 40 characters are cut to 27 and a zero
    // must follow, or the comparison would run on into the next field. ownNick keeps all 40.
    QCOMPARE(QByteArray(g.record.saverNick), QByteArray(27, 'n'));
    QCOMPARE(QByteArray(g.ownNick), longNick);
}

// Slots are relative to the viewer: slot 0 is the player in the viewer's own or watched chair,
// slot 1 the player opposite. Chair 2 is thus slot 0 for seats 2 and -2, and slot 1 for seats 1
// and -1.
void tst_ZANGame::playerSlots_data()
{
    QTest::addColumn<int>("ownSeat");
    QTest::addColumn<int>("chair");
    QTest::addColumn<int>("slot");
    QTest::newRow("chair 1 sees itself") << 1 << 1 << 0;
    QTest::newRow("chair 1 sees chair 2") << 1 << 2 << 1;
    QTest::newRow("chair 2 sees itself") << 2 << 2 << 0;
    QTest::newRow("chair 2 sees chair 1") << 2 << 1 << 1;
    QTest::newRow("watcher of 1 sees 1") << -1 << 1 << 0;
    QTest::newRow("watcher of 1 sees 2") << -1 << 2 << 1;
    QTest::newRow("watcher of 2 sees 2") << -2 << 2 << 0;
    QTest::newRow("watcher of 2 sees 1") << -2 << 1 << 1;
}

void tst_ZANGame::playerSlots()
{
    QFETCH(int, ownSeat);
    QFETCH(int, chair);
    QFETCH(int, slot);
    // The game's own id is 50 while user 77 enters, so even the rows for the own chair show that
    // the slot follows from the chair and not from the id.
    ZANGame& g = seated(ownSeat, 50);
    QByteArray nick("Player");
    g.UserEnter(77, nick.data(), chair);
    QCOMPARE(g.playerIds[slot], 77);
    QCOMPARE(QByteArray(g.playerNames[slot]), nick);
    QCOMPARE(g.playersSeen, 1);
    // The same nick again changes nothing but the id.
    g.UserEnter(78, nick.data(), chair);
    QCOMPARE(g.playersSeen, 1);
    QCOMPARE(g.playerIds[slot], 78);
}

void tst_ZANGame::watchersComeAndGo_data()
{
    QTest::addColumn<int>("ownSeat");
    QTest::addColumn<int>("watchedChair");
    QTest::addColumn<bool>("ownSide");
    QTest::newRow("player, own chair") << 1 << 1 << true;
    QTest::newRow("player, other chair") << 1 << 2 << false;
    QTest::newRow("watcher, same chair") << -2 << 2 << true;
    QTest::newRow("watcher, other chair") << -2 << 1 << false;
}

void tst_ZANGame::watchersComeAndGo()
{
    QFETCH(int, ownSeat);
    QFETCH(int, watchedChair);
    QFETCH(bool, ownSide);
    ZANGame& g = seated(ownSeat, 50);
    QByteArray nick("Kibitz");
    // A negative chair in UserEnter and UserExit means a watcher of that chair. Watchers are
    // counted by side, relative to the viewer as the player slots are.
    g.UserEnter(90, nick.data(), -watchedChair);
    QCOMPARE(g.watchersOwnChair, ownSide ? 1 : 0);
    QCOMPARE(g.watchersOtherChair, ownSide ? 0 : 1);
    g.UserExit(90, nick.data(), -watchedChair);
    QCOMPARE(g.watchersOwnChair, 0);
    QCOMPARE(g.watchersOtherChair, 0);
    // An exit never heard of as an entry leaves no negative count.
    g.UserExit(91, nick.data(), -watchedChair);
    QCOMPARE(g.watchersOwnChair, 0);
    QCOMPARE(g.watchersOtherChair, 0);
}

// The player in a chair serves that chair's watchers. The new watcher needs the whole record
// before the view message, so the order of the two messages is checked and not just their number.
void tst_ZANGame::arrivingWatcherGetsTheRecordFirst()
{
    ZANGame& g = seated(2);
    g.setrealscore(SCORE_OWN, 45);
    g.setrealscore(SCORE_OPPONENT, 38);
    g.setrealscore(SCORE_MATCH_TARGET, 3);
    g.watchersSeeHands = true;
    // Drops the announcement from InitializeGame, so that the two messages counted below are those
    // caused by the watcher's arrival.
    host->messages.clear();
    QByteArray nick("Kibitz");
    g.UserEnter(90, nick.data(), -2);
    QCOMPARE(host->messages.size(), 2);
    const SentMessage& first = host->messages.at(0);
    QCOMPARE(first.msgId, int(MSG_SENDINGGS));
    QCOMPARE(first.toUser, 90);
    QCOMPARE(first.data.size(), kRecordSize);
    QCOMPARE(first.data, bytesOf(g.record));
    // The scores are kept masked outside the record, so their plain values must have been written
    // into it before sending: 45 and 38 at bytes 170 and 171, and the match target 3 at byte 167.
    // The cast to uint8_t keeps bytes above 127 from reading as negative.
    QCOMPARE(int(uint8_t(first.data.at(170))), 45);
    QCOMPARE(int(uint8_t(first.data.at(171))), 38);
    QCOMPARE(int(uint8_t(first.data.at(167))), 3);
    const SentMessage& second = host->messages.at(1);
    QCOMPARE(second.msgId, int(MSG_UPDATEVIEWCARDS));
    QCOMPARE(second.toUser, -1);
    // The value packs two things: the sender's chair, here 2, and 0x100 when watchers may see the
    // hands.
    QCOMPARE(second.value, 2 + 0x100);
    // A watcher of the other chair is that chair's player's to serve.
    host->messages.clear();
    g.UserEnter(91, nick.data(), -1);
    QVERIFY(host->messages.isEmpty());
}

void tst_ZANGame::watcherMayNotMoveForAPlayer()
{
    ZANGame& g = seated(1);
    QByteArray bob("Bob"), kib("Kibitz");
    g.UserEnter(22, bob.data(), 2);
    g.UserEnter(90, kib.data(), -2);
    QVERIFY(g.isWatcherId(90));

    // The sender is judged by its id: 90 came in as a watcher, so its count of 17 is ignored and
    // the deck stays at 52.
    g.GetGameMsg(90, MSG_DECKCOUNT, 17, nullptr, 0);
    QCOMPARE(int(g.record.deckCount), 52);
    // The player's own message is heard.
    g.GetGameMsg(22, MSG_DECKCOUNT, 40, nullptr, 0);
    QCOMPARE(int(g.record.deckCount), 40);

    // Once in a chair, the former watcher is heard.
    g.UserEnter(90, kib.data(), 2);
    QVERIFY(!g.isWatcherId(90));
    g.GetGameMsg(90, MSG_DECKCOUNT, 30, nullptr, 0);
    QCOMPARE(int(g.record.deckCount), 30);

    // A watcher's exit clears it too.
    g.UserEnter(91, kib.data(), -1);
    QVERIFY(g.isWatcherId(91));
    g.UserExit(91, kib.data(), -1);
    QVERIFY(!g.isWatcherId(91));
}

// With rst in the parameter, chair 1 asks the server about a saved match once both players are
// there, instead of going to the options. The phase stays PHS_NONE after the query, where
// chairOneStartsOnce reaches PHS_OPTIONS.
void tst_ZANGame::restorableMatchQueriesOnce()
{
    make("rst");
    QByteArray alice("Alice"), bob("Bob");
    game->InitializeGame(11, alice.data(), 1, 2, 7);
    game->UserEnter(11, alice.data(), 1);
    QVERIFY(host->serverCommands.isEmpty());
    game->UserEnter(22, bob.data(), 2);
    QCOMPARE(host->serverCommands, QStringList{QStringLiteral("MatchQuery 11")});
    QVERIFY(game->matchQuerySent);
    QCOMPARE(int(game->record.myPhase), int(PHS_NONE));
    // A repeated entry sends the view again but no second query; matchQuerySent is already set by
    // then.
    game->UserEnter(22, bob.data(), 2);
    QCOMPARE(host->serverCommands.size(), 1);
    QCOMPARE(host->messagesWithId(MSG_UPDATEVIEWCARDS).size(), 2);
}

// Chair 2 never opens the options itself: when the second player arrives it goes to
// PHS_OPTIONSWAIT. Its own entry alone changes no phase.
void tst_ZANGame::chairTwoWaits()
{
    ZANGame& g = seated(2, 22, "Bob");
    QByteArray bob("Bob"), alice("Alice");
    g.UserEnter(22, bob.data(), 2);
    QCOMPARE(int(g.record.myPhase), int(PHS_NONE));
    g.UserEnter(11, alice.data(), 1);
    QCOMPARE(int(g.record.myPhase), int(PHS_OPTIONSWAIT));
    const auto views = host->messagesWithId(MSG_UPDATEVIEWCARDS);
    QCOMPARE(views.size(), 1);
    QCOMPARE(views.at(0).value, 2 + 0x100); // watchers may see hands by default
}

void tst_ZANGame::chairOneStartsOnce_data()
{
    QTest::addColumn<bool>("opponentFirst");
    QTest::newRow("own entry first") << false;
    QTest::newRow("opponent first") << true;
}

void tst_ZANGame::chairOneStartsOnce()
{
    QFETCH(bool, opponentFirst);
    ZANGame& g = seated(1);
    // Switched on before anyone enters, so that sound 4000 at the start of the game is recorded.
    // It appears once in the list below, although the opponent enters twice.
    g.soundOn = true;
    QByteArray alice("Alice"), bob("Bob");
    if (opponentFirst)
        g.UserEnter(22, bob.data(), 2);
    else
        g.UserEnter(11, alice.data(), 1);
    // One player alone starts nothing, whichever of the two comes first.
    QCOMPARE(int(g.record.myPhase), int(PHS_NONE));
    QVERIFY(host->messagesWithId(MSG_UPDATEVIEWCARDS).isEmpty());
    if (opponentFirst)
        g.UserEnter(11, alice.data(), 1);
    else
        g.UserEnter(22, bob.data(), 2);
    QCOMPARE(int(g.record.myPhase), int(PHS_OPTIONS));
    QCOMPARE(int(g.record.opponentPhase), int(PHS_OPTIONSWAIT));
    // The opponent again, same nick: seen once, the view sent again, no new start.
    g.UserEnter(22, bob.data(), 2);
    QCOMPARE(g.playersSeen, 2);
    const auto views = host->messagesWithId(MSG_UPDATEVIEWCARDS);
    QCOMPARE(views.size(), 2);
    QCOMPARE(views.at(0).value, 1 + 0x100);
    QCOMPARE(host->sounds, (QList<int>{4005, 4000}));
    QVERIFY(host->serverCommands.isEmpty());
}

void tst_ZANGame::endGame_data()
{
    QTest::addColumn<bool>("bothPresent");
    QTest::newRow("both players present") << true;
    QTest::newRow("opponent gone") << false;
}

// EndGame marks the saving of the match as started whether or not the opponent is still there, and
// sends nothing to the table in either case.
void tst_ZANGame::endGame()
{
    QFETCH(bool, bothPresent);
    ZANGame& g = seated(1);
    QByteArray alice("Alice"), bob("Bob");
    g.UserEnter(11, alice.data(), 1);
    g.UserEnter(22, bob.data(), 2);
    if (!bothPresent)
        g.UserExit(22, bob.data(), 2);
    QCOMPARE(g.playersSeen, bothPresent ? 2 : 1);
    const auto before = host->messages.size();
    g.EndGame();
    QCOMPARE(int(g.record.matchSaveStarted), 1);
    QCOMPARE(host->messages.size(), before);
}

void tst_ZANGame::destructorStopsTimers()
{
    seated(1);
    // InitializeGame has already stopped timer 107 once. Clearing the list makes sure the stops
    // found below come from the destructor.
    host->timerCalls.clear();
    host->startTimer(*game, 107, 60000); // as if the move timer ran
    // Only the game is destroyed here; the host stays alive to record what the destructor does.
    game.reset();
    QVERIFY(host->timerCalls.contains(qMakePair(104u, 0u)));
    QVERIFY(host->timerCalls.contains(qMakePair(107u, 0u)));
    QVERIFY(host->runningTimers.isEmpty());
}

void tst_ZANGame::logRingWraps()
{
    ZANGame& g = seated(1); // the announcement is entry 0
    // With the announcement at index 0, these sends fill the indexes 1 to 1,499, so the last one
    // has to bring the index back to 0.
    for (int i = 1; i < ZANGame::kMsgLogSize; ++i)
        g.Do_SendGameMsg(MSG_DECKCOUNT, i, nullptr, 0);
    // The 1,500th id went to position 1,499 and the ring is back at 0.
    QCOMPARE(g.msgLog[1499], int(MSG_DECKCOUNT));
    QCOMPARE(g.msgLogIndex, 0);
    // The oldest entry is overwritten after the wrap, and the negative sign marks the message as
    // received.
    g.GetGameMsg(22, MSG_BUTTONS, 1, nullptr, 0);
    QCOMPARE(g.msgLog[0], -int(MSG_BUTTONS));
    QCOMPARE(g.msgLogIndex, 1);
    // SaveMessages logs the negative of its argument and so takes the next place in the ring, just
    // as a received message does.
    g.SaveMessages(33);
    QCOMPARE(g.msgLog[1], -33);
}

void tst_ZANGame::receivedIdsOutsideTheTableAreOnlyLogged_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("66") << 66;
    QTest::newRow("unnamed 13") << 13;
}

void tst_ZANGame::receivedIdsOutsideTheTableAreOnlyLogged()
{
    QFETCH(int, id);
    ZANGame& g = seated(1);
    const QByteArray before = bytesOf(g.record);
    host->messages.clear();
    // The payload is as long as a whole record, so a handler that took one of these ids for a
    // record message would visibly change the record.
    QByteArray data(kRecordSize, '\x07');
    g.GetGameMsg(22, id, 5, data.data(), data.size());
    QCOMPARE(g.msgLog[1], -id);
    QCOMPARE(bytesOf(g.record), before);
    QVERIFY(host->messages.isEmpty());
}

// A message carrying the own id is dropped before it is logged: the index stays at 1, which is the
// announcement alone.
void tst_ZANGame::messagesFromTheOwnIdAreDropped()
{
    ZANGame& g = seated(1);
    g.GetGameMsg(11, MSG_DECKCOUNT, 12, nullptr, 0);
    QCOMPARE(int(g.record.deckCount), 52);
    QCOMPARE(g.msgLogIndex, 1);
}

// Both sending functions stop a watcher, the one for the table and the one for a single user, and
// a stopped message leaves no entry in the log.
void tst_ZANGame::watcherSendsNothingToTheTable()
{
    ZANGame& g = seated(-1, 30, "Watcher");
    g.Do_SendGameMsg(MSG_NEWDEAL, 0, nullptr, 0);
    g.Do_SendGameMsg2(11, MSG_NEWDEAL, 0, nullptr, 0);
    QVERIFY(host->messages.isEmpty());
    QCOMPARE(g.msgLogIndex, 0);
}

void tst_ZANGame::watcherAsksBothPlayersForDebug()
{
    ZANGame& g = seated(-1, 30, "Watcher");
    QByteArray alice("Alice"), bob("Bob");
    g.UserEnter(11, alice.data(), 1);
    g.UserEnter(22, bob.data(), 2);
    // Called by a watcher, this sends each player a request of its own. It is an exception to the
    // rule that a watcher sends nothing, and both requests are logged.
    g.SendPlayerState(0, 0, 0);
    QCOMPARE(host->messages.size(), 2);
    QCOMPARE(host->messages.at(0).toUser, 11);
    QCOMPARE(host->messages.at(0).msgId, int(MSG_DEBUGREQUEST));
    QCOMPARE(host->messages.at(1).toUser, 22);
    QCOMPARE(g.msgLog[0], 65);
    QCOMPARE(g.msgLog[1], 65);
}

void tst_ZANGame::setPlayerStateTakesOnlyWholeRecords()
{
    ZANGame& g = seated(1);
    const QByteArray before = bytesOf(g.record);
    // One byte short of a record: it must be refused whole, with one message box and no partial
    // copy.
    QByteArray data(kRecordSize - 1, '\x05');
    g.SetPlayerState(data.constData(), data.size());
    QCOMPARE(bytesOf(g.record), before);
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes.at(0).text, QStringLiteral("Incompatible Versions"));
    QCOMPARE(host->boxes.at(0).informative,
             QStringLiteral("Version Error ... All Players should leave the lobby and come back in order to play"));
    QCOMPARE(host->boxes.at(0).kind, 4);
    data = QByteArray(kRecordSize, '\0');
    data[0] = char(PHS_PLAY);
    // Fills the 52 deck places from byte 114 to 165 with the distinct cards 53 down to 2, so the
    // record being set holds a full deck. Byte 2504 after it is the deck position.
    for (int i = 0; i < 52; ++i)
        data[114 + i] = char(53 - i);
    data[2504] = 13;
    g.SetPlayerState(data.constData(), data.size());
    QCOMPARE(bytesOf(g.record), data);
    QCOMPARE(host->boxes.size(), 1);
}

// The taken column says whether the record may change. A count in the value must fit the game (at
// most 6 for a deal) and the bytes that came with it: a hand of 4 in 8 bytes is accepted, one of 6
// in 3 bytes is not.
void tst_ZANGame::peerLengthsAreChecked_data()
{
    QTest::addColumn<int>("ownSeat");
    QTest::addColumn<int>("msgId");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("len");
    QTest::addColumn<bool>("nullData");
    QTest::addColumn<bool>("taken");

    QTest::newRow("whole record to a watcher") << -1 << int(MSG_SENDINGGS) << 0 << kRecordSize << false << true;
    QTest::newRow("short record to a watcher") << -1 << int(MSG_SENDINGGS) << 0 << kRecordSize - 1 << false << false;
    QTest::newRow("long record to a watcher") << -1 << int(MSG_SENDINGGS) << 0 << kRecordSize + 1 << false << false;
    QTest::newRow("update, whole") << -1 << int(MSG_UPDATE) << 1 << kRecordSize << false << true;
    QTest::newRow("update, short") << -1 << int(MSG_UPDATE) << 1 << 100 << false << false;
    QTest::newRow("deal, whole") << 2 << int(MSG_SENDINGFIRSTDEAL) << 6 << kRecordSize << false << true;
    QTest::newRow("deal, short") << 2 << int(MSG_SENDINGFIRSTDEAL) << 6 << kRecordSize - 1 << false << false;
    QTest::newRow("deal, too many cards") << 2 << int(MSG_SENDINGFIRSTDEAL) << 7 << kRecordSize << false << false;
    QTest::newRow("deal, negative count") << 2 << int(MSG_SENDINGFIRSTDEAL) << -1 << kRecordSize << false << false;
    QTest::newRow("watcher deal, too many") << -1 << int(MSG_SENDINGFIRSTDEAL) << 9 << kRecordSize << false << false;
    QTest::newRow("hand, four") << 2 << int(MSG_SENDINGMYCARDS) << 4 << 8 << false << true;
    QTest::newRow("hand, nine cards") << 2 << int(MSG_SENDINGMYCARDS) << 9 << 9 << false << false;
    QTest::newRow("hand, fewer bytes than cards") << 2 << int(MSG_SENDINGMYCARDS) << 6 << 3 << false << false;
    QTest::newRow("hand, length without data") << 2 << int(MSG_SENDINGMYCARDS) << 4 << 8 << true << false;
    QTest::newRow("watcher hand, nine") << -1 << int(MSG_SENDINGMYCARDS) << 9 << 9 << false << false;
    QTest::newRow("deck, whole") << 2 << int(MSG_ALLCARDS) << 52 << 52 << false << true;
    QTest::newRow("deck, short") << 2 << int(MSG_ALLCARDS) << 52 << 51 << false << false;
    QTest::newRow("negative length") << -1 << int(MSG_SENDINGGS) << 0 << -5 << false << false;
}

void tst_ZANGame::peerLengthsAreChecked()
{
    QFETCH(int, ownSeat);
    QFETCH(int, msgId);
    QFETCH(int, value);
    QFETCH(int, len);
    QFETCH(bool, nullData);
    QFETCH(bool, taken);

    ZANGame& g = seated(ownSeat, 30, "Someone");
    QByteArray alice("Alice");
    g.UserEnter(11, alice.data(), 1);
    const QByteArray before = bytesOf(g.record);
    // A block of card bytes, long enough for any claimed length; as a
    // record every count in it is 3.
    QByteArray data(qMax(len, 0) + 16, '\x03');
    // The row with length -5 still passes a real block of 16 bytes, so its refusal can only come
    // from the length. In the row with null data the length claims 8 bytes that do not exist.
    g.GetGameMsg(11, msgId, value, nullData ? nullptr : data.data(), len);
    QCOMPARE(bytesOf(g.record) != before, taken);
}

// Cards run from 2 in fours by rank, so the rank is (card - 2) / 4: 2 is an ace, 6 a two, 10 and
// 11 threes, 50 a king. The lower rank deals and chair 1 wins a tie. In the undecided rows the
// expected flag is simply the starting one.
void tst_ZANGame::opponentsCutCard_data()
{
    QTest::addColumn<int>("ownSeat");
    QTest::addColumn<int>("ownCard"); // 0: not drawn yet
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("opponentIsDealer");

    // Chair 1 starts with opponentIsDealer 0, chair 2 with 1.
    QTest::newRow("own ace, other three: own deal") << 1 << 2 << 10 << 0;
    QTest::newRow("own three, other two: other deals") << 1 << 10 << 6 << 1;
    QTest::newRow("equal ranks at chair 1: own deal") << 1 << 10 << 11 << 0;
    QTest::newRow("equal ranks at chair 2: chair 1 deals") << 2 << 10 << 11 << 1;
    QTest::newRow("chair 2, own two, other king: own deal") << 2 << 6 << 50 << 0;
    QTest::newRow("own card not drawn: nothing decided") << 1 << 0 << 50 << 0;
    QTest::newRow("no card in the value: nothing decided") << 1 << 50 << 0x100 << 0;
}

void tst_ZANGame::opponentsCutCard()
{
    QFETCH(int, ownSeat);
    QFETCH(int, ownCard);
    QFETCH(int, value);
    QFETCH(int, opponentIsDealer);

    ZANGame& g = seated(ownSeat, 30, "Someone");
    QByteArray other("Other");
    // 3 - ownSeat is the other chair: 2 for chair 1 and 1 for chair 2.
    g.UserEnter(40, other.data(), 3 - ownSeat);
    // The state is set by hand as if the cut were under way; an own card of 0 means that this side
    // has not drawn yet.
    g.record.myPhase = ownCard ? PHS_CUTSHOWN : PHS_CUT;
    g.record.opponentPhase = PHS_CUT;
    g.record.myCutCard = uint8_t(ownCard);
    g.GetGameMsg(40, MSG_CARDDRAWN, value, nullptr, 0);
    QCOMPARE(int(g.record.opponentPhase), int(PHS_CUTSHOWN));
    // Only the low byte of the value is the card, so 0x100 stores 0. The opponent's phase still
    // moves on, but no dealer is chosen.
    QCOMPARE(int(g.record.opponentCutCard), value & 0xFF);
    QCOMPARE(int(g.record.opponentIsDealer), opponentIsDealer);
    // The card is not answered: the own card went out when it was drawn.
    QVERIFY(host->messagesWithId(MSG_CARDDRAWN).isEmpty());
}

// Each refused row spoils a single count in a record that is otherwise accepted, so a refusal can
// be traced to that byte. The deck position has no such limit here: 0 and 200 both pass.
void tst_ZANGame::wholeRecordCounts_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a sound record") << 113 << 6 << true;
    QTest::newRow("deck position 0, before the first deal") << 2504 << 0 << true;
    QTest::newRow("any deck position") << 2504 << 200 << true;
    QTest::newRow("nine cards in hand") << 113 << 9 << false;
    QTest::newRow("nine opponent cards") << 103 << 9 << false;
    QTest::newRow("seven selected") << 112 << 7 << false;
    QTest::newRow("five in the crib") << 193 << 5 << false;
    QTest::newRow("series past the pile") << 188 << 9 << false;
    QTest::newRow("53 cards in the deck") << 166 << 53 << false;
    QTest::newRow("eleven peg lines") << 896 << 11 << false;
    QTest::newRow("sixteen show lines") << 2475 << 16 << false;
}

void tst_ZANGame::wholeRecordCounts()
{
    QFETCH(int, offset);
    QFETCH(int, byte);
    QFETCH(bool, taken);
    ZANGame& g = seated(-1, 30, "Watcher");
    QByteArray alice("Alice");
    g.UserEnter(11, alice.data(), 1);
    QByteArray data(kRecordSize, '\0');
    // Byte 168 is peggingCount. The game's own record does not hold 12 there, so finding 12
    // afterwards means the whole record was taken.
    data[168] = 12; // a count of the play, to tell the record from the own
    data[offset] = char(byte);
    std::memset(data.data() + 196, 'L', kLineSize); // a line without its end
    g.GetGameMsg(11, MSG_SENDINGGS, 0, data.data(), data.size());
    QCOMPARE(int(g.record.peggingCount) == 12, taken);
    if (taken) {
        // A line that arrives without a terminator is not refused; its last byte becomes the zero,
        // which leaves kLineSize - 1 characters.
        QCOMPARE(QByteArray(g.record.myPegLines[0]), QByteArray(kLineSize - 1, 'L'));
        QCOMPARE(int(reinterpret_cast<const uint8_t*>(&g.record)[offset]), byte);
    }
    // The same rule for a record set directly.
    ZANGame& p = seated(1);
    p.SetPlayerState(data.constData(), data.size());
    QCOMPARE(int(p.record.peggingCount) == 12, taken);
    QCOMPARE(host->boxes.size(), taken ? 0 : 1);
}

// The number read from the page is reduced to its low byte, taken as signed, and only a positive
// result is used: 300 is 256 + 44 and gives 44, 200 becomes -56 and is refused, 256 becomes 0. A
// page without a number counts as 0.
void tst_ZANGame::seedPage_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("srand"); // the value handed to SRand; 0: reseeded
    QTest::newRow("5") << QByteArray("5") << 5;
    QTest::newRow("44") << QByteArray("44\n") << 44;
    QTest::newRow("300 has the low byte 44") << QByteArray("300") << 44;
    QTest::newRow("leading blanks and sign") << QByteArray("  +7") << 7;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("256") << QByteArray("256") << 0;
    QTest::newRow("200 is negative as a byte") << QByteArray("200") << 0;
    QTest::newRow("-3") << QByteArray("-3") << 0;
    QTest::newRow("error page") << QByteArray("<html>Not Found</html>") << 0;
    QTest::newRow("no answer") << QByteArray() << 0;
    // Only twelve characters are read: 100000000001 has the low byte 1;
    // with the thirteenth digit the number would be 1000000000012 (low byte 12).
    QTest::newRow("thirteen digits") << QByteArray("1000000000012") << 1;
}

void tst_ZANGame::seedPage()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, srand);
    ZANGame& g = seated(1);
    host->urlBody = reply;
    // A copy of the generator from before the call. The test repeats the expected steps on it and
    // then compares the two streams.
    MTRand expected = g.rng;
    g.SetRandomBuffer();
    // The page of the web server this program is built for, asked over plain HTTP.
    const QString authority = QUrl(QStringLiteral(ZAN_SITE_WEB_URL)).authority();
    QCOMPARE(host->fetched,
             QStringList{QStringLiteral("http://%1/sitepolicies/mtrand123.php?seeds=1").arg(authority)});
    QCOMPARE(host->srandCalls.size(), 1);
    // A usable seed goes to SRand alone and must leave rng untouched, so the copy is not changed
    // in this branch.
    if (srand > 0) {
        QCOMPARE(int(host->srandCalls.at(0)), srand);
    } else {
        // Without a usable seed the generator reseeds itself from its own next number, at most
        // 9999999. The copy has to make the same draw first and then take that number as its seed.
        const uint32_t s = expected.randInt(9999999u);
        expected.seed(s);
    }
    for (int i = 0; i < 5; ++i)
        QCOMPARE(g.rng.randInt(), expected.randInt());
}

void tst_ZANGame::hostilePeer_data()
{
    QTest::addColumn<int>("ownSeat");
    QTest::newRow("seated") << 2;
    QTest::newRow("watcher") << -1;
}

void tst_ZANGame::hostilePeer()
{
    // Thousands of messages with any id, value and length, each in a block
    // of exactly its length: under the sanitizers any read or write past a
    // block or the record fails the test.
    QFETCH(int, ownSeat);
    ZANGame& g = seated(ownSeat, 30, "Someone");
    QByteArray alice("Alice"), bob("Bob");
    g.UserEnter(11, alice.data(), 1);
    g.UserEnter(22, bob.data(), 2);
    // A fixed start lets a failing run be repeated with the same messages. The lowest 8 bits are
    // dropped because in a generator of this kind they repeat after short periods.
    quint32 x = 99;
    auto next = [&x]() {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    // The lengths lie on and just beside the sizes that handlers check, 8 for a hand, 52 for a
    // deck and the whole record, with one much longer block at the end.
    const int lengths[] = {0, 1, 2, 7, 8, 9, 51, 52, 53, kRecordSize - 1, kRecordSize, kRecordSize + 1, 11356};
    for (int i = 0; i < 4000; ++i) {
        const int msgId = int(next() % 70);
        // About two values in three are below 60, so they often pass as counts or cards; the rest
        // are large. One in five is lowered by 300, which makes the small ones negative.
        const int value = int(next() % 3 == 0 ? next() : next() % 60) - (next() % 5 == 0 ? 300 : 0);
        const int len = lengths[next() % (sizeof lengths / sizeof lengths[0])];
        QByteArray block(len, '\0');
        for (int b = 0; b < len; ++b)
            block[b] = char(next());
        // Both senders are seated players and neither has the own id 30, so no message is dropped
        // because of its sender and each one gets as far as its handler.
        const int from = next() % 2 ? 11 : 22;
        g.GetGameMsg(from, msgId, value, len ? block.data() : nullptr, len);
        // Checked after every message, so a broken limit is noticed at the message that caused it.
        QVERIFY(g.record.myCardCount <= 8);
        QVERIFY(g.phaseDepth >= 0 && g.phaseDepth <= ZANGame::kPhaseStackDepth);
        QVERIFY(g.msgLogIndex >= 0 && g.msgLogIndex < ZANGame::kMsgLogSize);
    }
}

int main(int argc, char** argv)
{
    // QPixmap needs a living QGuiApplication. The test object is created after it and destroyed
    // before it, together with any game that still holds pictures.
    QGuiApplication app(argc, argv);
    tst_ZANGame test;
    // The result is the number of failed tests, so the process exits with 0 only when every test
    // passes.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zangame.moc"
