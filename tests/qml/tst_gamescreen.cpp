// The game page offscreen in the real main window: it shows its table's
// canvas from the image provider, scaled; clicks, a press-and-hold drag and
// its release reach the table model in canvas pixels; a screen update of the
// game makes the page fetch the canvas again; chat and menus reach the table
// model and the root functions.

#include "chattext.h"
#include "qmlharness.h"
#include "tarrowgame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

namespace {

// The table model as the game page uses it.
class GameTableModel : public StandInTableModel
{
    Q_OBJECT
public:
    QHash<int, bool> checked; // by menu id
    QSet<int> hidden;

    Q_INVOKABLE void mouseDown(int x, int y, int button, int table)
    {
        record(QStringLiteral("mouseDown(%1,%2,%3,%4)").arg(x).arg(y).arg(button).arg(table));
    }
    Q_INVOKABLE void mouseUp(int x, int y, int button, int table)
    {
        record(QStringLiteral("mouseUp(%1,%2,%3,%4)").arg(x).arg(y).arg(button).arg(table));
    }
    Q_INVOKABLE void mouseDrag(int x, int y, int table)
    {
        record(QStringLiteral("mouseDrag(%1,%2,%3)").arg(x).arg(y).arg(table));
    }
    Q_INVOKABLE void sendTableChat(QString text, int table)
    {
        record(QStringLiteral("sendTableChat(%1,%2)").arg(text).arg(table));
    }
    Q_INVOKABLE void invokeGameOptions(int table) { record(QStringLiteral("invokeGameOptions(%1)").arg(table)); }
    Q_INVOKABLE bool isMenuVisible(int id) { return !hidden.contains(id); }
    Q_INVOKABLE bool isMenuEnabled(int) { return true; }
    Q_INVOKABLE bool isMenuChecked(int id, int = 0) { return checked.value(id); }
    Q_INVOKABLE void setMenuChecked(int id, bool value, int table = 0)
    {
        record(QStringLiteral("setMenuChecked(%1,%2,%3)").arg(id).arg(value ? "true" : "false").arg(table));
    }
};

class StandInMenu : public QObject, public CallLog
{
    Q_OBJECT
public:
    Q_INVOKABLE void openWebPage(QString address) { record(QStringLiteral("openWebPage(%1)").arg(address)); }
};

class OptionsLobby : public StandInLobby
{
    Q_OBJECT
public:
    Q_INVOKABLE void showTableOptions(int table) { record(QStringLiteral("showTableOptions(%1)").arg(table)); }
};

// Counts the pictures handed to QML.
class CountingProvider : public ZANImageProvider
{
public:
    QStringList requests;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requested) override
    {
        requests << id;
        return ZANImageProvider::requestPixmap(id, size, requested);
    }
};

constexpr int kTable = 5;

} // namespace

class TestGameScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QmlShell> shell;
    GameTableModel tables;
    StandInMenu menu;
    OptionsLobby lobby;
    CountingProvider* provider = nullptr; // owned by the engine
    QQuickItem* page = nullptr;

    QmlShell& start()
    {
        shell = std::make_unique<QmlShell>();
        shell->tables = &tables;
        tables.calls.clear();
        menu.calls.clear();
        lobby.calls.clear();
        if (!shell->load(true))
            qFatal("main.qml did not load");
        // This test shows the real game page.
        shell->redirect.standIns.remove(QStringLiteral("GameScreen.qml"));
        shell->engine->rootContext()->setContextProperty("menu2", &menu);
        shell->engine->rootContext()->setContextProperty("mLobby", &lobby);
        provider = new CountingProvider;
        provider->qmlRoot = shell->root();
        shell->engine->addImageProvider(QStringLiteral("zanGameImage"), provider);
        return *shell;
    }

    // A 733 x 472 canvas, black with a red block at (100, 50)-(199, 149)
    // and a blue one at (600, 400)-(699, 449).
    void paintTestCanvas()
    {
        QImage image(733, 472, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xFF000000);
        QPainter painter(&image);
        painter.fillRect(QRect(100, 50, 100, 100), QColor(255, 0, 0));
        painter.fillRect(QRect(600, 400, 100, 50), QColor(0, 0, 255));
        painter.end();
        provider->canvases.insert(kTable, QPixmap::fromImage(image));
    }

    QQuickItem* openPage()
    {
        const int count = shell->call("createTableObject", {733, 472, kTable}).toInt();
        if (count != shell->pageCount())
            return nullptr;
        shell->call("moveToGame", {kTable});
        QQuickItem* p = shell->pageAt(count - 1);
        if (!QTest::qWaitFor([&] { return shell->sceneRect(p).left() == 0.0; }, 5000))
            qWarning("the game page did not come into view");
        return p;
    }

    QQuickItem* image() const { return QmlShell::findItem(page, "gameImage"); }

    // The scene point at the middle of a canvas pixel.
    QPointF scenePoint(int x, int y) const
    {
        const qreal scaler = page->property("scaler").toReal();
        return image()->mapToScene(QPointF((x + 0.5) * scaler, (y + 0.5) * scaler));
    }

    void click(const QPointF& scene, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(shell->window, button, Qt::NoModifier, scene.toPoint());
    }
    void click(QQuickItem* item)
    {
        const QRectF inside(0, 0, shell->window->width(), shell->window->height());
        QVERIFY(QTest::qWaitFor([&] { return inside.contains(shell->sceneRect(item).center()); }, 3000));
        click(shell->sceneRect(item).center());
    }

    // Opens a menu of the page with a click on its header word and waits
    // until it has finished opening (it takes clicks only from then on).
    void openMenu(const char* word, const char* menuName)
    {
        QObject* menu = page->findChild<QObject*>(QLatin1String(menuName));
        QVERIFY(menu);
        click(QmlShell::findItem(page, QLatin1String(word)));
        QTRY_VERIFY(menu->property("opened").toBool());
    }

    // A menu item once the menu has laid it out below the item before it:
    // entries shown or hidden at opening move the others on the next layout.
    QQuickItem* menuItem(const char* name, const char* before)
    {
        QQuickItem* item = nullptr;
        QQuickItem* previous = nullptr;
        const auto placed = [&] {
            item = QmlShell::findItem(shell->window->contentItem(), QLatin1String(name));
            previous = QmlShell::findItem(shell->window->contentItem(), QLatin1String(before));
            return item && previous && item->isVisible()
                   && qAbs(shell->sceneRect(item).top() - shell->sceneRect(previous).bottom()) < 0.5;
        };
        if (!QTest::qWaitFor(placed, 5000))
            return nullptr;
        return item;
    }

    QStringList mouseCalls() const
    {
        QStringList out;
        for (const QString& c : tables.calls)
            if (c.startsWith("mouse"))
                out << c;
        return out;
    }

