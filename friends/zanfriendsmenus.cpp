// The friends window's menu bar and the handlers that turn a menu choice or
// an option button into a request: the member's status, his site options and
// chat display options; the re-login menu; the refresh of every check mark
// from the words the window keeps. Each handler works whether or not the
// menu bar was built: without its actions it sends the same request itself.

#include "zanmobilefriends.h"

#include "modaldialogs.h"

#include "zan_friendscomm.h"
#include "zan_wirewords.h"

#include <QFontDialog>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

namespace {

// The position matters: entry i stands for Status_Online + i in statusForText(), for
// actions.status[i] and for the button refreshStatusChecks() selects. Moving an entry here without
// the matching status values would send one status under the name of another.
const char* const kStatusTexts[4] = {"Online", "Busy", "Do Not Disturb", "Appear Offline"};

// The site options, by the saved value of their button (and the order of
// their menu actions): the bit each sets and whether a check sets it.
struct SiteOption
{
    const char* text;
    uint32_t bit;
    // False for the two options whose bit turns something off. Checking "Sound for All Chats"
    // clears NoChatSound, and unchecking it sets the bit.
    bool setWhenChecked;
};

// The index into this table is shared by actions.options, pages.siteOptionButtons and the checks
// array in refreshOptionButtons(). The rows 2 and 4 are also named by number where the WhereIs
// permit enables them, so a reordering has to reach those places too.
const SiteOption kSiteOptions[5] = {
    {"Show Only Online", ZAN_SystemOption::ShowOnlyOnline, true},      {"Sound for All Chats", ZAN_SystemOption::NoChatSound, false},
    {"Announce Friend Online", ZAN_SystemOption::NoOnlineAnnouncement, false}, {"Block All Broadcasts", ZAN_SystemOption::BlockBroadcasts, true},
    {"Online to Friends Only", ZAN_SystemOption::OnlineToFriendsOnly, true},
};
// The order in which a chosen option action is matched by its text.
constexpr int kMatchOrder[5] = {4, 2, 3, 0, 1};

// Compares with the first three texts, so "Busy" matches at i = 1 and gives Status_Online + 1. A
// text that matches none of them, the fourth included, falls through to Status_AppearOffline.
uint16_t statusForText(const QString& text)
{
    for (int i = 0; i < 3; ++i) {
        if (text == QLatin1String(kStatusTexts[i]))
            return uint16_t(Status_Online + i);
    }
    return Status_AppearOffline;
}

} // namespace

// Without a protocol object the word is 0, so every permit test made on it fails and the
// restricted actions stay hidden or disabled.
uint32_t ZANMobileFriends::friendsPermits() const
{
    ZAN_FriendsComm* fc = friendsComm();
    return fc ? fc->m_nCurrentPermissions : 0;
}

// QMenuBar::addMenu() does not take ownership of the menu, so each one is recorded in ownMenus; a
// menu left out of that list would outlive clearMenus() and pile up with each rebuild.
QMenu* ZANMobileFriends::newMenu(const QString& title)
{
    auto* menu = new QMenu(title, this);
    ownMenus << menu;
    menuBar()->addMenu(menu);
    return menu;
}

void ZANMobileFriends::clearMenus()
{
    menuBar()->clear();
    // A handler may be running in one of them (the login action rebuilds
    // the bar): they go once control is back in the event loop.
    for (const QPointer<QMenu>& menu : qAsConst(ownMenus)) {
        // The list holds QPointers, so a menu that was destroyed elsewhere reads as null here and
        // is skipped.
        if (menu)
            menu->deleteLater();
    }
    ownMenus.clear();
    // The actions belong to the menus just scheduled for deletion. Dropping the pointers now sends
    // the other methods down their null branches instead of to actions that are about to vanish.
    actions = MenuActions();
}

void ZANMobileFriends::addLoginOnlyMenu()
{
    QMenu* friendsMenu = newMenu(tr("&Friends"));
    actions.login = friendsMenu->addAction(tr("&Login"));
    connect(actions.login, &QAction::triggered, this, [this] { relogin(); });
}

