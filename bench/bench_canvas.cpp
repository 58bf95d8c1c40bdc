// A game's frame at its smallest: one rectangle drawn on a 733 x 472 canvas
// and one UpdateScreen, 10,000 times, through the program's host. Measured
// with a game page showing the canvas (a QML Image on the provider, as the
// game page has it) and without one, so the ratio is the cost of the page's
// reload; the counters give the pictures the provider hands QML per update
// and how many canvas copies the drawing had to make because QML still held
// the picture it was handed.

#include "benchmain.h"
#include "tarrowgame.h"
#include "zangamehost.h"
#include "zanimageprovider.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTable = 1;
constexpr int kUpdates = 10000;

class CountingProvider : public ZANImageProvider
{
public:
    long long handed = 0;
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requested) override
    {
        ++handed;
        return ZANImageProvider::requestPixmap(id, size, requested);
    }
};

// The page's part that matters here: the root's imageSource and an Image
// showing this table's canvas with caching off.
const char* const kScene = R"(
import QtQuick 2.15
Item {
    property string imageSource: "image://zanGameImage/red"
    width: 733; height: 472
    function setGameSize(table, width, height) {}
    Image { source: parent.imageSource + "/1"; cache: false; width: 733; height: 472 }
}
)";

void drawAndUpdate(benchmark::State& state, bool withPage)
{
    QQmlEngine engine;
    auto* provider = new CountingProvider; // owned by the engine
    engine.addImageProvider(QStringLiteral("zanGameImage"), provider);
    std::unique_ptr<QObject> root;
    if (withPage) {
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl());
        root.reset(component.create());
        if (!root) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        provider->qmlRoot = root.get();
    }
    ZANGameHost host(provider, nullptr, {});
    TarrowGame game;
    game.setHost(&host);
    game.tableNumber = kTable;
    game.SetGameSize(733, 472);
    provider->handed = 0;

    long long copies = 0;
    unsigned seed = 12345;
    long long updates = 0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        const int x = int(seed >> 8) % 633;
        const int y = int(seed >> 20) % 412;
        game.SetForegroundColor(int(seed & 0xFFFFFF));
        // A new pixel store after the paint means it could not write in
        // place: the canvas's pixels were copied first.
        // (toImage shares the pixels; the copy is dropped before the paint.)
        const uchar* before = provider->canvases.find(kTable)->toImage().constBits();
        game.FillRectangle(x, y, 100, 60);
        copies += provider->canvases.find(kTable)->toImage().constBits() != before ? 1 : 0;
        game.UpdateScreen();
        ++updates;
    }
    state.counters["pictures_per_update"] = double(provider->handed) / double(updates);
    state.counters["canvas_copies_per_update"] = double(copies) / double(updates);
    game.setHost(nullptr);
}

void BM_RectangleAndUpdate_WithGamePage(benchmark::State& state)
{
    drawAndUpdate(state, true);
}

void BM_RectangleAndUpdate_NoPage(benchmark::State& state)
{
    drawAndUpdate(state, false);
}

BENCHMARK(BM_RectangleAndUpdate_NoPage)->Iterations(bench::rounds(kUpdates))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectangleAndUpdate_WithGamePage)->Iterations(bench::rounds(kUpdates))->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The page is never shown, only loaded.
    bench::useHeadlessPlatform();
    QGuiApplication app(argc, argv);
    return bench::runCases(argc, argv);
}
