// The friends window's roster dialogs, prompts, context menu and roster
// actions. Every prompt runs a nested event loop in which server reports
// (and a logout) may arrive: what a dialog acts on is copied before it opens,
// and the protocol object is asked for again after it closes.

#include "zanmobilefriends.h"

#include "modaldialogs.h"

#include "zan_friendscomm.h"
#include "zan_text.h"
#include "zan_wirewords.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

namespace {

// The %1 takes the point size when answerButtons applies the style, so a size of 12 gives
// "font-size:12pt;" and the rest stays fixed.
const char kAnswerButtonStyle[] = "font-size:%1pt;width:10em;border-style: outset; border-width: 2px; "
                                  "border-radius: 4px; border-color: black; padding: 6px;";
const char kPromptStyle[] = "font-size:%1pt;vertical-align:middle;font-weight:normal;";

// The font comes in by value, so the family, weight and other traits of the caller's widget carry
// over and only the size differs. The caller must hand the result back with setFont, as the
// widget's own font is untouched.
QFont pointFont(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}

// The box and its buttons belong to the dialog and go with it. Both answers are wired here, so a
// caller only adds the box to its layout and reads the result of runModal.
QDialogButtonBox* answerButtons(QDialog& dialog, int points)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    for (QAbstractButton* button : box->buttons())
        button->setStyleSheet(QString::fromLatin1(kAnswerButtonStyle).arg(points));
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return box;
}

// The tree has heads at the top, groups under them and players at the leaves, so a row is told
// apart by its place alone. A head has no parent and fails both this test and isGroupRow; a null
// row fails both too, which lets callers pass currentItem() unchecked.
bool isPlayerRow(const QTreeWidgetItem* row)
{
    return row && row->parent() && row->childCount() == 0;
}

// Needs at least one child, so this and isPlayerRow can never both hold for one row.
bool isGroupRow(const QTreeWidgetItem* row)
{
    return row && row->parent() && row->childCount() > 0;
}

} // namespace

// ---------------------------------------------------------------- prompts

int ZANMobileFriends::promptAreYouSure(QString title, QString text)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("areYouSureDialog"));
    auto* form = new QFormLayout(&dialog);
    dialog.setStyleSheet(QString::fromLatin1(kPromptStyle).arg(widgetPointSize));
    keepOnTop(dialog);
    dialog.setWindowTitle(title);
    auto* label = new QLabel(text, &dialog);
    label->setStyleSheet(QStringLiteral("font-size:%1pt;").arg(widgetPointSize));
    form->addRow(label);
    QDialogButtonBox* buttons = answerButtons(dialog, widgetPointSize);
    // Only the texts change: the buttons keep their Ok and Cancel roles, so Yes still accepts the
    // dialog and No still rejects it.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Yes"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("No"));
    form->addRow(buttons);
    dialog.adjustSize();
    placeInRosterButtonsBox(dialog, QStringLiteral("color: rgb(0,0,0);font-size:18px;font-weight:normal;"));
    // Anything but an accepted dialog, closing it with Escape included, counts as No and gives 0.
    // Callers compare with 1 before they send a request that empties a whole list.
    return runModal(dialog) == QDialog::Accepted ? 1 : 0;
}

// The name prompt of the block and ignore buttons; an empty text when
// cancelled (and also when accepted empty: both are sent as typed).
static bool askForPlayer(ZANMobileFriends* window, const QString& heading, const QString& caption, QString* typed)
{
    QDialog dialog(window);
    dialog.setObjectName(QStringLiteral("addPlayerDialog"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(heading, &dialog));
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("playerName"));
    form->addRow(caption, edit);
    edit->setFocus();
    form->addRow(answerButtons(dialog, window->widgetPointSize));
    dialog.setStyleSheet(QString::fromLatin1(kPromptStyle).arg(window->widgetPointSize));
    QT_ClientWindow::keepOnTop(dialog);
    window->placeInRosterButtonsBox(dialog, QStringLiteral("color: rgb(0,0,0);font-size:18pt;font-weight:normal;"));
    // A cancelled prompt leaves *typed alone. Callers must go by the returned bool, since an
    // accepted prompt may also hand back an empty text.
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    *typed = edit->text();
    return true;
}