// Builds the whole bar afresh from the permits and option words held at this moment. The status
// marks and three of the option marks are not set here; updateMenus() brings these into line.
void ZANMobileFriends::GenerateMenus()
{
    clearMenus();
    QMenuBar* bar = menuBar();
    QFont barFont = bar->font();
    // QFont refuses a point size of zero or less, so an unset widgetPointSize becomes 1.
    barFont.setPointSize(widgetPointSize > 0 ? widgetPointSize : 1);
    barFont.setFamily(QStringLiteral("Helvetica"));
    bar->setFont(barFont);
    bar->setStyleSheet(QStringLiteral("font-size:%1pt;").arg(widgetPointSize));

    QMenu* friendsMenu = new QMenu(tr("&Friends"), this);
    ownMenus << friendsMenu;
    actions.whereIs = friendsMenu->addAction(tr("Where is this friend"));
    actions.whereIs->setEnabled(false);
    actions.remove = friendsMenu->addAction(tr("&Remove Friend"));
    actions.remove->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    actions.remove->setEnabled(false);
    actions.talk = friendsMenu->addAction(tr("Talk to a friend"));
    actions.talk->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    actions.addFriend = friendsMenu->addAction(tr("Add a New Friend "));
    actions.addFriend->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    actions.deleteGroup = friendsMenu->addAction(tr("Delete Group..."));
    const uint32_t permits = friendsPermits();
    // Permits are read once per build. Without the bit the broadcast actions are not created at
    // all, and updateMenus() does not add them later, so a changed permit needs another
    // GenerateMenus().
    if (permits & ZAN_Permit::Broadcast) {
        friendsMenu->addSeparator();
        actions.broadcastFriends = friendsMenu->addAction(tr("Broadcast to All Friends"));
        connect(actions.broadcastFriends, &QAction::triggered, this, &ZANMobileFriends::broadcastToAllFriends);
    }
    if (permits & ZAN_Permit::RoomBroadcast) {
        actions.broadcastGroup = friendsMenu->addAction(tr("Broadcast to a Group"));
        connect(actions.broadcastGroup, &QAction::triggered, this, &ZANMobileFriends::broadcastToGroup);
        actions.broadcastEveryone = friendsMenu->addAction(tr("Broadcast to all"));
        connect(actions.broadcastEveryone, &QAction::triggered, this, &ZANMobileFriends::broadcastToEveryone);
    }
    friendsMenu->addSeparator();
    friendsMenu->addSeparator();
    actions.logout = friendsMenu->addAction(tr("Log&out"));
    actions.login = friendsMenu->addAction(tr("&Login"));
    friendsMenu->addSeparator();
    actions.exit = friendsMenu->addAction(tr("E&xit"));
    actions.exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));

    QMenu* statusMenu = new QMenu(tr("Status"), this);
    ownMenus << statusMenu;
    for (int i = 0; i < 4; ++i) {
        actions.status[i] = statusMenu->addAction(tr(kStatusTexts[i]));
        actions.status[i]->setCheckable(true);
        // The handler hangs on triggered(), not toggled(): setChecked() does not emit triggered(),
        // so the refresh methods can correct the marks without sending a new request to the
        // server.
        connect(actions.status[i], &QAction::triggered, this, &ZANMobileFriends::handleStatus);
    }

    QMenu* optionsMenu = new QMenu(tr("Options"), this);
    ownMenus << optionsMenu;
    for (int i = 0; i < 5; ++i) {
        // When the options page exists its button supplies the caption, so menu and page read
        // alike. handleOptions() therefore matches against the action's own text before it resorts
        // to the table.
        const QString text = pages.siteOptionButtons[i] ? pages.siteOptionButtons[i]->text()
                                                        : tr(kSiteOptions[i].text);
        actions.options[i] = optionsMenu->addAction(text);
        actions.options[i]->setCheckable(true);
        connect(actions.options[i], &QAction::triggered, this, &ZANMobileFriends::handleOptions);
    }
    // Both start disabled and are enabled by updateMenus() once the WhereIs permit is present.
    actions.options[2]->setEnabled(false);
    actions.options[4]->setEnabled(false);
    actions.options[4]->setChecked(systemOptions & ZAN_SystemOption::OnlineToFriendsOnly);
    actions.options[3]->setChecked(systemOptions & ZAN_SystemOption::BlockBroadcasts);

    QMenu* helpMenu = new QMenu(tr("Help"), this);
    ownMenus << helpMenu;
    actions.about = helpMenu->addAction(tr("About OrvaneGames"));

    for (QMenu* menu : {friendsMenu, statusMenu, optionsMenu, helpMenu})
        bar->addMenu(menu);

    connect(actions.whereIs, &QAction::triggered, this, &ZANMobileFriends::whereIsFriend);
    connect(actions.remove, &QAction::triggered, this, &ZANMobileFriends::removeFromFriends);
    connect(actions.talk, &QAction::triggered, this, &ZANMobileFriends::talkToFriend);
    connect(actions.addFriend, &QAction::triggered, this, &ZANMobileFriends::addNewFriend);
    connect(actions.exit, &QAction::triggered, this, &QWidget::close);
    connect(actions.logout, &QAction::triggered, this, &ZANMobileFriends::logout);
    connect(actions.login, &QAction::triggered, this, [this] { relogin(); });
    connect(actions.deleteGroup, &QAction::triggered, this, &ZANMobileFriends::removeGroup);
}

