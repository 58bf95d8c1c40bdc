#pragma once

// Every modal question of the program (the lobby's own boxes, a game's
// message boxes, the yes/no/cancel prompts) goes through one replaceable
// service: the caller builds the box, the service runs it and answers the
// button that closed it. The program's service runs the box modally; tests
// install one that reads the box and answers, so no test waits on a window.

#include <QMessageBox>
#include <QString>

class ModalBoxes
{
public:
    virtual ~ModalBoxes() = default;
    // Runs the box and answers the standard button that closed it (the
    // escape button when the box was closed any other way).
    virtual int run(QMessageBox& box) = 0;
};

// The service in force: the one set last, or the program's own.
ModalBoxes* modalBoxes();
// Not owned; null puts the program's own back.
void setModalBoxes(ModalBoxes* service);

// The box of externMsgBox: main text `text`, informative text `informative`,
// buttons, default and icon by kind (0 OK, 1 OK warning, 2 OK information,
// 3 Yes/No with Yes the default, 4 OK critical, 5 Yes/No with No the
// default; any other kind Qt's plain OK box), no close or help button, on top.
void configureMessageBox(QMessageBox& box, const QString& informative, const QString& text, int kind);

// A modal box built by configureMessageBox; true exactly when answered Yes.
bool externMsgBox(QString informative, QString text, int kind);
