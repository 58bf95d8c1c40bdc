// The table drawing: the calls a repaint makes, in their stacking order and
// at their places, and pixels read back from what the game page gets: the
// program's own host paints the table's canvas and the image provider hands
// it out (plates by chair, the hand fan, the raised card, the
// overlay on cards that would pass 31, score texts, peg holes, the crib box,
// the option board's marks), plus the record writes a repaint settles first.
// And the pictures themselves, read point by point: the buttons carry their
// words within their click areas, the two states of a mark or icon differ,
// every peg stands in a hole of the board, the key colour lies only outside
// the faces, the cards show their index in both corners, and the option
// board's words keep clear of its marks.

#include "relay.h"
#include "tableprobes.h"
#include "testhost.h"
#include "zangame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QGuiApplication>
#include <QtTest>

#include <QFontInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// A probe's verdict: empty when the canvas shows it, else what it looked for
// and where.
#define PROBE(verdict)                                                                                                 \
    do {                                                                                                               \
        const QString failed_ = (verdict);                                                                             \
        QVERIFY2(failed_.isEmpty(), qPrintable(failed_));                                                              \
    } while (false)

namespace {
// Card bytes: rank r (1..13) of suit s (0 clubs .. 3 spades).
int card(int rank, int suit)
{
    return (rank - 1) * 4 + 2 + suit;
}

// ---- pictures read point by point

int channelDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

bool opaque(QRgb v)
{
    return qAlpha(v) == 255;
}

// Where a button's picture differs from a plain button of its colours:
// within face, inset past its frame, each row in the colour most of the row
// has (the shading runs from top to bottom), and the points that stand out
// from it as ink does from its ground.
QList<QPoint> inkOf(const QImage& picture, QRect face, int inset = 2)
{
    QList<QPoint> ink;
    const QRect inner = face.adjusted(inset, inset, -inset, -inset) & picture.rect();
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        QHash<QRgb, int> counts;
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (opaque(picture.pixel(x, y)))
                ++counts[picture.pixel(x, y)];
        }
        QRgb ground = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                ground = it.key();
            }
        }
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb v = picture.pixel(x, y);
            if (opaque(v) && channelDistance(v, ground) > 90)
                ink.append(QPoint(x, y));
        }
    }
    return ink;
}

QRect boundsOf(const QList<QPoint>& points)
{
    QRect r;
    for (const QPoint& p : points)
        r |= QRect(p, QSize(1, 1));
    return r;
}

// The picture as its file holds it, key colour and all.
QImage rawPicture(int id)
{
    return QImage(QStringLiteral(":/res/%1").arg(id)).convertToFormat(QImage::Format_ARGB32);
}

// The points of a picture that differ between two of its states.
double differingShare(const QImage& a, const QImage& b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb u = a.pixel(x, y);
            const QRgb v = b.pixel(x, y);
            if (opaque(u) != opaque(v) || (opaque(u) && channelDistance(u, v) > 90))
                ++differ;
        }
    }
    return double(differ) / (a.width() * a.height());
}
} // namespace

class tst_Drawing : public QObject
{
    Q_OBJECT

private slots:
    void stackingOrder();
    void platesByChair_data();
    void platesByChair();
    void handFan_data();
    void handFan();
    void overlayBeyond31_data();
    void overlayBeyond31();
    void opponentHand();
    void scoreText_data();
    void scoreText();
    void pegHoles_data();
    void pegHoles();
    void pegsOnTheCanvas();
    void pegTable_data();
    void pegTable();
    void cribBox_data();
    void cribBox();
    void optionBoardMarks_data();
    void optionBoardMarks();
    void optionSummary_data();
    void optionSummary();
    void longNameCut();
    void namesAreUtf8();
    void playLists();
    void showLists();
    void startCardTakenOnEveryPath_data();
    void startCardTakenOnEveryPath();
    void cribButtonWithdrawn_data();
    void cribButtonWithdrawn();
    void notices();
    void badCardByte();
    void matchOver_data();
    void matchOver();
    void matchOverAfterAResignation();
    void handHistory();
    void pageIdentifiers_data();
    void pageIdentifiers();
    void buttonWords_data();
    void buttonWords();
    void buttonsDiffer();
    void arrowButtons();
    void plainPictures_data();
    void plainPictures();
    void twoStates_data();
    void twoStates();
    void pegsInHoles();
    void boardMarks();
    void keyOnlyOutside();
    void cardFaces();
    void backsMatch();
    void optionBoardTextClearOfMarks();

private:
    std::unique_ptr<TestHost> host;
    std::unique_ptr<ZANGame> game;
    // The program's host and the provider the game page asks.
    std::unique_ptr<ZANImageProvider> provider;
    std::unique_ptr<ZANGameHost> painter;
    // The table's canvas as the game page gets it, as an image to read.
    QImage shown() const;
    probes::TableView view() const { return probes::TableView::canvas(shown()); }
    ZANGame& table(int seat, const QByteArray& own = "Alice", const QByteArray& other = "Bob");
    void redraw();
    int picId(qint64 key) const;
    // The calls of picture id, as (x, y).
    QList<QPoint> placesOf(int id) const;
    int indexOf(int id, int from = 0) const;
    int indexOfOp(const QString& op, const QVector<int>& args) const;
    QStringList texts() const;
    // leftStrip: only the 22 pixels a fanned card shows of itself.
    bool samePixels(int id, int x, int y, bool leftStrip = false) const;
};

ZANGame& tst_Drawing::table(int seat, const QByteArray& own, const QByteArray& other)
{
    game.reset();
    host = std::make_unique<TestHost>();
    provider = std::make_unique<ZANImageProvider>();
    painter = std::make_unique<ZANGameHost>(provider.get(), nullptr, ZANGameHost::LobbyLinks{});
    host->painter = painter.get();
    game = std::make_unique<ZANGame>(nullptr, host.get());
    host->game = game.get();
    game->tableNumber = 3;
    QByteArray nick = seat > 0 ? own : QByteArray("Kibitz");
    game->InitializeGame(seat > 0 ? 11 : 33, nick.data(), seat, 2, 3);
    std::free(game->playerNames[0]);
    std::free(game->playerNames[1]);
    game->playerNames[0] = strdup(own.constData());
    game->playerNames[1] = strdup(other.constData());
    game->showPlayPoints = false;
    GameStateRecord& r = game->record;
    r.myPhase = PHS_WAITING;
    r.opponentPhase = PHS_WAITING;
    std::memset(r.myHand, kNoCard, sizeof r.myHand);
    std::memset(r.peggingPile, kNoCard, sizeof r.peggingPile);
    std::memset(r.crib, kNoCard, sizeof r.crib);
    r.myCardCount = 0;
    r.opponentCardCount = 0;
    r.starterCard = 0;
    r.myButtons = 0;
    r.turnPending = 0;
    host->messages.clear();
    return *game;
}

QImage tst_Drawing::shown() const
{
    // The page's first identifier, before any update of its table.
    return provider->requestPixmap(QStringLiteral("red/3"), nullptr, QSize()).toImage();
}

void tst_Drawing::redraw()
{
    host->recordDraws = true;
    host->draws.clear();
    game->MainDraw2();
}

int tst_Drawing::picId(qint64 key) const
{
    for (int c = 0; c < 54; ++c) {
        if (game->cardPics[c].cacheKey() == key)
            return 1000 + c;
    }
    for (auto it = game->pictures.cbegin(); it != game->pictures.cend(); ++it) {
        if (it.value().cacheKey() == key)
            return it.key();
    }
    return -1;
}

QList<QPoint> tst_Drawing::placesOf(int id) const
{
    QList<QPoint> out;
    for (const DrawCall& d : host->draws) {
        if (d.op == QLatin1String("pic") && picId(d.picture) == id)
            out.append(QPoint(d.args[0], d.args[1]));
    }
    return out;
}

int tst_Drawing::indexOf(int id, int from) const
{
    for (int i = from; i < host->draws.size(); ++i) {
        if (host->draws[i].op == QLatin1String("pic") && picId(host->draws[i].picture) == id)
            return i;
    }
    return -1;
}

int tst_Drawing::indexOfOp(const QString& op, const QVector<int>& args) const
{
    for (int i = 0; i < host->draws.size(); ++i) {
        if (host->draws[i].op == op && host->draws[i].args == args)
            return i;
    }
    return -1;
}

QStringList tst_Drawing::texts() const
{
    QStringList out;
    for (const DrawCall& d : host->draws) {
        if (d.op == QLatin1String("text") || d.op == QLatin1String("centred"))
            out.append(d.text);
    }
    return out;
}

// Whether the canvas shows picture id at (x, y), by the table's probe.
bool tst_Drawing::samePixels(int id, int x, int y, bool leftStrip) const
{
    const QImage picture = (id >= 1000 && id < 1054 ? game->cardPics[id - 1000] : game->pic(id)).toImage();
    if (picture.isNull())
        return false;
    const QString failed =
        probes::picture(view(), picture, QPoint(x, y), QStringLiteral("picture %1").arg(id), leftStrip);
    if (!failed.isEmpty())
        qWarning("%s", qPrintable(failed));
    return failed.isEmpty();
}