void ZANMobileFriends::addNewBlocked()
{
    QString name;
    if (!askForPlayer(this, tr("Block a Player"), tr("Block"), &name))
        return;
    // The connection is looked up only now, after the prompt has closed, and may be null, in which
    // case the typed name is dropped. The converted bytes are a temporary that lives until the end
    // of this statement, so the pointer is good for this call only.
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Block(ZAN_Text::toLocal8Bit(name).constData());
}

void ZANMobileFriends::addNewIgnored()
{
    QString name;
    if (!askForPlayer(this, tr("Ignore Player"), tr("Ignore"), &name))
        return;
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Ignore(ZAN_Text::toLocal8Bit(name).constData());
}

void ZANMobileFriends::removeAllFriends()
{
    // The question comes before the connection look-up, because a logout may arrive while it is
    // open; a pointer taken earlier could be stale by the time of the answer.
    if (promptAreYouSure(tr("Remove all friends"), tr("Are you sure you want to\nremove all your friends?")) != 1)
        return;
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2DeleteAllFriends();
}

void ZANMobileFriends::removeAllBlocked()
{
    if (promptAreYouSure(tr("Remove all Blocked Players"),
                         tr("Are you sure you want to remove all\nthe players you have blocked?"))
        != 1)
        return;
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2DeleteAllBlocked();
}

void ZANMobileFriends::removeAllIgnored()
{
    if (promptAreYouSure(tr("Remove all Ignored Players"),
                         tr("Are you sure you want to remove\nall the players you are ignoring?"))
        != 1)
        return;
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2DeleteAllIgnored();
}

// Serves both a one-line field and a larger text box; the default text fills only the one-line
// field. A cancelled dialog gives a null string, which isEmpty() reports just like an accepted
// empty text, so a caller testing isEmpty() treats the two alike.
QString ZANMobileFriends::getInputText(QString title, QString defaultText, bool singleLine)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("inputTextDialog"));
    auto* form = new QFormLayout(&dialog);
    dialog.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Exactly one of these two is set below, and the return at the end relies on that to pick the
    // widget to read.
    QLineEdit* line = nullptr;
    QPlainTextEdit* box = nullptr;
    if (singleLine) {
        line = new QLineEdit(defaultText, &dialog);
        line->setObjectName(QStringLiteral("inputText"));
        line->setFont(pointFont(line->font(), 24));
        line->setStyleSheet(QStringLiteral("width:12em;font-size:24pt;"));
        form->addRow(line);
    } else {
        auto* to = new QLabel(tr("To "), &dialog);
        to->setFont(pointFont(to->font(), 24));
        box = new QPlainTextEdit(&dialog);
        box->setObjectName(QStringLiteral("inputText"));
        box->setFont(pointFont(box->font(), 24));
        box->setEnabled(true);
        form->addRow(to, box);
    }
    dialog.setWindowTitle(title);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    for (QAbstractButton* button : buttons->buttons())
        button->setFont(pointFont(button->font(), 24));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    dialog.adjustSize();
    if (runModal(dialog) != QDialog::Accepted)
        return QString();
    // The text is read while the dialog is still alive; its widgets are destroyed when this
    // function returns.
    return line ? line->text() : box->toPlainText();
}

QString ZANMobileFriends::getPlayerName(QString title)
{
    // The row is read, and its text copied into the argument, before the dialog opens, so a roster
    // change during the prompt cannot touch what the field shows. A head, a group or no current
    // row starts the field empty.
    const QTreeWidgetItem* row = friendsTree.currentItem();
    return getInputText(title, isPlayerRow(row) ? row->text(0) : QString(), true);
}

