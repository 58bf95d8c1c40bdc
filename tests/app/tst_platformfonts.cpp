// The fonts the program asks for by name: a family the system lacks is
// registered from its stand-in files, under that name even where the files
// declare another family; a family the system has is left alone; missing
// files register nothing and the toolkit's fallback still draws the text;
// and the table's Tahoma comes from the files fonts-wine installs.

#include "platformfonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>
#include <QtTest>

namespace {

// A font file of fonts-dejavu-core, which scripts/install-deps.sh installs.
const QString kMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");

QString familyFor(const QString& asked)
{
    return QFontInfo(QFont(asked)).family();
}

// Whether a text in the family leaves ink.
bool draws(const QString& family)
{
    QImage canvas(200, 40, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    QFont f(family);
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QPoint(5, 25), QStringLiteral("1 min"));
    p.end();
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qRed(canvas.pixel(x, y)) > 128)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_PlatformFonts : public QObject
{
    Q_OBJECT

private slots:
    void standInUnderTheAskedName();
    void familyThereIsLeftAlone();
    void missingFilesFallBack();
    void tableFont();
};

void tst_PlatformFonts::standInUnderTheAskedName()
{
    QVERIFY2(QFile::exists(kMono), "fonts-dejavu-core is missing: scripts/install-deps.sh installs it");
    const QString asked = QStringLiteral("Zan Stand-in Face");
    QVERIFY(familyFor(asked) != QLatin1String("DejaVu Sans Mono"));
    QCOMPARE(installFontStandIns({FontStandIn{asked, {kMono}}}), QStringList{asked});
    QCOMPARE(familyFor(asked), QStringLiteral("DejaVu Sans Mono"));
    // Once is enough: a second call registers nothing more.
    QCOMPARE(installFontStandIns({FontStandIn{asked, {kMono}}}), QStringList());
    QCOMPARE(familyFor(asked), QStringLiteral("DejaVu Sans Mono"));
}

void tst_PlatformFonts::familyThereIsLeftAlone()
{
    QVERIFY(QFontDatabase().hasFamily(QStringLiteral("DejaVu Sans")));
    QCOMPARE(installFontStandIns({FontStandIn{QStringLiteral("DejaVu Sans"), {kMono}}}), QStringList());
    QCOMPARE(familyFor(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

void tst_PlatformFonts::missingFilesFallBack()
{
    // No file, and a file that holds no font.
    QTemporaryFile notAFont;
    QVERIFY(notAFont.open());
    notAFont.write("not a font");
    notAFont.close();
    const QString asked = QStringLiteral("Zan Absent Face");
    QCOMPARE(installFontStandIns({FontStandIn{asked, {QStringLiteral("/nonexistent/zan/absent.ttf"),
                                                      notAFont.fileName()}}}),
             QStringList());
    QVERIFY(QFont::substitutes(asked).isEmpty());
    QVERIFY(familyFor(asked) != asked);
    QVERIFY(draws(asked));
}

void tst_PlatformFonts::tableFont()
{
    // The table's texts name Tahoma; its stand-in is Wine's, from fonts-wine.
    const QList<FontStandIn> standIns = platformFontStandIns();
    QCOMPARE(standIns.size(), 1);
    QCOMPARE(standIns[0].family, QStringLiteral("Tahoma"));
    for (const QString& file : standIns[0].files)
        QVERIFY2(QFile::exists(file), qPrintable(file + QStringLiteral(" is missing: scripts/install-deps.sh "
                                                                         "installs fonts-wine")));
    installFontStandIns();
    QCOMPARE(familyFor(QStringLiteral("Tahoma")), QStringLiteral("Tahoma"));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    QVERIFY(QFontInfo(bold).bold());
    QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Tahoma"));
    QVERIFY(draws(QStringLiteral("Tahoma")));
}

QTEST_MAIN(tst_PlatformFonts)
#include "tst_platformfonts.moc"