void tst_Drawing::stackingOrder()
{
    ZANGame& g = table(1);
    GameStateRecord& r = g.record;
    r.myPhase = PHS_PLAY;
    r.opponentIsDealer = 0;
    r.myCardCount = 4;
    for (int i = 0; i < 4; ++i)
        r.myHand[i] = uint8_t(card(i + 2, 0));
    r.opponentCardCount = 3;
    r.crib[0] = uint8_t(card(9, 1));
    r.deckCount = 39;
    r.starterCard = uint8_t(card(13, 3));
    r.peggingPile[0] = uint8_t(card(5, 2));
    g.watchersOwnChair = 1;
    g.watchersSeeHands = false;
    g.playOptionsShown = true;
    const int before = host->updates;
    redraw();
    QCOMPARE(host->updates, before + 1);
    QCOMPARE(host->draws.first().op, QStringLiteral("background"));
    QCOMPARE(host->draws.first().args, QVector<int>{0x7DC0D7});
    const int table = indexOf(500);
    const int hand = indexOf(1000 + card(2, 0));
    const int backs = indexOf(998);
    const int crib = indexOfOp(QStringLiteral("fill"), {60, 358, 34, 65});
    const int board = indexOf(520);
    const int summary = indexOfOp(QStringLiteral("fill"), {583, 435, 141, 37});
    const int deck = indexOf(999);
    const int start = indexOf(1000 + card(13, 3));
    const int pile = indexOf(1000 + card(5, 2));
    const int options = indexOf(535);
    const int badge = indexOf(511);
    const int panel = indexOfOp(QStringLiteral("fill"), {384, 194, 340, 115});
    const QList<int> order{table, hand, backs, crib, board, summary, deck, start, pile, options, badge, panel};
    for (int i = 0; i < order.size(); ++i)
        QVERIFY2(order[i] >= 0, qPrintable(QString::number(i)));
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(order[i - 1] < order[i], qPrintable(QString::number(i)));
    QCOMPARE(placesOf(500), QList<QPoint>{QPoint(4, 0)});
    QCOMPARE(placesOf(999), QList<QPoint>{QPoint(49, 182)});
    QCOMPARE(placesOf(1000 + card(13, 3)), QList<QPoint>{QPoint(49, 182)});
    QCOMPARE(placesOf(1000 + card(5, 2)), QList<QPoint>{QPoint(149, 208)});
    QVERIFY(texts().contains(QStringLiteral("Start Card")));
    QVERIFY(texts().contains(QStringLiteral("Total : 0")));
    QVERIFY(texts().contains(QStringLiteral("Ver : 5.3.0")));
    // The panel's picture is the last thing painted: it covers what is below.
    QVERIFY(samePixels(535, 9, 442));
}

void tst_Drawing::platesByChair_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("bottomPlate");
    QTest::addColumn<int>("bottomInk");
    QTest::addColumn<int>("ownPeg");
    QTest::newRow("chair 1") << 1 << 900 << 0xFFFFFF << 530;
    QTest::newRow("chair 2") << 2 << 901 << 0x000000 << 531;
    QTest::newRow("watcher of chair 1") << -1 << 900 << 0xFFFFFF << 530;
    QTest::newRow("watcher of chair 2") << -2 << 901 << 0x000000 << 531;
}

void tst_Drawing::platesByChair()
{
    QFETCH(int, seat);
    QFETCH(int, bottomPlate);
    QFETCH(int, bottomInk);
    QFETCH(int, ownPeg);
    table(seat);
    const int topPlate = bottomPlate == 900 ? 901 : 900;
    const int ownBox = bottomPlate == 900 ? 907 : 908;
    const int otherBox = ownBox == 907 ? 908 : 907;
    const int otherPeg = ownPeg == 530 ? 531 : 530;
    redraw();
    QCOMPARE(placesOf(bottomPlate), QList<QPoint>{QPoint(173, 437)});
    QCOMPARE(placesOf(topPlate), QList<QPoint>{QPoint(173, 0)});
    QCOMPARE(placesOf(ownBox), QList<QPoint>{QPoint(8, 4)});
    QCOMPARE(placesOf(otherBox), QList<QPoint>{QPoint(648, 4)});
    // Both pegs of a side in the start holes.
    QCOMPARE(placesOf(ownPeg), (QList<QPoint>{QPoint(507, 401), QPoint(507, 390)}));
    QCOMPARE(placesOf(otherPeg), (QList<QPoint>{QPoint(533, 401), QPoint(533, 390)}));
    // The bottom nick in its plate's ink.
    int ink = -1;
    for (const DrawCall& d : host->draws) {
        if (d.op == QLatin1String("foreground"))
            ink = d.args[0];
        if (d.op == QLatin1String("text") && d.args[0] == 223 && d.args[1] == 442) {
            QCOMPARE(d.text, QStringLiteral("Alice"));
            QCOMPARE(ink, bottomInk);
        }
    }
    // The plates read back from the canvas, with a red and a green one,
    // each with its name and score in its ink.
    PROBE(probes::plates(view(), *game));
    const QColor bottom = shown().pixelColor(173 + 330, 437 + 16);
    if (bottomPlate == 900)
        QVERIFY(bottom.red() > bottom.green());
    else
        QVERIFY(bottom.green() > bottom.red());
}

void tst_Drawing::handFan_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("gap");      // slot left empty, or -1
    QTest::addColumn<int>("raised");   // selected slot, or -1
    QTest::addColumn<bool>("seeHands");
    QTest::addColumn<QList<QPoint>>("places"); // card pictures, or backs
    QTest::newRow("five") << 1 << 5 << -1 << -1 << true
                          << QList<QPoint>{{267, 323}, {289, 323}, {311, 323}, {333, 323}, {355, 323}};
    QTest::newRow("six, second raised")
        << 1 << 6 << -1 << 1 << true
        << QList<QPoint>{{256, 323}, {278, 313}, {300, 323}, {322, 323}, {344, 323}, {366, 323}};
    QTest::newRow("gap in the middle") << 2 << 5 << 2 << -1 << true
                                       << QList<QPoint>{{267, 323}, {289, 323}, {333, 323}, {355, 323}};
    QTest::newRow("watcher sees, never raised")
        << -1 << 4 << -1 << 0 << true << QList<QPoint>{{278, 323}, {300, 323}, {322, 323}, {344, 323}};
    QTest::newRow("watcher kept out: backs")
        << -2 << 4 << -1 << 0 << false << QList<QPoint>{{278, 323}, {300, 323}, {322, 323}, {344, 323}};
}

void tst_Drawing::handFan()
{
    QFETCH(int, seat);
    QFETCH(int, count);
    QFETCH(int, gap);
    QFETCH(int, raised);
    QFETCH(bool, seeHands);
    QFETCH(QList<QPoint>, places);
    ZANGame& g = table(seat);
    GameStateRecord& r = g.record;
    r.myPhase = PHS_DISCARD;
    r.myCardCount = uint8_t(count);
    std::memset(r.selected, 0, sizeof r.selected);
    for (int i = 0; i < count; ++i)
        r.myHand[i] = i == gap ? kNoCard : uint8_t(card(i + 1, 2));
    if (raised >= 0)
        r.selected[raised] = 1;
    g.watchersSeeHands = seeHands;
    redraw();
    QList<QPoint> got;
    if (seeHands) {
        for (int i = 0; i < count; ++i)
            got += placesOf(1000 + card(i + 1, 2));
        QVERIFY(placesOf(999).size() == 1); // the deck only
    } else {
        got = placesOf(999);
        got.removeAll(QPoint(49, 182));
        for (int i = 0; i < count; ++i)
            QVERIFY(placesOf(1000 + card(i + 1, 2)).isEmpty());
    }
    QCOMPARE(got, places);
    // Read back: the last card of the fan is whole on the canvas; the raised
    // one sits ten pixels higher.
    const QPoint last = places.last();
    QVERIFY(samePixels(seeHands ? 1000 + card(count, 2) : 999, last.x(), last.y()));
    if (seat > 0 && raised >= 0)
        QVERIFY(samePixels(1000 + card(raised + 1, 2), places[raised].x(), 313, true));
    // The table's probe of the whole fan finds each card at its place.
    QList<QPoint> probed;
    for (const probes::HandCard& h : probes::handPlaces(g))
        probed.append(h.at);
    QCOMPARE(probed, places);
    PROBE(probes::hand(view(), g));
}

void tst_Drawing::overlayBeyond31_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("pegging");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("overlay");
    QTest::newRow("seven at 25") << 1 << 7 << 25 << true << true;
    QTest::newRow("six at 25") << 1 << 6 << 25 << true << false;
    QTest::newRow("king at 22") << 2 << 13 << 22 << true << true;
    QTest::newRow("king at 21") << 2 << 13 << 21 << true << false;
    QTest::newRow("not on move") << 1 << 7 << 25 << false << false;
    QTest::newRow("watcher seeing") << -1 << 7 << 25 << true << true;
}

void tst_Drawing::overlayBeyond31()
{
    QFETCH(int, seat);
    QFETCH(int, rank);
    QFETCH(int, pegging);
    QFETCH(bool, pending);
    QFETCH(bool, overlay);
    ZANGame& g = table(seat);
    GameStateRecord& r = g.record;
    r.myPhase = PHS_PLAY;
    r.myCardCount = 1;
    r.myHand[0] = uint8_t(card(rank, 0));
    r.peggingCount = uint8_t(pegging);
    r.turnPending = pending;
    redraw();
    const QPoint at(346 - 70 / 2, 323);
    QCOMPARE(placesOf(1000 + card(rank, 0)), QList<QPoint>{at});
    QCOMPARE(placesOf(991), overlay ? QList<QPoint>{at} : QList<QPoint>{});
    QCOMPARE(probes::picture(view(), game->pic(991).toImage(), at, QStringLiteral("the overlay")).isEmpty(), overlay);
    QCOMPARE(probes::handPlaces(g).value(0).overlaid, overlay);
    PROBE(probes::hand(view(), g));
}

void tst_Drawing::opponentHand()
{
    ZANGame& g = table(1);
    g.record.myPhase = PHS_PLAY;
    g.record.opponentCardCount = 4;
    redraw();
    QCOMPARE(placesOf(998), (QList<QPoint>{{294, 39}, {305, 39}, {316, 39}, {327, 39}}));
    QVERIFY(samePixels(998, 327, 39));
}

