#pragma once

// The message box a client window shows: a plain dialog with the text in a
// large read-only box over a background picture, no buttons. Type 1 (a flag)
// is red; type 3 (an error) runs modally.

#include <QDialog>
#include <QPointer>
#include <QString>

class QGridLayout;
class QPlainTextEdit;
class QT_ClientWindow;

enum QTMessageType : int {
    QTMessageNormal = 0,
    QTMessageFlag = 1,
    QTMessageTableRefusal = 2,
    QTMessageError = 3,
    QTMessageConnecting = 4,
};

class QTMessageDialog : public QDialog
{
public:
    QTMessageDialog(QT_ClientWindow* owner, QString title, QString text, QTMessageType type);
    ~QTMessageDialog() override;

    // Closes the dialog; with keepConnection false the owner's communications
    // stop first (when the owner still exists).
    bool close(bool keepConnection);

    QTMessageType messageType() const { return type; }
    QPlainTextEdit* textBox() const { return textEdit; }
    QWidget* sideSpacer() const { return side; }
    QWidget* firstBottomSpacer() const { return bottom1; }
    QWidget* secondBottomSpacer() const { return bottom2; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGridLayout* grid;
    QPlainTextEdit* textEdit;
    QWidget* side;
    QWidget* bottom1;
    QWidget* bottom2;
    // Not owned, and it may go first: a forgotten box can outlive its window.
    QPointer<QT_ClientWindow> owner;
    QTMessageType type;
};
