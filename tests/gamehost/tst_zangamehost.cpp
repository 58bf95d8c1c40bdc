// The program's game host: the canvas read back through the image provider
// (the black start, edges, colours, text, picture masks, pixel order), the
// switch of imageSource, pictures, the lobby's hot-spot test, timers, sounds,
// player information from the population model, random numbers, GetURL and
// LoadURLPic against the local web server, and what happens without a
// connection.

#include "gamemodule.h"
#include "hostfixture.h"
#include "populationlist.h"
#include "qt_clientwindow.h"
#include "tarrowgame.h"
#include "webfixture.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaContent>
#include <QMediaPlayer>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPushButton>
#include <QPainter>
#include <QPointer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// The table of the fixture's game. Its number is also written out in expected texts such as
// "setGameSize(7,733,472)" and in 7022, so it cannot be changed here alone.
constexpr int kTable = 7;
// The deadline of a fetch the web server answers: far above what a busy
// machine needs, so that only a fetch that gets no answer runs it out.
constexpr int kAnsweredFetchMs = 60000;

// Reads the canvas the way a QML page does, by asking the provider for an id of colour and table.
// The conversion gives one known format, whatever the platform's pixmaps hold.
QImage canvasOf(ZANImageProvider& provider, int table)
{
    QSize size;
    return provider.requestPixmap(QStringLiteral("red/%1").arg(table), &size, QSize())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// The bounding box of the pixels that are not opaque black.
QRect inked(const QImage& image)
{
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. An all-black
    // image therefore returns a null rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xFF000000u)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// init() builds a provider, a recording root, a sound sink, a host and a game for each test, and
// cleanup() takes them down. A test calls the game as its own code would, then looks at the
// provider's canvas, at the calls noted by the root or at the events of the sink. The host holds
// plain pointers to provider and sink, and the game one to the host, so the order of building and
// destroying matters.
class tst_ZANGameHost : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ZANImageProvider> provider;
    std::unique_ptr<RecordingRoot> root;
    std::unique_ptr<RecordingSoundSink> sounds;
    std::unique_ptr<ZANGameHost> host;
    std::unique_ptr<RecordingGame> game;
    // What the host is told when it asks for the game of a table. The pointers own nothing; tests
    // swap entries to play a table that changes hands.
    QHash<int, TarrowGame*> tables;
    // Not rebuilt by init(), so players added by one test are still there for the tests after it.
    populationList population;

    // The hooks look at population and tables at the moment of the call, so a test may change both
    // after the host was made. The hooks left unset here are what withoutConnectionNothingIsSent()
    // is about.
    ZANGameHost::LobbyLinks links()
    {
        ZANGameHost::LobbyLinks l;
        l.population = [this]() { return &population; };
        l.gameForTable = [this](int table) { return tables.value(table, nullptr); };
        return l;
    }

    // Tests call it again when they need other hooks or another deadline; the game is then a new
    // object too, with nothing of its earlier state.
    void makeHost(ZANGameHost::LobbyLinks l, int fetchTimeoutMs = ZANGameHost::kDefaultFetchTimeoutMs)
    {
        // The old game has to go while its host still exists, since the assignment below deletes
        // that host.
        game.reset();
        host = std::make_unique<ZANGameHost>(provider.get(), sounds.get(), std::move(l), fetchTimeoutMs);
        game = std::make_unique<RecordingGame>();
        game->setHost(host.get());
        game->tableNumber = kTable;
        tables = {{kTable, game.get()}};
    }

private slots:
    void init()
    {
        provider = std::make_unique<ZANImageProvider>();
        root = std::make_unique<RecordingRoot>();
        // The recording root plays the QML root object: it notes the calls and the image sources
        // that the provider's side sends to the page.
        provider->qmlRoot = root.get();
        sounds = std::make_unique<RecordingSoundSink>();
        makeHost(links());
    }

    // Users go before what they use. The game's end may still stop a sound through the host and
    // the sink, so neither may be gone by then.
    void cleanup()
    {
        game.reset();
        host.reset();
        sounds.reset();
        root.reset();
        provider.reset();
    }

    void canvasStartsOpaqueBlack()
    {
        game->SetGameSize(733, 472);
        QCOMPARE(game->gameWidth, 733);
        QCOMPARE(game->gameHeight, 472);
        const QImage image = canvasOf(*provider, kTable);
        QCOMPARE(image.size(), QSize(733, 472));
        QVERIFY(inked(image).isNull()); // every pixel 0xFF000000
        // The page is told the size as well, with the table number in front.
        QCOMPARE(root->calls, QStringList{"setGameSize(7,733,472)"});
        QCOMPARE(provider->foregroundColors.value(kTable), QColor(255, 0, 0));
        QCOMPARE(provider->backgroundColors.value(kTable), QColor(0, 0, 255));
        QCOMPARE(provider->penSizes.value(kTable), 3);
        const QFont font = provider->fonts.value(kTable);
        QCOMPARE(font.family(), QStringLiteral("Helvetica"));
        QCOMPARE(font.pixelSize(), 12);
        // On the weight scale used here 50 is normal; bold is the 75 seen in textPlacement().
        QCOMPARE(font.weight(), 50);
        QVERIFY(!font.italic() && !font.underline());
        // Another table still gets the white fallback.
        QCOMPARE(canvasOf(*provider, 8).size(), QSize(100, 100));
    }

    // Before SetGameSize a table has no canvas. Drawing must then do nothing, and above all must
    // not create one.
    void drawingWithoutCanvasDoesNothing()
    {
        game->FillRectangle(0, 0, 10, 10);
        game->DrawString(QStringLiteral("x"), 0, 0, 0);
        QVERIFY(!provider->canvases.contains(kTable));
    }

    void rectangleEdges()
    {
        game->SetGameSize(40, 30);
        // One pixel wide, the outline lies exactly on the edge, so the corners can be checked to
        // the pixel.
        game->SetPenSize(1);
        // Width and height count the edges in: 10 + 5 - 1 = 14 and 10 + 4 - 1 = 13.
        game->DrawRectangle(10, 10, 5, 4); // (10, 10) to (14, 13)
        const QImage image = canvasOf(*provider, kTable);
        QCOMPARE(inked(image), QRect(QPoint(10, 10), QPoint(14, 13)));
        for (int x = 10; x <= 14; ++x) {
            // Opaque red, the foreground colour a table starts with.
            QCOMPARE(image.pixel(x, 10), 0xFFFF0000u);
            QCOMPARE(image.pixel(x, 13), 0xFFFF0000u);
        }
        for (int y = 10; y <= 13; ++y) {
            QCOMPARE(image.pixel(10, y), 0xFFFF0000u);
            QCOMPARE(image.pixel(14, y), 0xFFFF0000u);
        }
        QCOMPARE(image.pixel(12, 11), 0xFF000000u); // no fill

        game->ClearScreen();
        // Covers columns and rows 0 to 3, so (4, 4) is the first pixel on the diagonal that stays
        // black.
        game->FillRectangle(0, 0, 4, 4);
        const QImage filled = canvasOf(*provider, kTable);
        for (int y = 0; y <= 3; ++y)
            for (int x = 0; x <= 3; ++x)
                QCOMPARE(filled.pixel(x, y), 0xFFFF0000u);
        QCOMPARE(filled.pixel(4, 4), 0xFF000000u);

        // With the default pen of 3 the outline reaches one pixel past the edge.
        game->ClearScreen();
        game->SetPenSize(3);
        game->DrawRectangle(10, 10, 5, 4);
        // A pen of 3 is centred on the edge and adds one pixel on each side: 10 - 1 = 9, 14 + 1 =
        // 15 and 13 + 1 = 14.
        QCOMPARE(inked(canvasOf(*provider, kTable)), QRect(QPoint(9, 9), QPoint(15, 14)));
    }

    void clearKeepsBlack()
    {
        game->SetGameSize(20, 20);
        // Green is set only to show that neither way of clearing uses it: cleared pixels turn
        // black.
        game->SetBackgroundColor(0x00FF00);
        game->FillRectangle(0, 0, 20, 20);
        // Clears columns 5 to 7 and rows 5 and 6. Hence (7, 6) is the last cleared pixel, and (8,
        // 6) and (7, 7) are the nearest ones that stay red.
        game->ClearRectangle(5, 5, 3, 2);
        QImage image = canvasOf(*provider, kTable);
        QCOMPARE(image.pixel(5, 5), 0xFF000000u);
        QCOMPARE(image.pixel(7, 6), 0xFF000000u);
        QCOMPARE(image.pixel(8, 6), 0xFFFF0000u);
        QCOMPARE(image.pixel(7, 7), 0xFFFF0000u);
        game->ClearScreen();
        QVERIFY(inked(canvasOf(*provider, kTable)).isNull());
    }

    // Games put red in the lowest byte, while a QRgb has it above green and blue, so the outer two
    // bytes change places: 0x123456 is painted as 0x563412, with FF for opaque in front.
    void colourOrder_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<uint>("pixel");
        QTest::newRow("red in the low byte") << 0x0000FF << 0xFFFF0000u;
        QTest::newRow("green in the second") << 0x00FF00 << 0xFF00FF00u;
        QTest::newRow("blue in the third") << 0xFF0000 << 0xFF0000FFu;
        QTest::newRow("top byte ignored") << int(0x7F0000FF) << 0xFFFF0000u;
        QTest::newRow("mixed") << 0x123456 << 0xFF563412u;
    }

    void colourOrder()
    {
        QFETCH(int, colour);
        QFETCH(uint, pixel);
        game->SetGameSize(10, 10);
        game->SetForegroundColor(colour);
        game->FillRectangle(2, 2, 4, 4);
        QCOMPARE(canvasOf(*provider, kTable).pixel(3, 3), pixel);
    }

    void textPlacement()
    {
        game->SetGameSize(300, 200);
        game->SetFont(QStringLiteral("Helvetica"), 20, true, false, false);
        // The first flag after the size is bold, which moves the weight from 50 to 75.
        QCOMPARE(provider->fonts.value(kTable).weight(), 75);
        QCOMPARE(provider->fonts.value(kTable).pixelSize(), 20);
        // Centred in the band from row 68 to 117 and columns 100 to 159.
        game->DrawStringCentered(QStringLiteral("HH"), 100, 100, 60);
        QRect box = inked(canvasOf(*provider, kTable));
        QVERIFY2(!box.isNull(), "no text was drawn");
        QVERIFY(QRect(QPoint(100, 68), QPoint(159, 117)).contains(box));
        // The middle of the band is 100 + 60 / 2 = 130 across and (68 + 117) / 2 = 92.5 down.
        // QRectF keeps the half pixel that QRect::center() would lose. The tolerance leaves room
        // for the font the system puts in place of Helvetica.
        const QPointF centre = QRectF(box).center();
        QVERIFY2(qAbs(centre.x() - 130.0) <= 2.0, qPrintable(QString::number(centre.x())));
        QVERIFY2(qAbs(centre.y() - 93.0) <= 4.0, qPrintable(QString::number(centre.y())));

        // DrawString: the baseline at y + 10; capitals stand on it.
        game->ClearScreen();
        game->DrawString(QStringLiteral("HH"), 20, 50, 0);
        box = inked(canvasOf(*provider, kTable));
        QVERIFY(!box.isNull());
        // With y = 50 the baseline is at 60, so the last inked row is 59, or 60 where the font's
        // rendering touches the next one.
        QVERIFY2(box.bottom() == 59 || box.bottom() == 60, qPrintable(QString::number(box.bottom())));
        // Letters start a little to the right of x, by the blank margin that belongs to the glyph.
        QVERIFY(box.left() >= 20 && box.left() <= 23);
    }

    void pictureMask()
    {
        game->SetGameSize(200, 200);
        // -1 asks for the picture as it is; a colour as second argument makes the pixels of that
        // colour transparent.
        const QPixmap plain = TarrowGame::LoadPic(1000, -1);
        const QPixmap keyed = TarrowGame::LoadPic(1000, 0x1C7A1C);
        QVERIFY(!plain.isNull());
        // The corner has the key colour, which is why it is the pixel to look at once the mask is
        // applied.
        QCOMPARE(plain.toImage().pixel(0, 0), qRgb(0x1C, 0x7A, 0x1C));
        QVERIFY(!keyed.hasAlpha() || qAlpha(keyed.toImage().pixel(0, 0)) == 0);
        QCOMPARE(qAlpha(keyed.toImage().pixel(0, 0)), 0);
        const QPoint middle(plain.width() / 2, plain.height() / 2);
        // The middle belongs to the figure, so the mask must leave it opaque.
        QCOMPARE(qAlpha(keyed.toImage().pixel(middle)), 255);
        QVERIFY(TarrowGame::LoadPic(999999, -1).isNull());

        // Painted on a red ground: the keyed corner lets the red through.
        game->FillRectangle(0, 0, 200, 200);
        game->DrawPic(keyed, 10, 10);
        const QImage image = canvasOf(*provider, kTable);
        QCOMPARE(image.pixel(10, 10), 0xFFFF0000u);
        // The canvas is shifted by the (10, 10) of the drawing call. The canvas is opaque too,
        // hence the alpha bits added to the expected pixel.
        QCOMPARE(image.pixel(middle + QPoint(10, 10)), keyed.toImage().pixel(middle) | 0xFF000000u);
        // The unkeyed picture covers its corner.
        game->DrawPic(plain, 10, 10);
        QCOMPARE(canvasOf(*provider, kTable).pixel(10, 10), qRgb(0x1C, 0x7A, 0x1C));
        // Scaled into a rectangle.
        game->FillRectangle(0, 0, 200, 200);
        // The picture fills columns 0 to 19 and rows 0 to 29, so (21, 15) and (10, 31) are outside
        // and keep the red ground.
        game->DrawPic2(plain, 0, 0, 20, 30);
        const QImage scaled = canvasOf(*provider, kTable);
        QVERIFY(scaled.pixel(10, 15) != 0xFFFF0000u);
        QCOMPARE(scaled.pixel(21, 15), 0xFFFF0000u);
        QCOMPARE(scaled.pixel(10, 31), 0xFFFF0000u);
    }

    void pixelsColumnByColumn()
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        // Red follows the column and green the row, so no two pixels are alike and a wrong order
        // cannot pass.
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                image.setPixel(x, y, qRgba(10 * x, 100 + y, 7, 255));
        QPixmap picture = QPixmap::fromImage(image);
        // Two entries more than the picture has pixels, filled with AB bytes, to show a write past
        // the count.
        unsigned int buffer[8];
        std::memset(buffer, 0xAB, sizeof buffer);
        QCOMPARE(TarrowGame::GetPicPixels(picture, buffer, 6), 6);
        // Column after column: in a picture two rows high, pixel (x, y) has the index x * 2 + y.
        // So (1, 0) is at 2 and (2, 1) at 5.
        const unsigned int want[6] = {qRgba(0, 100, 7, 255),  qRgba(0, 101, 7, 255),  qRgba(10, 100, 7, 255),
                                      qRgba(10, 101, 7, 255), qRgba(20, 100, 7, 255), qRgba(20, 101, 7, 255)};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(buffer[i], want[i]);
        QCOMPARE(buffer[6], 0xABABABABu);
        std::memset(buffer, 0xAB, sizeof buffer);
        // The last argument counts pixels. With 4 the copy ends after (1, 1), and the fifth entry
        // keeps its filling.
        QCOMPARE(TarrowGame::GetPicPixels(picture, buffer, 4), 4);
        QCOMPARE(buffer[3], want[3]);
        QCOMPARE(buffer[4], 0xABABABABu);
        QCOMPARE(TarrowGame::GetPicPixels(picture, buffer, 0), 0);
        QCOMPARE(TarrowGame::GetPicPixels(QPixmap(), buffer, 6), 0);
        // This size is in bytes, unlike the counts above: 3 * 2 pixels of 4 bytes each.
        QCOMPARE(TarrowGame::GetPicPixelBuffSize(picture), 24);

        const unsigned int written[6] = {0xFF010203u, 0xFF040506u, 0xFF070809u,
                                         0xFF0A0B0Cu, 0xFF0D0E0Fu, 0xFF101112u};
        // Copies of a QPixmap share their data until one is changed, so SetPicPixels has to give
        // the picture data of its own, or this copy would change along with it.
        const QPixmap before = picture;
        TarrowGame::SetPicPixels(picture, written, 6);
        QCOMPARE(TarrowGame::GetPicPixels(picture, buffer, 6), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(buffer[i], written[i]);
        // Pixel (1, 0) is index 2, the third value written.
        QCOMPARE(picture.toImage().pixel(1, 0), 0xFF070809u);
        // Only the caller's picture changed.
        QCOMPARE(before.toImage().pixel(1, 0), qRgba(10, 100, 7, 255));
    }

    void pictureCopies()
    {
        game->SetGameSize(50, 40);
        game->FillRectangle(10, 10, 5, 5);
        QPixmap canvas = game->GetCanvas();
        QCOMPARE(canvas.size(), QSize(50, 40));
        QPixmap part = game->GetCanvasPic(10, 10, 5, 5);
        QCOMPARE(part.size(), QSize(5, 5));
        // Pixel (2, 2) of the part is (12, 12) on the canvas, inside the filled square from 10 to
        // 14.
        QCOMPARE(part.toImage().pixel(2, 2), 0xFFFF0000u);
        // Copies stay as they were when the canvas changes.
        game->ClearScreen();
        QCOMPARE(canvas.toImage().pixel(12, 12), 0xFFFF0000u);
        QCOMPARE(TarrowGame::GetPic(canvas, 10, 10, 2, 3).size(), QSize(2, 3));

        QPixmap dest(6, 6);
        dest.fill(Qt::black);
        // At (3, 3) only a corner of 3 by 3 pixels still fits into the 6 by 6 target; the rest of
        // the part is cut off.
        TarrowGame::PutPic(dest, part, 3, 3);
        QCOMPARE(dest.toImage().pixel(3, 3), 0xFFFF0000u);
        QCOMPARE(dest.toImage().pixel(2, 2), 0xFF000000u);
        const QPixmap merged = TarrowGame::mergePics(dest, part, 1, 2);
        // The result takes the size of the second picture, 5 by 5, and not that of the 6 by 6
        // first one.
        QCOMPARE(merged.size(), part.size());
        QCOMPARE(TarrowGame::CopyPic(part).toImage(), part.toImage());
        QCOMPARE(TarrowGame::PicWidth(part), 5);
        QCOMPARE(TarrowGame::PicHeight(QPixmap()), 0);
    }

    void updateScreenSwitchesTheSource()
    {
        game->SetGameSize(10, 10);
        // QML loads an image again only when its source changes. So each update goes to the white
        // address first and then back to the red one, whose canvas has new content.
        game->UpdateScreen();
        QCOMPARE(root->sources,
                 (QStringList{"image://zanGameImage/white/7", "image://zanGameImage/red/7"}));
        game->UpdateScreen();
        // Two changes for each of the two updates.
        QCOMPARE(root->sources.size(), 4);
        QCOMPARE(root->imageSource(), QStringLiteral("image://zanGameImage/red/7"));
        // Whatever the updating table, each page asks for its own canvas.
        QCOMPARE(provider->requestPixmap(QStringLiteral("red/3/7"), nullptr, QSize()).size(), QSize(10, 10));
    }

    // The lobby's hit test before every mouse event.
    void hotSpotOrder_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QList<int>>("fired");
        QTest::addColumn<int>("last");
        // Spot 5: (10, 20)-(39, 59) in layer 1; spot 3: (0, 0)-(99, 99) in
        // layer 2; spot 7: (30, 50)-(49, 69) in layer 1.
        QTest::newRow("lower layer first, then lower id") << QPoint(35, 55) << QList<int>{5, 7, 3} << 3;
        // The keys are 1005, 1007 and 2003, which gives the order 5, 7, 3. The point is spot 5's
        // last pixel and lies in the other two as well.
        QTest::newRow("bottom-right corner is inside") << QPoint(39, 59) << QList<int>{5, 7, 3} << 3;
        // Spot 7 begins further right and further down, so it is not hit here.
        QTest::newRow("top-left corner is inside") << QPoint(10, 20) << QList<int>{5, 3} << 3;
        QTest::newRow("one past the right edge") << QPoint(40, 21) << QList<int>{3} << 3;
        QTest::newRow("one below the bottom edge") << QPoint(15, 60) << QList<int>{3} << 3;
        // A miss is reported too, as a single call with the id 0.
        QTest::newRow("a miss") << QPoint(150, 150) << QList<int>{0} << 0;
        QTest::newRow("negative miss") << QPoint(-1, 0) << QList<int>{0} << 0;
    }

    void hotSpotOrder()
    {
        QFETCH(QPoint, point);
        QFETCH(QList<int>, fired);
        QFETCH(int, last);
        // Defined in the order 3, 7, 5, so that the order in which they fire can only come from
        // the keys and not from the order of definition.
        game->DefineHotSpot(3, 0, 0, 100, 100, 2);
        game->DefineHotSpot(7, 30, 50, 20, 20, 1);
        game->DefineHotSpot(5, 10, 20, 30, 40, 1);
        hitTestHotSpots(*game, point.x(), point.y());
        QCOMPARE(game->spots, fired);
        QCOMPARE(game->lastHotSpot, last);
    }

    void hotSpotChanges()
    {
        game->DefineHotSpot(5, 10, 20, 30, 40, 1);
        // The right edge is 0 + 0 - 1 = -1, to the left of the left edge 0, so no x lies between
        // the two.
        game->DefineHotSpot(6, 0, 0, 0, 10, 1); // no width: contains no point
        hitTestHotSpots(*game, 0, 0);
        QCOMPARE(game->spots, QList<int>{0});
        // Moved within its layer.
        game->DefineHotSpot(5, 100, 100, 10, 10, 1);
        game->spots.clear();
        hitTestHotSpots(*game, 15, 25);
        hitTestHotSpots(*game, 105, 105);
        // (15, 25) was inside the old rectangle and now misses, hence the 0; (105, 105) hits the
        // new one.
        QCOMPARE(game->spots, (QList<int>{0, 5}));
        // Moved to another layer: one click fires it once.
        game->DefineHotSpot(5, 100, 100, 10, 10, 4);
        game->spots.clear();
        hitTestHotSpots(*game, 105, 105);
        // Had the key of layer 1 stayed beside the new one, the walk over the keys would meet spot
        // 5 twice.
        QCOMPARE(game->spots, QList<int>{5});
        // Removed: never fires; its key stays.
        game->RemoveHotSpot(5);
        game->spots.clear();
        hitTestHotSpots(*game, 105, 105);
        QCOMPARE(game->spots, QList<int>{0});
        // keys(5) searches by value: it lists the keys that lead to spot 5. Here that is 4 * 1000
        // + 5.
        QCOMPARE(game->hotSpotKeys.keys(5), QList<int>{4005});
        // Defined again, in another layer than before it was removed: its
        // one key is the new layer's, and a click fires it once.
        game->DefineHotSpot(5, 100, 100, 10, 10, 1);
        // The leftover 4005 had to go although spot 5 itself was no longer defined, or one click
        // would fire it under both keys.
        QCOMPARE(game->hotSpotKeys.keys(5), QList<int>{1005});
        QCOMPARE(game->hotSpotKeys.keys(6), QList<int>{1006});
        game->spots.clear();
        hitTestHotSpots(*game, 105, 105);
        QCOMPARE(game->spots, QList<int>{5});
        QCOMPARE(game->lastHotSpot, 5);
        // After removing every spot lastHotSpot reads -1 until the next event.
        game->RemoveAllHotSpots();
        QCOMPARE(game->lastHotSpot, -1);
        hitTestHotSpots(*game, 105, 105);
        // A miss writes 0, which is how it differs from the -1 of a game with no event since its
        // spots were removed.
        QCOMPARE(game->lastHotSpot, 0);
    }

    void timerRestartAndStop()
    {
        // A second game at table 9. Its ticks prove that the event loop ran and timers fired while
        // the other game's timer was stopped; without it, seeing no tick would prove nothing.
        RecordingGame witness;
        witness.setHost(host.get());
        witness.tableNumber = 9;
        tables.insert(9, &witness);

        game->StartTimer(100, 0); // never started: nothing
        QVERIFY(game->timers.isEmpty());
        game->StartTimer(100, 500);
        QCOMPARE(game->timers.value(100)->timer->interval(), 500);
        // The same id again changes the interval of the running timer and adds no second one.
        game->StartTimer(100, 5);
        QCOMPARE(game->timers.size(), 1);
        QCOMPARE(game->timers.value(100)->timer->interval(), 5);
        QTRY_VERIFY(game->ticks.size() >= 2); // it repeats
        for (unsigned id : qAsConst(game->ticks))
            QCOMPARE(id, 100u);

        game->StartTimer(100, 0);
        QCOMPARE(game->timers.size(), 1); // kept for a later start
        QVERIFY(!game->timers.value(100)->isActive());
        const int ticked = game->ticks.size();
        // While the witness ticks several times, the stopped timer stays still.
        witness.StartTimer(1, 5);
        QTRY_VERIFY(witness.ticks.size() >= 3);
        QCOMPARE(game->ticks.size(), ticked);
        witness.StartTimer(1, 0);

        // A tick belongs to its own game while the lobby holds that game for
        // the table: once another game is registered there, the timer stops
        // instead of handing its ticks to the newcomer.
        RecordingGame replacement;
        tables.insert(kTable, &replacement);
        // The game still carries table number 7, but the lookup for 7 now returns the replacement.
        // The tick notices the difference and stops the timer.
        game->StartTimer(100, 5);
        QTRY_VERIFY(!game->timers.value(100)->isActive());
        QVERIFY(replacement.ticks.isEmpty());
        QCOMPARE(game->ticks.size(), ticked);
    }

    // A game has one sound at a time, and game sounds and table sounds share that one place: a new
    // start stops whatever is playing first. The sink notes each play with address, volume and
    // kind, and each stop with its address.
    void soundReplacement()
    {
        game->SoundStart(4001);
        QCOMPARE(sounds->events, QStringList{"play qrc:/sounds/4001.mp3 50 game"});
        game->SoundStart(4002); // cuts the first off
        game->SystemSoundStart(3);
        QCOMPARE(sounds->events, (QStringList{"play qrc:/sounds/4001.mp3 50 game", "stop qrc:/sounds/4001.mp3",
                                              "play qrc:/sounds/4002.mp3 50 game", "stop qrc:/sounds/4002.mp3",
                                              "play qrc:/tableSounds/3.wav 50 table"}));
        // Another game's sound plays beside it.
        sounds->events.clear();
        auto other = std::make_unique<RecordingGame>();
        other->setHost(host.get());
        other->SoundStart(4005);
        QCOMPARE(sounds->events, QStringList{"play qrc:/sounds/4005.mp3 50 game"});
        // A game that goes takes its sound with it.
        other.reset();
        QCOMPARE(sounds->events.last(), QStringLiteral("stop qrc:/sounds/4005.mp3"));
        game->SoundStop(); // does nothing
        QCOMPARE(sounds->events.size(), 2);
        // Detached from its table, the game falls silent and may sound again.
        game->SoundStart(4003);
        host->releaseSound(*game);
        // mid(2) skips the two events of the other game. The first stop is table sound 3, which
        // this game still held: clearing the list emptied the record, not the playback.
        QCOMPARE(sounds->events.mid(2), (QStringList{"stop qrc:/tableSounds/3.wav", "play qrc:/sounds/4003.mp3 50 game",
                                                     "stop qrc:/sounds/4003.mp3"}));
        // Nothing is held any more, so a second release adds no event and the count stays at 2 + 3
        // = 5.
        host->releaseSound(*game);
        QCOMPARE(sounds->events.size(), 5);
        game->SystemSoundStart(3);
        game.reset();
        QCOMPARE(sounds->events.last(), QStringLiteral("stop qrc:/tableSounds/3.wav"));
    }

    void soundsAreOurs()
    {
        // A sound missing from the resources would go unnoticed in play, as mere silence. QFile
        // wants the path with a plain colon, while the addresses handed to the player begin with
        // qrc.
        for (int id = 4000; id <= 4005; ++id)
            QVERIFY2(QFile::exists(QStringLiteral(":/sounds/%1.mp3").arg(id)), qPrintable(QString::number(id)));
        for (int id = 0; id <= 9; ++id)
            QVERIFY2(QFile::exists(QStringLiteral(":/tableSounds/%1.wav").arg(id)), qPrintable(QString::number(id)));
        QCOMPARE(ZANGameHost::gameSoundUrl(4001), QUrl("qrc:/sounds/4001.mp3"));
        QCOMPARE(ZANGameHost::tableSoundUrl(2), QUrl("qrc:/tableSounds/2.wav"));
    }

    // The real sink on a machine that may have no audio at all: the player
    // is made, told its sound and volume, and released without harm.
    void mediaSinkRunsWithoutAudio()
    {
        MediaSoundSink sink;
        auto first = sink.play(QUrl("qrc:/sounds/4001.mp3"), 50, true);
        // play() returns a general handle; only the concrete class gives access to the player
        // behind it.
        auto* playback = dynamic_cast<MediaPlayback*>(first.get());
        QVERIFY(playback && playback->player());
        QPointer<QMediaPlayer> player = playback->player();
        // Without a parent, the handle is the player's only owner.
        QVERIFY(!player->parent());
        first.reset();
        // Already null without a turn of the event loop, so the player is deleted at once and not
        // left for later.
        QVERIFY(!player);
        auto second = sink.play(QUrl("qrc:/tableSounds/3.wav"), 50, false);
        QVERIFY(second);
    }

    void playersFromThePopulation()
    {
        // Names from the connection are Latin-1; the game reads UTF-8.
        PlayerItem alice(21, "Alic\xe9", "", 0, 0x44, 3, 57, 0);
        // Of the values given to alice, 0x44 is what GetPlayerPermits returns, 3 the sort order
        // and 57 what getPlayerId returns; the rating is set on its own.
        alice.rating = 1612;
        PlayerItem bob(22, "Bob", "", 0, 0, 0, 1, 0);
        QVERIFY(population.addtoLobbyList(alice));
        QVERIFY(population.addtoLobbyList(bob));

        const char* nick = game->GetPlayerNick(21);
        QCOMPARE(QByteArray(nick), QByteArray("Alic\xc3\xa9"));
        // The text stays readable after other work, until the next call.
        population.removeFromLobby(21);
        // The text is kept apart from the population, so removing alice's entry does not touch
        // what the pointer shows.
        QCOMPARE(QByteArray(nick), QByteArray("Alic\xc3\xa9"));
        QVERIFY(population.addtoLobbyList(alice));
        QCOMPARE(QByteArray(game->GetPlayerNick(99)), QByteArray());

        QCOMPARE(game->GetPlayerPermits(21), 0x44);
        QCOMPARE(game->GetPlayerSortOrder(21), 3);
        QCOMPARE(game->getPlayerId(21), 57);
        QCOMPARE(game->GetPlayerPermits(99), 0);
        // Filled with -1 so that an output nobody wrote would be noticed.
        int r[6] = {-1, -1, -1, -1, -1, -1};
        QCOMPARE(game->GetPlayerRating(21, &r[0], &r[1], &r[2], &r[3], &r[4], nullptr), 1612);
        // Null stands for a number the caller does not want. For an unknown player the outputs are
        // still written, so r[0] becomes 0 and keeps nothing of the call before.
        QCOMPARE(game->GetPlayerRating(99, &r[0], nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        QCOMPARE(r[0], 0);

        QVERIFY(game->GetPlayerIcon(22).isNull()); // icon 1
        QVERIFY(game->GetPlayerIcon(99).isNull()); // icon 0
        const QPixmap icon = game->GetPlayerIcon(21);
        // Picture 57 may not be among the resources, so a null icon counts as a failure only where
        // the file exists.
        QVERIFY(!icon.isNull() || !QFile::exists(":/57.png"));
        // The last argument is the new icon number. The same player had no picture with icon 1 and
        // has one with icon 5.
        population.updateLobbyList(22, QStringLiteral("Bob"), 0, 0, 5);
        QVERIFY(!game->GetPlayerIcon(22).isNull());
        // Picture 5 with its key colour transparent, the figure as it is.
        const QImage source(":/5.png");
        const QImage got = game->GetPlayerIcon(22).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(got.size(), source.size());
        int keyed = 0;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb was = source.pixel(x, y);
                if (was == ZAN_KEY_COLOUR) {
                    // Only the alpha is compared, since the colour of a fully transparent pixel is
                    // never seen.
                    QCOMPARE(qAlpha(got.pixel(x, y)), 0);
                    ++keyed;
                } else {
                    QCOMPARE(got.pixel(x, y), was);
                }
            }
        // Both bounds are needed: with no key colour in the picture, or nothing else in it, one
        // branch of the loop would have checked nothing.
        QVERIFY(keyed > 0);
        QVERIFY(keyed < source.width() * source.height());

        // Drawn on a white ground, as the table draws it: no key colour shows.
        game->SetGameSize(40, 40);
        // White is unlike the key colour and the starting red, so a pixel that shines through can
        // be told from the rest.
        game->SetForegroundColor(0xFFFFFF);
        game->FillRectangle(0, 0, 40, 40);
        game->DrawPic(game->GetPlayerIcon(22), 5, 5);
        const QImage canvas = canvasOf(*provider, kTable);
        int white = 0;
        for (int y = 5; y < 5 + source.height(); ++y)
            for (int x = 5; x < 5 + source.width(); ++x) {
                QVERIFY(canvas.pixel(x, y) != ZAN_KEY_COLOUR);
                white += canvas.pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
            }
        // Equality says two things: the transparent pixels all show the ground, and no pixel of
        // the figure came out white.
        QCOMPARE(white, keyed);
    }

    // The host from init() has only the population and the table lookup. The calls here have no
    // record to compare; they must simply come back, and those that return something must give 0
    // or an empty answer.
    void withoutConnectionNothingIsSent()
    {
        // No connection hook and no lobby hooks: every service is quiet.
        const int ids[] = {1, 2};
        const short places[] = {1, 2};
        game->MatchStart(2, ids, 1);
        game->MatchSave(2, ids, 1, 3, "abc");
        game->MatchComplete(2, ids, places);
        game->ReportScore("x");
        game->SendChat(QStringLiteral("hi"));
        game->SendGameMsg(1, 2, "ab", 2);
        game->CallDatabase(QStringLiteral("q"), 1);
        game->SetOptions(1, 1);
        game->ExitGame();
        game->AddChat(QStringLiteral("a"), QStringLiteral("b"));
        QCOMPARE(game->GetOptions(5), 0);
        QCOMPARE(game->getLobbyName(), QString());
        // Sixteen bytes are read, so GetMyIP must point at that many, and not merely at an empty
        // string.
        QCOMPARE(QByteArray(game->GetMyIP(), 16), QByteArray(16, '\0'));
    }

    void lobbyHooks()
    {
        // The hooks that only report write into this one list, so the check at the end covers the
        // order of the calls as well as their arguments.
        QStringList seen;
        ZANGameHost::LobbyLinks l = links();
        l.addTableChatLine = [&](int table, const QString& from, const QString& text) {
            seen << QStringLiteral("chat %1 %2: %3").arg(table).arg(from, text);
        };
        l.setOptions = [&](int table, unsigned short mask, unsigned short bits) {
            seen << QStringLiteral("setOptions %1 %2 %3").arg(table).arg(mask).arg(bits);
        };
        // Both numbers go into the answer: table 7 and user 22 give 7 * 1000 + 22 = 7022, so
        // swapped arguments would show.
        l.options = [&](int table, int userId) { return table * 1000 + userId; };
        l.exitGame = [&](int table) { seen << QStringLiteral("exit %1").arg(table); };
        l.messageBox = [&](const QString& informative, const QString& text, int kind) {
            seen << QStringLiteral("box %1|%2|%3").arg(informative, text).arg(kind);
            // Kind 3 answers true and kind 0 false, which shows that MsgBox returns the hook's
            // answer and nothing of its own.
            return kind == 3;
        };
        // The hooks are handed over when a host is made, so a new host is needed, and with it a
        // new game at the same table.
        makeHost(l);
        game->AddChat(QStringLiteral("Server*Cribbage"), QStringLiteral("restored"));
        game->SetOptions(0x3, 0x1);
        QCOMPARE(game->GetOptions(22), 7022);
        game->ExitGame();
        QVERIFY(game->MsgBox(QStringLiteral("below"), QStringLiteral("main"), 3));
        QVERIFY(!game->MsgBox(QStringLiteral("below"), QStringLiteral("main"), 0));
        QCOMPARE(seen, (QStringList{"chat 7 Server*Cribbage: restored", "setOptions 7 3 1", "exit 7",
                                    "box below|main|3", "box below|main|0"}));
    }

    void messageBoxButtons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("press"); // the button pressed; 0: the default
        QTest::addColumn<bool>("result");
        QTest::newRow("OK") << 0 << int(QMessageBox::Ok) << false;
        QTest::newRow("Yes") << 3 << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << 3 << int(QMessageBox::No) << false;
        // With 0 no button is named and the default is clicked: the same action means Yes in kind
        // 3 and No in kind 5.
        QTest::newRow("kind 3 defaults to Yes") << 3 << 0 << true;
        QTest::newRow("kind 5 defaults to No") << 5 << 0 << false;
    }

    void messageBoxButtons()
    {
        QFETCH(int, kind);
        QFETCH(int, press);
        QFETCH(bool, result);
        QString mainText, informative;
        // externMsgBox does not return until the box is answered, so the click has to be queued
        // beforehand. The timer of 0 ms fires inside the box's own event loop.
        QTimer::singleShot(0, this, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            mainText = box->text();
            informative = box->informativeText();
            QAbstractButton* button = press ? box->button(QMessageBox::StandardButton(press))
                                             : static_cast<QAbstractButton*>(box->defaultButton());
            // A box without the wanted button is closed by its first one, so that a wrong box
            // fails the checks below.
            if (!button)
                button = box->buttons().value(0);
            button->click();
        });
        // The lambda runs during this call and fills mainText and informative, so they are ready
        // for the next two checks.
        QCOMPARE(externMsgBox(QStringLiteral("a"), QStringLiteral("b"), kind), result);
        QCOMPARE(mainText, QStringLiteral("b"));
        QCOMPARE(informative, QStringLiteral("a"));
    }

    void randomNumbers()
    {
        QSet<unsigned> values;
        for (int i = 0; i < 16; ++i)
            values.insert(game->Rand());
        // Random values may repeat, so one duplicate among the sixteen is allowed.
        QVERIFY(values.size() >= 15); // 32 fresh bits each
        game->SRand(1);
        const unsigned a = game->Rand();
        game->SRand(1);
        const unsigned b = game->Rand();
        game->SRand(1);
        const unsigned c = game->Rand();
        // If the seed restarted a sequence, the three numbers would be equal. Three independent
        // 32-bit numbers agree by chance about once in 2 to the power of 64, so this does not fail
        // at random.
        QVERIFY(!(a == b && b == c)); // a seed repeats nothing
    }

    void smallServices()
    {
        // Twelve characters are what the longest int needs: eleven for -2147483648 and one for the
        // terminator.
        char buffer[12];
        std::memset(buffer, 'x', sizeof buffer);
        // The 16 does not choose the number base: -42 is still written in decimal.
        TarrowGame::itoa(-42, buffer, 16);
        QCOMPARE(QByteArray(buffer, 4), QByteArray("-42\0", 4));
        // Written as a subtraction because 2147483648 does not fit an int, so the plain negative
        // literal would have a wider type.
        TarrowGame::itoa(-2147483647 - 1, buffer, 10);
        QCOMPARE(QByteArray(buffer), QByteArray("-2147483648"));
        int value = 77;
        QCOMPARE(game->AskNumVal(nullptr, nullptr, &value, 0, 100, 5), 0);
        // The caller's number stays as it was, along with the answer 0.
        QCOMPARE(value, 77);
        QCOMPARE(QByteArray(TarrowGame::GetZANDocumentsFolder()), QByteArray());
        QVERIFY(!game->CreateScrollbox(0, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0));
        QVERIFY(!game->GetWindowHandle());
        QCOMPARE(TarrowGame::LoadURLSound(QStringLiteral("http://127.0.0.1/")), 0);
    }

    // GetURL against the local web server.
    void getUrl_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("result");
        // 500 times 10 makes 5000 bytes. With a length of 300 the game gets 299 of them and a
        // terminator, while the result still gives the full 5000.
        const QByteArray longBody = QByteArray("0123456789").repeated(500);
        QTest::newRow("long body") << WebFixture::reply(QString::fromLatin1(longBody)) << 300
                                   << longBody.left(299) + QByteArray(1, '\0') << 5000;
        QTest::newRow("short buffer") << WebFixture::reply(QStringLiteral("hello")) << 3 << QByteArray("he\0", 3) << 5;
        QTest::newRow("roomy buffer") << WebFixture::reply(QStringLiteral("hello")) << 8
                                      << QByteArray("hello\0\0\0", 8) << 5;
        // The text of an error page must not reach the game: the buffer is all zeros and the
        // result is 0.
        QTest::newRow("404") << WebFixture::reply(QStringLiteral("Not here"), 404) << 8 << QByteArray(8, '\0') << 0;
        QTest::newRow("no answer") << WebFixture::never() << 8 << QByteArray(8, '\0') << 0;
    }

    void getUrl()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, length);
        QFETCH(QByteArray, buffer);
        QFETCH(int, result);
        // The route is named by its path alone; the request with its query part still leads to it.
        WebFixture web(QJsonObject{{"routes", QJsonObject{{"/sitepolicies/mtrand123.php", reply}}}});
        QVERIFY(web.isRunning());
        // A short deadline only where no answer comes; an answer is waited
        // for as long as a busy machine may need.
        makeHost(links(), reply == WebFixture::never() ? 1500 : kAnsweredFetchMs);
        // The last four bytes are beyond what GetURL is told of and must still be x afterwards.
        QByteArray out(length + 4, 'x');
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(game->GetURL(web.url("/sitepolicies/mtrand123.php?seeds=1"), out.data(), length), result);
        QVERIFY(clock.elapsed() < 20000); // the wait is bounded
        QCOMPARE(out.left(length), buffer);
        QCOMPARE(out.mid(length), QByteArray(4, 'x'));
        // Exactly one request: a fetch that fails or runs out of time is not tried again.
        QCOMPARE(web.requestsTo("/sitepolicies/mtrand123.php").size(), 1);
    }

    void loadUrlPicIsBounded()
    {
        QByteArray png;
        {
            QImage image(4, 3, QImage::Format_RGB32);
            // PNG keeps colours exactly, so the key colour arrives unchanged and can be matched.
            // The one white pixel is there to show that other colours stay opaque.
            image.fill(qRgb(0x1C, 0x7A, 0x1C));
            image.setPixel(1, 1, qRgb(255, 255, 255));
            QBuffer out(&png);
            out.open(QIODevice::WriteOnly);
            image.save(&out, "PNG");
        }
        // The server is given the path of a file in this directory, so the directory has to
        // outlive the requests.
        QTemporaryDir dir;
        QFile file(dir.filePath("pic.png"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
        // Closing writes out what is still buffered, so the server, started below, finds the whole
        // picture.
        file.close();
        WebFixture web(QJsonObject{{"routes", QJsonObject{{"/pic.png", QJsonObject{{"status", 200},
                                                                                 {"body_file", file.fileName()}}},
                                                          {"/never.png", WebFixture::never()},
                                                          {"/missing.png", WebFixture::reply("no", 404)}}}});
        QVERIFY(web.isRunning());
        makeHost(links(), kAnsweredFetchMs);
        const QPixmap picture = game->LoadURLPic(web.url("/pic.png"), 0x1C7A1C);
        QCOMPARE(picture.size(), QSize(4, 3));
        QCOMPARE(qAlpha(picture.toImage().pixel(0, 0)), 0);
        QCOMPARE(qAlpha(picture.toImage().pixel(1, 1)), 255);
        // The body of a 404 is no picture, and the game gets a null one.
        QVERIFY(game->LoadURLPic(web.url("/missing.png"), -1).isNull());
        // The picture that never comes is given up after a short deadline.
        makeHost(links(), 1500);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(game->LoadURLPic(web.url("/never.png"), -1).isNull());
        QVERIFY(clock.elapsed() < 20000);
    }
};

int main(int argc, char** argv)
{
    // Registers the pictures that the tests load, such as the one for icon 5. Resources linked in
    // from a static library are not registered by themselves, so this comes before any test runs.
    Q_INIT_RESOURCE(cribbage_pictures);
    // A QApplication and not a QGuiApplication, because messageBoxButtons() shows a real
    // QMessageBox, which is a widget.
    QApplication app(argc, argv);
    tst_ZANGameHost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zangamehost.moc"
