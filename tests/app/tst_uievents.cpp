// The queued UI events, the window base's dispatcher, the connecting box and
// the message dialogs: every event type and what the base does with it, the
// one connecting box of a window, and how each kind of dialog looks,
// behaves and goes away.

#include "modaldialogs.h"
#include "qt_clientwindow.h"
#include "zan_clientcomm.h"

#include <QApplication>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <functional>

namespace {

// A role that connects nowhere and says when it is deleted.
class QuietRole : public ZAN_ClientComm
{
public:
    explicit QuietRole(bool* deleted)
        : ZAN_ClientComm(nullptr)
        , deleted(deleted)
    {
    }
    ~QuietRole() override { *deleted = true; }
    int InitComm(const char*, const char*, uint32_t, const char*, uint16_t, const char*, uint32_t) override
    {
        return 0;
    }

    bool* deleted;
};

// The one modal service, answering as the test says.
class DialogService : public ModalDialogs
{
public:
    explicit DialogService(std::function<int(QDialog&)> answer)
        : m_answer(std::move(answer))
    {
    }
    int run(QDialog& dialog) override { return m_answer(dialog); }

private:
    std::function<int(QDialog&)> m_answer;
};

// Notes every queued event as it is delivered (its class, its payload and
// what the base answered) and the operations the base calls on the window.
class EventWindow : public QT_ClientWindow
{
public:
    QStringList delivered;
    QStringList calls;

    void ReInitializeLobby() override { calls.append("ReInitializeLobby"); }
    void GotDisconnectMsg(QString text, QString title) override
    {
        calls.append(QString("GotDisconnectMsg(%1|%2)").arg(text, title));
        QT_ClientWindow::GotDisconnectMsg(text, title);
    }
    void StopZANCommunications() override
    {
        calls.append("StopZANCommunications");
        QT_ClientWindow::StopZANCommunications();
    }

protected:
    bool event(QEvent* e) override
    {
        const QString what = describe(e);
        if (what.isEmpty())
            return QT_ClientWindow::event(e);
        const bool result = QT_ClientWindow::event(e);
        delivered.append(what);
        return result;
    }

private:
    static QString describe(QEvent* e)
    {
        const int t = int(e->type());
        if (dynamic_cast<ZANCloseProgramEvent*>(e))
            return QString("%1 ZANCloseProgramEvent").arg(t);
        if (dynamic_cast<ZANForceCloseProgramEvent*>(e))
            return QString("%1 ZANForceCloseProgramEvent").arg(t);
        if (auto* x = dynamic_cast<ZANFileTransferErrorEvent*>(e))
            return QString("%1 ZANFileTransferErrorEvent(%2|%3)").arg(t).arg(x->code).arg(x->text);
        if (auto* x = dynamic_cast<ZANFileTransferCompleteEvent*>(e))
            return QString("%1 ZANFileTransferCompleteEvent(%2|%3)").arg(t).arg(x->id).arg(x->name);
        if (auto* x = dynamic_cast<ZANShowMessageBoxEvent*>(e))
            return QString("%1 ZANShowMessageBoxEvent(%2|%3)").arg(t).arg(x->text, x->title);
        if (auto* x = dynamic_cast<ZANDisconnectEvent*>(e))
            return QString("%1 ZANDisconnectEvent(%2|%3)").arg(t).arg(x->text, x->title);
        if (dynamic_cast<ZANStartLobbyEvent*>(e))
            return QString("%1 ZANStartLobbyEvent").arg(t);
        if (dynamic_cast<ZANLobbyInitializedEvent*>(e))
            return QString("%1 ZANLobbyInitializedEvent").arg(t);
        if (auto* x = dynamic_cast<ZANFlagMessageEvent*>(e))
            return QString("%1 ZANFlagMessageEvent(%2|%3)").arg(t).arg(x->text, x->title);
        if (auto* x = dynamic_cast<ZANShowWhiteMessageEvent*>(e))
            return QString("%1 ZANShowWhiteMessageEvent(%2|%3)").arg(t).arg(x->text, x->title);
        if (dynamic_cast<ZANReInitializeEvent*>(e))
            return QString("%1 ZANReInitializeEvent").arg(t);
        return QString();
    }
};

using Operation = std::function<void(QT_ClientWindow&)>;

QList<QTMessageDialog*> visibleDialogs()
{
    QList<QTMessageDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = dynamic_cast<QTMessageDialog*>(w); d && d->isVisible())
            out.append(d);
    }
    return out;
}

