// Scripted matches on the real game page, under Xvfb: two robot players
// play whole cribbage matches through the relay; the watched player's table
// is painted by the program's own host into the image provider, and the main
// window's game page shows it. At each state worth seeing the window is
// grabbed, kept as a picture in the artefacts folder, and probed: the page
// shows the canvas (every locally plain point of the canvas has its colour on
// the screen), and the table's own pixel probes, the ones the drawing test
// runs on the canvas, pass on the canvas and on the screenshot alike: the
// plates by chair, the option board, the cut for deal with its two buttons,
// the played cards, the hand fan with a
// raised card and the overlay on cards that would pass 31, the pegs over a
// table of scores through both bends, the crib box by either dealer, the
// show, the match-over box with a score past 121, and the lines naming
// players of forty characters cut to their slot. And the opponent's time-out
// question with its answers, when it is asked and after every kind of repaint
// while it waits for the answer.

#include "qmlharness.h"

#include "relay.h"
#include "robot.h"
#include "tableprobes.h"
#include "tableredraws.h"
#include "zangame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QDir>
#include <QGuiApplication>
#include <QSet>
#include <QtTest>

#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int kTable = 5;
constexpr int kAlice = 11;
constexpr int kBob = 22;

QString artefactsFolder()
{
    const QString folder = qEnvironmentVariable("ZAN_ARTEFACTS_DIR", QDir::currentPath() + "/artefacts");
    QDir().mkpath(folder);
    return folder;
}

bool near(QColor a, QColor b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// What the matches have shown so far.
struct Seen
{
    bool options = false;
    bool cut = false;
    bool play = false;
    bool show = false;
    bool matchOver = false;
    bool raised = false;
    bool past31 = false;
    bool past121 = false;
    bool crib[2] = {false, false}; // by opponentIsDealer
    // Peg scores probed on the screen, and how many shots were taken for
    // pegs in the bends.
    QSet<int> pegScores;
    int pegShots = 0;
    bool playNamesCut = false;
    bool showNamesCut = false;

    bool pegsInAllParts() const
    {
        const int parts[5][2] = {{1, 35}, {36, 40}, {41, 75}, {76, 80}, {81, 200}};
        for (const auto& part : parts) {
            bool any = false;
            for (int s : pegScores)
                any = any || (s >= part[0] && s <= part[1]);
            if (!any)
                return false;
        }
        return true;
    }
    bool shortNamesDone() const
    {
        return options && cut && play && show && matchOver && raised && past31 && past121 && crib[0] && crib[1]
               && pegsInAllParts();
    }
    QString missing() const
    {
        QStringList out;
        const struct
        {
            bool done;
            const char* name;
        } goals[] = {{options, "the option board"},
                     {cut, "the cut for deal"},
                     {play, "the play"},
                     {show, "the show"},
                     {matchOver, "the match-over box"},
                     {raised, "a raised card"},
                     {past31, "cards that would pass 31"},
                     {past121, "a score past 121"},
                     {crib[0], "the crib box by the own deal"},
                     {crib[1], "the crib box by the other's deal"},
                     {pegsInAllParts(), "pegs in every part of the track"},
                     {playNamesCut, "play headers of long names"},
                     {showNamesCut, "show lines of long names"}};
        for (const auto& g : goals) {
            if (!g.done)
                out << QLatin1String(g.name);
        }
        QList<int> scores = pegScores.values();
        std::sort(scores.begin(), scores.end());
        QStringList s;
        for (int v : scores)
            s << QString::number(v);
        return out.join(QStringLiteral(", ")) + QStringLiteral(" (peg scores probed: ") + s.join(' ') + ')';
    }
};

bool handDrawn(const ZANGame& g)
{
    return g.record.myPhase >= PHS_DISCARD && g.record.myPhase != PHS_SHOW;
}

bool cribHolds(const ZANGame& g)
{
    for (int k = 0; k < 4; ++k) {
        if (g.record.crib[k] != 0 && g.record.crib[k] != kNoCard)
            return true;
    }
    return false;
}

} // namespace

// A probe's verdict on the canvas and on the last screenshot.
#define PROBE_BOTH(probe)                                                                                              \
    do {                                                                                                               \
        const QString failed_ = both([&](const probes::TableView& view) { return (probe); });                         \
        QVERIFY2(failed_.isEmpty(), qPrintable(failed_));                                                              \
    } while (false)

class tst_MatchScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void matches();
    void timeoutQuestion_data();
    void timeoutQuestion();