QString ZANMobileFriends::getGroupNameDialog(QString prompt, QString group)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("groupNameDialog"));
    dialog.setFont(pointFont(dialog.font(), 24));
    auto* form = new QFormLayout(&dialog);
    // Pads a short prompt with spaces to 32 characters and leaves a longer one whole: "Get Group
    // to Broadcast" has 22 and gains 10, while "Get Group to Remove from Friends List" has 37 and
    // stays as it is.
    auto* promptLabel = new QLabel(prompt.leftJustified(32, QLatin1Char(' ')), &dialog);
    promptLabel->setObjectName(QStringLiteral("groupPrompt"));
    promptLabel->setFont(pointFont(promptLabel->font(), 24));
    form->addRow(promptLabel);
    auto* select = new QLabel(tr("Select Group"), &dialog);
    select->setFont(pointFont(select->font(), 24));
    form->addRow(select);
    auto* groups = new QComboBox(&dialog);
    groups->setObjectName(QStringLiteral("groupChoice"));
    // Not editable, so an accepted answer is one of the listed names, as they stood when the
    // dialog opened.
    groups->setEditable(false);
    groups->setFont(pointFont(groups->font(), 24));
    groups->addItems(friendsTree.getGroupNames());
    const int preselected = groups->findText(group, Qt::MatchExactly);
    // findText gives -1 for a name not in the list, and the first group is then chosen. With no
    // groups at all the box has no current entry, currentText() is empty, and callers stop as they
    // do after a cancel.
    groups->setCurrentIndex(preselected >= 0 ? preselected : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &dialog);
    buttons->setFont(pointFont(buttons->font(), 24));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(groups, buttons);
    dialog.setWindowTitle(tr("Get Group Name"));
    dialog.adjustSize();
    if (runModal(dialog) != QDialog::Accepted)
        return QString();
    return groups->currentText();
}

// ---------------------------------------------------------------- the user-choice dialog

void ZANMobileFriends::chatTreeClick(QTreeWidgetItem* item)
{
    // The checks run in a fixed order: the member's own name is refused, a chat already open is
    // brought up, and only then is the choice dialog offered.
    if (!item)
        return;
    const QString text = item->text(0);
    ZAN_FriendsComm* fc = friendsComm();
    const char* ownNick = fc ? fc->Get_MyNick() : nullptr;
    // The nick is held as local 8-bit text and has to be converted before it is compared with the
    // row's text. Without a connection, or with an empty nick, this check is passed over.
    if (ownNick && *ownNick && text == ZAN_Text::fromLocal8Bit(ownNick)) {
        showMessageToUser(QTMessageNormal, QStringLiteral("System"), QStringLiteral("You cannot chat with yourself."));
        return;
    }
    const ChatIndexType key = chatTracker.openChatExists(chatTree.FindPlayerName(text));
    if (!key.isNone()) {
        chatTracker.showChat(key);
        return;
    }
    getUserChoiceDialog(item);
}

