// What the lobby and friends widget windows do alike: the page and button
// controls, the status-line and entry boxes, the placing of their prompts,
// and the chat font and colour choices. Each acts on the widgets the window names in widgetParts().

#include "qt_clientwindow.h"

#include "modaldialogs.h"
#include "zan_wirewords.h"

#include <QAction>
#include <QColorDialog>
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
    dialog.setWindowFlags((dialog.windowFlags() & ~(Qt::WindowTitleHint | Qt::WindowContextHelpButtonHint))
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

// ---- the chat options of the option buttons, the font and colour choices

bool QT_ClientWindow::chatOptionsFromGroup(const ZANOptionsButton& clicked, uint16_t options, uint16_t* result)
{
    // The bits of each group by its buttons' saved values.
    struct Group
    {
        uint16_t mask;
        uint16_t bits[4];
    };
    static const Group shown{ZAN_ChatOption::Shown,
                             {ZAN_ChatOption::Emoticons, ZAN_ChatOption::ClickableLinks, ZAN_ChatOption::ExitEntries,
                              ZAN_ChatOption::TableExitEntries}};
    static const Group stamps{ZAN_ChatOption::Stamps, {0, ZAN_ChatOption::DateAndTime, ZAN_ChatOption::TimeOnly, 0}};
    static const Group styles{ZAN_ChatOption::SenderStyles,
                              {ZAN_ChatOption::SenderColours, ZAN_ChatOption::SenderFonts, 0, 0}};
    const short group = clicked.groupNumber();
    const Group* bits = group == 3 ? &shown : group == 4 ? &stamps : group == 5 ? &styles : nullptr;
    if (!bits)
        return false;
    uint16_t word = options & uint16_t(~bits->mask);
    for (const ZANOptionsButton* member : buttonList.value(group)) {
        if (!member || member->window() != clicked.window() || !member->isSelected())
            continue;
        const int value = member->savedValue();
        if (value >= 0 && value < 4)
            word |= bits->bits[value];
    }
    *result = word;
    return true;
}

bool QT_ClientWindow::changeChatStyle(uint32_t fontWord, uint16_t options)
{
    chatTextColor = fontWord;
    chatOptions = options;
    saveChatOptions();
    return true;
}

void QT_ClientWindow::takeListChoice(uint32_t fontWord, uint16_t options)
{
    if (changeChatStyle(fontWord, options))
        setSampleFont();
    else
        chatStyleKept();
}

void QT_ClientWindow::setUserFontSize(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const uint16_t options =
        uint16_t((chatOptions & ~ZAN_ChatOption::SizeIndex) | (index.row() & ZAN_ChatOption::SizeIndex));
    takeListChoice(chatTextColor, options);
}

void QT_ClientWindow::setUserFontName(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const uint32_t word = (chatTextColor & ~ZAN_FontKey::Name)
                          | (uint32_t(index.row() & ZAN_FontKey::NameRows) << ZAN_FontKey::NameShift);
    takeListChoice(word, chatOptions);
}

void QT_ClientWindow::setUserFontStyle(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Row 1 italic, 2 bold, 3 both.
    const uint32_t word =
        (chatTextColor & ~ZAN_FontKey::Style) | (uint32_t(index.row() & 3) << ZAN_FontKey::StyleShift);
    takeListChoice(word, chatOptions);
}

void QT_ClientWindow::getColorChoiceDialog()
{
    // The word keeps its colour blue-green-red from the low byte up.
    const QColor current(int(chatTextColor & 0xFF), int((chatTextColor >> 8) & 0xFF),
                         int((chatTextColor >> 16) & 0xFF));
    QColorDialog dialog(current, this);
    if (runModal(dialog) != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid())
        return;
    const uint32_t word = (chatTextColor & ~ZAN_FontKey::Colour) | uint32_t(chosen.red())
                          | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16);
    // The connection may have gone while the dialog was open.
    if (!changeChatStyle(word, chatOptions))
        return;
    sampleLabel.setStyleSheet(QStringLiteral("color:") + chosen.name() + QLatin1Char(';'));
}