private:
    std::unique_ptr<QmlShell> shell;
    ZANImageProvider* provider = nullptr; // owned by the engine
    std::unique_ptr<ZANGameHost> painter;
    QQuickItem* page = nullptr;
    // The last shot: its name, the screen and the canvas it shows.
    QString shotName;
    QImage lastScreen;
    QImage lastCanvas;
    Seen seen;

    // Where the page shows the canvas and at what scale.
    QPointF canvasOrigin() const
    {
        QQuickItem* image = QmlShell::findItem(page, "gameImage");
        return image->mapToScene(QPointF(0, 0));
    }
    qreal scaler() const { return page->property("scaler").toReal(); }

    // The window point at the middle of canvas pixel (x, y).
    QPoint windowPoint(int x, int y) const
    {
        const QPointF p = canvasOrigin() + QPointF(x + 0.5, y + 0.5) * scaler();
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    }

    // The window as it is on the screen.
    QImage grab() const { return shell->window->grabWindow(); }

    // Whether the screen shows the canvas: every canvas point on a 24-pixel
    // grid whose neighbourhood is one plain colour has that colour on the
    // screen (scaling blends only at edges). Returns the points that differ.
    QStringList differences(const QImage& screen, const QImage& canvas) const
    {
        QStringList out;
        int checked = 0;
        for (int y = 12; y < canvas.height() - 12; y += 24) {
            for (int x = 12; x < canvas.width() - 12; x += 24) {
                const QRgb c = canvas.pixel(x, y);
                bool plain = true;
                for (int dy = -3; dy <= 3 && plain; ++dy)
                    for (int dx = -3; dx <= 3 && plain; ++dx)
                        plain = canvas.pixel(x + dx, y + dy) == c;
                if (!plain)
                    continue;
                ++checked;
                const QPoint p = windowPoint(x, y);
                if (!near(screen.pixelColor(p), QColor(c)))
                    out << QStringLiteral("%1,%2").arg(x).arg(y);
            }
        }
        if (checked < 100)
            out << QStringLiteral("only %1 plain points").arg(checked);
        return out;
    }

    // Waits for the screen to show the table as painted now, keeps the
    // picture, and returns whether it shows.
    bool shot(const QString& name)
    {
        shotName = name;
        lastCanvas = provider->canvases.value(kTable).toImage();
        QStringList diff;
        // A bound that holds while a loaded machine renders the frame.
        const bool shown = QTest::qWaitFor([&] {
            lastScreen = grab();
            diff = differences(lastScreen, lastCanvas);
            return diff.isEmpty();
        }, 30000);
        lastScreen.save(artefactsFolder() + QStringLiteral("/match-%1.png").arg(name));
        lastCanvas.save(artefactsFolder() + QStringLiteral("/match-%1-canvas.png").arg(name));
        if (!shown)
            qWarning("%s: the screen differs at %s", qPrintable(name), qPrintable(diff.mid(0, 10).join(' ')));
        return shown;
    }

    // The same probe on the canvas the last shot shows and on the shot.
    QString both(const std::function<QString(const probes::TableView&)>& probe) const
    {
        const QString onCanvas = probe(probes::TableView::canvas(lastCanvas));
        if (!onCanvas.isEmpty())
            return QStringLiteral("%1, on the canvas: %2").arg(shotName, onCanvas);
        const probes::TableView screen =
            probes::TableView::screen(lastScreen, canvasOrigin(), scaler(), lastCanvas.size());
        const QString onScreen = probe(screen);
        if (!onScreen.isEmpty())
            return QStringLiteral("%1, on the screen: %2").arg(shotName, onScreen);
        return QString();
    }

    QColor at(const QImage& screen, int x, int y) const { return screen.pixelColor(windowPoint(x, y)); }

    // The pegs of the game's scores, probed, and their scores noted.
    void probePegs(const ZANGame& g)
    {
        PROBE_BOTH(probes::pegs(view, g));
        for (int slot : {SCORE_OWN, SCORE_OWN_BACK, SCORE_OPPONENT, SCORE_OPPONENT_BACK})
            seen.pegScores.insert(g.getrealscore(slot));
    }

    // Alice in chair 1, whose table the page shows, and Bob in chair 2 at
    // the relay's table, their cards drawn from sources of the seed.
    void seat(Relay& relay, const QByteArray& own, const QByteArray& other, quint32 seed);
    void playMatch(const QByteArray& own, const QByteArray& other, quint32 seed, bool longNames);
};