void ZANMobileFriends::getUserChoiceDialog(QTreeWidgetItem* item)
{
    // The player acted on is the current one of friendsTree; the item passed in serves only to
    // place the dialog. A current row without a player ends the call here.
    const PlayerItem* player = friendsTree.getCurrentPlayerItem();
    if (!player)
        return;
    // Copied now: a roster report during the dialog may free the record.
    const uint32_t userId = player->userId;
    const uint32_t status = player->onlineStatus;

    // The button slots report through these members, which outlive the dialog. Without the reset,
    // a choice made in an earlier dialog would still be set and would be carried out again.
    whereIsChoice = blockChoice = ignoreChoice = removeChoice = 0;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("userChoiceDialog"));
    auto* row = new QHBoxLayout(&dialog);
    // One line of the button table. A null style keeps the default look, a null onClick means that
    // the button sets no choice, and accepts tells whether it closes the dialog as accepted or as
    // rejected.
    struct ChoiceButton
    {
        const char* name;
        QString icon;
        const char* style;
        void (ZANMobileFriends::*onClick)();
        bool accepts;
    };
    // The block and ignore icons follow the lists as they are at opening: a player who is already
    // blocked gets the unblock icon.
    const ChoiceButton buttons[6] = {
        {"chatButton", QStringLiteral(":/chat-48-icon.png"), "border-width:0px;", nullptr, true},
        {"whereIsButton", QStringLiteral(":/FAQ-48-icon.png"), "border-width:0px", &ZANMobileFriends::returnWhereIs,
         true},
        {"blockButton",
         friendsTree.isBlocked(userId) ? QStringLiteral(":/unblock-48-icon.png") : QStringLiteral(":/block-48-icon.png"),
         nullptr, &ZANMobileFriends::returnBlockFriend, true},
        {"ignoreButton",
         friendsTree.isIgnored(userId) ? QStringLiteral(":/unignore-48-icon.png")
                                       : QStringLiteral(":/ignore-48-icon.png"),
         nullptr, &ZANMobileFriends::returnIgnoreFriend, true},
        {"removeButton", QStringLiteral(":/remove-48-icon.png"), nullptr, &ZANMobileFriends::returnRemoveFriend, true},
        {"closeButton", QStringLiteral(":/xClose-48-icon.png"), "border-width:0px;", nullptr, false},
    };
    // Chat needs a player who is online or busy and who is not the local member. Any other status,
    // or the own entry, leaves the chat button out and shows the other five.
    const bool canChat = (status == Status_Online || status == Status_Busy) && userId != localUserId();
    for (const ChoiceButton& spec : buttons) {
        if (QLatin1String(spec.name) == QLatin1String("chatButton") && !canChat)
            continue;
        auto* button = new QPushButton(&dialog);
        button->setObjectName(QLatin1String(spec.name));
        button->setProperty("iconFile", spec.icon);
        button->setIcon(QIcon(spec.icon));
        button->setIconSize(QSize(48, 60));
        button->setFixedSize(64, 60);
        if (spec.style)
            button->setStyleSheet(QLatin1String(spec.style));
        // The chat and close buttons have no slot. Chat is recognised afterwards by an accepted
        // dialog with no choice set, so a new accepting button without a slot would be taken for
        // chat.
        if (spec.onClick)
            connect(button, &QAbstractButton::clicked, this, spec.onClick);
        // On a click Qt emits released before clicked, so the dialog is accepted first and the
        // choice is set just after. That still works because the nested event loop returns only
        // once both handlers have run; the choices must therefore be read after runModal, not in a
        // handler of accepted.
        connect(button, &QAbstractButton::released, &dialog, spec.accepts ? &QDialog::accept : &QDialog::reject);
        row->addWidget(button);
    }
    dialog.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    dialog.setWindowTitle(QString());
    dialog.adjustSize();
    // Done before the dialog is shown, since changing the window flags of a visible widget hides
    // it.
    dialog.setWindowFlags(Qt::WindowFlags());
    dialog.setAttribute(Qt::WA_TranslucentBackground);
    // Without an item, or with one that is in no tree, the dialog is not moved and opens at its
    // default place.
    if (item && item->treeWidget()) {
        const QRect rowRect = item->treeWidget()->visualItemRect(item);
        const QRect tree = friendsTree.geometry();
        dialog.move(friendsTree.mapToGlobal(QPoint(tree.right() + 1, tree.top() + rowRect.top() + rowRect.height() / 2)));
    }
    if (runModal(dialog) != QDialog::Accepted)
        return;

    // This path and the chat path below do not use the copied id: whereIsFriend and talkToFriend
    // read the tree's current row themselves.
    if (whereIsChoice) {
        whereIsFriend();
        return;
    }
    // Accepted with no choice set means the chat button.
    if (!blockChoice && !ignoreChoice && !removeChoice) {
        talkToFriend();
        return;
    }
    // The connection may have gone while the dialog was open; the lists
    // may have changed, so they are asked again.
    ZAN_FriendsComm* fc = friendsComm();
    if (!fc)
        return;
    if (blockChoice) {
        if (friendsTree.isBlocked(userId))
            fc->Snd_Ask2UnBlockId(userId);
        else
            fc->Snd_Ask2BlockId(userId);
    } else if (ignoreChoice) {
        if (friendsTree.isIgnored(userId))
            fc->Snd_Ask2UnIgnoreId(userId);
        else
            fc->Snd_Ask2IgnoreId(userId);
    } else {
        // Reached only with removeChoice set, as the cases without a choice returned above.
        fc->Snd_Ask2RemoveFriendId(userId);
    }
}

// ---------------------------------------------------------------- roster actions

void ZANMobileFriends::whereIsFriend()
{
    // A player row is asked about at once, without a prompt. An empty row text gives a message
    // instead, and a head, a group or no current row goes on to ask for a name.
    if (const QTreeWidgetItem* row = friendsTree.currentItem()) {
        const QString text = row->text(0);
        if (text.isEmpty()) {
            showMessageToUser(QTMessageNormal, tr("System Message"), QStringLiteral("No User Found"));
            return;
        }
        if (isPlayerRow(row)) {
            if (ZAN_FriendsComm* fc = friendsComm())
                fc->Snd_AskWhereIs(ZAN_Text::toLocal8Bit(text).constData());
            return;
        }
    }
    // No player row is current here, so getPlayerName opens with an empty field.
    const QString name = getPlayerName(QStringLiteral("Where Is Name"));
    if (name.isEmpty())
        return;
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_AskWhereIs(ZAN_Text::toLocal8Bit(name).constData());
}

