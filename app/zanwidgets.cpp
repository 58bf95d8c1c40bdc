/*
 * Styles the widgets and turns presses on the label and the chat box into calls on the client
 * window. Sizes handed in by callers are raised to at least 1 before they reach a font, and push
 * buttons first fit them to their width. Option buttons share the global buttonList, through which
 * selecting an exclusive one clears the others of its group. While a chat is on, the chat box
 * paints a close cross and a corner picture over the text, reacts to presses in its hot areas, and
 * holds at most one entry on the application's cursor stack.
 */
#include "zanwidgets.h"

#include "qt_clientwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

// Holds plain pointers and owns no button; leaveGroup() takes a button out and drops a group's key
// with its last member.
QHash<short, QList<ZANOptionsButton*>> buttonList;

namespace {

const char kPushButtonStyle[] =
    "background-color:#eeeeee;font-size:%1pt;height:2em;line-height:2em;border:3px outset #888888";
const char kCheckmark[] = ":/greenCheckmark-64-icon.png";
// An unselected row is given this picture instead of none, which keeps the icon space in front of
// its text.
const char kBlank[] = ":/blankTransparent-64-icon.png";
const char kExpand[] = ":/expandLarge.png";
const char kContract[] = ":/contractLarge.png";

// A font must have a positive size; the fitting can shrink a size to 0 on a
// button that has no width yet.
int positiveSize(int size)
{
    // QFont::setPointSize() refuses a size of 0 or less with a warning and keeps the old one, so 0
    // and -3 both become 1 here.
    return size > 0 ? size : 1;
}

void setPointSizeOf(QWidget* widget, int size)
{
    QFont font = widget->font();
    font.setPointSize(positiveSize(size));
    widget->setFont(font);
}

void reshow(QWidget* widget)
{
    // A widget that is not on screen is left alone, so this never makes a hidden one appear. For a
    // visible one the hide and show events do run.
    if (widget->isVisible()) {
        widget->hide();
        widget->show();
    }
}

} // namespace

// ---- ZANPushButton ----

ZANPushButton::ZANPushButton() = default;

ZANPushButton::ZANPushButton(int size)
{
    applyStyle(size);
}

// Measures 32 capital X in the button's font at the wanted size and returns a size without
// applying it. If the sample is 400 pixels wide at size 20 and the button 200, 400 exceeds 160 and
// the result is int(200 / 400 * 20) = 10; a 100-pixel sample gives 20 back unchanged. A width of 0
// gives 0, so callers must raise the result before using it in a font.
int ZANPushButton::normalizePointSize(int size)
{
    QFont font = this->font();
    font.setPointSize(positiveSize(size));
    const QRect bounds = QFontMetrics(font).boundingRect(QString(32, QLatin1Char('X')));
    const int textWidth = bounds.right() - bounds.left() + 1;
    int result = size;
    // Only shrink: when the sample does not fit in 80% of the button, scale it
    // to fill the whole width.
    if (textWidth > 0 && textWidth > 0.8 * width())
        result = int(double(width()) / textWidth * size);
    reshow(this);
    return result;
}

void ZANPushButton::applyStyle(int size)
{
    // Fitted once, so that the widget font and the style sheet start from the same number.
    const int fitted = normalizePointSize(size);
    setPointSizeOf(this, fitted);
    setStyleSheet(QString::fromLatin1(kPushButtonStyle).arg(fitted));
}

void ZANPushButton::setParent(QString text, QT_ClientWindow* owner, int size)
{
    setText(text);
    // Only the window pointer is stored; the Qt parent, and with it who deletes the button, stays
    // as it was.
    this->owner = owner;
    QFont font = this->font();
    font.setFamily(QStringLiteral("Helvetica"));
    // The font is fitted from 80% of the size, the style sheet from all of it: for 20 the two
    // fittings start at 16 and 20. The font is set first so that the second fitting already
    // measures Helvetica.
    font.setPointSize(positiveSize(normalizePointSize(int(size * 0.8))));
    setFont(font);
    setStyleSheet(QString::fromLatin1(kPushButtonStyle).arg(normalizePointSize(size)));
}

