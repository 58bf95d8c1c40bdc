/*
 * Keeps one process-wide pointer to the replacement service; runModal() looks it up on every call,
 * so a change applies from the next dialog on.
 */
#include "modaldialogs.h"

#include <QDialog>

namespace {

class ProgramDialogs : public ModalDialogs
{
public:
    int run(QDialog& dialog) override { return dialog.exec(); }
};

ProgramDialogs s_programDialogs;
ModalDialogs* s_current = nullptr;

} // namespace

ModalDialogs* modalDialogs()
{
    return s_current ? s_current : &s_programDialogs;
}

void setModalDialogs(ModalDialogs* service)
{
    s_current = service;
}

int runModal(QDialog& dialog)
{
    return modalDialogs()->run(dialog);
}
