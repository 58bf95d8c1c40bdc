// The styled widgets: fitted button text, exclusive option groups (and what
// happens when a member of a group is destroyed), label and line-edit styles,
// and the chat box's close mark, corner picture and hand cursor.

#include "testclientwindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QtTest>

#include <memory>

namespace {

// Button widths are worked out from this text's width, so the expected fitted sizes hold whatever
// font the machine supplies.
const QString kSample(32, QLatin1Char('X'));

// Measures with the widget's own font and changes just the point size, so the family and weight
// match those the widget would draw with.
int sampleWidth(const QWidget& widget, int pointSize)
{
    QFont font = widget.font();
    font.setPointSize(pointSize);
    const QRect bounds = QFontMetrics(font).boundingRect(kSample);
    // QRect::right() is the last column inside the rectangle, so the width needs the extra 1:
    // columns 0 to 9 make 10.
    return bounds.right() - bounds.left() + 1;
}

// A fixed size and pixel format are needed because QImage's comparison also fails on images that
// differ in size or format.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Loads the picture through QIcon as well, so that any scaling or conversion affects both sides of
// a comparison alike.
QImage pictureImage(const char* path)
{
    return iconImage(QIcon(QString::fromLatin1(path)));
}

// Delivers the event directly to the target with `at` in the target's own coordinates. sendEvent()
// returns after the handlers have run, so a test can check the result on the next line. A move
// carries no button, as when the mouse merely hovers.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

int overrideDepth()
{
    // Pop every override cursor, counting; the test restores none afterwards.
    int depth = 0;
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++depth;
    }
    return depth;
}

} // namespace

// QtTest runs init() and cleanup() around each test slot, and around each row where a matching
// _data slot supplies rows.
class tst_widgets : public QObject
{
    Q_OBJECT

private slots:
    // buttonList is shared by all the tests and keyed by group number. It is empty here if the
    // buttons of the test before took themselves out when they were destroyed.
    void init() { QCOMPARE(buttonList.size(), 0); }
    // Counting also empties the cursor stack, so a cursor left behind fails the test that left it
    // and not the ones after it.
    void cleanup() { QCOMPARE(overrideDepth(), 0); }

    void fittedPointSize_data();
    void fittedPointSize();
    void pushButtonSetParentFitsTextAndStyle();

    void exclusiveGroupSelection();
    void nonExclusiveToggleAndDisabled();
    void destroyedButtonLeavesItsGroup();
    void settingUpAgainMovesBetweenGroups();
    void clickReachesOwnersSlot();

    void labelStyleFollowsText_data();
    void labelStyleFollowsText();
    void labelShowsMarkupAsText();
    void labelPressReturnsToMain();
    void lineEditStyles();

    void chatBoxIgnoresCornersWithoutChat();
    void windowOptionWords_data();
    void windowOptionWords();
    void chatBoxCloseMarkEndsChat();
    void chatBoxCornerTogglesFriendsTree();
    void chatBoxPaintsCloseMark();
    void handCursorPushedOncePoppedOnce();
};

void tst_widgets::fittedPointSize_data()
{
    QTest::addColumn<double>("widthFactor");
    QTest::addColumn<int>("expected");
    // Width of the button as a multiple of the sample's width at 20 points.
    QTest::newRow("comfortably wide") << 2.0 << 20;
    // Still the full size: text with this much room must not be shrunk.
    QTest::newRow("just over 1.25 times") << 1.26 << 20;
    // Below the sample's width the size falls in proportion: 20 * 0.5 = 10, and in the next row 20
    // * 0.25 = 5.
    QTest::newRow("half as wide") << 0.5 << 10;
    QTest::newRow("a quarter as wide") << 0.25 << 5;
    // A button that has not been laid out has width 0, and the answer must be 0 and not a failed
    // division.
    QTest::newRow("no width yet") << 0.0 << 0;
}