void ZANPushButton::setLabel(QString text, QT_ClientWindow* owner, int size)
{
    setPointSizeOf(this, normalizePointSize(size));
    setText(text);
    this->owner = owner;
    setStyleSheet(QString::fromLatin1(kPushButtonStyle).arg(normalizePointSize(size)));
}

void ZANPushButton::setSelected(bool, int size)
{
    applyStyle(size);
}

void ZANPushButton::setSize(QRect, QRect, int size)
{
    setPointSizeOf(this, normalizePointSize(size));
}

// ---- ZANOptionsButton ----

ZANOptionsButton::ZANOptionsButton()
{
    setAutoExclusive(true);
    setStyleSheet(QStringLiteral("border:1px solid #777777; margin:0 0 0 2;padding: 0 0 0 10;"
                                 "background-color:#eeeeff;text-align:left;height:3em;line-height:2em;"));
    setIconSize(QSize(24, 24));
    QFont font = this->font();
    font.setFamily(QStringLiteral("Helvetica"));
    font.setPointSize(24);
    font.setWeight(75);
    setFont(font);
}

ZANOptionsButton::~ZANOptionsButton()
{
    // A selection in the group walks the list; a freed button must not be in it.
    leaveGroup();
}

// Looks the button up under its stored group number, so it must run before that number changes. A
// second call finds `listed` false and does nothing.
void ZANOptionsButton::leaveGroup()
{
    if (!listed)
        return;
    auto it = buttonList.find(group);
    if (it != buttonList.end()) {
        it->removeAll(this);
        if (it->isEmpty())
            buttonList.erase(it);
    }
    listed = false;
}

void ZANOptionsButton::setUpButton(bool exclusive, QString text, short group, int value, QT_ClientWindow* owner,
                                   int size)
{
    setPointSizeOf(this, size);
    // Set up again (a settings page rebuilt): one entry, in the current group only.
    leaveGroup();
    // The new number is stored only after the button has left the old group. Moving from group 3
    // to 5 takes it out of list 3, erases key 3 if that list is now empty, and then appends it to
    // list 5.
    this->exclusive = exclusive;
    this->group = group;
    this->value = value;
    buttonList[group].append(this);
    listed = true;
    setText(text);
    // Each set-up starts unselected. Passing false changes this button alone, so a selection
    // elsewhere in the group stays.
    setSelected(false, size);
    // The slot is found by its name at run time: renaming handleSlotStatus() in the window would
    // still compile and only give a warning when connecting.
    if (owner)
        connect(this, SIGNAL(clicked()), owner, SLOT(handleSlotStatus()));
}

void ZANOptionsButton::setSelected(bool selected, int size)
{
    setPointSizeOf(this, size);
    if (exclusive && selected) {
        // The loop includes this button and does not look at the members' own `exclusive` flag, so
        // every button listed under the number is cleared before this one is marked. A number with
        // no list gives an empty one, and just this button is marked.
        const QList<ZANOptionsButton*> members = buttonList.value(group);
        for (ZANOptionsButton* member : members) {
            member->setIcon(QIcon(QString::fromLatin1(kBlank)));
            member->selected = false;
            member->setChecked(false);
        }
        setIcon(QIcon(QString::fromLatin1(kCheckmark)));
        this->selected = true;
        return;
    }
    // Reached by non-exclusive buttons and by any deselection, neither of which touches the other
    // members; an exclusive group can therefore end up with nothing selected.
    setIcon(QIcon(QString::fromLatin1(selected ? kCheckmark : kBlank)));
    this->selected = selected;
}

void ZANOptionsButton::setSize(QRect, QRect, int size)
{
    setPointSizeOf(this, size);
}

void ZANOptionsButton::handleReleased()
{
    // Passing the current point size back makes the toggle change the selection and leave the text
    // size as it is.
    if (isEnabled())
        setSelected(!selected, font().pointSize());
}

// ---- ZANLabel ----

