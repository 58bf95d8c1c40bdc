// The pictures the QML pages show come through the keying provider: the key
// colour of our pictures is transparent there, nothing else of the picture
// changes, and names outside the resource root give nothing.

#include "keyedpictureprovider.h"
#include "qt_clientwindow.h"

#include <QtTest>

namespace {

// Pixels that read as the key colour or a blend close to it.
int keyLike(const QImage& image)
{
    int n = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb px = argb.pixel(x, y);
            n += qAlpha(px) > 0 && qRed(px) > 200 && qGreen(px) < 80 && qBlue(px) > 200 ? 1 : 0;
        }
    return n;
}

} // namespace

class tst_KeyedPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected"); // invalid: no picture
        QTest::addColumn<QPoint>("clearPixel"); // keyed out in the picture
        QTest::addColumn<QPoint>("keptPixel");  // the figure, as the file has it (-1: not checked)

        QTest::newRow("player icon") << "3.png" << QSize() << QSize(19, 19) << QPoint(0, 0) << QPoint(9, 6);
        QTest::newRow("empty cell") << "empty.png" << QSize() << QSize(19, 19) << QPoint(9, 9) << QPoint(-1, -1);
        QTest::newRow("heading icon") << "0.png" << QSize() << QSize(19, 19) << QPoint(0, 0) << QPoint(-1, -1);
        QTest::newRow("emoticon") << "10001.png" << QSize() << QSize(19, 19) << QPoint(0, 0) << QPoint(9, 9);
        QTest::newRow("status overlay") << "Ico__Overlay_Online.png" << QSize() << QSize(19, 19) << QPoint(-1, -1)
                                        << QPoint(-1, -1);
        QTest::newRow("scaled for a page") << "3.png" << QSize(32, 32) << QSize(32, 32) << QPoint(0, 0)
                                           << QPoint(-1, -1);
        QTest::newRow("width only") << "3.png" << QSize(38, -1) << QSize(38, 19) << QPoint(0, 0) << QPoint(-1, -1);
        QTest::newRow("no such picture") << "nosuch.png" << QSize() << QSize() << QPoint() << QPoint();
        QTest::newRow("no name") << "" << QSize() << QSize() << QPoint() << QPoint();
        QTest::newRow("a page, not a picture") << "../main.qml" << QSize() << QSize() << QPoint() << QPoint();
        QTest::newRow("below the root") << "emoticons/10001.png" << QSize() << QSize() << QPoint() << QPoint();
        QTest::newRow("a file outside") << "\\etc\\passwd" << QSize() << QSize() << QPoint() << QPoint();
    }
    void pictures()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QFETCH(QPoint, clearPixel);
        QFETCH(QPoint, keptPixel);
        KeyedPictureProvider provider;
        QSize size(-7, -7);
        const QImage picture = provider.requestImage(id, &size, requested);
        QCOMPARE(size, picture.size());
        if (!expected.isValid()) {
            QVERIFY(picture.isNull());
            return;
        }
        QCOMPARE(picture.size(), expected);
        QCOMPARE(keyLike(picture), 0);
        if (clearPixel.x() >= 0)
            QCOMPARE(qAlpha(picture.pixel(clearPixel)), 0);
        if (keptPixel.x() >= 0) {
            const QImage raw = QImage(QStringLiteral(":/") + id).convertToFormat(QImage::Format_ARGB32);
            QVERIFY(keyLike(raw) > 0); // the file itself carries the key
            QCOMPARE(picture.pixel(keptPixel), raw.pixel(keptPixel));
            QCOMPARE(qAlpha(picture.pixel(keptPixel)), 255);
        }
    }

    // The empty cell is transparent through and through.
    void emptyIsClear()
    {
        KeyedPictureProvider provider;
        const QImage picture = provider.requestImage(QStringLiteral("empty.png"), nullptr, QSize());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(qAlpha(picture.pixel(x, y)), 0);
    }
};

QTEST_MAIN(tst_KeyedPictures)
#include "tst_keyedpictures.moc"