private slots:
    void initTestCase() { QmlShell::useSoftwareRendering(); }
    void init()
    {
        start();
        paintTestCanvas();
        page = openPage();
        QVERIFY(page);
    }
    void cleanup()
    {
        // The page goes first and the window draws once more without it, so
        // the scene graph lets go of the canvas's texture before the window
        // is gone (the offscreen platform never frees its last frame).
        shell->call("removeTableObject", {kTable});
        page = nullptr;
        QSignalSpy frames(shell->window, &QQuickWindow::frameSwapped);
        shell->window->update();
        frames.wait(2000);
        shell.reset();
    }

    void pageProperties()
    {
        QCOMPARE(page->property("pageType").toString(), QStringLiteral("Game Table"));
        QCOMPARE(page->property("windowType").toString(), QStringLiteral("Table"));
        QCOMPARE(page->objectName(), QStringLiteral("gamePage"));
        QCOMPARE(page->property("tableNum").toInt(), kTable);
        QCOMPARE(page->property("gameSizeWidth").toInt(), 733);
        QCOMPARE(page->property("dragging").toBool(), false);
        QCOMPARE(page->property("fontFamily").toString(), QStringLiteral("Helvetica"));
        QCOMPARE(page->property("guiButtonPointSize").toInt(), 28);
        QCOMPARE(shell->prop("numTables").toInt(), 1);
    }

    // The lobby opens a page before its game has a size: the scale is 1
    // until then, never a division by zero, and follows the size once set.
    void pageBeforeTheGameHasASize()
    {
        const int count = shell->call("createTableObject", {0, 0, 6}).toInt();
        QVERIFY(count > 0);
        QQuickItem* sizeless = shell->pageAt(count - 1);
        QCOMPARE(sizeless->property("scaler").toReal(), 1.0);
        shell->call("setGameSize", {6, 733, 472});
        QCOMPARE(sizeless->property("gameSizeWidth").toInt(), 733);
        QCOMPARE(sizeless->property("scaler").toReal(), page->property("scaler").toReal());
        shell->call("removeTableObject", {6});
    }

    // Height under the header 700 - header < width 800, and the canvas at
    // that height would be too wide: the width decides.
    void scaledToThePage()
    {
        const qreal scaler = page->property("scaler").toReal();
        QCOMPARE(scaler, 800.0 / 733.0);
        QCOMPARE(image()->width(), 733 * scaler);
        QCOMPARE(image()->height(), 472 * scaler);
        // Resized tall: still the width.
        shell->window->resize(400, 900);
        QTRY_COMPARE(page->property("scaler").toReal(), 400.0 / 733.0);
        // Wide and low: the height under the header decides.
        shell->window->resize(1600, 500);
        const qreal header = QmlShell::findItem(page, "gameHeader")->height();
        QTRY_COMPARE(page->property("scaler").toReal(), (500.0 - header) / 472.0);
    }

    void showsItsCanvas()
    {
        QTRY_VERIFY(provider->requests.contains(QStringLiteral("red/5")));
        const QImage screen = shell->grab(QStringLiteral("gamescreen.png"));
        const QPointF red = scenePoint(150, 100);
        const QPointF blue = scenePoint(650, 425);
        const QPointF black = scenePoint(400, 300);
        QVERIFY2(near(screen.pixel(red.toPoint()), QColor(255, 0, 0)), qPrintable(QString::number(screen.pixel(red.toPoint()), 16)));
        QVERIFY(near(screen.pixel(blue.toPoint()), QColor(0, 0, 255)));
        QVERIFY(near(screen.pixel(black.toPoint()), QColor(0, 0, 0)));
        // The block's edges land where the scale puts them.
        QVERIFY(near(screen.pixel(scenePoint(101, 51).toPoint()), QColor(255, 0, 0)));
        QVERIFY(near(screen.pixel(scenePoint(98, 51).toPoint()), QColor(0, 0, 0)));
    }

    void updateScreenReloads()
    {
        QTRY_VERIFY(!provider->requests.isEmpty());
        // The game repaints and updates, as a game does through the host.
        ZANGameHost host(provider, nullptr, {});
        TarrowGame game;
        game.setHost(&host);
        game.tableNumber = kTable;
        game.SetGameSize(733, 472); // the page keeps its size
        game.SetForegroundColor(0x00FF00);
        game.FillRectangle(100, 50, 100, 100);
        provider->requests.clear();
        game.UpdateScreen();
        QCOMPARE(shell->prop("imageSource").toString(), QStringLiteral("image://zanGameImage/red/5"));
        QTRY_VERIFY(provider->requests.contains(QStringLiteral("red/5/5")));
        const QImage screen = shell->grab(QString());
        QVERIFY(near(screen.pixel(scenePoint(150, 100).toPoint()), QColor(0, 255, 0)));
        QVERIFY(near(screen.pixel(scenePoint(650, 425).toPoint()), QColor(0, 0, 0)));
        // Another table's update makes this page fetch its own canvas again.
        provider->requests.clear();
        game.tableNumber = 9;
        game.UpdateScreen();
        QTRY_VERIFY(provider->requests.contains(QStringLiteral("red/9/5")));
        game.setHost(nullptr);
    }

    void clicksInCanvasPixels_data()
    {
        QTest::addColumn<QPoint>("canvas");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("call");
        QTest::newRow("left") << QPoint(150, 100) << int(Qt::LeftButton) << "mouseDown(150,100,1,5)";
        QTest::newRow("right") << QPoint(10, 20) << int(Qt::RightButton) << "mouseDown(10,20,2,5)";
        QTest::newRow("top-left pixel") << QPoint(0, 0) << int(Qt::LeftButton) << "mouseDown(0,0,1,5)";
        QTest::newRow("bottom-right pixel") << QPoint(732, 471) << int(Qt::LeftButton) << "mouseDown(732,471,1,5)";
    }

    void clicksInCanvasPixels()
    {
        QFETCH(QPoint, canvas);
        QFETCH(int, button);
        QFETCH(QString, call);
        click(scenePoint(canvas.x(), canvas.y()), Qt::MouseButton(button));
        QTRY_COMPARE(mouseCalls(), QStringList{call}); // a click sends no mouse-up
    }

    // Whatever the window's size, a point of the page reaches the game as
    // its page offset divided by the scale.
    // A double click is two clicks to the game: two mouse-downs, not one
    // and not three.
    void quickClicksEachReachTheGame()
    {
        QTest::mouseDClick(shell->window, Qt::LeftButton, Qt::NoModifier, scenePoint(150, 100).toPoint());
        QTRY_COMPARE(mouseCalls().size(), 2);
        QCOMPARE(mouseCalls(), (QStringList{"mouseDown(150,100,1,5)", "mouseDown(150,100,1,5)"}));
        // The end marker: a later click arrives after both, and nothing else came.
        click(scenePoint(1, 1));
        QTRY_COMPARE(mouseCalls().size(), 3);
        QCOMPARE(mouseCalls().last(), QStringLiteral("mouseDown(1,1,1,5)"));
    }

    void clicksOnAResizedPage_data()
    {
        // The offscreen screen is 800 x 600: every window fits on it. The
        // width stays: the main window's page stack keeps a stale position
        // for a while after its width changes (see scaledToThePage for the
        // scale at other widths).
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("heightDecides");
        QTest::newRow("low, height decides") << QSize(800, 450) << true;
        QTest::newRow("tall, width decides") << QSize(800, 600) << false;
    }

    void clicksOnAResizedPage()
    {
        QFETCH(QSize, window);
        QFETCH(bool, heightDecides);
        shell->window->resize(window);
        QTRY_COMPARE(page->width(), qreal(window.width()));
        QTRY_COMPARE(page->height(), qreal(window.height()));
        const qreal below = window.height() - QmlShell::findItem(page, "gameHeader")->height();
        const qreal scale = heightDecides ? below / 472.0 : window.width() / 733.0;
        QTRY_COMPARE(image()->width(), 733 * scale);
        // The stack puts its current page back into place after a resize;
        // a press while its list still moved would only stop the movement.
        QTRY_COMPARE(shell->sceneRect(page).topLeft(), QPointF(0, 0));
        QObject* list = nullptr;
        for (QQuickItem* child : shell->stack()->childItems())
            if (child->inherits("QQuickFlickable"))
                list = child;
        QVERIFY(list && list->inherits("QQuickFlickable"));
        QTRY_VERIFY(!list->property("moving").toBool() && !list->property("flicking").toBool());
        const QPointF origin = image()->mapToScene(QPointF(0, 0));
        const QList<QPoint> points = {QPoint(3, 2), QPoint(200, 150), QPoint(int(733 * scale) - 1, int(472 * scale) - 1)};
        QStringList want;
        for (const QPoint& offset : points) {
            const QPoint scene = (origin + QPointF(offset)).toPoint();
            const QPointF local = QPointF(scene) - origin;
            want << QStringLiteral("mouseDown(%1,%2,1,5)").arg(int(local.x() / scale)).arg(int(local.y() / scale));
            click(scene);
            QTRY_COMPARE(mouseCalls().size(), want.size());
        }
        QCOMPARE(mouseCalls(), want);
    }

    void pressHoldDragAndRelease()
    {
        auto* mouse = QmlShell::findItem(page, "gameMouse");
        QVERIFY(mouse);
        const QPoint start = scenePoint(100, 60).toPoint();
        QTest::mousePress(shell->window, Qt::LeftButton, Qt::NoModifier, start);
        // The hold is recognised by the page after its interval: wait for it.
        QTRY_VERIFY(page->property("dragging").toBool());
        QCOMPARE(mouseCalls(), (QStringList{"mouseDown(100,60,1,5)", "mouseDrag(100,60,5)"}));
        QTest::mouseMove(shell->window, scenePoint(300, 200).toPoint());
        QTRY_COMPARE(mouseCalls().size(), 3);
        QTest::mouseMove(shell->window, scenePoint(400, 250).toPoint());
        QTRY_COMPARE(mouseCalls().size(), 4);
        QTest::mouseRelease(shell->window, Qt::LeftButton, Qt::NoModifier, scenePoint(400, 250).toPoint());
        QTRY_COMPARE(mouseCalls().size(), 5);
        QCOMPARE(mouseCalls(), (QStringList{"mouseDown(100,60,1,5)", "mouseDrag(100,60,5)", "mouseDrag(300,200,5)",
                                            "mouseDrag(400,250,5)", "mouseUp(400,250,1,5)"}));
        QCOMPARE(page->property("dragging").toBool(), false);
        // A plain click afterwards is a click again.
        click(scenePoint(5, 5));
        QTRY_COMPARE(mouseCalls().last(), QStringLiteral("mouseDown(5,5,1,5)"));
        QCOMPARE(mouseCalls().size(), 6);
    }

    void chatGoesToTheTable()
    {
        auto* field = QmlShell::findItem(page, "chatField");
        QVERIFY(field && field->isVisible()); // always shown on "MacOSX"
        field->setProperty("text", "hello table");
        click(QmlShell::findItem(page, "sendButton"));
        QTRY_VERIFY(tables.calls.contains("sendTableChat(hello table,5)"));
        QCOMPARE(field->property("text").toString(), QString());
        shell->call("addTextToTable", {kTable, "<b>Alice:</b> hi"});
        QCOMPARE(page->property("bodyTextText").toString(), QStringLiteral("<b>Alice:</b> hi"));
    }

    // A table chat line names our pictures as the lobby chat does: the page
    // shows them through the keying provider, so their key colour (magenta)
    // never shows around the emoticon, which does show.
    void tableChatShowsOurPicturesKeyed()
    {
        shell->call("addTextToTable",
                    {kTable, "<b>Alice</b>: hi <img src=\"qrc:/10001.png\" width=\"24\" height=\"24\"><br />"});
        QQuickItem* text = QmlShell::findItem(page, "chatText");
        QVERIFY(text);
        QCOMPARE(listedLines(text),
                 QStringList{QStringLiteral("<b>Alice</b>: hi <img src=\"image://zanPicture/10001.png\" width=\"24\" "
                                            "height=\"24\"><br />")});
        const QRect area = shell->sceneRect(text).toRect().intersected(QRect(0, 0, shell->window->width(),
                                                                              shell->window->height()));
        QVERIFY(!area.isEmpty());
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT(pixelsIn(shot = shell->grab(QStringLiteral("tablechatline.png")), area, colourful) > 20, 10000);
        QCOMPARE(pixelsIn(shot, area, keyColoured), 0);
    }

    // Whenever the table chat's size changes (a line, short or wrapped onto
    // several rows, the first that leaves less than 30 px under the lines,
    // a resize, the game shown or hidden), its newest line is in view with
    // 30 px under it in the first frame drawn after the change; while the
    // lines and that room fit, the first line is at the top. A long word
    // wraps instead of running out of the chat.
    void newestLineStaysInView()
    {
        shell->window->resize(900, 700);
        page->setProperty("gameHidden", true);
        QQuickItem* chat = QmlShell::findItem(page, "chatText");
        QVERIFY(chat);
        QTRY_COMPARE(shell->window->height(), 700);
        QTRY_COMPARE(shell->sceneRect(page).topLeft(), QPointF(0, 0));
        ChatPlace place;
        const auto shown = [&] {
            shell->nextFrame();
            return place = chatPlace(chat, 30, true);
        };
        const auto add = [&](const QString& line) {
            shell->call("addTextToTable", {kTable, line});
            return shown();
        };
        const QString fault = linesOfEveryHeight(add, 150);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const qreal shortLine = add(builtChatLine("bob", "short")).newestHeight;
        QVERIFY2(place.fault.isEmpty(), qPrintable(place.fault));
        // Links, one of them with nowhere to break but between its letters,
        // and a row of one letter: each wraps within the line.
        const QStringList longWords{"http://games.example/" + QString("tables/").repeated(40),
                                    "http://games.example/t?seat=" + QString("a1b2c3d4e5").repeated(16),
                                    QString(300, QLatin1Char('W'))};
        for (const QString& word : longWords) {
            QVERIFY2(add(builtChatLine("bob", word)).fault.isEmpty(), qPrintable("a long word: " + place.fault));
            QVERIFY(place.newestHeight > 3 * shortLine);
        }
        shell->grab(QStringLiteral("tablechatwords.png"));
        for (const QSize size : {QSize(700, 500), QSize(1000, 800), QSize(900, 700)}) {
            shell->window->resize(size);
            QTRY_COMPARE(page->height(), qreal(size.height()));
            QVERIFY2(shown().fault.isEmpty(), qPrintable(QStringLiteral("resized to %1 x %2: ").arg(size.width()).arg(size.height()) + place.fault));
        }
        // The game shown above the chat, then hidden again.
        for (const bool hidden : {false, true}) {
            page->setProperty("gameHidden", hidden);
            QVERIFY2(shown().fault.isEmpty(), qPrintable(QStringLiteral("game hidden %1: ").arg(hidden) + place.fault));
        }
    }

    void menusReachTheTableModel()
    {
        tables.checked.insert(99, true);
        QQuickItem* menu = nullptr;
        openMenu("tableWord", "tableMenu");
        QVERIFY((menu = menuItem("gameSoundsItem", "hideGameItem")));
        QCOMPARE(menu->property("checked").toBool(), true);
        click(menu);
        QTRY_VERIFY2(tables.calls.contains("setMenuChecked(99,false,0)"), qPrintable(tables.calls.join(' ')));

        openMenu("tableWord", "tableMenu");
        QQuickItem* leave = nullptr;
        QVERIFY((leave = menuItem("leaveItem", "tableSoundsItem")));
        QSignalSpy seat(shell->root(), SIGNAL(qmlSignal(int, int, bool)));
        click(leave);
        QTRY_COMPARE(seat.size(), 1);
        QCOMPARE(seat.at(0), (QVariantList{kTable, 0, false}));
    }

    void headerWords()
    {
        shell->root()->setProperty("siteWebAddress", "http://games.example/");
        QVERIFY(!QmlShell::findItem(page, "gameOptionsWord")->isVisible());
        shell->root()->setProperty("mobileGame", "Backgammon");
        QTRY_VERIFY(QmlShell::findItem(page, "gameOptionsWord")->isVisible());
        // Placed after "Go to Lobby" once the header has laid itself out again.
        QTRY_VERIFY(QmlShell::findItem(page, "gameOptionsWord")->x() > QmlShell::findItem(page, "lobbyWord")->x());
        click(QmlShell::findItem(page, "gameOptionsWord"));
        QTRY_VERIFY(tables.calls.contains("invokeGameOptions(5)"));

        openMenu("helpWord", "helpMenu");
        QQuickItem* faq = nullptr;
        QVERIFY((faq = menuItem("faqItem", "cruiseItem")));
        click(faq);
        QTRY_COMPARE(menu.calls, QStringList{"openWebPage(http://games.example/sitepolicies/sitefaq.php)"});
    }
};

QTEST_MAIN(TestGameScreen)
#include "tst_gamescreen.moc"
