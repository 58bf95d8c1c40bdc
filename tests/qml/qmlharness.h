#pragma once

// Loads the real main window from the compiled-in pages with stand-in
// context objects, and gives the tests a few ways to drive and inspect it.
// Pages of later parts of the program are either served from stand-in
// files (qrc:/standin/) or made to be missing, whichever the test asks.

#include "keyedpictureprovider.h"
#include "pixelcounts.h"
#include "standins.h"
#include "quickitems.h"

#include <QDir>
#include <QImage>
#include <QJSValue>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

class PageRedirect : public QQmlAbstractUrlInterceptor
{
public:
    QSet<QString> standIns; // file names served from qrc:/standin/
    QSet<QString> missing;  // file names that fail to load

    QUrl intercept(const QUrl& url, DataType type) override
    {
        if (type != QmlFile || url.scheme() != QLatin1String("qrc"))
            return url;
        const QString name = url.fileName();
        if (url.path() != QLatin1Char('/') + name)
            return url;
        if (standIns.contains(name))
            return QUrl(QStringLiteral("qrc:/standin/") + name);
        if (missing.contains(name))
            return QUrl(QStringLiteral("qrc:/missing/") + name);
        return url;
    }
};

// Pages that belong to later parts of the program.
inline QSet<QString> laterPages()
{
    return {"LobbyView.qml",   "GameScreen.qml",     "chatScreen.qml",    "EnterText.qml",
            "ChatOptions.qml", "showFlagMessage.qml"};
}

class QmlShell
{
public:
    // The bound of a wait for a frame or for a page to come to rest: far
    // above what a busy machine needs; a wait ends as soon as its state holds.
    static constexpr int kSettleMs = 20000;