void tst_Drawing::scoreText_data()
{
    QTest::addColumn<int>("front");
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("text");
    QTest::newRow("in play") << 60 << 55 << "60 - 55";
    QTest::newRow("121") << 121 << 117 << "121 - 117";
    QTest::newRow("beyond") << 125 << 119 << "121 - 119";
    QTest::newRow("far beyond") << 131 << 118 << "121 - 118";
    QTest::newRow("start") << 0 << 0 << "0 - 0";
}

void tst_Drawing::scoreText()
{
    QFETCH(int, front);
    QFETCH(int, back);
    QFETCH(QString, text);
    ZANGame& g = table(1);
    g.setrealscore(SCORE_OWN, front);
    g.setrealscore(SCORE_OWN_BACK, back);
    g.setrealscore(SCORE_OPPONENT, front);
    g.setrealscore(SCORE_OPPONENT_BACK, back);
    redraw();
    bool own = false;
    bool other = false;
    for (const DrawCall& d : host->draws) {
        if (d.op != QLatin1String("text") || d.args[0] != 415)
            continue;
        QCOMPARE(d.text, text);
        own = own || d.args[1] == 442;
        other = other || d.args[1] == 6;
    }
    QVERIFY(own && other);
    // Read back: the own score's ink (white on the red side) is on the canvas
    // right of x 415 on the bottom plate.
    bool inked = false;
    const QImage canvas = shown();
    for (int x = 415; x < 470 && !inked; ++x) {
        for (int y = 444; y < 456 && !inked; ++y)
            inked = canvas.pixelColor(x, y).lightness() > 200;
    }
    QVERIFY(inked);
    // The texts in their plates' inks, and past 121 the front score itself
    // nowhere where only it would have ink.
    PROBE(probes::plates(view(), g));
    if (front > 121)
        PROBE(probes::scoresPast121(view(), g));
    else
        QCOMPARE(probes::scoresPast121(view(), g), QStringLiteral("no score past 121 to look for"));
}

void tst_Drawing::pegHoles_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("front");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QPoint>("hole");
    const struct
    {
        int s;
        int y;
    } left[] = {{1, 365}, {5, 337}, {6, 326}, {7, 319}, {31, 131}, {35, 103}};
    for (const auto& e : left) {
        QTest::addRow("own %d", e.s) << e.s << true << true << true << QPoint(507, e.y);
        QTest::addRow("opponent %d", e.s) << e.s << false << false << true << QPoint(533, e.y);
    }
    const struct
    {
        int s;
        int y;
    } middle[] = {{41, 102}, {61, 258}, {75, 364}};
    for (const auto& e : middle) {
        QTest::addRow("own %d", e.s) << e.s << true << true << true << QPoint(596, e.y);
        QTest::addRow("opponent %d", e.s) << e.s << false << true << true << QPoint(570, e.y);
    }
    const struct
    {
        int s;
        int y;
    } right[] = {{81, 364}, {91, 286}, {121, 52}};
    for (const auto& e : right) {
        QTest::addRow("own %d", e.s) << e.s << true << true << true << QPoint(633, e.y);
        QTest::addRow("opponent %d", e.s) << e.s << false << true << true << QPoint(659, e.y);
    }
    const int topOwn[2][5] = {{509, 524, 553, 582, 597}, {85, 63, 53, 63, 85}};
    const int topOther[2][5] = {{537, 544, 553, 563, 569}, {90, 83, 80, 83, 90}};
    const int bottomOwn[2][5] = {{599, 607, 615, 624, 631}, {375, 382, 385, 382, 375}};
    const int bottomOther[2][5] = {{572, 586, 616, 644, 659}, {380, 402, 411, 402, 379}};
    for (int k = 0; k < 5; ++k) {
        QTest::addRow("own bend %d", 36 + k) << 36 + k << true << true << true << QPoint(topOwn[0][k], topOwn[1][k]);
        QTest::addRow("opponent bend %d", 36 + k)
            << 36 + k << false << false << true << QPoint(topOther[0][k], topOther[1][k]);
        QTest::addRow("own bend %d", 76 + k)
            << 76 + k << true << false << true << QPoint(bottomOwn[0][k], bottomOwn[1][k]);
        QTest::addRow("opponent bend %d", 76 + k)
            << 76 + k << false << true << true << QPoint(bottomOther[0][k], bottomOther[1][k]);
    }
    QTest::newRow("own front start") << 0 << true << true << true << QPoint(507, 401);
    QTest::newRow("own back start") << 0 << true << false << true << QPoint(507, 390);
    QTest::newRow("opponent back start") << 0 << false << false << true << QPoint(533, 390);
    QTest::newRow("front beyond") << 125 << true << true << true << QPoint(633, 52);
    QTest::newRow("opponent front beyond") << 130 << false << true << true << QPoint(659, 52);
    QTest::newRow("back beyond") << 125 << true << false << false << QPoint();
    QTest::newRow("negative") << -1 << true << true << false << QPoint();
}

void tst_Drawing::pegHoles()
{
    QFETCH(int, score);
    QFETCH(bool, own);
    QFETCH(bool, front);
    QFETCH(bool, drawn);
    QFETCH(QPoint, hole);
    int x = -1;
    int y = -1;
    QCOMPARE(ZANGame::pegHole(score, own, front, &x, &y), drawn);
    if (drawn)
        QCOMPARE(QPoint(x, y), hole);
}

void tst_Drawing::pegsOnTheCanvas()
{
    // A table of scores: each peg read back at its hole, the back pegs after
    // the front pegs.
    ZANGame& g = table(2);
    g.setrealscore(SCORE_OWN, 38);
    g.setrealscore(SCORE_OWN_BACK, 31);
    g.setrealscore(SCORE_OPPONENT, 78);
    g.setrealscore(SCORE_OPPONENT_BACK, 61);
    redraw();
    QCOMPARE(placesOf(531), (QList<QPoint>{{553, 53}, {507, 131}}));
    QCOMPARE(placesOf(530), (QList<QPoint>{{616, 411}, {570, 258}}));
    QVERIFY(indexOf(520) < indexOf(531));
    for (const QPoint& p : placesOf(531) + placesOf(530)) {
        const QColor c = shown().pixelColor(p.x() + 4, p.y() + 4);
        const bool isGreen = placesOf(531).contains(p);
        QVERIFY2(isGreen ? c.green() > c.red() : c.red() > c.green(), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }
    PROBE(probes::pegs(view(), g));
}

void tst_Drawing::pegTable_data()
{
    // Front and back scores of both sides: the straight runs by their
    // formula, the bends by their tables, the start and past the end.
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("ownFront");
    QTest::addColumn<int>("ownBack");
    QTest::addColumn<int>("otherFront");
    QTest::addColumn<int>("otherBack");
    QTest::newRow("start") << 1 << 0 << 0 << 0 << 0;
    QTest::newRow("first run") << 1 << 7 << 6 << 35 << 31;
    QTest::newRow("top bend") << 2 << 38 << 36 << 40 << 37;
    QTest::newRow("bend to run") << 1 << 41 << 39 << 75 << 70;
    QTest::newRow("bottom bend") << 2 << 80 << 77 << 79 << 76;
    QTest::newRow("last run") << -1 << 121 << 116 << 91 << 81;
    QTest::newRow("past the end") << -2 << 125 << 119 << 118 << 100;
}

void tst_Drawing::pegTable()
{
    QFETCH(int, seat);
    QFETCH(int, ownFront);
    QFETCH(int, ownBack);
    QFETCH(int, otherFront);
    QFETCH(int, otherBack);
    ZANGame& g = table(seat);
    g.setrealscore(SCORE_OWN, ownFront);
    g.setrealscore(SCORE_OWN_BACK, ownBack);
    g.setrealscore(SCORE_OPPONENT, otherFront);
    g.setrealscore(SCORE_OPPONENT_BACK, otherBack);
    redraw();
    PROBE(probes::pegs(view(), g));
    // A peg one hole off is seen as missing.
    g.setrealscore(SCORE_OWN, ownFront + 1);
    g.setrealscore(SCORE_OPPONENT, otherFront + 1);
    QVERIFY(!probes::pegs(view(), g).isEmpty());
}

void tst_Drawing::cribBox_data()
{
    QTest::addColumn<int>("dealer");
    QTest::addColumn<int>("top"); // -1: no box
    QTest::newRow("own deal") << 0 << 358;
    QTest::newRow("opponent's deal") << 1 << 64;
    QTest::newRow("neither") << 2 << -1;
}

void tst_Drawing::cribBox()
{
    QFETCH(int, dealer);
    QFETCH(int, top);
    ZANGame& g = table(1);
    g.record.myPhase = PHS_DISCARDED;
    g.record.opponentIsDealer = uint8_t(dealer);
    g.record.crib[2] = uint8_t(card(3, 1));
    g.record.crib[3] = uint8_t(card(4, 1));
    redraw();
    if (top < 0) {
        QVERIFY(placesOf(998).isEmpty());
        QVERIFY(!texts().contains(QStringLiteral("CRIB")));
        return;
    }
    QVERIFY(indexOfOp(QStringLiteral("fill"), {60, top, 34, 65}) >= 0);
    QVERIFY(indexOfOp(QStringLiteral("rect"), {60, top, 34, 65}) >= 0);
    QVERIFY(indexOfOp(QStringLiteral("centred"), {60, top + 36, 35}) >= 0);
    QCOMPARE(placesOf(998), (QList<QPoint>{{59, top + 11}, {59, top + 17}}));
    QVERIFY(samePixels(998, 59, top + 17));
    PROBE(probes::cribBox(view(), g));
    // The box is white where no card covers it, with a red outline.
    QCOMPARE(shown().pixelColor(75, top + 5), QColor(Qt::white));
    QCOMPARE(shown().pixelColor(75, top), QColor(Qt::red));
}

void tst_Drawing::optionBoardMarks_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QList<QPoint>>("selected");
    QTest::newRow("121, regular, off") << int(OPT_REGULAR) << 121 << 0
                                       << QList<QPoint>{{166, 253}, {294, 209}, {235, 300}};
    QTest::newRow("61, stakes, skunks, 2 min")
        << int(OPT_SKUNK | OPT_DOUBLESKUNK | OPT_STAKES | OPT_MOVETIMER) << 61 << 2
        << QList<QPoint>{{166, 167}, {166, 187}, {166, 231}, {233, 209}, {368, 300}};
    QTest::newRow("odd points, timer 4 min") << int(OPT_SKUNK | OPT_MOVETIMER) << 100 << 4
                                              << QList<QPoint>{{166, 167}, {166, 253}};
    QTest::newRow("timer off whatever the minutes") << 0 << 121 << 3 << QList<QPoint>{{166, 253}, {294, 209}, {235, 300}};
}

