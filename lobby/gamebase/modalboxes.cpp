#include "modalboxes.h"

#include <QLabel>

void configureMessageBox(QMessageBox& box, const QString& informative, const QString& text, int kind)
{
    // The texts are plain, their lines broken by line feeds, and may hold a
    // member's name: neither is ever read as markup (a link the box would
    // open, a tag that hides the name).
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(informative);
    if (auto* below = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        below->setTextFormat(Qt::PlainText);
    box.setWindowFlags((box.windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint))
                       | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
    switch (kind) {
    case 0:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case 1:
        box.setStandardButtons(QMessageBox::Ok);
        box.setIcon(QMessageBox::Warning);
        break;
    case 2:
        box.setStandardButtons(QMessageBox::Ok);
        box.setIcon(QMessageBox::Information);
        break;
    case 3:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setIcon(QMessageBox::Question);
        break;
    case 4:
        box.setStandardButtons(QMessageBox::Ok);
        box.setIcon(QMessageBox::Critical);
        break;
    case 5:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setIcon(QMessageBox::Question);
        break;
    default:
        break;
    }
}

bool externMsgBox(QString informative, QString text, int kind)
{
    QMessageBox box;
    configureMessageBox(box, informative, text, kind);
    return runModal(box) == QMessageBox::Yes;
}
