// What the canvas image provider hands a game page for each identifier the
// page's image source can produce.

#include "zanimageprovider.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>

class tst_ImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void handsOutASharedCopy();
};

namespace {

QPixmap canvas(QColor colour, int width = 733, int height = 472)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

} // namespace

void tst_ImageProvider::requests_data()
{
    QTest::addColumn<QString>("id");
    // 0: the white fallback; otherwise the table whose canvas comes back.
    QTest::addColumn<int>("table");

    QTest::newRow("first source of a page") << "red/7" << 7;
    QTest::newRow("update of another table, white") << "white/3/7" << 7;
    QTest::newRow("update of another table, red") << "red/3/7" << 7;
    QTest::newRow("own update") << "red/3/3" << 3;
    QTest::newRow("one part") << "red" << 0;
    QTest::newRow("not a number") << "red/x" << 0;
    QTest::newRow("table without canvas") << "red/12" << 0;
    QTest::newRow("empty last part") << "red/7/" << 0;
    QTest::newRow("empty identifier") << "" << 0;
}

void tst_ImageProvider::requests()
{
    QFETCH(QString, id);
    QFETCH(int, table);

    ZANImageProvider provider;
    provider.canvases.insert(7, canvas(Qt::darkGreen));
    provider.canvases.insert(3, canvas(Qt::darkBlue, 300, 200));

    QSize reported(-1, -1);
    const QPixmap answer = provider.requestPixmap(id, &reported, QSize(50, 50));
    // The size is never reported and the requested size never applied: the
    // page scales the canvas itself.
    QCOMPARE(reported, QSize(-1, -1));
    if (table == 0) {
        QCOMPARE(answer.size(), QSize(100, 100));
        QCOMPARE(answer.toImage().pixel(50, 50), 0xFFFFFFFFu);
    } else {
        const QPixmap expected = provider.canvases.value(table);
        QCOMPARE(answer.size(), expected.size());
        QCOMPARE(answer.toImage(), expected.toImage());
    }
}

void tst_ImageProvider::handsOutASharedCopy()
{
    ZANImageProvider provider;
    provider.canvases.insert(5, canvas(Qt::black, 20, 20));
    const QPixmap before = provider.requestPixmap(QStringLiteral("red/5"), nullptr, QSize());
    // Painting the table's canvas afterwards leaves the picture handed out
    // as it was.
    provider.canvases[5].fill(Qt::red);
    QCOMPARE(QColor(before.toImage().pixel(10, 10)), QColor(Qt::black));
    QCOMPARE(QColor(provider.requestPixmap(QStringLiteral("red/5"), nullptr, QSize()).toImage().pixel(10, 10)),
             QColor(Qt::red));
}

QTEST_MAIN(tst_ImageProvider)
#include "tst_imageprovider.moc"