void tst_widgets::fittedPointSize()
{
    QFETCH(double, widthFactor);
    QFETCH(int, expected);
    ZANPushButton button;
    const int textWidth = sampleWidth(button, 20);
    // A wide sample keeps the rounding to whole pixels small beside the factors under test.
    QVERIFY(textWidth > 100);
    // The conversion to int cuts off the fraction, so adding 0.5 rounds to the nearest pixel:
    // 100.75 becomes 101, 100.25 stays 100.
    button.resize(int(textWidth * widthFactor + 0.5), 40);
    QCOMPARE(button.normalizePointSize(20), expected);
}

void tst_widgets::pushButtonSetParentFitsTextAndStyle()
{
    // Declared before the buttons and so destroyed after them, which keeps the owner pointer they
    // hold valid for as long as they live.
    TestClientWindow owner;
    ZANPushButton wide;
    wide.resize(sampleWidth(wide, 20) * 2, 40);
    wide.setParent(QStringLiteral("Login"), &owner, 20);
    QCOMPARE(wide.text(), QStringLiteral("Login"));
    QCOMPARE(wide.ownerWindow(), &owner);
    QCOMPARE(wide.font().family(), QStringLiteral("Helvetica"));
    // Two sizes come out of the one request for 20: the widget's font gets 16, while the style
    // sheet keeps 20. At twice the sample's width neither is reduced.
    QCOMPARE(wide.font().pointSize(), 16);
    QCOMPARE(wide.styleSheet(), QStringLiteral("background-color:#eeeeee;font-size:20pt;height:2em;"
                                               "line-height:2em;border:3px outset #888888"));

    // Too narrow: both sizes shrink to fill the width, each fitted separately.
    ZANPushButton narrow;
    // The integer division rounds down, so the button is never wider than half the sample, and a
    // fit of 20 points cannot come out above 10.
    narrow.resize(sampleWidth(narrow, 20) / 2, 40);
    narrow.setParent(QStringLiteral("Login"), &owner, 20);
    // The expected size is asked of the button after setParent() has changed its font, because the
    // fit depends on the font being measured.
    QCOMPARE(narrow.font().pointSize(), narrow.normalizePointSize(16));
    QVERIFY(narrow.font().pointSize() < 16);
    QVERIFY(narrow.styleSheet().contains(QStringLiteral("font-size:%1pt;").arg(narrow.normalizePointSize(20))));
    QVERIFY(narrow.normalizePointSize(20) <= 10);
}

// Three buttons join group 3 with saved values 1 to 3, and no owner window is needed for the group
// to work.
void tst_widgets::exclusiveGroupSelection()
{
    ZANOptionsButton first, second, third;
    first.setUpButton(true, QStringLiteral("One"), 3, 1, nullptr, 12);
    second.setUpButton(true, QStringLiteral("Two"), 3, 2, nullptr, 12);
    third.setUpButton(true, QStringLiteral("Three"), 3, 3, nullptr, 12);
    // The group lists its buttons in the order they were set up.
    QCOMPARE(buttonList.value(3), (QList<ZANOptionsButton*>{&first, &second, &third}));
    QCOMPARE(second.savedValue(), 2);
    QCOMPARE(second.groupNumber(), short(3));

    // Sets the starting choice directly, so the release on the second button has something to take
    // over from.
    first.setSelected(true, 12);
    second.handleReleased();
    QVERIFY(!first.isSelected());
    QVERIFY(second.isSelected());
    QVERIFY(!third.isSelected());
    // The icon is checked as well as the flag, since the two could drift apart: a check mark when
    // on, a transparent picture when off.
    QCOMPARE(iconImage(second.icon()), pictureImage(":/greenCheckmark-64-icon.png"));
    QCOMPARE(iconImage(first.icon()), pictureImage(":/blankTransparent-64-icon.png"));

    // Releasing the selected button again switches it off, so an exclusive group can end with no
    // choice at all, unlike a set of radio buttons.
    second.handleReleased();
    QVERIFY(!first.isSelected());
    QVERIFY(!second.isSelected());
    QVERIFY(!third.isSelected());
    QCOMPARE(iconImage(second.icon()), pictureImage(":/blankTransparent-64-icon.png"));
}

