#include "modalboxes.h"

namespace {

class ProgramBoxes : public ModalBoxes
{
public:
    int run(QMessageBox& box) override { return box.exec(); }
};

ProgramBoxes s_programBoxes;
ModalBoxes* s_current = nullptr;

} // namespace

ModalBoxes* modalBoxes()
{
    return s_current ? s_current : &s_programBoxes;
}

void setModalBoxes(ModalBoxes* service)
{
    s_current = service;
}

void configureMessageBox(QMessageBox& box, const QString& informative, const QString& text, int kind)
{
    box.setText(text);
    box.setInformativeText(informative);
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
    return modalBoxes()->run(box) == QMessageBox::Yes;
}
