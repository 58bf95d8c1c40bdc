#pragma once

// The one modal service as a test that answers message boxes uses it: each
// message box goes to `answerBox`, which reads it and says which button closed
// it; any other dialog is rejected at once and its title noted.

#include "modaldialogs.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

class MessageBoxAnswers : public ModalDialogs
{
public:
    QStringList otherDialogs;

    int run(QDialog& dialog) final
    {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            return answerBox(*box);
        otherDialogs << dialog.windowTitle();
        return QDialog::Rejected;
    }

protected:
    virtual int answerBox(QMessageBox& box) = 0;
};
