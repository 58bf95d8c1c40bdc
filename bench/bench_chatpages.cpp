// One chat line joining a long conversation on the real pages: the private
// chat page and the game page, in the real main window over the real
// windows, loaded and wired as start-up does it, shown on the offscreen
// platform and drawn in software. A case times one line handed to the main
// page's root function as the windows hand it (addChat for a private chat,
// addTextToTable for a table), until the window has drawn the frame that
// shows it: the page taking the line, its chat list reading it, laying out
// and placing its rows, and the frame. The chat holds 100, 1,000 or 10,000
// lines before it; the cost of a line should not grow with them.

#include "benchmain.h"
#include "chattracker.h"
#include "quickitems.h"
#include "zanhandleurl.h"
#include "zanimageprovider.h"
#include "zanmobilefriends.h"
#include "zanmobilelobby.h"
#include "zan_settings.h"
#include "zansiteindex.h"
#include "zanstartup.h"
#include "zantableindex.h"

#include <QApplication>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

enum Page { PrivateChat = 0, TableChat = 1 };

constexpr int kTable = 7;
const QVariantList kAnnValues{11, 16, 0, 3};
const QVariantList kOwnValues{1, 16, 0, 3, 0};
// Lines are timed in rounds of this many; the chat goes back to the lines
// it held before each round, untimed, so that it stays at its size.
constexpr int kRound = 25;

// A line as the line builder makes it: the delimiter, the sender's picture,
// his name, a text with an emoticon picture.
QString chatLine(int n)
{
    ChatLineParts parts;
    parts.nameMarkup = QStringLiteral("<b>ann</b>");
    parts.text = QStringLiteral("good game everyone <img src=\"qrc:/10001.png\" width=\"24\" height=\"24\"> "
                                "see you at table %1, line %2")
                     .arg(n % 300)
                     .arg(n);
    parts.picture = 3;
    parts.senderKey = 0x00AA0000u;
    parts.time = 1767225600 + n;
    return ChatTracker::buildChatLine(parts, 0x0C02, 0x800000FFu);
}

// The program's windows and the main page over them, as start-up makes
// them, with the window shown.
class Program
{
public:
    ZANImageProvider* provider = new ZANImageProvider; // the engine frees it
    ZANTableIndex model{2};
    ZANMobileFriends friends;
    ZANMobileLobby lobby;
    ZANSiteIndex siteModel{&settings, QUrl(QStringLiteral("http://127.0.0.1:1/"))};
    ZANHandleURL urlHandler;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QObject* root = nullptr;

    bool load()
    {
        model.connectMobileLobby(&lobby);
        model.connectFriendsList(&friends);
        lobby.setLobbyTables(&model);
        ZANPageObjects objects;
        objects.tableModel = &model;
        objects.lobby = &lobby;
        objects.friends = &friends;
        objects.siteModel = &siteModel;
        objects.urlHandler = &urlHandler;
        objects.gameImages = provider;
        exposeToPages(engine, objects);
        engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
        if (engine.rootObjects().isEmpty())
            return false;
        root = engine.rootObjects().first();
        window = qobject_cast<QQuickWindow*>(root);
        if (!window)
            return false;
        attachMainPage(*root, objects, QUrl(QStringLiteral("http://127.0.0.1:1/")));
        window->resize(900, 700);
        window->show();
        return nextFrame();
    }

    QVariant call(const char* function, const QVariantList& args)
    {
        QVariant result;
        QGenericArgument a[6];
        for (int i = 0; i < args.size() && i < 6; ++i)
            a[i] = Q_ARG(QVariant, args[i]);
        QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2], a[3], a[4], a[5]);
        return result;
    }

    // Waits for the window to draw a frame: it polishes every item first.
    bool nextFrame()
    {
        QEventLoop loop;
        bool drawn = false;
        const auto frame = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
            drawn = true;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
        QObject::disconnect(frame);
        return drawn;
    }

    QQuickItem* topPage() const
    {
        QQuickItem* stack = findQuickItem(window->contentItem(), QStringLiteral("stackView"));
        QQuickItem* page = nullptr;
        if (stack)
            QMetaObject::invokeMethod(stack, "itemAt", Q_RETURN_ARG(QQuickItem*, page),
                                      Q_ARG(int, stack->property("count").toInt() - 1));
        return page;
    }
};