void ZANMobileFriends::talkToFriend()
{
    // Always prompts, even on a player row, whose name is only the suggestion. The member may type
    // another name, so the request goes by name and not by the row's id.
    const QString name = getPlayerName(QStringLiteral("Talk to Someone"));
    if (name.isEmpty())
        return;
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Talk2Nick(ZAN_Text::toLocal8Bit(name).constData());
}

void ZANMobileFriends::removeFromFriends()
{
    // No event loop runs between this look-up and the request, so the record can be used directly,
    // unlike in getUserChoiceDialog, which has to copy the id first.
    const PlayerItem* player = friendsTree.getCurrentPlayerItem();
    ZAN_FriendsComm* fc = friendsComm();
    if (player && fc)
        fc->Snd_Ask2RemoveFriendId(player->userId);
}

void ZANMobileFriends::toggleBlockFriend()
{
    const PlayerItem* player = friendsTree.getCurrentPlayerItem();
    ZAN_FriendsComm* fc = friendsComm();
    if (!player || !fc)
        return;
    // The list as it is now decides the direction: a blocked player is asked to be unblocked,
    // anyone else to be blocked. Nothing is changed locally; only the request goes out.
    if (friendsTree.isBlocked(player->userId))
        fc->Snd_Ask2UnBlockId(player->userId);
    else
        fc->Snd_Ask2BlockId(player->userId);
}

void ZANMobileFriends::toggleIgnoreFriend()
{
    const PlayerItem* player = friendsTree.getCurrentPlayerItem();
    ZAN_FriendsComm* fc = friendsComm();
    if (!player || !fc)
        return;
    if (friendsTree.isIgnored(player->userId))
        fc->Snd_Ask2UnIgnoreId(player->userId);
    else
        fc->Snd_Ask2IgnoreId(player->userId);
}

void ZANMobileFriends::removeGroup()
{
    const QTreeWidgetItem* row = friendsTree.currentItem();
    // The text is copied before the chooser opens, as the row may be gone by the time it closes.
    // Any row that is not a group passes an empty name, and the chooser then falls back to its
    // first entry.
    const QString preselected = isGroupRow(row) ? row->text(0) : QString();
    const QString group = getGroupNameDialog(QStringLiteral("Get Group to Remove from Friends List"), preselected);
    if (group.isEmpty())
        return;
    // The ids are taken after the chooser closed, from the lists as they are
    // now, and the list ends with 0.
    std::vector<uint32_t> ids;
    for (int id : friendsTree.getPlayerIdsinGroup(group, false))
        ids.push_back(uint32_t(id));
    // The request takes a bare pointer and no length, so the closing 0 is what marks the end: ids
    // 7 and 12 go out as 7, 12, 0. A group that has lost its players by now gives a list of just
    // the 0.
    ids.push_back(0);
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2DeleteList(ids.data());
}

void ZANMobileFriends::broadcastToGroup()
{
    // No group is suggested, whatever row is current, so the chooser starts at the first one.
    const QString group = getGroupNameDialog(QStringLiteral("Get Group to Broadcast"), QString());
    if (group.isEmpty())
        return;
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Broadcast(ZAN_Address::GroupList, ZAN_Text::toLocal8Bit(group).constData());
}

void ZANMobileFriends::broadcastToAllFriends()
{
    // Goes out without a confirming prompt. Only the group broadcast passes a name; here and in
    // broadcastToEveryone the address alone says who is meant, and the name is null.
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Broadcast(ZAN_Address::SubjectFriends, nullptr);
}

void ZANMobileFriends::broadcastToEveryone()
{
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2Broadcast(ZAN_Address::Room, nullptr);
}

void ZANMobileFriends::addFriend(QString group, QString name)
{
    // The order turns round here: this method takes the group first, while the request takes the
    // name first. Both are strings, so a mix-up would compile without a word.
    if (ZAN_FriendsComm* fc = friendsComm())
        fc->Snd_Ask2AddFriend(ZAN_Text::toLocal8Bit(name).constData(), ZAN_Text::toLocal8Bit(group).constData());
}

