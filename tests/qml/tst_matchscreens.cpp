// A scripted match on the real game page, under Xvfb: two robot players
// play a whole cribbage match through the relay; the watched player's table
// is painted by the program's own host into the image provider, and the main
// window's game page shows it. At the option board, the play, the show and
// the match-over box the window is grabbed, kept as a picture in the
// artefacts folder, and probed: the page shows the canvas (every locally
// plain point of the canvas has its colour on the screen), the plates by
// chair, the option board, the played cards, the show's cards and the
// match-over box.

#include "qmlharness.h"

#include "relay.h"
#include "robot.h"
#include "zangame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QDir>
#include <QGuiApplication>
#include <QtTest>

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

} // namespace

class tst_MatchScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeMatch();

private:
    std::unique_ptr<QmlShell> shell;
    ZANImageProvider* provider = nullptr; // owned by the engine
    std::unique_ptr<ZANGameHost> painter;
    QQuickItem* page = nullptr;

    // The window point at the middle of canvas pixel (x, y).
    QPoint windowPoint(int x, int y) const
    {
        const qreal scaler = page->property("scaler").toReal();
        QQuickItem* image = QmlShell::findItem(page, "gameImage");
        return image->mapToScene(QPointF((x + 0.5) * scaler, (y + 0.5) * scaler)).toPoint();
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
    // picture, and returns it.
    QImage shot(const QString& name)
    {
        const QImage canvas = provider->canvases.value(kTable).toImage();
        QImage screen;
        QStringList diff;
        const bool shown = QTest::qWaitFor([&] {
            screen = grab();
            diff = differences(screen, canvas);
            return diff.isEmpty();
        }, 10000);
        screen.save(artefactsFolder() + QStringLiteral("/match-%1.png").arg(name));
        canvas.save(artefactsFolder() + QStringLiteral("/match-%1-canvas.png").arg(name));
        if (!shown)
            qWarning("%s: the screen differs at %s", qPrintable(name), qPrintable(diff.mid(0, 10).join(' ')));
        return shown ? screen : QImage();
    }

    QColor at(const QImage& screen, int x, int y) const { return screen.pixelColor(windowPoint(x, y)); }

    // Whether the screen shows card c with its top-left corner at (x, y):
    // points of the strip of 22 pixels a fanned card shows of itself, where
    // the card's picture is plain, have the picture's colour.
    bool cardShown(const QImage& screen, const ZANGame& game, int c, int x, int y) const
    {
        if (c < 2 || c > 53)
            return false;
        const QImage face = game.cardPics[c].toImage();
        int checked = 0;
        for (int py = 8; py < face.height() - 8; py += 6) {
            for (int px = 4; px < 18; px += 3) {
                const QRgb v = face.pixel(px, py);
                if (qAlpha(v) != 255 || face.pixel(px + 1, py) != v || face.pixel(px, py + 1) != v
                    || face.pixel(px - 1, py) != v || face.pixel(px, py - 1) != v)
                    continue;
                ++checked;
                if (!near(at(screen, x + px, y + py), QColor(v))) {
                    qWarning("card %d at %d,%d: the screen differs at %d,%d", c, x, y, px, py);
                    return false;
                }
            }
        }
        return checked >= 10;
    }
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

void tst_MatchScreens::wholeMatch()
{
    Relay relay(kTable);
    relay.prepareHost = [this](TestHost& host) {
        if (host.userId == kAlice)
            host.painter = painter.get();
        quint32 state = 131u * quint32(host.userId);
        host.random = [state]() mutable {
            state = state * 1664525u + 1013904223u;
            return state ^ (state >> 16);
        };
    };
    relay.join(kAlice, "Alice", 1);
    relay.join(kBob, "Bob", 2);
    relay.settle();
    ZANGame& alice = relay.game(kAlice);
    ZANGame& bob = relay.game(kBob);
    alice.showPlayPoints = true;

    // The option board: Alice (chair 1, red) at the bottom, Bob at the top.
    QCOMPARE(int(alice.record.myPhase), int(PHS_OPTIONS));
    alice.MainDraw2();
    QImage screen = shot(QStringLiteral("options"));
    QVERIFY(!screen.isNull());
    const QColor bottom = at(screen, 173 + 330, 437 + 16);
    const QColor top = at(screen, 173 + 330, 16);
    QVERIFY2(bottom.red() > bottom.green() && top.green() > top.red(), "the plates by chair");
    QCOMPARE(at(screen, 560, 200), QColor(Qt::white));
    QCOMPARE(at(screen, 160, 290), QColor(Qt::white));

    std::mt19937 rng(21);
    bool play = false, show = false;
    for (int i = 0; i < 5000 && !alice.record.matchOver; ++i) {
        ZANGame& g = (rng() & 1) ? alice : bob;
        if (!robot::clickMove(g, rng))
            robot::clickMove(&g == &alice ? bob : alice, rng);
        relay.settle();
        const GameStateRecord& r = alice.record;
        if (!play && (r.myPhase == PHS_PLAY || r.myPhase == PHS_PLAYWAIT) && r.peggingPile[1] != kNoCard) {
            play = true;
            screen = shot(QStringLiteral("play"));
            QVERIFY(!screen.isNull());
            // The first two cards of the play lie at x 149 and 171 (Alice's
            // own 10 pixels lower): the strip each shows of itself is its face.
            for (int k = 0; k < 2; ++k) {
                const int y = 208 + 10 * alice.staggerOwnPlayed * r.pileByOwn[k];
                QVERIFY(cardShown(screen, alice, r.peggingPile[k], 149 + 22 * k, y));
            }
        }
        if (!show && r.myPhase == PHS_SHOW && !r.matchOver) {
            show = true;
            screen = shot(QStringLiteral("show"));
            QVERIFY(!screen.isNull());
            // The own show hand at its row by the deal, the other's at the
            // other row.
            const int yOwn = r.opponentIsDealer ? 59 : 182;
            QVERIFY(cardShown(screen, alice, r.myShowHand[0], 140, yOwn));
            QVERIFY(cardShown(screen, alice, r.opponentShowHand[0], 140, r.opponentIsDealer ? 182 : 59));
        }
    }
    QVERIFY(play && show);
    QVERIFY(alice.record.matchOver);
    alice.MainDraw2();
    screen = shot(QStringLiteral("match-over"));
    QVERIFY(!screen.isNull());
    QCOMPARE(at(screen, 600, 350), QColor(0xDB, 0xC8, 0x7C));
    const QColor plate = at(screen, 173 + 330, 437 + 16);
    QVERIFY(plate.red() > plate.green());
}

QTEST_MAIN(tst_MatchScreens)
#include "tst_matchscreens.moc"