void tst_Drawing::optionBoardMarks()
{
    QFETCH(int, flags);
    QFETCH(int, points);
    QFETCH(int, minutes);
    QFETCH(QList<QPoint>, selected);
    ZANGame& g = table(1);
    g.record.myPhase = PHS_OPTIONS;
    g.record.optionFlags = uint32_t(flags);
    g.record.pointsToWin = uint8_t(points);
    g.record.moveTimerMinutes = minutes;
    g.setrealscore(SCORE_MATCH_TARGET, 7);
    redraw();
    QCOMPARE(placesOf(508), selected);
    QCOMPARE(placesOf(508).size() + placesOf(509).size(), 10);
    for (const QPoint& p : selected)
        QVERIFY(samePixels(508, p.x(), p.y()));
    for (const QPoint& p : placesOf(509))
        QVERIFY(samePixels(509, p.x(), p.y()));
    QCOMPARE(placesOf(510), QList<QPoint>{QPoint(286, 319)});
    QVERIFY(indexOfOp(QStringLiteral("text"), {279, 280, 100}) >= 0);
    QVERIFY(texts().contains(QStringLiteral("    7")));
    QCOMPARE(placesOf(521), QList<QPoint>{QPoint(321, 285)});
    QCOMPARE(placesOf(522), QList<QPoint>{QPoint(321, 274)});

    // The opponent waits instead; a watcher sees neither board.
    ZANGame& w = table(2);
    w.record.myPhase = PHS_OPTIONSWAIT;
    redraw();
    QVERIFY(placesOf(510).isEmpty());
    QVERIFY(texts().contains(QStringLiteral("Waiting for opponent to Set Options")));
    ZANGame& k = table(-1);
    k.record.myPhase = PHS_OPTIONS;
    redraw();
    QVERIFY(placesOf(510).isEmpty());
}

void tst_Drawing::optionSummary_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("all on, stakes") << int(OPT_SKUNK | OPT_DOUBLESKUNK | OPT_MOVETIMER | OPT_STAKES)
                                    << "GL : 121 5 Stake" << "SK on DSK on Tmr on";
    QTest::newRow("all off") << 0 << "GL : 121 MaxM : 5" << "SK off DSK off Tmr off";
}

void tst_Drawing::optionSummary()
{
    QFETCH(int, flags);
    QFETCH(QString, first);
    QFETCH(QString, second);
    ZANGame& g = table(1);
    g.record.myPhase = PHS_CUT;
    g.record.optionFlags = uint32_t(flags);
    g.record.pointsToWin = 121;
    g.setrealscore(SCORE_MATCH_TARGET, 5);
    redraw();
    QVERIFY(indexOfOp(QStringLiteral("text"), {585, 439, 140}) >= 0);
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("text"), {585, 439, 140})].text, first);
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("text"), {585, 452, 140})].text, second);
    // The cut box of the cut phase, with its two buttons by their corners.
    QCOMPARE(placesOf(523), QList<QPoint>{QPoint(388 - 84, 330 - 20)});
    QCOMPARE(placesOf(524), QList<QPoint>{QPoint(468 - 84, 330 - 20)});
}

void tst_Drawing::longNameCut()
{
    // Names of forty characters, none repeating, so that a line cut shows
    // other letters where the uncut line would.
    const QByteArray forty("Nadia_0123456789_abcdefghijklmnopqrstuvw");
    const QByteArray other("Bob_9876543210_ZYXWVUTSRQPONMLKJIHGFEDCB");
    QCOMPARE(forty.size(), 40);
    QCOMPARE(other.size(), 40);
    ZANGame& g = table(1, forty, other);
    g.showPlayPoints = true;
    g.record.myPhase = PHS_PLAY;
    std::memset(g.record.myPegLines, 0, sizeof g.record.myPegLines);
    std::memset(g.record.opponentPegLines, 0, sizeof g.record.opponentPegLines);
    std::memset(g.record.reserved2505, 0x5A, sizeof g.record.reserved2505);
    g.record.myPegLineCount = 0;
    g.record.opponentPegLineCount = 0;
    redraw();
    // Every line of the record stays within its slot: 34 characters.
    QCOMPARE(QByteArray(g.record.myPegLines[0]), forty.left(34));
    QCOMPARE(QByteArray(g.record.opponentPegLines[0]), other.left(34));
    QCOMPARE(g.record.myPegLines[1][0], '\0');
    QVERIFY(ZANGame::recordIsSound(g.record));
    QVERIFY(texts().contains(QString::fromLatin1(forty.left(34))));
    // The plate shows the whole name.
    QVERIFY(texts().contains(QString::fromLatin1(forty)));
    // Read back: both headers show cut, the names whole nowhere.
    int probed = 0;
    PROBE(probes::namesCut(view(), g, &probed));
    QCOMPARE(probed, 2);
    // Appended lines are cut too, and a full list takes no more.
    for (int i = 0; i < 12; ++i)
        g.AddToMessageBox(QString(40, QLatin1Char('x')), 0);
    QCOMPARE(int(g.record.myPegLineCount), kPegLines);
    for (int i = 0; i < kPegLines; ++i)
        QVERIFY(qstrnlen(g.record.myPegLines[i], kLineSize) <= 34);
    QVERIFY(ZANGame::recordIsSound(g.record));

    // The show's lines naming the winner and the skunked loser, on either
    // background.
    for (const bool contrast : {false, true}) {
        table(1, forty, other);
        GameStateRecord& r = game->record;
        game->contrastBackgrounds = contrast;
        r.myPhase = PHS_SHOW;
        r.pointsToWin = 121;
        r.optionFlags = OPT_SKUNK;
        r.opponentIsDealer = 1;
        r.gameOver = 0;
        std::memset(r.showLinesA, 0, sizeof r.showLinesA);
        r.showLineCountA = r.showLineCountB = r.showLineCountC = 0;
        game->setrealscore(SCORE_OWN, 123);
        game->setrealscore(SCORE_OPPONENT, 50);
        game->setrealscore(SCORE_MATCH_TARGET, 3);
        QVERIFY(game->Cards_IsGameOver());
        // The winner's line keeps its words: the name gives way.
        QCOMPARE(QByteArray(r.showLinesA[1]), "* * " + forty.left(17) + " won game * *");
        QCOMPARE(QByteArray(r.showLinesA[2]), ("and Skunked " + other).left(34));
        redraw();
        PROBE(probes::namesCut(view(), *game, &probed));
        QCOMPARE(probed, 2);
    }
}

// Names reach the game as UTF-8: the plates, the play lists, the show and
// the match-over box show them as they are, and a line too long for its slot
// loses whole characters.
void tst_Drawing::namesAreUtf8()
{
    const QString zoe = QStringLiteral("Zo\u00EB");
    const QString bjorn = QStringLiteral("Bj\u00F6rn");
    ZANGame& g = table(1, zoe.toUtf8(), bjorn.toUtf8());
    g.showPlayPoints = true;
    g.record.myPhase = PHS_PLAY;
    g.record.myPegLineCount = 0;
    g.record.opponentPegLineCount = 0;
    redraw();
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("text"), {223, 442, 200})].text, zoe);
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("text"), {223, 5, 200})].text, bjorn);
    QVERIFY(texts().contains(zoe + QStringLiteral("'s Plays")));
    QVERIFY(texts().contains(bjorn + QStringLiteral("'s Plays")));

    g.record.myPhase = PHS_SHOW;
    g.record.opponentIsDealer = 0;
    g.record.matchOver = 1;
    g.setrealscore(SCORE_OWN_MATCH, 2);
    g.setrealscore(SCORE_OPPONENT_MATCH, 0);
    g.setrealscore(SCORE_MATCH_TARGET, 2);
    redraw();
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("text"), {140, 182 - 15, 200})].text, zoe);
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("text"), {140, 59 - 15, 200})].text, bjorn);
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("centred"), {505, 370, 200})].text, zoe);

    // A letter and twenty accented ones: 41 bytes, more than a line holds,
    // and a line's end falls inside a character.
    const QString accents = QStringLiteral("X") + QString(20, QChar(0xE9));
    ZANGame& h = table(1, accents.toUtf8(), bjorn.toUtf8());
    h.showPlayPoints = true;
    h.record.myPhase = PHS_PLAY;
    h.record.myPegLineCount = 0;
    h.record.showLineCountA = 0;
    h.record.pointsToWin = 121;
    h.setrealscore(SCORE_OWN, 121);
    redraw();
    QVERIFY(h.Cards_IsGameOver());
    const QString header = QString::fromUtf8(h.record.myPegLines[0]);
    const QString closing = QString::fromUtf8(h.record.showLinesA[1]);
    QCOMPARE(header, accents.left(17));
    QCOMPARE(closing, QStringLiteral("* * ") + accents.left(9) + QStringLiteral(" won game * *"));
    QCOMPARE(qstrlen(h.record.myPegLines[0]), 33u);
    for (const QString& line : {header, closing})
        QVERIFY(!line.contains(QChar(QChar::ReplacementCharacter)));
}