void pressEscape(QWidget* dialog)
{
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, Qt::Key_Escape);
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestUiEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void cleanup()
    {
        for (QTMessageDialog* d : visibleDialogs())
            delete d;
    }

    // Every event: who makes it, when it arrives, what it carries and what the base does.
    void eventTable_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("delivered");   // as noted by the window
        QTest::addColumn<bool>("sentAtOnce");     // delivered before the operation returns
        QTest::addColumn<QStringList>("calls");   // what the base then called on the window
        QTest::addColumn<bool>("closesWindow");   // communications stopped and window closed
        QTest::addColumn<QString>("box");         // the box the base shows: its type, then its text

        const QStringList stopAndClose{"StopZANCommunications"};
        QTest::newRow("1059 close") << Operation([](QT_ClientWindow& w) { w.Msg_NormalCloseWindow(); })
                                    << "1059 ZANCloseProgramEvent" << false << stopAndClose << true << QString();
        QTest::newRow("1060 force close") << Operation([](QT_ClientWindow& w) { w.Msg_ForceCloseWindow(); })
                                          << "1060 ZANForceCloseProgramEvent" << false << stopAndClose
                                          << true << QString();
        QTest::newRow("1500 transfer error")
            << Operation([](QT_ClientWindow& w) { w.Msg_FileTransferError(-7, "cards.dat"); })
            << "1500 ZANFileTransferErrorEvent(-7|cards.dat)" << false << QStringList{} << false << QString("0 Error with file: cards.dat");
        QTest::newRow("1501 transfer complete")
            << Operation([](QT_ClientWindow& w) { w.Msg_FileTransferComplete(0x80000001u, "deck.dat"); })
            << "1501 ZANFileTransferCompleteEvent(2147483649|deck.dat)" << false << QStringList{} << false << QString("0 File transfer complete for : deck.dat");
        QTest::newRow("1502 message box")
            << Operation([](QT_ClientWindow& w) { w.Msg_ShowMessageBox("Ping = 12", "Ping Info for: bob"); })
            << "1502 ZANShowMessageBoxEvent(Ping = 12|Ping Info for: bob)" << false << QStringList{}
            << false << QString("0 Ping = 12");
        // Texts are Latin-1.
        QTest::newRow("1502 Latin-1 text")
            << Operation([](QT_ClientWindow& w) { w.Msg_ShowMessageBox("caf\xe9", "\xbfqu\xe9?"); })
            << QString::fromUtf8("1502 ZANShowMessageBoxEvent(café|¿qué?)") << false << QStringList{}
            << false << QString::fromLatin1("0 caf\xe9");
        QTest::newRow("1503 disconnect")
            << Operation([](QT_ClientWindow& w) { w.Msg_Disconnect("Bye now", "Logging Out"); })
            << "1503 ZANDisconnectEvent(Bye now|Logging Out)" << false
            << QStringList{"GotDisconnectMsg(Bye now|Logging Out)", "StopZANCommunications"} << true << QString();
        // Null texts arrive as empty strings.
        QTest::newRow("1503 without texts")
            << Operation([](QT_ClientWindow& w) { w.Msg_Disconnect(nullptr, nullptr); })
            << "1503 ZANDisconnectEvent(|)" << false
            << QStringList{"GotDisconnectMsg(|)", "StopZANCommunications"} << true << QString();
        QTest::newRow("1504 start lobby") << Operation([](QT_ClientWindow& w) { w.Msg_StartLobby(); })
                                          << "1504 ZANStartLobbyEvent" << false << QStringList{} << false << QString();
        // Sending "am now in lobby" needs a started role; the loopback test
        // sees it on the wire. Here: handled, and the role is kept.
        QTest::newRow("1505 lobby initialised") << Operation([](QT_ClientWindow& w) { w.Msg_LobbyInitialized(); })
                                                << "1505 ZANLobbyInitializedEvent" << false << QStringList{}
                                                << false << QString();
        QTest::newRow("1506 flag message")
            << Operation(
                   [](QT_ClientWindow& w) { w.Msg_ShowFlagMessageBox("Mind your language", "Warning Flag from: mod"); })
            << "1506 ZANFlagMessageEvent(Mind your language|Warning Flag from: mod)" << false
            << QStringList{} << false << QString("1 Mind your language");
        QTest::newRow("1507 white message")
            << Operation([](QT_ClientWindow& w) { w.Msg_ShowWhiteMessageBox("bob : 10.0.0.1", "IP Address for: bob"); })
            << "1507 ZANShowWhiteMessageEvent(bob : 10.0.0.1|IP Address for: bob)" << false
            << QStringList{} << false << QString("0 bob : 10.0.0.1");
        QTest::newRow("1511 re-initialise") << Operation([](QT_ClientWindow& w) { w.Msg_ReInitialize(); })
                                            << "1511 ZANReInitializeEvent" << true
                                            << QStringList{"ReInitializeLobby"} << false << QString();
    }

    void eventTable()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, delivered);
        QFETCH(bool, sentAtOnce);
        QFETCH(QStringList, calls);
        QFETCH(bool, closesWindow);
        QFETCH(QString, box);

        bool roleDeleted = false;
        EventWindow window;
        window.show();
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(new QuietRole(&roleDeleted)));
        QVERIFY(window.InitializeZANCommunications("a", "b", 1, "h", 1, "id", "s"));

        operation(window);
        // Posted events wait for a later turn of the event loop.
        QCOMPARE(window.delivered, sentAtOnce ? QStringList{delivered} : QStringList{});
        QCOMPARE(window.calls, sentAtOnce ? calls : QStringList{});

        QCoreApplication::processEvents();
        QCOMPARE(window.delivered, QStringList{delivered});
        QCOMPARE(window.calls, calls);
        QCOMPARE(roleDeleted, closesWindow);
        QCOMPARE(!window.clientComm(), closesWindow);
        QCOMPARE(window.pollTimerId == 0, closesWindow);
        QCOMPARE(!window.isVisible(), closesWindow);
        // The server's messages reach the user as one box each, shown the
        // one way for both windows; nothing else shows a box.
        const QList<QTMessageDialog*> shown = visibleDialogs();
        QCOMPARE(shown.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(QString("%1 %2").arg(int(shown.first()->messageType())).arg(shown.first()->textBox()->toPlainText()), box);

        // The same event once more after communications stopped (the lobby
        // repeats its close request every second): no harm, nothing sent.
        window.StopZANCommunications();
        window.calls.clear();
        window.delivered.clear();
        operation(window);
        QCoreApplication::processEvents();
        QCOMPARE(window.delivered, QStringList{delivered});
    }

    // The lobby and friends windows take their role's interface beside the
    // window base: the client reports through the role's view are the base's
    // one implementation, the direction bit of a transfer error included.
    void roleViewsReachTheBase_data()
    {
        QTest::addColumn<bool>("lobbyShaped");
        QTest::newRow("lobby") << true;
        QTest::newRow("friends") << false;
    }

    void roleViewsReachTheBase()
    {
        QFETCH(bool, lobbyShaped);
        struct LobbyShaped : EventWindow, ZAN_LobbyCallback
        {
        };
        struct FriendsShaped : EventWindow, ZAN_FriendsCallback
        {
        };
        LobbyShaped lobby;
        FriendsShaped friends;
        EventWindow& window = lobbyShaped ? static_cast<EventWindow&>(lobby) : friends;
        ZAN_ClientCallback* client =
            lobbyShaped ? static_cast<ZAN_ClientCallback*>(static_cast<ZAN_LobbyCallback*>(&lobby))
                        : static_cast<ZAN_ClientCallback*>(static_cast<ZAN_FriendsCallback*>(&friends));
        QCOMPARE(client, static_cast<ZAN_ClientCallback*>(&window));

        window.systemOptions = 0xF0;
        client->Rcv_SystemOptions(0x0F, 0x05);
        QCOMPARE(window.systemOptions, 0xF5u);
        client->Msg_FileTransferError(0x80000003u, "deck.dat");
        client->Msg_ShowMessageBox("hi", "there");
        client->Msg_ReInitialize();
        QCOMPARE(window.calls, QStringList{"ReInitializeLobby"});
        QCoreApplication::processEvents();
        QCOMPARE(window.delivered, (QStringList{"1511 ZANReInitializeEvent",
                                                "1500 ZANFileTransferErrorEvent(-2147483645|deck.dat)",
                                                "1502 ZANShowMessageBoxEvent(hi|there)"}));
    }

    void twoReportsArriveInOrder()
    {
        EventWindow window;
        window.Msg_ShowMessageBox("one", "first");
        window.Msg_ShowFlagMessageBox("two", "second");
        window.Msg_ShowMessageBox("three", "third");
        QCOMPARE(window.delivered, QStringList{});
        QCoreApplication::processEvents();
        QCOMPARE(window.delivered, (QStringList{"1502 ZANShowMessageBoxEvent(one|first)",
                                                "1506 ZANFlagMessageEvent(two|second)",
                                                "1502 ZANShowMessageBoxEvent(three|third)"}));
    }

    // The one connecting box of a window, through every way it comes and goes.
    void connectingBox_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("shownAtEnd");   // connecting boxes visible at the end
        QTest::addColumn<int>("distinctBoxes"); // boxes made in all

        QTest::newRow("shown twice: one box") << QStringList{"show", "show"} << 1 << 1;
        QTest::newRow("type 4 twice: one box") << QStringList{"type4", "type4"} << 1 << 1;
        QTest::newRow("removed, then a new one") << QStringList{"show", "remove", "show"} << 1 << 2;
        QTest::newRow("remove without a box") << QStringList{"remove", "remove"} << 0 << 0;
        QTest::newRow("disconnect removes it at once") << QStringList{"show", "disconnect"} << 0 << 1;
        // The user closed it himself: the window must not hold on to it.
        QTest::newRow("closed by the user, then shown again") << QStringList{"show", "escape", "show"} << 1 << 2;
        QTest::newRow("closed by the user, then removed") << QStringList{"show", "escape", "remove"} << 0 << 1;
    }

    void connectingBox()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, shownAtEnd);
        QFETCH(int, distinctBoxes);

        EventWindow window;
        QList<QPointer<QTMessageDialog>> made;
        for (const QString& step : steps) {
            if (step == "show")
                window.ShowConnectingDialog();
            else if (step == "type4")
                window.showMessageToUser(QTMessageConnecting, "Loading Window", "Connecting---");
            else if (step == "remove")
                window.RemoveConnectingDialog();
            else if (step == "disconnect")
                window.Msg_Disconnect("gone", "Logging Out");
            else if (step == "escape")
                pressEscape(window.connectingDialog);
            // Closed boxes are freed on a later turn.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (window.connectingDialog && !made.contains(window.connectingDialog))
                made.append(window.connectingDialog);
        }
        QCOMPARE(made.size(), distinctBoxes);
        const QList<QTMessageDialog*> shown = visibleDialogs();
        QCOMPARE(shown.size(), shownAtEnd);
        QCOMPARE(bool(window.connectingDialog), shownAtEnd == 1);
        if (shownAtEnd) {
            QCOMPARE(shown.first(), window.connectingDialog.data());
            QCOMPARE(shown.first()->textBox()->toPlainText(), QString("Connecting---"));
            QCOMPARE(shown.first()->messageType(), QTMessageNormal);
            QVERIFY(!shown.first()->isModal());
        }
        // Every box that was closed has been freed.
        for (const QPointer<QTMessageDialog>& box : made)
            QVERIFY(!box || box == window.connectingDialog);
    }

    // How each kind of box looks, grabbed as the user would see it.
    void dialogLook_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("side");
        QTest::addColumn<QSize>("bottom1");
        QTest::addColumn<QSize>("bottom2");
        QTest::addColumn<QString>("dialogStyle");
        QTest::addColumn<QString>("textStyle");
        QTest::addColumn<QRgb>("corner");  // at (1, 1), outside every child
        QTest::addColumn<QRgb>("inText");  // inside the text box, clear of the text: what shows through
        QTest::addColumn<bool>("modal");

        const QString pictured = "background-image: url(:/messageBoxBackground.png);background-repeat:no-repeat;"
                                 "background-color:white;";
        const QString clear = "border-width:0px;background-color:transparent;color:#000000;";
        const QRgb large = qRgb(190, 235, 200);
        const QRgb small = qRgb(210, 230, 250);
        const QRgb error = qRgb(250, 215, 200);
        QTest::newRow("0 normal") << 0 << QSize(200, 120) << QSize(600, 50) << QSize(680, 50) << pictured << clear
                                  << large << large << false;
        QTest::newRow("1 flag") << 1 << QSize(100, 120) << QSize(300, 50) << QSize(340, 50)
                                << "background-repeat:no-repeat;background-color:red;"
                                << "border-width:0px;background-color:rgb(255,255,255);color:#000000;"
                                << qRgb(255, 0, 0) << qRgb(255, 255, 255) << false;
        QTest::newRow("2 table refusal") << 2 << QSize(100, 120) << QSize(300, 50) << QSize(340, 50) << pictured
                                         << clear << small << small << false;
        QTest::newRow("3 error") << 3 << QSize(100, 120) << QSize(300, 50) << QSize(340, 50)
                                 << "background-color:white;color:#000000" << QString() << error << error
                                 << true;
    }

    void dialogLook()
    {
        QFETCH(int, type);
        QFETCH(QSize, side);
        QFETCH(QSize, bottom1);
        QFETCH(QSize, bottom2);
        QFETCH(QString, dialogStyle);
        QFETCH(QString, textStyle);
        QFETCH(QRgb, corner);
        QFETCH(QRgb, inText);
        QFETCH(bool, modal);

        EventWindow window;
        QPointer<QTMessageDialog> seen;
        QImage grabbed;
        bool wasModal = false;
        const auto inspect = [&] {
            for (QTMessageDialog* d : visibleDialogs())
                seen = d;
            if (!seen)
                return;
            wasModal = QApplication::activeModalWidget() == seen;
            grabbed = seen->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // The modal box runs through the program's one modal service; the
        // call waits for its answer: look at the box, then press Esc.
        bool returned = false;
        bool answeredBeforeReturn = false;
        DialogService service([&](QDialog& dialog) {
            dialog.show();
            seen = dynamic_cast<QTMessageDialog*>(&dialog);
            if (seen) {
                wasModal = dialog.isModal();
                grabbed = seen->grab().toImage().convertToFormat(QImage::Format_RGB32);
                pressEscape(seen);
            }
            answeredBeforeReturn = !returned;
            return dialog.result();
        });
        setModalDialogs(&service);
        window.showMessageToUser(QTMessageType(type), "Title", "Hi");
        returned = true;
        setModalDialogs(nullptr);
        QCOMPARE(answeredBeforeReturn, modal);
        if (!modal) {
            QVERIFY(QTest::qWaitForWindowExposed(visibleDialogs().value(0)));
            inspect();
        }
        QVERIFY(!grabbed.isNull());
        QCOMPARE(wasModal, modal);
        if (modal) {
            // It returned because Esc closed it; the box is freed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!seen);
            return checkLook(type, grabbed, side, bottom1, bottom2, dialogStyle, textStyle, corner, inText, nullptr);
        }
        checkLook(type, grabbed, side, bottom1, bottom2, dialogStyle, textStyle, corner, inText, seen);
        // A box that is not modal closes with Esc too, and is freed.
        pressEscape(seen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!seen);
    }

    // Starting always stops what ran before, through the window's own stop:
    // the earlier protocol object is freed, never left running beside the new.
    void startingStopsTheEarlierConnection()
    {
        bool firstDeleted = false;
        bool secondDeleted = false;
        EventWindow window;
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(new QuietRole(&firstDeleted)));
        QVERIFY(window.InitializeZANCommunications("a", "b", 1, "h", 1, "id", "s"));
        QVERIFY(window.calls.isEmpty());

        auto* second = new QuietRole(&secondDeleted);
        window.setClientComm(std::unique_ptr<ZAN_ClientComm>(second));
        QVERIFY(firstDeleted);
        QCOMPARE(window.calls, QStringList{"StopZANCommunications"});
        QCOMPARE(window.clientComm(), second);
        QCOMPARE(window.pollTimerId, 0);
        QVERIFY(window.InitializeZANCommunications("a", "b", 1, "h", 1, "id", "s"));
        QVERIFY(window.pollTimerId != 0);

        window.StopZANCommunications();
        QVERIFY(secondDeleted);
        QVERIFY(!window.clientComm());
    }

    void closeWithoutKeepingTheConnection()
    {
        auto* window = new EventWindow;
        bool roleDeleted = false;
        window->setClientComm(std::unique_ptr<ZAN_ClientComm>(new QuietRole(&roleDeleted)));
        window->showMessageToUser(QTMessageTableRefusal, "t", "text");
        QPointer<QTMessageDialog> box = visibleDialogs().value(0);
        QVERIFY(box);
        QVERIFY(box->close(true));
        QVERIFY(!roleDeleted);

        window->showMessageToUser(QTMessageTableRefusal, "t", "text");
        box = visibleDialogs().value(0);
        QVERIFY(box->close(false));
        QVERIFY(roleDeleted);
        QCOMPARE(window->calls, QStringList{"StopZANCommunications"});

        // Boxes still open when the window goes are freed with it, the
        // connecting box too; none is left pointing at the window.
        window->showMessageToUser(QTMessageFlag, "t", "text");
        box = visibleDialogs().value(0);
        QVERIFY(box);
        window->ShowConnectingDialog();
        QPointer<QTMessageDialog> connecting = window->connectingDialog;
        QVERIFY(connecting);
        delete window;
        QVERIFY(!box);
        QVERIFY(!connecting);
    }