// Both buttons share group 4 and saved value 0, which shows that sharing a group does not tie them
// together when the exclusive flag is off.
void tst_widgets::nonExclusiveToggleAndDisabled()
{
    ZANOptionsButton a, b;
    a.setUpButton(false, QStringLiteral("A"), 4, 0, nullptr, 12);
    b.setUpButton(false, QStringLiteral("B"), 4, 0, nullptr, 12);
    a.handleReleased();
    b.handleReleased();
    QVERIFY(a.isSelected() && b.isSelected()); // not exclusive: both may be on
    a.handleReleased();
    QVERIFY(!a.isSelected());
    QVERIFY(b.isSelected());

    b.setEnabled(false);
    // The direct call bypasses Qt's own blocking of clicks on disabled widgets, so the handler
    // itself has to leave the selection alone.
    b.handleReleased();
    QVERIFY(b.isSelected());
    QCOMPARE(b.font().pointSize(), 12);
}

void tst_widgets::destroyedButtonLeavesItsGroup()
{
    // Held by pointer so the test can choose when each button is destroyed.
    auto kept = std::make_unique<ZANOptionsButton>();
    auto doomed = std::make_unique<ZANOptionsButton>();
    auto last = std::make_unique<ZANOptionsButton>();
    kept->setUpButton(true, QStringLiteral("Kept"), 9, 1, nullptr, 12);
    doomed->setUpButton(true, QStringLiteral("Doomed"), 9, 2, nullptr, 12);
    last->setUpButton(true, QStringLiteral("Last"), 9, 3, nullptr, 12);
    doomed->setSelected(true, 12);
    // The destroyed button is both the selected one and the middle one, so its neighbours must
    // close up in their old order.
    doomed.reset();
    QCOMPARE(buttonList.value(9), (QList<ZANOptionsButton*>{kept.get(), last.get()}));

    // The selection walks the group; with the freed button gone it touches only live ones.
    kept->handleReleased();
    QVERIFY(kept->isSelected());
    last->handleReleased();
    QVERIFY(!kept->isSelected());
    QVERIFY(last->isSelected());

    kept.reset();
    last.reset();
    // The last button to leave must remove the group's key too. An empty list left under 9 would
    // still count as an entry and fail the next init().
    QVERIFY(!buttonList.contains(9));
}

void tst_widgets::settingUpAgainMovesBetweenGroups()
{
    ZANOptionsButton button, neighbour;
    neighbour.setUpButton(true, QStringLiteral("N"), 1, 0, nullptr, 12);
    button.setUpButton(true, QStringLiteral("B"), 1, 0, nullptr, 12);
    // Repeats the same setup on purpose: the button must not be listed twice in its group.
    button.setUpButton(true, QStringLiteral("B"), 1, 0, nullptr, 12);
    QCOMPARE(buttonList.value(1).count(&button), 1);

    // A new group number has to take the button out of group 1 as well as add it to group 2.
    button.setUpButton(true, QStringLiteral("B"), 2, 0, nullptr, 12);
    QCOMPARE(buttonList.value(1), QList<ZANOptionsButton*>{&neighbour});
    QCOMPARE(buttonList.value(2), QList<ZANOptionsButton*>{&button});
    neighbour.setSelected(true, 12);
    button.setSelected(true, 12);
    QVERIFY(neighbour.isSelected()); // another group's choice is not disturbed
}

void tst_widgets::clickReachesOwnersSlot()
{
    TestClientWindow owner;
    ZANOptionsButton button;
    button.setUpButton(false, QStringLiteral("Sound"), 5, 7, &owner, 12);
    // click() goes through the button's signals, unlike the direct handleReleased() calls above,
    // so this also covers the connection to the owner. Both clicks must arrive, not just the
    // first.
    button.click();
    button.click();
    QCOMPARE(owner.slotStatusCalls, 2);
}

void tst_widgets::labelStyleFollowsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::newRow("empty") << QString("") << QStringLiteral("background-color:transparent;border-width:0px;");
    QTest::newRow("title") << QStringLiteral("Chat: bob")
                           << QStringLiteral("background-color:#ffffff;border: 1px solid #004400;");
    // A single space counts as text and gets the white, bordered look; the plain transparent look
    // is for an empty string.
    QTest::newRow("blank") << QStringLiteral(" ")
                           << QStringLiteral("background-color:#ffffff;border: 1px solid #004400;");
}