bool ZANMobileFriends::relogin()
{
    // The login road waits on the servers with the event loop running: a
    // second connection now would replace the one it waits on.
    if (loginWaiting)
        return false;
    if (!getUsernamePassword(true)) {
        clearMenus();
        addLoginOnlyMenu();
        return false;
    }
    if (connectToServer(username, password))
        return true;
    // A refused protocol object is not left behind to be polled or used.
    StopZANCommunications();
    clearMenus();
    loggedIn = false;
    addLoginOnlyMenu();
    updateMenuButtons();
    return false;
}

// Serves the menu and the option buttons alike: handleSlotStatus() emits triggered() on the
// matching action, so sender() is that action in both cases. Called directly, with no sending
// action, it does nothing.
void ZANMobileFriends::handleStatus()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    applyStatusChoice(statusForText(action->text()));
}

void ZANMobileFriends::applyStatusChoice(uint16_t status)
{
    ZAN_FriendsComm* fc = friendsComm();
    if (!canSendOwnRequests()) {
        // Refused: the marks go back to the status the server knows.
        refreshStatusChecks(fc ? fc->Get_MyOnlineStatus() : 0);
        return;
    }
    // The status actions are separately checkable and a click toggles just the one clicked. This
    // call makes them exclusive, and also restores the mark when the member clicks the status he
    // already has.
    refreshStatusChecks(status);
    // Relies on canSendOwnRequests() having returned false when there is no protocol object, as fc
    // is not tested again.
    fc->Snd_SetMyStatus(status);
}

void ZANMobileFriends::handleOptions()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The state is read from the action rather than from the signal's argument, because
    // handleSlotStatus() emits triggered(false) whatever the button shows and sets the check mark
    // beforehand.
    const bool checked = action->isChecked();
    for (int value : kMatchOrder) {
        const SiteOption& option = kSiteOptions[value];
        const bool matches = actions.options[value] ? action->text() == actions.options[value]->text()
                                                    : action->text() == QLatin1String(option.text);
        if (matches) {
            sendOwnSystemOption(option.bit, option.setWhenChecked ? checked : !checked);
            return;
        }
    }
    if (actions.boldFont && action == actions.boldFont)
        sendOwnSystemOption(ZAN_SystemOption::BoldListFont, checked);
}

// Changes one option in the server's word and in the copy kept here. The return value tells
// whether a request was sent; on refusal the marks a click has already toggled are put back from
// the unchanged word.
bool ZANMobileFriends::sendOwnSystemOption(uint32_t mask, bool set)
{
    if (!canSendOwnRequests()) {
        // The option is the server's: nothing changes, and the marks show
        // the word as it stands.
        refreshOptionButtons();
        return false;
    }
    const uint32_t value = set ? mask : 0;
    friendsComm()->Snd_SystemOptions(mask, value);
    // Replaces just the bits in mask. With a word of binary 0110 and a mask of 0010, set = false
    // gives value 0 and a new word of 0100. The next call passes on this complete word, not value
    // alone, so the update has to come first.
    systemOptions = (systemOptions & ~mask) | value;
    Rcv_SystemOptions(mask, systemOptions);
    refreshOptionButtons();
    return true;
}

