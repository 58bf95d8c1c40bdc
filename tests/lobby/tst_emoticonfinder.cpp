// The lobby's emoticon search against the chat tracker's, which searches
// the text once per code: on the program's own code table, for texts made
// of codes, their pieces, capitals and filler, from every start position,
// both must name the same code at the same place.

#include "emoticonfinder.h"

#include "qt_clientwindow.h"

#include <QRandomGenerator>
#include <QtTest>

class tst_EmoticonFinder : public QObject
{
    Q_OBJECT

private:
    QT_ClientWindow* window = nullptr;
    EmoticonFinder finder;

    void same(const QString& text)
    {
        for (int start = -1; start <= text.size() + 1; ++start) {
            int p1 = -7, l1 = -7, p2 = -9, l2 = -9;
            const int expected = window->chatTracker.FindNextEmot(text, start, &p1, &l1, window);
            const int got = finder.find(text, start, &p2, &l2);
            if (expected != got || p1 != p2 || l1 != l2)
                QFAIL(qPrintable(QStringLiteral("\"%1\" from %2: tracker %3 at %4 (%5), finder %6 at %7 (%8)")
                                     .arg(text).arg(start).arg(expected).arg(p1).arg(l1).arg(got).arg(p2).arg(l2)));
        }
    }

private slots:
    void initTestCase()
    {
        window = new QT_ClientWindow;
        window->loadIconMacroList();
        QVERIFY(window->iconMacroList.size() > 1000);
        finder.setCodes(window->iconMacroList);
    }
    void cleanupTestCase() { delete window; }

    void fixedTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no code") << "hello there";
        QTest::newRow("one code") << ":)";
        QTest::newRow("longest at one place") << ":)))";
        QTest::newRow("capitals") << "ha :D and :P";
        QTest::newRow("earlier longer code") << ">:) x:)";
        QTest::newRow("code at 400") << QString(400, 'q') + ":)";
        QTest::newRow("code at 401") << QString(401, 'q') + ":)";
        QTest::newRow("code across 400") << QString(399, 'q') + ":)))";
        QTest::newRow("code at the end, cut") << "abc :";
        QTest::newRow("markup") << "<b>:)</b> &amp; (:mail)";
    }
    void fixedTexts()
    {
        QFETCH(QString, text);
        same(text);
    }

    void madeTexts()
    {
        // Texts made of codes of the table, their halves, capitals and
        // filler: a fixed seed, so a failure repeats.
        QRandomGenerator random(20261212);
        const QStringList codes = window->iconMacroList.keys();
        const QStringList filler{" ", "a", "Q", "x", ":", "(", ")", "<", "&", "  "};
        for (int round = 0; round < 300; ++round) {
            QString text;
            const int parts = int(random.bounded(1, 12));
            for (int i = 0; i < parts; ++i) {
                const QString code = codes.at(int(random.bounded(codes.size())));
                switch (random.bounded(4)) {
                case 0: text += code; break;
                case 1: text += code.left(qMax(1, code.size() / 2)); break;
                case 2: text += code.toUpper(); break;
                default: text += filler.at(int(random.bounded(filler.size()))); break;
                }
            }
            same(text);
        }
    }

    void aChangedTableIsIndexedAgain()
    {
        QHash<QString, int> codes{{":)", 1}};
        EmoticonFinder own;
        own.setCodes(codes);
        QCOMPARE(own.find("a :x", 0, nullptr, nullptr), -1);
        codes.insert(":x", 2);
        own.setCodes(codes);
        int at = 0;
        QCOMPARE(own.find("a :x", 0, &at, nullptr), 2);
        QCOMPARE(at, 2);
    }
};

QTEST_MAIN(tst_EmoticonFinder)
#include "tst_emoticonfinder.moc"
