// The game's generator: the reference MT19937 sequence, the bounded draw, the
// constructor's seed and the dice.

#include "mtrand.h"

#include <QtTest>

#include <random>

class tst_MTRand : public QObject
{
    Q_OBJECT

private slots:
    void referenceSequence_data();
    void referenceSequence();
    void publishedValues();
    void boundedDraw_data();
    void boundedDraw();
    void boundedDrawZeroTakesOneOutput();
    void constructorsDiffer();
    void hashFoldsBytes();
};

void tst_MTRand::referenceSequence_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("5489") << quint32(5489);
    QTest::newRow("1") << quint32(1);
    QTest::newRow("0") << quint32(0);
    QTest::newRow("9999999") << quint32(9999999);
    QTest::newRow("0xFFFFFFFF") << quint32(0xFFFFFFFFu);
}

void tst_MTRand::referenceSequence()
{
    QFETCH(quint32, seed);
    MTRand rng(seed);
    std::mt19937 reference(seed);
    // Past two regenerations of the state.
    for (int i = 0; i < 2000; ++i)
        QCOMPARE(rng.randInt(), uint32_t(reference()));
}

void tst_MTRand::publishedValues()
{
    MTRand rng(5489);
    QCOMPARE(rng.randInt(), 3499211612u);
    MTRand again;
    again.seed(5489);
    for (int i = 1; i < 10000; ++i)
        again.randInt();
    QCOMPARE(again.randInt(), 4123659995u); // the 10,000th output for the default seed
}

void tst_MTRand::boundedDraw_data()
{
    QTest::addColumn<quint32>("bound");
    QTest::addColumn<quint32>("mask");
    QTest::newRow("5") << quint32(5) << quint32(7);
    QTest::newRow("1") << quint32(1) << quint32(1);
    QTest::newRow("8") << quint32(8) << quint32(15);
    QTest::newRow("9999999") << quint32(9999999) << quint32(0xFFFFFF);
    QTest::newRow("all bits") << quint32(0xFFFFFFFFu) << quint32(0xFFFFFFFFu);
}

void tst_MTRand::boundedDraw()
{
    QFETCH(quint32, bound);
    QFETCH(quint32, mask);
    MTRand rng(20240601);
    std::mt19937 reference(20240601);
    for (int i = 0; i < 500; ++i) {
        // The draw keeps the masked output and draws again while it is above
        // the bound.
        quint32 expected;
        do
            expected = quint32(reference()) & mask;
        while (expected > bound);
        QCOMPARE(rng.randInt(bound), uint32_t(expected));
    }
}

void tst_MTRand::boundedDrawZeroTakesOneOutput()
{
    MTRand rng(77);
    std::mt19937 reference(77);
    QCOMPARE(rng.randInt(0u), 0u);
    reference();
    QCOMPARE(rng.randInt(), uint32_t(reference()));
}

void tst_MTRand::constructorsDiffer()
{
    // Made in the same second with the same clock reading as far as the
    // test can arrange: the shared counter still tells them apart.
    MTRand a;
    MTRand b;
    bool differ = false;
    for (int i = 0; i < 4 && !differ; ++i)
        differ = a.randInt() != b.randInt();
    QVERIFY(differ);
    QVERIFY(MTRand::hash(1000, 5) != MTRand::hash(1000, 5));
}

void tst_MTRand::hashFoldsBytes()
{
    // With both readings 0 the counter alone is the seed, and it grows by one.
    const uint32_t first = MTRand::hash(0, 0);
    QCOMPARE(MTRand::hash(0, 0), first + 1);
    // A time of 1 folds its bytes (least significant first) into
    // 1 * 257^(n-1); the clock's 0 leaves it.
    uint32_t h1 = 0;
    const time_t t = 1;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&t);
    for (size_t i = 0; i < sizeof t; ++i)
        h1 = h1 * 257u + bytes[i];
    const uint32_t counter = MTRand::hash(0, 0) + 1; // the next counter value
    QCOMPARE(MTRand::hash(1, 0), h1 + counter);
}

QTEST_APPLESS_MAIN(tst_MTRand)
#include "tst_mtrand.moc"