void tst_Drawing::playLists()
{
    ZANGame& g = table(1);
    g.showPlayPoints = true;
    GameStateRecord& r = g.record;
    r.myPhase = PHS_PLAYWAIT;
    std::memset(r.myPegLines, 0, sizeof r.myPegLines);
    qstrcpy(r.myPegLines[0], "Alice's Plays");
    qstrcpy(r.myPegLines[1], "15 for 2");
    qstrcpy(r.myPegLines[3], "31 for 2");
    r.myPegLineCount = 4;
    r.opponentPegLineCount = 0;
    redraw();
    QVERIFY(indexOfOp(QStringLiteral("centred"), {130, 109, 175}) >= 0);
    QVERIFY(indexOfOp(QStringLiteral("text"), {135, 108, 200}) >= 0);
    QVERIFY(indexOfOp(QStringLiteral("text"), {135, 120, 200}) < 0);
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("text"), {135, 132, 200})].text, QStringLiteral("31 for 2"));
    QCOMPARE(QByteArray(r.opponentPegLines[0]), QByteArray("Bob's Plays"));
    QCOMPARE(int(r.opponentPegLineCount), 1);
    QVERIFY(placesOf(501).isEmpty());
    g.contrastBackgrounds = true;
    redraw();
    QCOMPARE(placesOf(501), (QList<QPoint>{{130, 90}, {310, 90}}));
}

void tst_Drawing::showLists()
{
    ZANGame& g = table(1);
    g.contrastBackgrounds = true;
    GameStateRecord& r = g.record;
    r.myPhase = PHS_SHOW;
    r.opponentIsDealer = 1;
    r.myShowCount = 4;
    r.opponentShowCount = 4;
    for (int i = 0; i < 4; ++i) {
        r.myShowHand[i] = uint8_t(card(i + 1, 0));
        r.opponentShowHand[i] = uint8_t(card(i + 5, 1));
    }
    r.crib[0] = uint8_t(card(9, 2));
    r.crib[1] = uint8_t(card(10, 2));
    r.crib[2] = uint8_t(card(11, 2));
    r.crib[3] = 0;
    r.myCribPair[0] = uint8_t(card(10, 2));
    r.myCribPair[1] = 0xFE;
    r.cribCount = 5;
    std::memset(r.showLinesA, 0, sizeof r.showLinesA);
    qstrcpy(r.showLinesA[0], "15 for 2");
    qstrcpy(r.showLinesA[1], "pair for 2");
    qstrcpy(r.showLinesA[2], "Alice won game");
    qstrcpy(r.showLinesA[3], "total 6");
    r.showLineCountA = 4;
    r.showLineCountB = 0;
    r.showLineCountC = 0;
    r.gameOver = 1;
    redraw();
    QCOMPARE(int(r.cribCount), 4);
    QCOMPARE(placesOf(1000 + card(1, 0)), QList<QPoint>{QPoint(140, 59)});
    QCOMPARE(placesOf(1000 + card(5, 1)), QList<QPoint>{QPoint(140, 182)});
    QCOMPARE(placesOf(1000 + card(9, 2)), QList<QPoint>{QPoint(140, 305)});
    QCOMPARE(placesOf(1000 + card(10, 2)), QList<QPoint>{QPoint(162, 315)});
    QCOMPARE(placesOf(506), QList<QPoint>{QPoint(280, 43)});
    QCOMPARE(placesOf(528), QList<QPoint>{QPoint(339, 405)});
    // The own list from y 47: black, then the winning line underlined in
    // red, and red for the rest of the list.
    int ink = -1;
    bool underline = false;
    QList<QPair<int, bool>> seen;
    for (const DrawCall& d : host->draws) {
        if (d.op == QLatin1String("foreground"))
            ink = d.args[0];
        if (d.op == QLatin1String("font"))
            underline = d.args[3];
        if (d.op == QLatin1String("text") && d.args[0] == 288)
            seen.append(qMakePair(ink, underline));
        if (d.op == QLatin1String("text") && d.args[0] == 288 && d.args[1] == 47)
            QCOMPARE(d.text, QStringLiteral("15 for 2"));
    }
    QCOMPARE(seen, (QList<QPair<int, bool>>{{0, false}, {0, false}, {0x0000FF, true}, {0x0000FF, false}}));
    QVERIFY(samePixels(1000 + card(10, 2), 162, 315, true));
}

void tst_Drawing::startCardTakenOnEveryPath_data()
{
    QTest::addColumn<int>("seat");
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("path"); // 0 repaint, 1 one-line notice, 2 two-line notice
    QTest::addColumn<bool>("taken");
    QTest::newRow("player, repaint") << 1 << int(PHS_PLAY) << 0 << true;
    QTest::newRow("player, notice") << 2 << int(PHS_PLAYWAIT) << 1 << true;
    QTest::newRow("watcher, notice 2") << -1 << int(PHS_PLAY) << 2 << true;
    QTest::newRow("show done draws no deck") << 1 << int(PHS_SHOWDONE) << 0 << false;
}

void tst_Drawing::startCardTakenOnEveryPath()
{
    QFETCH(int, seat);
    QFETCH(int, phase);
    QFETCH(int, path);
    QFETCH(bool, taken);
    ZANGame& g = table(seat);
    GameStateRecord& r = g.record;
    r.myPhase = phase;
    for (int i = 0; i < 52; ++i)
        r.deck[i] = uint8_t(i + 2);
    r.deckPosition = 13;
    r.peggingPile[0] = uint8_t(card(5, 0));
    host->recordDraws = true;
    host->draws.clear();
    if (path == 0)
        g.MainDraw2();
    else if (path == 1)
        g.CenterBox("notice");
    else
        g.CenterBox2("one", "two");
    QCOMPARE(int(r.starterCard), taken ? 14 : 0);
    if (taken)
        QCOMPARE(placesOf(1014), QList<QPoint>{QPoint(49, 182)});
    // Before the first card, with six cards held, nothing is taken.
    table(seat);
    game->record.myPhase = PHS_DISCARD;
    game->record.myCardCount = 6;
    game->record.deckPosition = 13;
    game->MainDraw2();
    QCOMPARE(int(game->record.starterCard), 0);
    // A record without a dealt deck has no card to take.
    game->record.myCardCount = 4;
    game->record.deckPosition = 0;
    game->MainDraw2();
    QCOMPARE(int(game->record.starterCard), 0);
}

void tst_Drawing::cribButtonWithdrawn_data()
{
    QTest::addColumn<int>("seat");
    QTest::newRow("player") << 1;
    QTest::newRow("watcher") << -2;
}

void tst_Drawing::cribButtonWithdrawn()
{
    QFETCH(int, seat);
    ZANGame& g = table(seat);
    g.record.myPhase = PHS_DISCARD;
    g.record.myButtons = 0x08 | 0x02;
    redraw();
    QCOMPARE(placesOf(525), QList<QPoint>{QPoint(291, 284)});
    QVERIFY(host->messagesWithId(MSG_BUTTONS).isEmpty());
    g.record.myPhase = PHS_PLAY;
    redraw();
    QVERIFY(placesOf(525).isEmpty());
    QCOMPARE(int(g.record.myButtons), 0x02);
    const QList<SentMessage> sent = host->messagesWithId(MSG_BUTTONS);
    if (seat > 0) {
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value, 0x02);
        QCOMPARE(sent[0].toUser, -1);
        QVERIFY(sent[0].data.isEmpty());
    } else {
        QVERIFY(sent.isEmpty());
    }
    redraw();
    QCOMPARE(host->messagesWithId(MSG_BUTTONS).size(), sent.size());
}

void tst_Drawing::notices()
{
    ZANGame& g = table(1);
    host->recordDraws = true;
    host->draws.clear();
    int before = host->updates;
    g.CenterBox("You timed out, waiting for opponent");
    QCOMPARE(host->updates, before + 2);
    const int table = indexOf(500);
    const int shadow = indexOfOp(QStringLiteral("fill"), {270, 280, 280, 25});
    const int box = indexOfOp(QStringLiteral("fill"), {265, 275, 280, 25});
    QVERIFY(table >= 0 && table < shadow && shadow < box);
    QVERIFY(indexOfOp(QStringLiteral("centred"), {265, 293, 280}) > box);
    QCOMPARE(g.noticeLines, QStringList{QStringLiteral("You timed out, waiting for opponent")});
    QCOMPARE(shown().pixelColor(270, 280), QColor(0xFF, 0xFF, 0xE2));

    host->draws.clear();
    g.CenterBox2("Opponent Resigned", nullptr);
    QVERIFY(indexOfOp(QStringLiteral("centred"), {275, 345, 280}) >= 0);
    QVERIFY(indexOfOp(QStringLiteral("centred"), {275, 370, 280}) < 0);

    host->draws.clear();
    before = host->updates;
    g.PromptUser("Opponent timed out", "");
    QCOMPARE(host->updates, before + 1);
    QVERIFY(indexOf(500) < 0); // drawn over the table as it is
    QCOMPARE(host->draws.size(), 9);
    QVERIFY(indexOfOp(QStringLiteral("pen"), {3}) >= 0);
    QCOMPARE(g.noticeLines.size(), 1);
    // The next full repaint takes the notice away.
    g.MainDraw2();
    QVERIFY(g.noticeLines.isEmpty());
}