ZANLabel::ZANLabel()
{
    // Chat titles carry members' names: never read them as markup.
    setTextFormat(Qt::PlainText);
}

void ZANLabel::setParent(QT_ClientWindow* owner, int size)
{
    QFont font = this->font();
    font.setFamily(QStringLiteral("Helvetica"));
    font.setPointSize(positiveSize(size));
    setFont(font);
    setStyleSheet(QStringLiteral("background-color:transparent;border: 1px solid black;font-size:%1pt;"
                                 "vertical-align:top;")
                      .arg(size));
    this->owner = owner;
}

void ZANLabel::setSize(QSize, QRect, int size)
{
    setPointSizeOf(this, size);
    reshow(this);
}

// Changes the look only, not QWidget's enabled state, so a label in either look still takes
// presses. The whole style sheet is replaced, which also removes the font size that setParent()
// wrote into it.
void ZANLabel::Enable()
{
    setStyleSheet(QStringLiteral("background-color:#ffffff;border: 1px solid #004400;"));
}

void ZANLabel::Disable()
{
    setStyleSheet(QStringLiteral("background-color:transparent;border-width:0px;"));
}

void ZANLabel::setText(QString text, int size)
{
    // The base call is qualified because this overload hides QLabel::setText(). Empty text then
    // drops background and border, so the label shows nothing.
    QLabel::setText(text);
    setPointSizeOf(this, size);
    if (text.isEmpty())
        Disable();
    else
        Enable();
}

void ZANLabel::setFontSize(int size)
{
    setPointSizeOf(this, size);
}

void ZANLabel::returnToNormal()
{
    if (owner)
        owner->returnToMain();
}

void ZANLabel::mousePressEvent(QMouseEvent*)
{
    // The base class is not called, so the press stays accepted and does not travel on to the
    // parent widget.
    if (owner)
        owner->returnToMain();
}

// ---- ZANLineEdit ----

ZANLineEdit::ZANLineEdit()
{
    setStyleSheet(QStringLiteral("background-color:#cccccc;border: 1px solid black;vertical-align:top;"));
}

void ZANLineEdit::setParent(QT_ClientWindow* owner)
{
    this->owner = owner;
}

void ZANLineEdit::setSize(QRect, QRect, int)
{
    QFont font = this->font();
    font.setFamily(QStringLiteral("Helvetica"));
    setFont(font);
    reshow(this);
}

void ZANLineEdit::Enable()
{
    setEnabled(true);
    setStyleSheet(QStringLiteral("background-color:#ffffff;border: 1px solid #004400;"));
    setReadOnly(false);
}

void ZANLineEdit::Disable()
{
    // Disabling a focused field takes its focus away, which can run focusOutEvent() and its white
    // style; the disabled look is written afterwards so that it is the one that stays.
    setEnabled(false);
    setStyleSheet(QStringLiteral("background-color:transparent;border:1px solid #333333;"));
}

void ZANLineEdit::focusInEvent(QFocusEvent*)
{
    if (isEnabled())
        setStyleSheet(QStringLiteral("background-color:#ffffff;border:2px solid #007700;"));
}

void ZANLineEdit::focusOutEvent(QFocusEvent*)
{
    if (isEnabled())
        setStyleSheet(QStringLiteral("background-color:#ffffff;border: 1px solid #004400;"));
}

// ---- ZANChatBoxEdit ----