Program* program = nullptr;

// The page of the case's kind, shown, holding `lines` lines set at once.
QQuickItem* openPage(Page kind, int lines)
{
    QString text;
    for (int n = 0; n < lines; ++n)
        text += (kind == PrivateChat ? QStringLiteral("\n") : QString()) + chatLine(n);
    QQuickItem* page = nullptr;
    if (kind == PrivateChat) {
        program->call("createChatObject", {QStringLiteral("ann"), 11, 0, kAnnValues, kOwnValues});
        page = program->topPage();
    } else {
        program->call("createTableObject", {733, 472, kTable});
        program->call("moveToGame", {kTable});
        page = program->topPage();
        // The chat takes the page, as on a machine whose chat is shown.
        if (page)
            page->setProperty("gameHidden", true);
    }
    if (page)
        page->setProperty("bodyTextText", text);
    return page;
}

void closePage(Page kind)
{
    if (kind == PrivateChat)
        program->call("closeChat", {11, 0});
    else
        program->call("removeTableObject", {kTable});
}

void BM_OneLineJoins(benchmark::State& state)
{
    const auto kind = Page(state.range(0));
    const int before = int(state.range(1));
    QQuickItem* page = openPage(kind, before);
    QQuickItem* chat = page ? findQuickItem(page, QStringLiteral("chatText")) : nullptr;
    if (!chat || chat->property("count").toInt() != before || !program->nextFrame()) {
        state.SkipWithError("the page did not show the chat it was given");
        closePage(kind);
        return;
    }
    const QString held = page->property("bodyTextText").toString();
    int n = before;
    int inRound = 0;
    for (auto _ : state) {
        if (inRound == kRound) {
            page->setProperty("bodyTextText", held);
            inRound = 0;
            if (!program->nextFrame()) {
                state.SkipWithError("the window drew no frame");
                break;
            }
        }
        const int count = chat->property("count").toInt();
        const QString line = chatLine(n);
        const auto start = std::chrono::steady_clock::now();
        if (kind == PrivateChat)
            program->call("addChat", {QStringLiteral("<b>ann</b>"), 11, 0, kAnnValues, kOwnValues, line});
        else
            program->call("addTextToTable", {kTable, line});
        const bool drawn = program->nextFrame();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        ++n;
        ++inRound;
        // The line is the list's newest row, laid out and in view.
        QVariant newest;
        QMetaObject::invokeMethod(chat, "lineAt", Q_RETURN_ARG(QVariant, newest), Q_ARG(QVariant, count));
        QQuickItem* row = listRowAt(chat, count);
        const qreal bottom = row ? row->mapToItem(chat, QPointF(0, row->height())).y() : -1;
        if (!drawn || chat->property("count").toInt() != count + 1
            || !newest.toString().contains(QStringLiteral("line %1</span>").arg(n - 1)) || !row || bottom < 0
            || bottom > chat->height()) {
            state.SkipWithError("the line is not the chat's newest row in view");
            break;
        }
    }
    state.SetLabel(std::string(kind == PrivateChat ? "private chat page" : "game page") + ", "
                   + std::to_string(before) + " lines before");
    closePage(kind);
    program->nextFrame();
}

} // namespace

BENCHMARK(BM_OneLineJoins)
    ->ArgsProduct({{PrivateChat, TableChat}, {100, 1000, 10000}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    bench::useHeadlessPlatform();
    // A frame as soon as it is asked for, not after the platform's idle
    // time: the case times the work, not the wait.
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    // The windows keep settings, data and the compiled pages: in a folder of
    // the run's own, so no other build's compiled page is run.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    Program made;
    if (!made.load()) {
        fprintf(stderr, "the main page did not load\n");
        return 1;
    }
    program = &made;
    return bench::runCases(argc, argv);
}
