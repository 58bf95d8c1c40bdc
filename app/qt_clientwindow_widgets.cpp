// What the lobby and friends widget windows do alike: the page and button
// controls, the status-line and entry boxes, and the placing of their
// prompts. Each acts on the widgets the window names in widgetParts().

#include "qt_clientwindow.h"

#include <QAction>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QStackedWidget>

void QT_ClientWindow::createStatusLine()
{
    QGroupBox* box = widgetStatusLineBox();
    if (!box || box->layout())
        return;
    auto* grid = new QGridLayout(box);
    grid->addWidget(&chatTitleLabel, 0, 0);
}

void QT_ClientWindow::createEntryBox()
{
    QGroupBox* box = widgetEntryBox();
    if (!box || box->layout())
        return;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(&chatInputLine, 0, 0);
}

void QT_ClientWindow::goSettings()
{
    if (QStackedWidget* pages = widgetParts().pages)
        pages->setCurrentIndex(1);
}

void QT_ClientWindow::updateMenuButtons()
{
    const WidgetWindowParts parts = widgetParts();
    // Before the pages exist the chat box has no page either: showing it
    // would open it as a window of its own.
    if (!parts.pages)
        return;
    enum { SeeChats, EditFriends, Settings, Login, Logout };
    auto setShown = [&parts](int button, bool shown) {
        if (QWidget* widget = parts.topButtons[button])
            widget->setVisible(shown);
    };
    if (widgetLoggedIn()) {
        setShown(Login, false);
        for (int button : {SeeChats, Settings, Logout, EditFriends})
            setShown(button, true);
        return;
    }
    setShown(Logout, false);
    setShown(Login, true);
    for (int button : {SeeChats, Settings, EditFriends})
        setShown(button, false);
    if (parts.rosterButtonsBox)
        parts.rosterButtonsBox->hide();
    chatBox.show();
}

void QT_ClientWindow::updateSortItems()
{
    const WidgetWindowParts parts = widgetParts();
    const bool automatic = parts.sortMode && parts.sortMode->isChecked();
    for (QAction* direction : {parts.sortAscending, parts.sortDescending}) {
        if (direction)
            direction->setEnabled(!automatic);
    }
}

void QT_ClientWindow::keepOnTop(QDialog& dialog)
{
    dialog.setWindowFlags((dialog.windowFlags()
                           & ~(Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint | Qt::WindowStaysOnTopHint))
                          | Qt::WindowStaysOnTopHint);
}

bool QT_ClientWindow::placeInRosterButtonsBox(QDialog& dialog, const QString& style)
{
    // Only a box the member can see takes the prompt in: inside a window
    // never shown it would wait for an answer nobody can give.
    QWidget* box = widgetParts().rosterButtonsBox;
    if (!box || !box->isVisible())
        return false;
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid)
        return false;
    dialog.setParent(box, Qt::WindowFlags());
    dialog.setObjectName(QStringLiteral("AnswerDialog"));
    dialog.setStyleSheet(style);
    grid->addWidget(&dialog, 3, 0, 1, 2);
    return true;
}
