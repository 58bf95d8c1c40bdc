#pragma once

// The program's message boxes: how externMsgBox builds one, and the box
// itself, run through the one modal service (modaldialogs.h) so a test
// answers it as it answers every other dialog.

#include "modaldialogs.h"

#include <QMessageBox>
#include <QString>

// The box of externMsgBox: main text `text`, informative text `informative`,
// buttons, default and icon by kind (0 OK, 1 OK warning, 2 OK information,
// 3 Yes/No with Yes the default, 4 OK critical, 5 Yes/No with No the
// default; any other kind Qt's plain OK box), no close or help button, on top.
void configureMessageBox(QMessageBox& box, const QString& informative, const QString& text, int kind);

// A modal box built by configureMessageBox; true exactly when answered Yes.
bool externMsgBox(QString informative, QString text, int kind);