void ZANMobileFriends::handleSlotStatus()
{
    auto* button = qobject_cast<ZANOptionsButton*>(sender());
    if (!button)
        return;
    // Runs before isSelected() is read, so the state used below is the one the button has after
    // the release.
    button->handleReleased();
    const int value = button->savedValue();
    const bool selected = button->isSelected();
    const int group = button->groupNumber();
    // In this group the saved value is the status itself, while in group 2 it is an index into
    // kSiteOptions. The range check keeps the subtraction below within actions.status:
    // Status_Online + 2 leads to entry 2, "Do Not Disturb".
    if (group == 1) {
        if (value < int(Status_Online) || value > int(Status_AppearOffline))
            return;
        if (QAction* action = actions.status[value - int(Status_Online)])
            emit action->triggered(false);
        else
            applyStatusChoice(uint16_t(value));
        return;
    }
    if (group == 2) {
        if (value >= 0 && value < 5) {
            const SiteOption& option = kSiteOptions[value];
            if (QAction* action = actions.options[value]) {
                // Emitting triggered() does not toggle the action as trigger() would, so the mark
                // is copied from the button first; handleOptions() then reads it back.
                action->setChecked(selected);
                emit action->triggered(false);
            } else {
                sendOwnSystemOption(option.bit, option.setWhenChecked ? selected : !selected);
            }
        } else if (value == 5) {
            if (QAction* action = actions.boldFont) {
                action->setChecked(selected);
                emit action->triggered(false);
            } else {
                sendOwnSystemOption(ZAN_SystemOption::BoldListFont, selected);
            }
        }
        return;
    }
    // Other groups hold the chat display options. The colour word is passed on unchanged with the
    // new option word, and if changeChatStyle() refuses, the buttons return to what chatOptions
    // still says.
    uint16_t options = 0;
    if (chatOptionsFromGroup(*button, chatOptions, &options) && !changeChatStyle(chatTextColor, options))
        refreshOptionButtons();
}

// Maps a status to its position, with everything outside the first three shown as Appear Offline.
// Status_Online + 1 gives shown = 1, which checks "Busy" and unchecks the other actions.
void ZANMobileFriends::refreshStatusChecks(uint32_t status)
{
    int shown = 3;
    if (status >= Status_Online && status <= Status_DoNotDisturb)
        shown = int(status - Status_Online);
    for (int i = 0; i < 4; ++i) {
        if (actions.status[i])
            actions.status[i]->setChecked(i == shown);
    }
    if (pages.statusButtons[shown])
        pages.statusButtons[shown]->setSelected(true, widgetPointSize);
}

void ZANMobileFriends::refreshOptionButtons()
{
    // Same order as kSiteOptions, with the two "No..." bits inverted, matching setWhenChecked
    // false there. A change to one has to be made in the other, or a click and the following
    // refresh would disagree.
    const bool checks[5] = {bool(systemOptions & ZAN_SystemOption::ShowOnlyOnline), !(systemOptions & ZAN_SystemOption::NoChatSound), !(systemOptions & ZAN_SystemOption::NoOnlineAnnouncement),
                            bool(systemOptions & ZAN_SystemOption::BlockBroadcasts), bool(systemOptions & ZAN_SystemOption::OnlineToFriendsOnly)};
    for (int i = 0; i < 5; ++i) {
        if (actions.options[i])
            actions.options[i]->setChecked(checks[i]);
        if (pages.siteOptionButtons[i])
            pages.siteOptionButtons[i]->setSelected(checks[i], widgetPointSize);
    }
    // The button arrays below are used without a null test, so this return must stay ahead of them
    // for the time before the pages are built.
    if (!pages.stack)
        return;
    const uint16_t show[4] = {ZAN_ChatOption::Emoticons, ZAN_ChatOption::ClickableLinks, ZAN_ChatOption::ExitEntries,
                              ZAN_ChatOption::TableExitEntries};
    for (int i = 0; i < 4; ++i)
        pages.showInChatButtons[i]->setSelected(chatOptions & show[i], widgetPointSize);
    // The three timestamp choices exclude each other. Should both bits be set, DateAndTime wins;
    // with neither, button 0 is selected.
    const int stamp = (chatOptions & ZAN_ChatOption::DateAndTime) ? 1 : (chatOptions & ZAN_ChatOption::TimeOnly) ? 2 : 0;
    pages.timestampButtons[stamp]->setSelected(true, widgetPointSize);
    pages.customFontButtons[0]->setSelected(chatOptions & ZAN_ChatOption::SenderColours, widgetPointSize);
    pages.customFontButtons[1]->setSelected(chatOptions & ZAN_ChatOption::SenderFonts, widgetPointSize);
}