void tst_widgets::labelStyleFollowsText()
{
    QFETCH(QString, text);
    QFETCH(QString, style);
    ZANLabel label;
    label.setText(text, 12);
    QCOMPARE(label.text(), text);
    QCOMPARE(label.styleSheet(), style);
    QCOMPARE(label.font().pointSize(), 12);
}

void tst_widgets::labelShowsMarkupAsText()
{
    ZANLabel label;
    label.setText(QStringLiteral("<img src=\":/1.png\"><b>bob</b>"), 12);
    // With QLabel's default format, Qt would guess from the tags that this is rich text and draw a
    // picture and bold letters.
    QCOMPARE(label.textFormat(), Qt::PlainText);
}

void tst_widgets::labelPressReturnsToMain()
{
    TestClientWindow owner;
    ZANLabel label;
    label.setParent(&owner, 14);
    QCOMPARE(label.font().pointSize(), 14);
    QCOMPARE(label.styleSheet(), QStringLiteral("background-color:transparent;border: 1px solid black;"
                                                "font-size:14pt;vertical-align:top;"));
    QTest::mouseClick(&label, Qt::LeftButton);
    label.returnToNormal();
    // One call comes from the click and one from returnToNormal(), so the press and release of a
    // click together must count once.
    QCOMPARE(owner.returnsToMain, 2);

    ZANLabel orphan;
    QTest::mouseClick(&orphan, Qt::LeftButton); // no owner: nothing to call
}