void tst_MatchScreens::initTestCase()
{
    QmlShell::useSoftwareRendering();
    shell = std::make_unique<QmlShell>();
    QVERIFY(shell->load(true));
    shell->redirect.standIns.remove(QStringLiteral("GameScreen.qml"));
    provider = new ZANImageProvider;
    provider->qmlRoot = shell->root();
    shell->engine->addImageProvider(QStringLiteral("zanGameImage"), provider);
    painter = std::make_unique<ZANGameHost>(provider, nullptr, ZANGameHost::LobbyLinks{});
    const int count = shell->call("createTableObject", {733, 472, kTable}).toInt();
    QCOMPARE(count, shell->pageCount());
    shell->call("moveToGame", {kTable});
    page = shell->pageAt(count - 1);
    QVERIFY(QTest::qWaitFor([&] { return shell->sceneRect(page).left() == 0.0; }, 5000));
}

void tst_MatchScreens::cleanupTestCase()
{
    shell->call("removeTableObject", {kTable});
    page = nullptr;
    QSignalSpy frames(shell->window, &QQuickWindow::frameSwapped);
    shell->window->update();
    frames.wait(2000);
    shell.reset();
    painter.reset();
}

void tst_MatchScreens::seat(Relay& relay, const QByteArray& own, const QByteArray& other, quint32 seed)
{
    relay.prepareHost = [this, seed](TestHost& host) {
        if (host.userId == kAlice)
            host.painter = painter.get();
        quint32 state = 131u * quint32(host.userId) + seed;
        host.random = [state]() mutable {
            state = state * 1664525u + 1013904223u;
            return state ^ (state >> 16);
        };
    };
    relay.join(kAlice, own, 1);
    relay.join(kBob, other, 2);
    relay.settle();
}

