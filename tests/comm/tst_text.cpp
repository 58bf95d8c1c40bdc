// The three encodings of text on the wire: the bytes each gives for text
// beyond ASCII, and what a missing text reads as.

#include "zan_text.h"

#include <QTextCodec>
#include <QtTest>

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void bytesOfEachEncoding()
    {
        const QString text = QStringLiteral("Zo\u00EB \u00E0 la f\u00EAte");
        QCOMPARE(ZAN_Text::toUtf8(text), QByteArray("Zo\xC3\xAB \xC3\xA0 la f\xC3\xAAte"));
        QCOMPARE(ZAN_Text::toLatin1(text), QByteArray("Zo\xEB \xE0 la f\xEAte"));
        QCOMPARE(ZAN_Text::toLocal8Bit(text), QTextCodec::codecForLocale()->fromUnicode(text));
    }

    void readBackAsSent()
    {
        const QString text = QStringLiteral("Zo\u00EB \u00E0 la f\u00EAte");
        QCOMPARE(ZAN_Text::fromUtf8(ZAN_Text::toUtf8(text).constData()), text);
        QCOMPARE(ZAN_Text::fromLatin1(ZAN_Text::toLatin1(text).constData()), text);
        // Latin-1 reads every byte as one character, also a UTF-8 sequence.
        QCOMPARE(ZAN_Text::fromLatin1("\xC3\xAB").size(), 2);
        QCOMPARE(ZAN_Text::fromUtf8("\xC3\xAB"), QStringLiteral("\u00EB"));
    }

    void lengthStopsTheRead()
    {
        QCOMPARE(ZAN_Text::fromUtf8("abcdef", 3), QStringLiteral("abc"));
        QCOMPARE(ZAN_Text::fromLatin1("abcdef", 2), QStringLiteral("ab"));
        QCOMPARE(ZAN_Text::fromLocal8Bit("abcdef", 4), QStringLiteral("abcd"));
    }

    void missingTextReadsAsNull()
    {
        QVERIFY(ZAN_Text::fromUtf8(static_cast<const char*>(nullptr)).isNull());
        QVERIFY(ZAN_Text::fromLatin1(static_cast<const char*>(nullptr)).isNull());
        QVERIFY(ZAN_Text::fromLocal8Bit(static_cast<const char*>(nullptr)).isNull());
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
