// The one modal service and the box of externMsgBox: what each kind shows,
// which button is the default, that only Yes answers true, and that its
// texts show as written.

#include "boxanswers.h"
#include "modalboxes.h"
#include "shownwords.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace {

// Takes the place of the program's box service while a test runs. answerBox() is handed the built
// box, copies what the checks need and returns the scripted answer without running an event loop,
// so nobody has to click.
class ScriptedBoxes : public MessageBoxAnswers
{
public:
    int answer = QMessageBox::Ok;
    QString text;
    QString informative;
    QMessageBox::StandardButtons buttons;
    // 0 means that the box names no default button.
    int defaultButton = 0;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowFlags flags;
    // What the box's labels show of the main text and of the text below it.
    QString shownText;
    QString shownInformative;
    // Counts the boxes, so that a test can tell one box from none or two.
    int runs = 0;

    int answerBox(QMessageBox& box) override
    {
        ++runs;
        // These are copies because the box is only looked at during this call, while the test
        // compares afterwards.
        text = box.text();
        informative = box.informativeText();
        buttons = box.standardButtons();
        // defaultButton() is null when none was set; that becomes 0, the value the rows of
        // kinds_data() use for it.
        defaultButton = box.defaultButton() ? int(box.standardButton(box.defaultButton())) : 0;
        icon = box.icon();
        flags = box.windowFlags();
        const QList<QLabel*> labels = box.findChildren<QLabel*>();
        for (const QLabel* label : labels) {
            // A label is recognised by its whole text, main text first. The :: is needed because
            // the member shownText hides the function of that name.
            if (label->text() == text)
                shownText = ::shownText(label);
            else if (label->text() == informative)
                shownInformative = ::shownText(label);
        }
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
    void textsShownAsWritten_data();
    void textsShownAsWritten();
};

// Each row is one value of externMsgBox's third argument. Kinds 3 and 5 differ in nothing but the
// default button.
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
    // The service is put back before the first check: a failing QCOMPARE returns from the
    // function, and the service would go on pointing at an object that has left the stack.
    setModalDialogs(nullptr);
    QCOMPARE(boxes.runs, 1);
    // The second argument is the main text, the first the text below it.
    QCOMPARE(boxes.text, QStringLiteral("b"));
    QCOMPARE(boxes.informative, QStringLiteral("a"));
    QCOMPARE(int(boxes.buttons), buttons);
    QCOMPARE(boxes.defaultButton, defaultButton);
    QCOMPARE(int(boxes.icon), icon);
    // The flags are tested one bit at a time, since windowFlags() also carries the window type,
    // which is of no interest here.
    QVERIFY(boxes.flags & Qt::WindowStaysOnTopHint);
    QVERIFY(boxes.flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(boxes.flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(boxes.flags & Qt::WindowContextHelpButtonHint));
}

// These answers are all nonzero button codes, so testing the answer for truth would fail three
// rows; only a comparison with Yes passes them all.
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
    // The answer need not be a button of the box: OK and Cancel are returned although kind 3
    // offers Yes and No.
    boxes.answer = answer;
    setModalDialogs(&boxes);
    QCOMPARE(externMsgBox(QStringLiteral("a"), QStringLiteral("b"), 3), result);
    setModalDialogs(nullptr);
}

void tst_ModalBoxes::serviceCanBeReplacedAndRestored()
{
    // Read before the replacement, since nullptr has to bring back this very object and not just
    // some service.
    ModalDialogs* program = modalDialogs();
    QVERIFY(program);
    ScriptedBoxes boxes;
    setModalDialogs(&boxes);
    // QCOMPARE wants the same type on both sides, hence the cast to the base class.
    QCOMPARE(modalDialogs(), static_cast<ModalDialogs*>(&boxes));
    setModalDialogs(nullptr);
    QCOMPARE(modalDialogs(), program);
}

void tst_ModalBoxes::textsShownAsWritten_data()
{
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QString>("text");
    // The game's and the lobby's boxes name members: a name is the
    // member's own, markup characters, tags and links among them.
    QTest::newRow("a tag in the main text")
        << "Do you want to restore it?" << "Previous Game Found with <b>bob</b>";
    QTest::newRow("a link below it") << "<a href=\"http://127.0.0.1:9/\">bob</a> resigned the match" << "Alert";
    QTest::newRow("a picture in both") << "<img src=\"x.png\"> voted to boot ann."
                                       << "<img src=\"x.png\"> wants to boot ann from the table.\n\nDo you agree?";
    QTest::newRow("markup characters") << "a<b>&amp;c resigned the match" << "Boot Player From Table";
}

// Compares what the labels show. box.text() would not do, as it returns the string that was set
// even where a label renders it as rich text and shows "bob" for a name in bold tags.
void tst_ModalBoxes::textsShownAsWritten()
{
    QFETCH(QString, informative);
    QFETCH(QString, text);
    ScriptedBoxes boxes;
    setModalDialogs(&boxes);
    externMsgBox(informative, text, 3);
    setModalDialogs(nullptr);
    QCOMPARE(boxes.runs, 1);
    QCOMPARE(boxes.shownText, text);
    QCOMPARE(boxes.shownInformative, informative);
}

QTEST_MAIN(tst_ModalBoxes)
#include "tst_modalboxes.moc"