void tst_Drawing::badCardByte()
{
    ZANGame& g = table(1);
    g.record.myPhase = PHS_PLAY;
    g.record.myCardCount = 2;
    g.record.myHand[0] = 53;
    g.record.myHand[1] = 54;
    host->chatLines.clear();
    redraw();
    QCOMPARE(placesOf(1053).size(), 1);
    QCOMPARE(host->chatLines.size(), 1);
    QVERIFY(host->chatLines[0].startsWith(QStringLiteral("Error Report : Please Screen Capture this error")));
    QVERIFY(host->chatLines[0].endsWith(QStringLiteral(" 1 - 54 - 1")));
}

void tst_Drawing::matchOver_data()
{
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("ownMatch");
    QTest::addColumn<int>("otherMatch");
    QTest::addColumn<QString>("winner");
    QTest::newRow("own") << 121 << 90 << 1 << 0 << "Alice";
    QTest::newRow("opponent") << 80 << 121 << 0 << 2 << "Bob";
    // A resignation in the show leaves the won game's score behind.
    QTest::newRow("own resigned after a won game") << 125 << 95 << 0 << 2 << "Bob";
    QTest::newRow("opponent resigned after a won game") << 121 << 125 << 3 << 0 << "Alice";
    QTest::newRow("equal match points") << 121 << 100 << 2 << 2 << "Bob";
}

void tst_Drawing::matchOver()
{
    QFETCH(int, own);
    QFETCH(int, other);
    QFETCH(int, ownMatch);
    QFETCH(int, otherMatch);
    QFETCH(QString, winner);
    ZANGame& g = table(1);
    g.record.myPhase = PHS_SHOW;
    g.record.matchOver = 1;
    g.setrealscore(SCORE_OWN, own);
    g.setrealscore(SCORE_OPPONENT, other);
    g.setrealscore(SCORE_OWN_MATCH, ownMatch);
    g.setrealscore(SCORE_OPPONENT_MATCH, otherMatch);
    g.setrealscore(SCORE_MATCH_TARGET, 2);
    redraw();
    QCOMPARE(placesOf(529), QList<QPoint>{QPoint(339, 405)});
    const int at = indexOfOp(QStringLiteral("centred"), {505, 370, 200});
    QVERIFY(at >= 0);
    QCOMPARE(host->draws[at].text, winner);
    QCOMPARE(host->draws[indexOfOp(QStringLiteral("centred"), {505, 390, 200})].text,
             QStringLiteral("has won the Match!"));
    QCOMPARE(shown().pixelColor(498, 400), QColor(0xDB, 0xC8, 0x7C));
}

// Alice wins a game 125 to 95 and resigns in the show: both screens and the
// result name Bob, who has the match points.
void tst_Drawing::matchOverAfterAResignation()
{
    Relay relay(3);
    relay.prepareHost = [](TestHost& h) { h.recordDraws = true; };
    relay.join(11, "Alice", 1);
    relay.join(22, "Bob", 2);
    relay.settle();
    ZANGame& alice = relay.game(11);
    ZANGame& bob = relay.game(22);
    for (ZANGame* g : {&alice, &bob}) {
        const bool isAlice = g == &alice;
        g->record.myPhase = g->record.opponentPhase = PHS_SHOW;
        g->record.gameOver = 1;
        g->record.optionFlags = OPT_REGULAR;
        g->setrealscore(SCORE_OWN, isAlice ? 125 : 95);
        g->setrealscore(SCORE_OPPONENT, isAlice ? 95 : 125);
        g->setrealscore(SCORE_OWN_MATCH, isAlice ? 1 : 0);
        g->setrealscore(SCORE_OPPONENT_MATCH, isAlice ? 0 : 1);
        g->setrealscore(SCORE_MATCH_TARGET, 2);
    }
    relay.host(11).boxAnswers.enqueue(true);
    relay.host(11).serverCommands.clear();
    alice.MouseDown(100, 10, 1); // the Resign button
    relay.settle();
    QCOMPARE(alice.getrealscore(SCORE_OWN_MATCH), 0);
    QCOMPARE(alice.getrealscore(SCORE_OPPONENT_MATCH), 2);
    QCOMPARE(bob.getrealscore(SCORE_OWN_MATCH), 2);
    QVERIFY(relay.host(11).serverCommands.contains(
        QStringLiteral("ReportResult Game Finished: Bob {2} over Alice {0}")));
    for (ZANGame* g : {&alice, &bob}) {
        TestHost& h = relay.host(g->ownUserId);
        h.draws.clear();
        g->MainDraw2();
        QStringList named;
        for (const DrawCall& d : h.draws) {
            if (d.op == QLatin1String("centred") && d.args == QVector<int>{505, 370, 200})
                named << d.text;
        }
        QCOMPARE(named, QStringList{QStringLiteral("Bob")});
    }
}

void tst_Drawing::handHistory()
{
    ZANGame& g = table(1);
    g.savedHandCount = 0;
    const int hand[6] = {card(1, 0), card(2, 1), card(5, 2), card(10, 2), card(11, 3), card(13, 0)};
    for (int i = 0; i < 6; ++i)
        g.savedHands[0][i] = uint8_t(hand[i]);
    host->boxes.clear();
    g.WriteHands();
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes[0].text, QStringLiteral("Hand History"));
    QCOMPARE(host->boxes[0].informative, QStringLiteral("AC,2D,5H,10H,JS,KC\n"));
    QCOMPARE(host->boxes[0].kind, 2);
    g.savedHandCount = -1;
    g.WriteHands();
    QCOMPARE(host->boxes[1].informative, QString());
}

void tst_Drawing::pageIdentifiers_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("table"); // whose canvas comes back; 0 the white fallback

    QTest::newRow("the page's first source") << "red/3" << 3;
    QTest::newRow("after another table's update, white") << "white/9/3" << 3;
    QTest::newRow("after another table's update, red") << "red/9/3" << 3;
    QTest::newRow("after its own update") << "red/3/3" << 3;
    QTest::newRow("the other table's page") << "red/3/9" << 9;
    QTest::newRow("one part") << "red" << 0;
    QTest::newRow("not a number") << "red/x" << 0;
    QTest::newRow("a table without a canvas") << "red/12" << 0;
    QTest::newRow("empty last part") << "red/3/" << 0;
}

void tst_Drawing::pageIdentifiers()
{
    QFETCH(QString, id);
    QFETCH(int, table);

    // Two tables painted by one host into one provider, each its own way.
    ZANGame& three = this->table(1);
    three.record.myPhase = PHS_OPTIONS;
    redraw();
    ZANGame nine(nullptr, host.get());
    nine.tableNumber = 9;
    QByteArray nick("Nina");
    nine.InitializeGame(44, nick.data(), 2, 2, 9);
    nine.MainDraw2();

    const QImage got = provider->requestPixmap(id, nullptr, QSize(10, 10)).toImage();
    if (table == 0) {
        QCOMPARE(got.size(), QSize(100, 100));
        QCOMPARE(got.pixelColor(50, 50), QColor(Qt::white));
        return;
    }
    QCOMPARE(got.size(), QSize(733, 472));
    QCOMPARE(got, provider->canvases.value(table).toImage());
    // Table 3 shows its chair-1 player's red plate and its option board;
    // table 9 its chair-2 player's green plate and no board.
    const QColor plate = got.pixelColor(173 + 330, 437 + 16);
    QVERIFY(table == 3 ? plate.red() > plate.green() : plate.green() > plate.red());
    QCOMPARE(got.pixelColor(148, 200) == QColor(Qt::white), table == 3);
}

void tst_Drawing::buttonWords_data()
{
    // Each button: the face it draws, and where its words must lie: within
    // its click area and, where another picture is drawn over it, in the part
    // that shows. Picture coordinates.
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("face");
    QTest::addColumn<QRect>("area");
    QTest::newRow("Set Options, Start Game") << 510 << QRect(0, 0, 155, 47) << QRect(0, 0, 156, 48);
    // Take the win answers on x 324..390 over the picture's height, wait on
    // on x 390..456 over the top 18 rows only (taking the win is tested
    // first, so x 390 is not wait on's).
    QTest::newRow("Accept") << 517 << QRect(0, 0, 65, 18) << QRect(0, 0, 67, 31);
    QTest::newRow("Reject") << 517 << QRect(67, 0, 65, 18) << QRect(67, 0, 66, 19);
    // The cut box's buttons overlap by four columns, Continue over Cut Cards;
    // the deck's area ends at x 388, where Continue's begins at 384.
    QTest::newRow("Cut Cards") << 523 << QRect(0, 0, 79, 20) << QRect(0, 0, 80, 21);
    QTest::newRow("Continue") << 524 << QRect(5, 0, 79, 20) << QRect(5, 0, 80, 21);
    QTest::newRow("Send to Crib") << 525 << QRect(0, 0, 106, 24) << QRect(0, 0, 107, 25);
    QTest::newRow("Next Deal") << 527 << QRect(0, 0, 84, 30) << QRect(0, 0, 85, 31);
    QTest::newRow("Next Game") << 528 << QRect(0, 0, 84, 30) << QRect(0, 0, 85, 31);
    QTest::newRow("New Match") << 529 << QRect(0, 0, 84, 30) << QRect(0, 0, 85, 31);
    QTest::newRow("Options") << 535 << QRect(0, 0, 65, 25) << QRect(0, 0, 66, 26);
    QTest::newRow("Resign") << 536 << QRect(0, 0, 59, 27) << QRect(0, 0, 60, 28);
    QTest::newRow("Hand History") << 537 << QRect(0, 0, 90, 27) << QRect(0, 0, 91, 28);
}

