#pragma once

// Every modal box and dialog of the program runs through one replaceable
// service: the caller builds the box or dialog, the service runs it and
// answers how it was closed. The program's service runs it modally in its
// own event loop; a test installs one that reads it, fills it in if it
// likes, and answers at once, so no test waits on a window.

class QDialog;

class ModalDialogs
{
public:
    virtual ~ModalDialogs() = default;
    // Runs the dialog and answers what its exec() would: a message box's
    // standard button (its escape button when closed any other way), any
    // other dialog's QDialog::Accepted or Rejected.
    virtual int run(QDialog& dialog) = 0;
};

// The service in force: the one set last, or the program's own.
ModalDialogs* modalDialogs();
// Not owned; null puts the program's own back.
void setModalDialogs(ModalDialogs* service);

// Runs the dialog through the service in force.
int runModal(QDialog& dialog);