    StandInTableModel tableModel;
    StandInSiteModel siteModel;
    StandInFriends friends;
    StandInFriendModel friendModel;
    StandInLobby lobby;
    PageRedirect redirect;
    QObject* roomList = &siteModel; // the "siteModel" the pages see
    QObject* friendRoster = &friendModel; // the "qmlFriendModel" the pages see
    QObject* tables = &tableModel;  // the "tableModel" the pages see
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    // Software rendering, so that grabbing works on the offscreen platform.
    static void useSoftwareRendering() { QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software); }

    // Further context objects a test gives the pages (by their QML names).
    QHash<QString, QObject*> moreContext;

    // withStandIns: serve the later pages from stand-ins; else they are missing.
    // realPages: later pages that the test wants as they are; a test may
    // also load a window of its own that builds on the real one.
    bool load(bool withStandIns, const QUrl& mainUrl) { return load(withStandIns, QSet<QString>(), mainUrl); }
    bool load(bool withStandIns, const QSet<QString>& realPages = {},
              const QUrl& mainUrl = QUrl(QStringLiteral("qrc:/main.qml")))
    {
        if (withStandIns)
            redirect.standIns = laterPages() - realPages;
        else
            redirect.missing = laterPages() - realPages;
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->setUrlInterceptor(&redirect);
        QQmlContext* context = engine->rootContext();
        context->setContextProperty("tableModel", tables);
        context->setContextProperty("siteModel", roomList);
        context->setContextProperty("mLobby", &lobby);
        context->setContextProperty("qmlFriends", &friends);
        context->setContextProperty("qmlFriendModel", friendRoster);
        for (auto it = moreContext.constBegin(); it != moreContext.constEnd(); ++it)
            context->setContextProperty(it.key(), it.value());
        engine->addImageProvider(QLatin1String(KeyedPictureProvider::kName), new KeyedPictureProvider);
        engine->load(mainUrl);
        if (engine->rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        return window && QTest::qWaitForWindowExposed(window);
    }

    QObject* root() const { return window; }

    QVariant call(const char* function, const QVariantList& args = {})
    {
        QVariant result;
        QGenericArgument a[8];
        for (int i = 0; i < args.size() && i < 8; ++i)
            a[i] = Q_ARG(QVariant, args[i]);
        const bool ok = QMetaObject::invokeMethod(window, function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2],
                                                  a[3], a[4], a[5], a[6], a[7]);
        if (!ok)
            qWarning("cannot invoke %s with %d arguments", function, int(args.size()));
        return result;
    }

    // For calls whose arguments a page leaves out.
    QVariant js(const QString& expression)
    {
        QQmlExpression expr(qmlContext(window), window, expression);
        const QVariant value = expr.evaluate();
        if (expr.hasError())
            qWarning("%s", qPrintable(expr.error().toString()));
        return value;
    }

    QVariant prop(const char* name) const { return window->property(name); }

    QList<QObject*> overlays() const
    {
        QList<QObject*> live;
        const QJSValue list = window->property("alertMessageObject").value<QJSValue>();
        const int count = window->property("numAlertMessages").toInt();
        for (int i = 0; i < count; ++i)
            live << list.property(quint32(i)).toQObject();
        return live;
    }

    QQuickItem* stack() const { return findItem(window->contentItem(), "stackView"); }
    QQuickItem* currentPage() const { return stack()->property("currentItem").value<QQuickItem*>(); }
    int pageCount() const { return stack()->property("count").toInt(); }
    int currentIndex() const { return stack()->property("currentIndex").toInt(); }
    QQuickItem* pageAt(int index) const
    {
        QQuickItem* page = nullptr;
        QMetaObject::invokeMethod(stack(), "itemAt", Q_RETURN_ARG(QQuickItem*, page), Q_ARG(int, index));
        return page;
    }
    // The first page of the stack that passes the test; null when none does.
    QQuickItem* findPage(const std::function<bool(QQuickItem*)>& test) const
    {
        for (int i = 0; i < pageCount(); ++i) {
            QQuickItem* p = pageAt(i);
            if (p && test(p))
                return p;
        }
        return nullptr;
    }

    static QQuickItem* findItem(QQuickItem* scope, const QString& name) { return findQuickItem(scope, name); }
    // A row's item of a page's list view, found by the view's name.
    static QQuickItem* listRow(QQuickItem* page, const QString& viewName, int index)
    {
        return listRowAt(findItem(page, viewName), index);
    }
    // Whether a list view has laid out its first rows after the last
    // change: each row right below the one before.
    static bool listRowsSettled(QQuickItem* page, const QString& viewName, int rows)
    {
        for (int k = 1; k < rows; ++k) {
            QQuickItem* before = listRow(page, viewName, k - 1);
            QQuickItem* item = listRow(page, viewName, k);
            if (!before || !item || item->y() != before->y() + before->height())
                return false;
        }
        return true;
    }
    QQuickItem* item(const QString& name) const { return findItem(window->contentItem(), name); }

    QRectF sceneRect(QQuickItem* item) const { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    void click(const QPointF& scenePoint, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window, button, Qt::NoModifier, scenePoint.toPoint());
    }
    // Keys typed into the window, one press and release each, as the
    // member types them: they reach whatever has the window's focus.
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
    // A swipe view not yet standing on its current page would put another
    // item under the pointer: its list has not come to rest on the current
    // item.
    static bool inTransition(QQuickItem* item)
    {
        for (QQuickItem* p = item; p; p = p->parentItem()) {
            if (!p->inherits("QQuickListView") || p->property("orientation").toInt() != Qt::Horizontal)
                continue;
            const auto* current = p->property("currentItem").value<QQuickItem*>();
            if (current && !qFuzzyCompare(1.0 + p->property("contentX").toReal(), 1.0 + current->x()))
                return true;
        }
        return false;
    }
    // A page longer than the window is dragged until the item shows.
    static void scrollIntoView(QQuickItem* item)
    {
        for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable") || p->inherits("QQuickListView"))
                continue;
            const qreal y = item->mapToItem(p->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
            const qreal most = qMax<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", qBound<qreal>(0, y + item->height() - p->height(), most));
            return;
        }
    }
    // Waits until the item has come into the window (the stack stands on a
    // newly shown page), then clicks its centre.
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton) { clickAt(item, -1, button); }
    // x: where across the item to click; -1 for its centre.
    void clickAt(QQuickItem* item, qreal x, Qt::MouseButton button = Qt::LeftButton)
    {
        // A menu that has just opened has not laid out its entries until the
        // next frame polishes its list: measured before that, an entry's
        // place is stale and the click lands on another entry.
        if (!nextFrame())
            return;
        const QRectF inside(0, 0, window->width(), window->height());
        if (!QTest::qWaitFor([&] { return !inTransition(item) && inside.contains(sceneRect(item).center()); },
                             kSettleMs)) {
            // A click now would land on whatever lies there instead.
            QTest::qFail(qPrintable(QStringLiteral("%1 stays outside the window").arg(item->objectName())), __FILE__,
                         __LINE__);
            return;
        }
        const QRectF rect = sceneRect(item);
        click(QPointF(x < 0 ? rect.center().x() : rect.left() + x, rect.center().y()), button);
    }

    // A picture of the window, kept beside the test as an artefact. It is
    // read back from the screen: the software renderer draws into the
    // window's backing store, which the offscreen screen can grab (the
    // window's own grab gives nothing on that platform).
    // Waits until the window has drawn a frame, which polishes every item
    // first. A shown window draws one whenever asked: none within the bound
    // fails the test, as what follows would read a stale window.
    bool nextFrame()
    {
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        window->update();
        if (frames.wait(kSettleMs))
            return true;
        QTest::qFail("the window drew no frame", __FILE__, __LINE__);
        return false;
    }

    QImage grab(const QString& artefactName)
    {
        nextFrame();
        QImage image = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // The pictures are kept as the test's artefacts: one that cannot be
        // written fails the test.
        if (!artefactName.isEmpty() && !image.save(QDir::current().filePath(artefactName)))
            QTest::qFail(qPrintable(QStringLiteral("screenshot %1 not saved").arg(artefactName)), __FILE__, __LINE__);
        return image;
    }
};

// Whether a pixel is near the given colour (anti-aliasing and blending aside).
inline bool near(QRgb pixel, QColor want, int tolerance = 12)
{
    return qAbs(qRed(pixel) - want.red()) <= tolerance && qAbs(qGreen(pixel) - want.green()) <= tolerance
           && qAbs(qBlue(pixel) - want.blue()) <= tolerance;
}