void tst_Drawing::buttonWords()
{
    QFETCH(int, id);
    QFETCH(QRect, face);
    QFETCH(QRect, area);
    ZANGame& g = table(1);
    const QImage picture = g.pic(id).toImage().convertToFormat(QImage::Format_ARGB32);
    // The face itself shows: opaque, in one colour family, where it is said
    // to be.
    for (const QPoint corner : {face.topLeft() + QPoint(4, 4), face.bottomRight() - QPoint(4, 4)})
        QVERIFY2(opaque(picture.pixel(corner)), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    // Words: a line of ink across a good part of the face, not a mark in a
    // corner, and all of it within the area that answers the click.
    const QList<QPoint> ink = inkOf(picture, face);
    const QRect bounds = boundsOf(ink);
    QVERIFY2(ink.size() >= 40, qPrintable(QStringLiteral("%1 points of ink").arg(ink.size())));
    QVERIFY2(bounds.width() >= face.width() / 2,
             qPrintable(QStringLiteral("ink %1 wide on a face %2 wide").arg(bounds.width()).arg(face.width())));
    QVERIFY2(bounds.height() >= 7 && bounds.height() <= face.height(), qPrintable(QString::number(bounds.height())));
    QVERIFY2(area.contains(bounds),
             qPrintable(QStringLiteral("ink from %1,%2 to %3,%4")
                            .arg(bounds.left())
                            .arg(bounds.top())
                            .arg(bounds.right())
                            .arg(bounds.bottom())));
    // Centred on the face.
    QVERIFY(qAbs(bounds.center().x() - face.center().x()) <= 3);
    QVERIFY(qAbs(bounds.center().y() - face.center().y()) <= 3);
}

void tst_Drawing::buttonsDiffer()
{
    // Buttons that stand in one place, or side by side, read differently.
    ZANGame& g = table(1);
    const auto inkSet = [&](int id, QRect face) {
        QSet<QPair<int, int>> out;
        for (const QPoint& p : inkOf(g.pic(id).toImage().convertToFormat(QImage::Format_ARGB32), face))
            out.insert(qMakePair(p.x() - face.x(), p.y() - face.y()));
        return out;
    };
    const struct
    {
        int a;
        QRect faceA;
        int b;
        QRect faceB;
    } pairs[] = {{523, {0, 0, 79, 20}, 524, {5, 0, 79, 20}},
                 {517, {0, 0, 65, 18}, 517, {67, 0, 65, 18}},
                 {527, {0, 0, 84, 30}, 528, {0, 0, 84, 30}},
                 {527, {0, 0, 84, 30}, 529, {0, 0, 84, 30}},
                 {528, {0, 0, 84, 30}, 529, {0, 0, 84, 30}}};
    for (const auto& pair : pairs) {
        const auto a = inkSet(pair.a, pair.faceA);
        const auto b = inkSet(pair.b, pair.faceB);
        const int apart = (a - b).size() + (b - a).size();
        QVERIFY2(apart >= (a.size() + b.size()) / 4,
                 qPrintable(QStringLiteral("%1 and %2: %3 points of ink apart").arg(pair.a).arg(pair.b).arg(apart)));
    }
}

void tst_Drawing::arrowButtons()
{
    // The match-length arrows: 522 up above 521 down. The arrow's ink widens
    // away from the way it points.
    ZANGame& g = table(1);
    for (const int id : {521, 522}) {
        const QImage picture = g.pic(id).toImage().convertToFormat(QImage::Format_ARGB32);
        const QList<QPoint> ink = inkOf(picture, picture.rect(), 1);
        QVERIFY2(ink.size() >= 12, qPrintable(QString::number(id)));
        const QRect bounds = boundsOf(ink);
        int topWidth = 0;
        int bottomWidth = 0;
        for (const QPoint& p : ink) {
            topWidth += p.y() == bounds.top() ? 1 : 0;
            bottomWidth += p.y() == bounds.bottom() ? 1 : 0;
        }
        if (id == 522)
            QVERIFY2(topWidth < bottomWidth, "the up arrow points up");
        else
            QVERIFY2(topWidth > bottomWidth, "the down arrow points down");
    }
}

void tst_Drawing::plainPictures_data()
{
    QTest::addColumn<int>("id");
    for (const int id : {502, 503, 504, 505, 507, 518, 519, 526, 532, 905, 906, 909, 910, 911, 912, 992, 993, 994, 996,
                         1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063})
        QTest::addRow("%d", id) << id;
}

void tst_Drawing::plainPictures()
{
    // The pictures nothing describes show nothing: away from their edges
    // they are one colour (no number, no word).
    QFETCH(int, id);
    ZANGame& g = table(1);
    const QImage picture = g.pic(id).toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!picture.isNull());
    QSet<QRgb> colours;
    int inside = 0;
    for (int y = 3; y < picture.height() - 3; ++y) {
        for (int x = 3; x < picture.width() - 3; ++x) {
            bool clear = true;
            for (int dy = -3; dy <= 3 && clear; ++dy)
                for (int dx = -3; dx <= 3 && clear; ++dx)
                    clear = opaque(picture.pixel(x + dx, y + dy));
            if (!clear)
                continue;
            ++inside;
            colours.insert(picture.pixel(x, y));
        }
    }
    QVERIFY(inside > 0);
    QCOMPARE(colours.size(), 1);
}

void tst_Drawing::twoStates_data()
{
    QTest::addColumn<int>("off");
    QTest::addColumn<int>("on");
    QTest::newRow("option mark") << 509 << 508;
    QTest::newRow("panel mark") << 533 << 534;
    QTest::newRow("watchers may see") << 513 << 514;
    QTest::newRow("sound") << 515 << 516;
    QTest::newRow("watcher badge") << 511 << 512;
}

void tst_Drawing::twoStates()
{
    // Set and not set are told apart at a glance: a good share of the
    // picture differs, not a point or two.
    QFETCH(int, off);
    QFETCH(int, on);
    ZANGame& g = table(1);
    const QImage a = g.pic(off).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage b = g.pic(on).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(a.size(), b.size());
    const double share = differingShare(a, b);
    QVERIFY2(share >= 0.1, qPrintable(QStringLiteral("%1 of the points differ").arg(share)));
}

void tst_Drawing::pegsInHoles()
{
    // Every peg the board can carry, front and back, both sides, from the
    // start holes to past 121, stands over a hole of the board: a dark pit
    // whose middle is the peg's middle.
    ZANGame& g = table(1);
    const QImage board = g.pic(520).toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint boardAt(495, 41);
    const auto dark = [&](QPoint p) {
        const QRgb v = board.pixel(p);
        return opaque(v) && qRed(v) + qGreen(v) + qBlue(v) < 300;
    };
    int probed = 0;
    for (const bool own : {true, false}) {
        for (const bool front : {true, false}) {
            for (int s = 0; s <= 130; ++s) {
                int x = 0;
                int y = 0;
                if (!ZANGame::pegHole(s, own, front, &x, &y))
                    continue;
                const QString where = QStringLiteral("%1 %2 peg at %3 (%4,%5)")
                                          .arg(own ? "own" : "other", front ? "front" : "back")
                                          .arg(s)
                                          .arg(x)
                                          .arg(y);
                // The peg's middle: the four points about its centre.
                const QPoint middle = QPoint(x, y) - boardAt + QPoint(3, 3);
                for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    QVERIFY2(dark(middle + d), qPrintable(where + QStringLiteral(": no hole under its middle")));
                // The pit that holds those points: small, and centred there.
                QSet<QPair<int, int>> pit;
                QList<QPoint> open{middle};
                while (!open.isEmpty() && pit.size() < 100) {
                    const QPoint p = open.takeLast();
                    if (!board.rect().contains(p) || pit.contains(qMakePair(p.x(), p.y())) || !dark(p))
                        continue;
                    pit.insert(qMakePair(p.x(), p.y()));
                    open << p + QPoint(1, 0) << p - QPoint(1, 0) << p + QPoint(0, 1) << p - QPoint(0, 1);
                }
                QVERIFY2(pit.size() >= 8 && pit.size() <= 40,
                         qPrintable(where + QStringLiteral(": a dark patch of %1 points").arg(pit.size())));
                double cx = 0;
                double cy = 0;
                for (const auto& p : pit) {
                    cx += p.first + 0.5;
                    cy += p.second + 0.5;
                }
                cx /= pit.size();
                cy /= pit.size();
                QVERIFY2(std::hypot(cx - (middle.x() + 1), cy - (middle.y() + 1)) <= 0.75,
                         qPrintable(where + QStringLiteral(": the hole's middle is at %1,%2").arg(cx).arg(cy)));
                ++probed;
            }
        }
    }
    // Both sides' front pegs 0..121 and past it, back pegs 0..121.
    QCOMPARE(probed, 2 * (131 + 122));
}

void tst_Drawing::boardMarks()
{
    // The marks 31, 61 and 91 are printed beside their rows of holes, and
    // nothing like them beside other rows.
    ZANGame& g = table(1);
    const QImage board = g.pic(520).toImage().convertToFormat(QImage::Format_ARGB32);
    const auto inkBeside = [&](int s) {
        int x = 0;
        int y = 0;
        ZANGame::pegHole(s, true, true, &x, &y);
        const int row = y + 4 - 41;
        QList<QPoint> holes;
        for (const bool own : {true, false}) {
            for (int v = 0; v <= 121; ++v) {
                for (const bool front : {true, false}) {
                    if (ZANGame::pegHole(v, own, front, &x, &y))
                        holes.append(QPoint(x + 4 - 495, y + 4 - 41));
                }
            }
        }
        int ink = 0;
        for (int py = row - 6; py <= row + 6; ++py) {
            for (int px = 0; px < board.width(); ++px) {
                const QRgb v = board.pixel(px, py);
                if (!opaque(v) || qRed(v) + qGreen(v) + qBlue(v) >= 300)
                    continue;
                bool nearHole = false;
                for (const QPoint& h : holes)
                    nearHole = nearHole || (QPoint(px, py) - h).manhattanLength() <= 6;
                ink += nearHole ? 0 : 1;
            }
        }
        return ink;
    };
    for (const int s : {31, 61, 91})
        QVERIFY2(inkBeside(s) >= 15, qPrintable(QStringLiteral("no mark beside %1").arg(s)));
    for (const int s : {21, 51, 101})
        QVERIFY2(inkBeside(s) == 0, qPrintable(QStringLiteral("a mark beside %1").arg(s)));
}