ZANChatBoxEdit::ZANChatBoxEdit()
{
    setLineWidth(1);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("theTextArea"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background-color:#ffffff;border: 1px solid black;vertical-align:top;margin-top:0px;"));
    document()->setUndoRedoEnabled(true);
    setReadOnly(true);
    // setReadOnly() rewrites the interaction flags itself, so this narrower set has to come after
    // it.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setMouseTracking(true);
    // Moves without a button reach the scroll area only through its viewport.
    viewport()->setMouseTracking(true);
    setFontFamily(QStringLiteral("Helvetica"));
}

ZANChatBoxEdit::~ZANChatBoxEdit()
{
    // The override cursor belongs to the application and would outlast this box; nothing is popped
    // when the box holds none.
    setHandCursor(false);
}

void ZANChatBoxEdit::setParent(QT_ClientWindow* owner)
{
    this->owner = owner;
}

void ZANChatBoxEdit::setSize(QRect, QRect, int size)
{
    setPointSizeOf(this, size);
    reshow(this);
}

bool ZANChatBoxEdit::chatting() const
{
    // Without an owner this is false, which turns off the painted marks, the press areas and the
    // hand cursor together.
    return owner && owner->currentlyChatting();
}

QPoint ZANChatBoxEdit::closeMarkTopLeft() const
{
    const QWidget* view = viewport();
    // With a viewport at (0, 0) that is 400 wide this gives (375, 1), and the 20-pixel cross ends
    // at (395, 21).
    return QPoint(view->x() + view->width() - 25, view->y() + 1);
}

void ZANChatBoxEdit::setHandCursor(bool shown)
{
    // The override cursor is a stack: push once on entering a hot area and pop
    // once on leaving it, or the hand outlives the hover.
    if (shown == handCursorShown)
        return;
    if (shown)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    else
        QApplication::restoreOverrideCursor();
    handCursorShown = shown;
}

void ZANChatBoxEdit::paintEvent(QPaintEvent* event)
{
    // The text is painted first so that the marks lie on top of it. A scroll area's paint event is
    // for its viewport, so the painter below must open on that and not on the box.
    QTextEdit::paintEvent(event);
    if (!chatting())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 2));
    const QPoint mark = closeMarkTopLeft();
    const int left = mark.x();
    const int top = mark.y();
    painter.drawLine(left, top, left + 20, top + 20);
    painter.drawLine(left, top + 20, left + 20, top);

    const bool treeShown = owner->friendsTree.isVisible() || owner->chatTree.isVisible();
    const QPixmap corner(QString::fromLatin1(treeShown ? kExpand : kContract));
    painter.drawPixmap(width() - corner.width() - 25, height() - corner.height() - 4, corner);
}

void ZANChatBoxEdit::mousePressEvent(QMouseEvent* event)
{
    if (!chatting())
        return;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const QPoint mark = closeMarkTopLeft();
    if (y >= mark.y() && y <= mark.y() + 20 && x >= mark.x() && x <= mark.x() + 20)
        owner->endChat(owner->getCurrentChatWindowIndex());
    const QPixmap corner(QString::fromLatin1(kExpand));
    // With a 32 x 32 picture in a 400 x 300 box the area starts at (368, 268). A press there flips
    // the friends tree and hides the chat tree in both directions.
    if (x >= width() - corner.width() && y >= height() - corner.height()) {
        owner->friendsTree.setHidden(!owner->friendsTree.isHidden());
        owner->chatTree.hide();
    }
}

void ZANChatBoxEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!chatting()) {
        // The chat may have ended under the pointer; do not leave the hand behind.
        setHandCursor(false);
        return;
    }
    const int x = event->pos().x();
    const int y = event->pos().y();
    const QPixmap corner(QString::fromLatin1(kExpand));
    // Two areas count: the bottom right corner, as large as the expand picture, and the top right
    // 25 columns down to y = 25.
    const bool hot = (x >= width() - corner.width() && y >= height() - corner.height())
        || (x >= width() - 25 && y < 26);
    setHandCursor(hot);
}

void ZANChatBoxEdit::leaveEvent(QEvent* event)
{
    setHandCursor(false);
    QTextEdit::leaveEvent(event);
}

void ZANChatBoxEdit::changeEvent(QEvent* event)
{
    // A disabled or hidden box gets no further moves that could pop the hand.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHandCursor(false);
    QTextEdit::changeEvent(event);
}

void ZANChatBoxEdit::hideEvent(QHideEvent* event)
{
    // reshow() in setSize() also leads here, so a new font size on a visible box gives the hand
    // back until the next move.
    setHandCursor(false);
    QTextEdit::hideEvent(event);
}