private:
    void checkLook(int type, const QImage& grabbed, QSize side, QSize bottom1, QSize bottom2,
                   const QString& dialogStyle, const QString& textStyle, QRgb corner, QRgb inText,
                   QTMessageDialog* dialog)
    {
        // A fresh box of the same kind, unshown, for the parts a picture cannot show.
        QTMessageDialog twin(nullptr, "Title", "Hi", QTMessageType(type));
        QCOMPARE(twin.sideSpacer()->size(), side);
        QCOMPARE(twin.firstBottomSpacer()->size(), bottom1);
        QCOMPARE(twin.secondBottomSpacer()->size(), bottom2);
        QCOMPARE(twin.styleSheet(), dialogStyle);
        QCOMPARE(twin.textBox()->styleSheet(), textStyle);
        QCOMPARE(twin.size(), QSize(395, 141));
        QCOMPARE(twin.textBox()->toPlainText(), QString("Hi"));
        QVERIFY(twin.textBox()->isReadOnly());
        QCOMPARE(twin.textBox()->font().pointSize(), 28);
        QCOMPARE(twin.textBox()->font().family(), QString("Helvetica"));
        QCOMPARE(twin.textBox()->frameShape(), QFrame::NoFrame);
        const Qt::WindowFlags flags = twin.windowFlags();
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        auto* grid = qobject_cast<QGridLayout*>(twin.layout());
        QVERIFY(grid);
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(twin.textBox()), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 1, 2, 2}));
        grid->getItemPosition(grid->indexOf(twin.secondBottomSpacer()), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({3, 0, 1, 3}));

        // The picture: the box grew to hold its fixed spacers, never below 395 x 141.
        QVERIFY(grabbed.width() >= qMax(395, bottom2.width()));
        QVERIFY(grabbed.height() >= qMax(141, side.height() + bottom1.height() + bottom2.height()));
        QCOMPARE(grabbed.pixel(1, 1), corner);
        if (dialog) {
            const QRect text = dialog->textBox()->geometry();
            QVERIFY(text.left() >= side.width());
            QCOMPARE(grabbed.pixel(text.right() - 4, text.bottom() - 4), inText);
        } else {
            // Laid out the same way as the box that was shown.
            twin.show();
            QVERIFY(QTest::qWaitForWindowExposed(&twin));
            const QRect text = twin.textBox()->geometry();
            QCOMPARE(grabbed.size(), twin.size());
            QCOMPARE(grabbed.pixel(text.right() - 4, text.bottom() - 4), inText);
        }
    }
};

QTEST_MAIN(TestUiEvents)
#include "tst_uievents.moc"