void ZANMobileFriends::postUnderConstruction()
{
    showMessageToUser(QTMessageNormal, QStringLiteral("Under Construction"),
                      QStringLiteral("Placeholder - Not Finished"));
}

void ZANMobileFriends::doPopupMenu(const QPoint& point)
{
    if (!isLoggedIn())
        return;
    // The menu is made for the current row, not for the row under the point, which serves only to
    // place the menu. The cast gives null both when no row is current and when the row is of
    // another class.
    auto* row = dynamic_cast<QTTreeWidgetItem*>(friendsTree.currentItem());
    if (!row)
        return;
    QMenu menu;
    menu.setObjectName(QStringLiteral("friendsPopup"));
    // A group row gets no menu: the chooser for deleting a group opens at once, with this group
    // preselected because removeGroup reads the same current row.
    if (isGroupRow(row)) {
        removeGroup();
        return;
    }
    if (row->parent()) {
        // The record is used only while the menu is being built, before exec starts an event loop.
        // The actions do not capture it; their slots look up the current player again when they
        // run.
        const PlayerItem* player = row->record;
        if (!player)
            return;
        const uint32_t permits = friendsPermits();
        QAction* whereIs = menu.addAction(tr("Where is this friend"), this, &ZANMobileFriends::whereIsFriend);
        // The entry stays visible but greyed out at 254 and below, and can be used from 255 up.
        whereIs->setEnabled(permits > 254);
        menu.addAction(tr("&Remove Friend"), this, &ZANMobileFriends::removeFromFriends);
        // Added without text to hold their places in the menu; the texts are set below, once the
        // lists have been asked, and before the menu is shown.
        QAction* block = menu.addAction(QString(), this, &ZANMobileFriends::toggleBlockFriend);
        QAction* ignore = menu.addAction(QString(), this, &ZANMobileFriends::toggleIgnoreFriend);
        menu.addAction(tr("Talk to a Friend"), this, &ZANMobileFriends::talkToFriend);
        menu.addAction(tr("Add a New Friend "), this, &ZANMobileFriends::addNewFriend);
        if (chatTracker.currentlyChatting())
            menu.addAction(tr("Add To Chat"), this, &ZANMobileFriends::addPlayerToChat);
        menu.addAction(tr("Delete Group..."), this, &ZANMobileFriends::removeGroup);
        if (permits & ZAN_Permit::Broadcast) {
            menu.addSeparator();
            menu.addAction(tr("Broadcast to All Friends"), this, &ZANMobileFriends::broadcastToAllFriends);
        }
        // Tested apart from the bit above: a member with only this permit gets these two entries
        // without the separator, and one with both gets all three broadcasts below it.
        if (permits & ZAN_Permit::RoomBroadcast) {
            menu.addAction(tr("Broadcast to a Group"), this, &ZANMobileFriends::broadcastToGroup);
            menu.addAction(tr("Broadcast to all"), this, &ZANMobileFriends::broadcastToEveryone);
        }
        block->setText(friendsTree.isBlocked(player->userId) ? tr("Unblock Friend") : tr("Block Friend"));
        ignore->setText(friendsTree.isIgnored(player->userId) ? tr("Unignore Friend") : tr("Ignore Friend"));
    } else if (friendsTree.isHeadFriends(row)) {
        menu.addAction(tr("Add a New Friend "), this, &ZANMobileFriends::addNewFriend);
        menu.addAction(tr("Remove all Friends"), this, &ZANMobileFriends::removeAllFriends);
    } else if (friendsTree.isHeadBlocked(row)) {
        menu.addAction(tr("Add a New Blocked Player "), this, &ZANMobileFriends::addNewBlocked);
        menu.addAction(tr("Remove all Blocked Players"), this, &ZANMobileFriends::removeAllBlocked);
    } else if (friendsTree.isHeadIgnored(row)) {
        menu.addAction(tr("Ignore a new Player "), this, &ZANMobileFriends::addNewIgnored);
        menu.addAction(tr("Remove all Ignored Players"), this, &ZANMobileFriends::removeAllIgnored);
    } else {
        // A top-level row that is none of the three heads has nothing to offer, so no empty menu
        // is shown.
        return;
    }
    // exec blocks until the menu closes, which is why the menu can live on the stack. The slot of
    // the chosen action runs before exec returns, and so do the prompts it opens.
    menu.exec(friendsTree.mapToGlobal(point));
}