// One match, Alice (chair 1, watched) against Bob, on 121 points of one game;
// shots of every state not seen yet.
void tst_MatchScreens::playMatch(const QByteArray& own, const QByteArray& other, quint32 seed, bool longNames)
{
    Relay relay(kTable);
    seat(relay, own, other, seed);
    ZANGame& alice = relay.game(kAlice);
    ZANGame& bob = relay.game(kBob);
    alice.showPlayPoints = true;

    // The option board: Alice (chair 1, red) at the bottom, Bob at the top.
    QCOMPARE(int(alice.record.myPhase), int(PHS_OPTIONS));
    alice.MainDraw2();
    if (!seen.options) {
        QVERIFY(shot(QStringLiteral("options")));
        const QColor bottom = at(lastScreen, 173 + 330, 437 + 16);
        const QColor top = at(lastScreen, 173 + 330, 16);
        QVERIFY2(bottom.red() > bottom.green() && top.green() > top.red(), "the plates by chair");
        QCOMPARE(at(lastScreen, 560, 200), QColor(Qt::white));
        QCOMPARE(at(lastScreen, 160, 290), QColor(Qt::white));
        PROBE_BOTH(probes::plates(view, alice));
        PROBE_BOTH(
            probes::picture(view, alice.pic(510).toImage(), QPoint(286, 319), QStringLiteral("the board's button")));
        // Read two canvas pixels off, the probes fail: they look where they say.
        for (const QPointF off : {QPointF(0, 2), QPointF(2, 0)}) {
            const probes::TableView shifted = probes::TableView::screen(
                lastScreen, canvasOrigin() + off * scaler(), scaler(), lastCanvas.size());
            QVERIFY(!probes::plates(shifted, alice).isEmpty());
            QVERIFY(!probes::picture(shifted, alice.pic(510).toImage(), QPoint(286, 319), QString()).isEmpty());
        }
        probePegs(alice);
        seen.options = true;
    }
    // 121 points, one game: the track's every part can be reached.
    alice.MouseDown(300, 215, 1);
    alice.MouseDown(robot::kOk.x, robot::kOk.y, 1);
    relay.settle();

    std::mt19937 rng(21 + seed);
    for (int i = 0; i < 5000 && !alice.record.matchOver; ++i) {
        ZANGame& g = (rng() & 1) ? alice : bob;
        if (!robot::clickMove(g, rng))
            robot::clickMove(&g == &alice ? bob : alice, rng);
        relay.settle();
        const GameStateRecord& r = alice.record;
        // A notice over the table covers what the probes look at.
        if (!alice.noticeLines.isEmpty() || r.matchOver)
            continue;

        if (longNames) {
            if (!seen.playNamesCut && (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT)) {
                QVERIFY(shot(QStringLiteral("long-names-play")));
                int lines = 0;
                PROBE_BOTH(probes::namesCut(view, alice, &lines));
                QCOMPARE(lines, 2);
                PROBE_BOTH(probes::plates(view, alice));
                seen.playNamesCut = true;
            }
            continue;
        }

        if (!seen.cut && (r.myPhase == PHS_CUTSHOWN || r.myPhase == PHS_CUTDONE) && r.myCutCard != 0) {
            seen.cut = true;
            QVERIFY(shot(QStringLiteral("cut")));
            // The cut box's two buttons by their bottom-right corners, the
            // Continue button over the right of the Cut Cards button, and the
            // cut cards drawn so far.
            const QImage cutButton = alice.pic(523).toImage();
            const QImage continueButton = alice.pic(524).toImage();
            PROBE_BOTH(probes::picture(view, cutButton.copy(0, 0, cutButton.width() - 4, cutButton.height()),
                                       QPoint(388 - cutButton.width(), 330 - cutButton.height()),
                                       QStringLiteral("the Cut Cards button")));
            PROBE_BOTH(probes::picture(view, continueButton,
                                       QPoint(468 - continueButton.width(), 330 - continueButton.height()),
                                       QStringLiteral("the Continue button")));
            PROBE_BOTH(probes::picture(view, alice.cardPics[r.myCutCard].toImage(), QPoint(308, 200),
                                       QStringLiteral("the own cut card")));
            if (r.opponentCutCard != 0)
                PROBE_BOTH(probes::picture(view, alice.cardPics[r.opponentCutCard].toImage(), QPoint(388, 200),
                                           QStringLiteral("the other's cut card")));
            PROBE_BOTH(probes::plates(view, alice));
        }
        if (!seen.play && (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT) && r.peggingPile[1] != kNoCard) {
            seen.play = true;
            QVERIFY(shot(QStringLiteral("play")));
            // The first two cards of the play lie at x 149 and 171 (Alice's
            // own 10 pixels lower): the strip each shows of itself is its face.
            for (int k = 0; k < 2; ++k) {
                const int y = 208 + 10 * alice.staggerOwnPlayed * r.pileByOwn[k];
                PROBE_BOTH(probes::picture(view, alice.cardPics[r.peggingPile[k]].toImage(), QPoint(149 + 22 * k, y),
                                           QStringLiteral("played card %1").arg(k), true));
            }
            PROBE_BOTH(probes::hand(view, alice));
            probePegs(alice);
        }
        if (!seen.show && r.myPhase == PHS_SHOW) {
            seen.show = true;
            QVERIFY(shot(QStringLiteral("show")));
            // The own show hand at its row by the deal, the other's at the
            // other row.
            const int yOwn = r.opponentIsDealer ? 59 : 182;
            PROBE_BOTH(probes::picture(view, alice.cardPics[r.myShowHand[0]].toImage(), QPoint(140, yOwn),
                                       QStringLiteral("the own show hand's first card"), true));
            PROBE_BOTH(probes::picture(view, alice.cardPics[r.opponentShowHand[0]].toImage(),
                                       QPoint(140, r.opponentIsDealer ? 182 : 59),
                                       QStringLiteral("the other show hand's first card"), true));
            probePegs(alice);
        }
        if (!seen.raised && handDrawn(alice)) {
            bool raised = false;
            for (const probes::HandCard& h : probes::handPlaces(alice))
                raised = raised || h.raised;
            if (raised) {
                seen.raised = true;
                QVERIFY(shot(QStringLiteral("raised-card")));
                PROBE_BOTH(probes::hand(view, alice));
                PROBE_BOTH(probes::plates(view, alice));
            }
        }
        if (!seen.past31 && handDrawn(alice)) {
            int overlaid = 0;
            const QList<probes::HandCard> cards = probes::handPlaces(alice);
            for (const probes::HandCard& h : cards)
                overlaid += h.overlaid ? 1 : 0;
            // Some of the hand, not all of it, would pass 31.
            if (overlaid > 0 && overlaid < cards.size()) {
                seen.past31 = true;
                QVERIFY(shot(QStringLiteral("past-31")));
                PROBE_BOTH(probes::hand(view, alice));
            }
        }
        const int dealer = r.opponentIsDealer;
        if ((dealer == 0 || dealer == 1) && !seen.crib[dealer] && r.myPhase >= PHS_DISCARD && cribHolds(alice)) {
            seen.crib[dealer] = true;
            QVERIFY(shot(dealer == 0 ? QStringLiteral("crib-own-deal") : QStringLiteral("crib-other-deal")));
            PROBE_BOTH(probes::cribBox(view, alice));
            probePegs(alice);
        }
        // Pegs in a bend not probed yet.
        bool bend = false;
        for (int slot : {SCORE_OWN, SCORE_OWN_BACK, SCORE_OPPONENT, SCORE_OPPONENT_BACK}) {
            const int s = alice.getrealscore(slot);
            bend = bend || (((s >= 36 && s <= 40) || (s >= 76 && s <= 80)) && !seen.pegScores.contains(s));
        }
        if (bend && seen.pegShots < 12) {
            QVERIFY(shot(QStringLiteral("pegs-%1").arg(++seen.pegShots)));
            probePegs(alice);
        }
    }
    QVERIFY2(alice.record.matchOver, "the match did not end");

    alice.MainDraw2();
    const bool past = alice.getrealscore(SCORE_OWN) > 121 || alice.getrealscore(SCORE_OPPONENT) > 121;
    if (longNames) {
        QVERIFY(shot(QStringLiteral("long-names-show")));
        int lines = 0;
        PROBE_BOTH(probes::namesCut(view, alice, &lines));
        QVERIFY2(lines >= 1, "no line of the show names the winner");
        seen.showNamesCut = true;
        return;
    }
    if (seen.matchOver && (seen.past121 || !past))
        return;
    QVERIFY(shot(past ? QStringLiteral("match-over-past-121") : QStringLiteral("match-over")));
    QCOMPARE(at(lastScreen, 600, 350), QColor(0xDB, 0xC8, 0x7C));
    const QColor plate = at(lastScreen, 173 + 330, 437 + 16);
    QVERIFY(plate.red() > plate.green());
    PROBE_BOTH(probes::plates(view, alice));
    seen.matchOver = true;
    if (past) {
        PROBE_BOTH(probes::scoresPast121(view, alice));
        seen.past121 = true;
    }
}

