// The one modal service and the box of externMsgBox: what each kind shows,
// which button is the default, and that only Yes answers true.

#include "boxanswers.h"
#include "modalboxes.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

class ScriptedBoxes : public MessageBoxAnswers
{
public:
    int answer = QMessageBox::Ok;
    QString text;
    QString informative;
    QMessageBox::StandardButtons buttons;
    int defaultButton = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowFlags flags;
    int runs = 0;

    int answerBox(QMessageBox& box) override
    {
        ++runs;
        text = box.text();
        informative = box.informativeText();
        buttons = box.standardButtons();
        defaultButton = box.defaultButton() ? int(box.standardButton(box.defaultButton())) : 0;
        icon = box.icon();
        flags = box.windowFlags();
        return answer;
    }
};

} // namespace

class tst_ModalBoxes : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void onlyYesIsTrue_data();
    void onlyYesIsTrue();
    void serviceCanBeReplacedAndRestored();
};

void tst_ModalBoxes::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("icon");
    const int ok = QMessageBox::Ok;
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("0 plain") << 0 << ok << 0 << int(QMessageBox::NoIcon);
    QTest::newRow("1 warning") << 1 << ok << 0 << int(QMessageBox::Warning);
    QTest::newRow("2 information") << 2 << ok << 0 << int(QMessageBox::Information);
    QTest::newRow("3 question, Yes default") << 3 << yesNo << int(QMessageBox::Yes) << int(QMessageBox::Question);
    QTest::newRow("4 critical") << 4 << ok << 0 << int(QMessageBox::Critical);
    QTest::newRow("5 question, No default") << 5 << yesNo << int(QMessageBox::No) << int(QMessageBox::Question);
    // Any other kind: Qt's own box, which shows OK when it runs.
    QTest::newRow("9 other") << 9 << int(QMessageBox::NoButton) << 0 << int(QMessageBox::NoIcon);
}

void tst_ModalBoxes::kinds()
{
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, icon);
    ScriptedBoxes boxes;
    setModalDialogs(&boxes);
    externMsgBox(QStringLiteral("a"), QStringLiteral("b"), kind);
    setModalDialogs(nullptr);
    QCOMPARE(boxes.runs, 1);
    // The second argument is the main text, the first the text below it.
    QCOMPARE(boxes.text, QStringLiteral("b"));
    QCOMPARE(boxes.informative, QStringLiteral("a"));
    QCOMPARE(int(boxes.buttons), buttons);
    QCOMPARE(boxes.defaultButton, defaultButton);
    QCOMPARE(int(boxes.icon), icon);
    QVERIFY(boxes.flags & Qt::WindowStaysOnTopHint);
    QVERIFY(boxes.flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(boxes.flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(boxes.flags & Qt::WindowContextHelpButtonHint));
}

void tst_ModalBoxes::onlyYesIsTrue_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("OK") << int(QMessageBox::Ok) << false;
    QTest::newRow("closed") << int(QMessageBox::Cancel) << false;
}

void tst_ModalBoxes::onlyYesIsTrue()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    ScriptedBoxes boxes;
    boxes.answer = answer;
    setModalDialogs(&boxes);
    QCOMPARE(externMsgBox(QStringLiteral("a"), QStringLiteral("b"), 3), result);
    setModalDialogs(nullptr);
}

void tst_ModalBoxes::serviceCanBeReplacedAndRestored()
{
    ModalDialogs* program = modalDialogs();
    QVERIFY(program);
    ScriptedBoxes boxes;
    setModalDialogs(&boxes);
    QCOMPARE(modalDialogs(), static_cast<ModalDialogs*>(&boxes));
    setModalDialogs(nullptr);
    QCOMPARE(modalDialogs(), program);
}

QTEST_MAIN(tst_ModalBoxes)
#include "tst_modalboxes.moc"