void ZANMobileFriends::updateMenus()
{
    const bool whereIsAllowed = friendsPermits() & ZAN_Permit::WhereIs;
    ZAN_FriendsComm* fc = friendsComm();
    const uint32_t ownStatus = fc ? fc->Get_MyOnlineStatus() : 0;

    if (actions.login)
        actions.login->setEnabled(!isLoggedIn());
    if (actions.logout)
        actions.logout->setEnabled(isLoggedIn());
    QTreeWidgetItem* current = friendsTree.currentItem();
    // Rows without a parent are the headings, so removing and locating need a current row beneath
    // one. With no current row this is false and both actions are disabled.
    const bool belowHeading = current && current->parent();
    if (actions.whereIs)
        actions.whereIs->setEnabled(whereIsAllowed && belowHeading);
    if (actions.remove)
        actions.remove->setEnabled(belowHeading);
    for (int i : {2, 4}) {
        if (actions.options[i])
            actions.options[i]->setEnabled(whereIsAllowed);
        if (pages.siteOptionButtons[i])
            pages.siteOptionButtons[i]->setEnabled(whereIsAllowed);
    }
    updateMenuButtons();
    refreshOptionButtons();
    refreshStatusChecks(ownStatus);
    setSampleFont();
}

void ZANMobileFriends::setSampleFont()
{
    QFont font = sampleLabel.font();
    // The font is a copy of what the label wears now, so weight and style are reset first;
    // otherwise an earlier bold or italic would remain after its bit was cleared.
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    // Builds the row from two bits, 2 for bold and 1 for italic: 0 is plain, 1 italic, 2 bold and
    // 3 both. The entries of styleList have to stand in that order.
    int styleRow = 0;
    if (chatTextColor & ZAN_FontKey::Bold) {
        font.setWeight(QFont::Bold);
        styleRow |= 2;
    }
    if (chatTextColor & ZAN_FontKey::Italic) {
        font.setItalic(true);
        styleRow |= 1;
    }
    if (pages.stack) {
        pages.styleList->setCurrentRow(styleRow);
        const int fontRow = int((chatTextColor >> ZAN_FontKey::NameShift) & ZAN_FontKey::NameRows);
        pages.fontList->setCurrentRow(fontRow);
        if (QListWidgetItem* family = pages.fontList->item(fontRow))
            font.setFamily(family->text());
        // The size index is used without a shift, so it must occupy the lowest bits of
        // chatOptions. An index beyond the list yields a null item, and text that is not a number
        // converts to 0; either way the label keeps its size.
        if (QListWidgetItem* size = pages.sizeList->item(chatOptions & ZAN_ChatOption::SizeIndex)) {
            const int points = size->text().toInt();
            if (points > 0)
                font.setPointSize(points);
        }
    }
    sampleLabel.setFont(font);
    sampleLabel.setStyleSheet(QStringLiteral("color:#") + getSampleTextColor() + QStringLiteral(";"));
}

void ZANMobileFriends::findItems()
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Find Items"));
    dialog.setLabelText(tr("Text to find (including wildcards):"));
    if (runModal(dialog) != QDialog::Accepted)
        return;
    const QString pattern = dialog.textValue();
    if (pattern.isEmpty())
        return;
    // Reached only with a pattern to look for, so cancelling or leaving the text empty keeps the
    // old selection. selectedItems() returns its own list, which deselecting rows does not alter
    // during the loop.
    for (QTreeWidgetItem* row : friendsTree.selectedItems())
        row->setSelected(false);
    // Matches the text of column 0 against * and ? wildcards, ignoring case because
    // Qt::MatchCaseSensitive is not given. When nothing matches, no row stays selected.
    for (QTreeWidgetItem* row : friendsTree.findItems(pattern, Qt::MatchWildcard, 0))
        row->setSelected(true);
}