void tst_Drawing::keyOnlyOutside()
{
    // For every picture loaded with a key colour: the key stands only where
    // the picture comes out transparent round its faces (every transparent
    // point reaches the picture's edge through transparent points), so no
    // face has a hole where its own colour equals the key.
    ZANGame& g = table(1);
    QList<int> ids = g.pictures.keys();
    for (int c = 0; c < 54; ++c)
        ids.append(1000 + c);
    std::sort(ids.begin(), ids.end());
    int keyed = 0;
    int whiteKeyed = 0;
    for (const int id : ids) {
        const QPixmap pixmap = id >= 1000 && id < 1054 ? g.cardPics[id - 1000] : g.pic(id);
        const QImage shown = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage raw = rawPicture(id);
        QCOMPARE(raw.size(), shown.size());
        QRgb key = 0;
        QList<QPoint> clear;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if (!opaque(shown.pixel(x, y))) {
                    key = raw.pixel(x, y);
                    clear.append(QPoint(x, y));
                }
            }
        }
        if (clear.isEmpty())
            continue;
        ++keyed;
        // Transparent points reached from the edge.
        QSet<QPair<int, int>> reached;
        QList<QPoint> open;
        for (const QPoint& p : clear) {
            if (p.x() == 0 || p.y() == 0 || p.x() == shown.width() - 1 || p.y() == shown.height() - 1)
                open.append(p);
        }
        while (!open.isEmpty()) {
            const QPoint p = open.takeLast();
            if (!shown.rect().contains(p) || opaque(shown.pixel(p)) || reached.contains(qMakePair(p.x(), p.y())))
                continue;
            reached.insert(qMakePair(p.x(), p.y()));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    open.append(p + QPoint(dx, dy));
        }
        for (const QPoint& p : clear) {
            QVERIFY2(reached.contains(qMakePair(p.x(), p.y())),
                     qPrintable(QStringLiteral("picture %1: the key inside a face at %2,%3").arg(id).arg(p.x()).arg(
                         p.y())));
        }
        // On a white key, an edge blended with the key would show as a pale
        // fringe round the mark on the white board: every point next to the
        // key is dark.
        if (key == qRgba(255, 255, 255, 255)) {
            for (const QPoint& k : clear) {
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint p = k + d;
                    if (!shown.rect().contains(p) || !opaque(shown.pixel(p)))
                        continue;
                    QVERIFY2(QColor(raw.pixel(p)).lightness() < 160,
                             qPrintable(QStringLiteral("picture %1: a pale edge at %2,%3").arg(id).arg(p.x()).arg(p.y())));
                }
            }
            ++whiteKeyed;
        }
    }
    // All but the fourteen pictures loaded without a key; the two option
    // marks and the overlay on white.
    QCOMPARE(keyed, 120 - 14);
    QCOMPARE(whiteKeyed, 3);
}

void tst_Drawing::cardFaces()
{
    ZANGame& g = table(1);
    QList<QImage> strips;
    for (int c = 2; c < 54; ++c) {
        const QImage face = g.cardPics[c].toImage().convertToFormat(QImage::Format_ARGB32);
        const QString name = QStringLiteral("card %1").arg(c);
        // Rank and suit in the top left corner, within the strip a fanned
        // card shows, in the suit's colour.
        const QRect index(1, 2, 18, 32);
        const QList<QPoint> ink = inkOf(face, index, 0);
        QVERIFY2(ink.size() >= 40, qPrintable(name));
        QVERIFY2(boundsOf(ink).right() < 19, qPrintable(name));
        int red = 0;
        for (const QPoint& p : ink) {
            const QRgb v = face.pixel(p);
            red += qRed(v) > qGreen(v) + 30 && qRed(v) > qBlue(v) + 30 ? 1 : 0;
        }
        const int suit = (c - 2) % 4;
        if (suit == 1 || suit == 2)
            QVERIFY2(red * 2 > ink.size(), qPrintable(name + QStringLiteral(" is red")));
        else
            QVERIFY2(red == 0, qPrintable(name + QStringLiteral(" is black")));
        // The same index in the bottom right corner, turned about (the
        // card's rounded corners may differ by a shade).
        const QImage turned = face.mirrored(true, true);
        for (int y = index.top(); y <= index.bottom(); ++y) {
            for (int x = index.left(); x <= index.right(); ++x)
                QVERIFY2(channelDistance(face.pixel(x, y), turned.pixel(x, y)) <= 12,
                         qPrintable(name + QStringLiteral(" at %1,%2").arg(x).arg(y)));
        }
        strips.append(face.copy(0, 0, 22, face.height()));
    }
    // Each fanned card can be told from every other by the strip it shows.
    for (int a = 0; a < strips.size(); ++a) {
        for (int b = a + 1; b < strips.size(); ++b)
            QVERIFY2(differingShare(strips[a], strips[b]) * strips[a].width() * strips[a].height() >= 12,
                     qPrintable(QStringLiteral("%1, %2").arg(a + 2).arg(b + 2)));
    }
    // The court cards of a suit are told apart by their faces.
    for (int suit = 0; suit < 4; ++suit) {
        const QRect middle(21, 11, 27, 78);
        const QImage jack = g.cardPics[card(11, suit)].toImage().convertToFormat(QImage::Format_ARGB32).copy(middle);
        const QImage queen = g.cardPics[card(12, suit)].toImage().convertToFormat(QImage::Format_ARGB32).copy(middle);
        const QImage king = g.cardPics[card(13, suit)].toImage().convertToFormat(QImage::Format_ARGB32).copy(middle);
        QVERIFY(differingShare(jack, queen) > 0.2);
        QVERIFY(differingShare(jack, king) > 0.2);
        QVERIFY(differingShare(queen, king) > 0.2);
    }
}

void tst_Drawing::backsMatch()
{
    // The small back (opponent's hand, crib) is the full-size back in small:
    // both set down to a few points show the same colours.
    ZANGame& g = table(1);
    const QSize few(7, 10);
    const auto setDown = [&](const QPixmap& p) {
        return p.toImage().convertToFormat(QImage::Format_ARGB32).scaled(few, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation);
    };
    const QImage small = setDown(g.pic(998));
    const QImage large = setDown(g.pic(999));
    for (int y = 1; y < few.height() - 1; ++y) {
        for (int x = 1; x < few.width() - 1; ++x)
            QVERIFY2(channelDistance(small.pixel(x, y), large.pixel(x, y)) <= 45,
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }
    // And not a face: a back shows no card.
    const QImage face = g.cardPics[card(5, 2)].toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(differingShare(g.pic(999).toImage().convertToFormat(QImage::Format_ARGB32), face) > 0.5);
}

void tst_Drawing::optionBoardTextClearOfMarks()
{
    // The option board's words, in the table's font, never run under its
    // marks, arrows or button: the layout is drawn for Tahoma's metrics.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(14);
    tahoma.setBold(true);
    table(1); // the program's host registers the font's stand-in
    if (QFontInfo(tahoma).family() != QLatin1String("Tahoma"))
        qWarning("No Tahoma: scripts/install-deps.sh installs its stand-in (fonts-wine).");

    for (const int points : {61, 121}) {
        ZANGame& g = table(1);
        g.record.myPhase = PHS_OPTIONS;
        g.record.pointsToWin = uint8_t(points);
        g.record.optionFlags = OPT_REGULAR | OPT_MOVETIMER;
        g.record.moveTimerMinutes = 2;
        g.setrealscore(SCORE_MATCH_TARGET, 24);
        redraw();
        const int board = indexOfOp(QStringLiteral("fill"), {146, 130, 440, 250});
        QVERIFY(board >= 0);
        // The board's pictures, and its texts in the font each is drawn in.
        QList<QRect> pictures;
        QList<probes::TextSpec> texts;
        probes::TextSpec font;
        for (int i = board; i < host->draws.size(); ++i) {
            const DrawCall& d = host->draws[i];
            if (d.op == QLatin1String("font")) {
                font.family = d.text;
                font.pixelSize = d.args[0];
                font.bold = d.args[1] != 0;
                font.underline = d.args[3] != 0;
            } else if (d.op == QLatin1String("pic")) {
                const int id = picId(d.picture);
                if (id == 508 || id == 509 || id == 510 || id == 521 || id == 522)
                    pictures.append(QRect(QPoint(d.args[0], d.args[1]), g.pic(id).size()));
            } else if (d.op == QLatin1String("text") || d.op == QLatin1String("centred")) {
                probes::TextSpec t = font;
                t.text = d.text;
                t.x = d.args[0];
                t.y = d.args[1];
                t.width = d.args[2];
                t.centred = d.op == QLatin1String("centred");
                texts.append(t);
            }
            if (d.op == QLatin1String("pic") && picId(d.picture) == 522)
                break; // the match-length counter ends the board
        }
        QCOMPARE(pictures.size(), 13);
        QVERIFY(texts.size() >= 9);
        const QSize canvas(733, 472);
        for (const probes::TextSpec& t : texts) {
            const QImage ink = probes::textCoverage(t, canvas);
            for (const QRect& r : pictures) {
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x) {
                        QVERIFY2(qRed(ink.pixel(x, y)) == 0,
                                 qPrintable(QStringLiteral("\"%1\" runs under the picture at %2,%3 (point %4,%5)")
                                                .arg(t.text)
                                                .arg(r.x())
                                                .arg(r.y())
                                                .arg(x)
                                                .arg(y)));
                    }
                }
            }
        }
    }
}

QTEST_MAIN(tst_Drawing)
#include "tst_drawing.moc"