void tst_widgets::lineEditStyles()
{
    ZANLineEdit edit;
    QCOMPARE(edit.styleSheet(), QStringLiteral("background-color:#cccccc;border: 1px solid black;vertical-align:top;"));
    edit.Disable();
    QVERIFY(!edit.isEnabled());
    QFocusEvent in(QEvent::FocusIn);
    // Focus events are sent by hand because a disabled field does not take focus in the normal
    // way. The disabled style must survive one.
    QApplication::sendEvent(&edit, &in);
    QCOMPARE(edit.styleSheet(), QStringLiteral("background-color:transparent;border:1px solid #333333;"));

    // Set beforehand so that the check below proves Enable() clears the read-only state too.
    edit.setReadOnly(true);
    edit.Enable();
    QVERIFY(edit.isEnabled());
    QVERIFY(!edit.isReadOnly());
    QApplication::sendEvent(&edit, &in);
    QCOMPARE(edit.styleSheet(), QStringLiteral("background-color:#ffffff;border:2px solid #007700;"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    QCOMPARE(edit.styleSheet(), QStringLiteral("background-color:#ffffff;border: 1px solid #004400;"));
}

void tst_widgets::windowOptionWords_data()
{
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("values");
    QTest::addColumn<uint>("after");
    // The result is (before & ~mask) | (values & mask). Here 0xF0 keeps its upper bits and takes
    // 0x05 from the values, which gives 0xF5.
    QTest::newRow("masked bits set") << 0xF0u << 0x0Fu << 0x05u << 0xF5u;
    QTest::newRow("mask 0 keeps the word") << 0xF0u << 0x0u << 0xFFu << 0xF0u;
    // 0xFFF & 0x100 leaves 0x100, so the other bits of the values must not leak into the word.
    QTest::newRow("values outside the mask ignored") << 0x0u << 0x100u << 0xFFFu << 0x100u;
    QTest::newRow("masked bits cleared") << 0xFFFFFFFFu << 0xFF000000u << 0x0u << 0x00FFFFFFu;
}

void tst_widgets::windowOptionWords()
{
    QFETCH(uint, before);
    QFETCH(uint, mask);
    QFETCH(uint, values);
    QFETCH(uint, after);
    // A bare window with no connection object behind it: the handlers called below have to work in
    // that state.
    QT_ClientWindow window;
    QVERIFY(!window.clientComm());
    QCOMPARE(window.chatOptions, uint16_t(0));
    window.systemOptions = before;
    window.Rcv_SystemOptions(mask, values);
    QCOMPARE(window.systemOptions, after);
    window.Rcv_SetChatOptions(0x00123456u, 0x310);
    QCOMPARE(window.chatTextColor, 0x00123456u);
    QCOMPARE(window.chatOptions, uint16_t(0x310));
    // The byte is Latin-1 and must become the character U+00E9. On its own it is not valid UTF-8,
    // so decoding the title that way would lose it.
    window.Set_WindowText("Lobby \xe9");
    QCOMPARE(window.windowTitle(), QStringLiteral("Lobby ") + QChar(0xE9));
    // A null title clears the one set just before.
    window.Set_WindowText(nullptr);
    QCOMPARE(window.windowTitle(), QString());
}

void tst_widgets::chatBoxIgnoresCornersWithoutChat()
{
    TestClientWindow window;
    // With a tree on show, a press that wrongly toggled the trees would be noticed below.
    window.chatTree.show();
    QWidget* view = window.chatBox.viewport();
    const int w = window.chatBox.width();
    const int h = window.chatBox.height();
    // The first point lies in the close mark's area at the top right, the second on the corner
    // picture at the bottom right. Both must be dead while there is no chat.
    for (const QPoint at : {QPoint(w - 15, 10), QPoint(w - 2, h - 2)}) {
        sendMouse(view, QEvent::MouseButtonPress, at);
        sendMouse(view, QEvent::MouseMove, at);
    }
    QVERIFY(window.endedChats.isEmpty());
    // isHidden() follows a widget's own show() and hide(), so these checks do not need the window
    // to be on screen.
    QVERIFY(!window.friendsTree.isHidden());
    QVERIFY(!window.chatTree.isHidden());
    QVERIFY(!window.chatBox.showsHandCursor());
}

void tst_widgets::chatBoxCloseMarkEndsChat()
{
    TestClientWindow window;
    window.chatTracker.openNewChatWindow(PlayerItem(42, "bob", "", 16, 0, 0, 1, 0), ChatIndexType(42, 0));
    QVERIFY(window.chatTracker.currentlyChatting());
    QWidget* view = window.chatBox.viewport();
    // The mark's top left, 25 pixels in from the view's right edge. With a view at x 1 and 400
    // wide it is at 376, so the presses below land at 406, a miss, and 386, a hit.
    const QPoint mark(view->x() + view->width() - 25, view->y() + 1);

    sendMouse(view, QEvent::MouseButtonPress, mark + QPoint(30, 10)); // right of the mark
    QVERIFY(window.endedChats.isEmpty());
    sendMouse(view, QEvent::MouseButtonPress, mark + QPoint(10, 10));
    QCOMPARE(window.endedChats.size(), 1);
    QVERIFY(window.endedChats.first() == ChatIndexType(42, 0));
    QVERIFY(!window.chatTracker.currentlyChatting());
}

void tst_widgets::chatBoxCornerTogglesFriendsTree()
{
    TestClientWindow window;
    window.chatTracker.openNewChatWindow(PlayerItem(42, "bob", "", 16, 0, 0, 1, 0), ChatIndexType(42, 0));
    // Opening the chat has hidden the friends tree, which is the state the first press starts
    // from.
    QVERIFY(window.friendsTree.isHidden());
    // Gives the first press two things to do: bring up the friends tree and put the chat tree
    // away.
    window.chatTree.show();
    const QPoint corner(window.chatBox.width() - 3, window.chatBox.height() - 3);
    sendMouse(window.chatBox.viewport(), QEvent::MouseButtonPress, corner);
    QVERIFY(!window.friendsTree.isHidden());
    QVERIFY(window.chatTree.isHidden());
    sendMouse(window.chatBox.viewport(), QEvent::MouseButtonPress, corner);
    QVERIFY(window.friendsTree.isHidden());
    QVERIFY(window.endedChats.isEmpty());
}

void tst_widgets::chatBoxPaintsCloseMark()
{
    TestClientWindow window;
    QWidget* view = window.chatBox.viewport();
    const QPoint mark(view->x() + view->width() - 25, view->y() + 1);
    // A point on the mark's diagonal, in chat box coordinates.
    const QPoint onDiagonal = view->pos() + mark + QPoint(10, 10);

    const QColor before = window.chatBox.grab().toImage().pixelColor(onDiagonal);
    window.chatTracker.openNewChatWindow(PlayerItem(42, "bob", "", 16, 0, 0, 1, 0), ChatIndexType(42, 0));
    const QColor during = window.chatBox.grab().toImage().pixelColor(onDiagonal);
    // The spot must be light before the chat, or the red found later would prove nothing. White
    // also has a high red value, so it is the low green and blue that show the mark.
    QVERIFY2(before.red() > 200 && before.green() > 200, qPrintable(before.name()));
    QVERIFY2(during.red() > 200 && during.green() < 80 && during.blue() < 80, qPrintable(during.name()));

    // The corner shows "expand" while a tree is shown and "contract" when both are hidden;
    // (14, 6) is on the expand picture's arrow head and clear in the contract picture.
    const QPixmap expand(":/expandLarge.png");
    // The picture's own size sets its place. In a box of 400 by 300 with a picture of 20 by 20,
    // its top left is (355, 276) and the sampled point (369, 282), before the view's offset.
    const QPoint corner = view->pos()
        + QPoint(window.chatBox.width() - expand.width() - 25, window.chatBox.height() - expand.height() - 4)
        + QPoint(14, 6);
    window.chatTree.show();
    const QColor expanded = window.chatBox.grab().toImage().pixelColor(corner);
    // Both trees must be hidden to get the other picture; opening the chat may already have hidden
    // this one.
    window.friendsTree.hide();
    window.chatTree.hide();
    const QColor contracted = window.chatBox.grab().toImage().pixelColor(corner);
    QVERIFY2(expanded.lightness() < 150, qPrintable(expanded.name()));
    QVERIFY2(contracted.lightness() > 200, qPrintable(contracted.name()));
}

void tst_widgets::handCursorPushedOncePoppedOnce()
{
    // Held by pointer so that the window can be destroyed at the end while the hand is still
    // showing.
    auto window = std::make_unique<TestClientWindow>();
    ZANChatBoxEdit& box = window->chatBox;
    window->chatTracker.openNewChatWindow(PlayerItem(42, "bob", "", 16, 0, 0, 1, 0), ChatIndexType(42, 0));
    QWidget* view = box.viewport();
    const QPoint hotCorner(box.width() - 3, box.height() - 3);
    const QPoint hotClose(box.width() - 10, 5);
    const QPoint plain(20, 60);

    // Qt stacks override cursors, so pushing one on each move would need as many pops. Moving
    // within a hot spot and on to the other one must keep the single push.
    sendMouse(view, QEvent::MouseMove, hotCorner);
    sendMouse(view, QEvent::MouseMove, hotCorner + QPoint(1, 0));
    sendMouse(view, QEvent::MouseMove, hotClose);
    QVERIFY(box.showsHandCursor());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    sendMouse(view, QEvent::MouseMove, plain);
    QVERIFY(!QApplication::overrideCursor()); // three moves in, one out: nothing left

    // Leaving the box, the chat ending under the pointer, or the box going away
    // each take the hand back.
    sendMouse(view, QEvent::MouseMove, hotCorner);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&box, &leave);
    QVERIFY(!QApplication::overrideCursor());

    sendMouse(view, QEvent::MouseMove, hotCorner);
    window->chatTracker.endChat(ChatIndexType());
    // The pointer has not left the corner, but without a chat the corner is dead, so this move
    // must take the hand down.
    sendMouse(view, QEvent::MouseMove, hotCorner);
    QVERIFY(!QApplication::overrideCursor());

    // The corner needs a running chat again before it can raise the hand for the last case.
    window->chatTracker.openNewChatWindow(PlayerItem(42, "bob", "", 16, 0, 0, 1, 0), ChatIndexType(42, 0));
    sendMouse(view, QEvent::MouseMove, hotCorner);
    QVERIFY(QApplication::overrideCursor());
    // `box` and `view` dangle from here on, so just the application's cursor may be checked.
    window.reset();
    QVERIFY(!QApplication::overrideCursor());
}

// Supplies a main() that creates the QApplication the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_widgets)
#include "tst_widgets.moc"