void tst_MatchScreens::matches()
{
    // Matches of short names until every state has shown (the script is
    // fixed, so this is the same few matches on every run), then one of
    // names of forty characters, none repeating, so that a line cut shows
    // other letters where the uncut line would.
    quint32 seed = 0;
    for (; seed < 8 && !seen.shortNamesDone(); ++seed) {
        playMatch("Alice", "Bob", seed, false);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%u matches of short names showed every state", seed);
    const QByteArray longOwn("Alice_0123456789_abcdefghijklmnopqrstuvw");
    const QByteArray longOther("Bob_9876543210_ZYXWVUTSRQPONMLKJIHGFEDCB");
    QCOMPARE(longOwn.size(), 40);
    QCOMPARE(longOther.size(), 40);
    playMatch(longOwn, longOther, 100, true);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(seen.shortNamesDone() && seen.playNamesCut && seen.showNamesCut,
             qPrintable(QStringLiteral("not shown: ") + seen.missing()));
}

void tst_MatchScreens::timeoutQuestion_data()
{
    QTest::addColumn<QString>("repaint");
    for (const QString& kind : redraws::kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// Bob's move timer runs out and Alice, whose table the page shows, is asked
// whether to take the win: the question and its answers show, and show
// again after the repaint of the row.
void tst_MatchScreens::timeoutQuestion()
{
    QFETCH(QString, repaint);
    Relay relay(kTable);
    seat(relay, "Alice", "Bob", 5);
    ZANGame& alice = relay.game(kAlice);
    ZANGame& bob = relay.game(kBob);
    // A move timer of two minutes; then the match runs until Bob is on move.
    alice.MouseDown(372, 305, 1);
    alice.MouseDown(robot::kOk.x, robot::kOk.y, 1);
    relay.settle();
    std::mt19937 rng(17);
    TestHost& bobsHost = relay.host(kBob);
    for (int i = 0; i < 5000 && !bobsHost.runningTimers.contains(TIMER_MOVE) && !alice.record.matchOver; ++i) {
        ZANGame& g = (rng() & 1) ? alice : bob;
        if (!robot::clickMove(g, rng))
            robot::clickMove(&g == &alice ? bob : alice, rng);
        relay.settle();
    }
    QVERIFY2(bobsHost.runningTimers.contains(TIMER_MOVE), "Bob's move timer never ran");
    bob.OnTimerFired(TIMER_MOVE);
    relay.settle();
    QCOMPARE(int(alice.record.myPhase), int(PHS_TIMEOUTOFFER));

    QString name = QStringLiteral("timeout-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    QVERIFY(shot(name + QStringLiteral("-asked")));
    PROBE_BOTH(probes::timeoutQuestion(view, alice));
    QVERIFY(redraws::cause(repaint, relay, alice, bob));
    QCOMPARE(int(alice.record.myPhase), int(PHS_TIMEOUTOFFER));
    QVERIFY(shot(name + QStringLiteral("-repainted")));
    PROBE_BOTH(probes::timeoutQuestion(view, alice));
}

QTEST_MAIN(tst_MatchScreens)
#include "tst_matchscreens.moc"
