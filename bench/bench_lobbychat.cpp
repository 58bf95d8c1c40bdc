// Lobby chat arriving: 1,000 room lines handed to the lobby window through
// its callback, as the room connection's poll hands them, each turned into
// display text (emoticon pictures, escaping), built into a line by the lobby
// chat model and handed to the page's root function; reported as lines per
// second. Lines with emoticons beside the same lines with the emoticon
// option off, measured in the same run.

#include "benchmain.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QApplication>
#include <QObject>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 1000;

// The page's root function, as cheap as it can be: the bench measures the
// native side.
class PageRoot : public QObject
{
    Q_OBJECT

public:
    int64_t received = 0;
    Q_INVOKABLE QVariant addTextToLobby(QVariant text)
    {
        received += text.toString().size() > 0 ? 1 : 0;
        return QVariant();
    }
};

QList<QByteArray> roomLines()
{
    // What members type: a few codes among words, now and then markup.
    return {
        "good game everyone :) see you at table 12",
        "lol :d that was close :))",
        "anyone for a quick match? <3 :p",
        "gg wp ;) rematch?",
        "brb :( phone",
        "nice skunk!!! :o :o",
        "is 3/4 of the room <afk> again? :/",
        "hello all :)",
    };
}

void BM_LobbyLinesThroughCallbacks(benchmark::State& state)
{
    const bool emoticons = state.range(0) != 0;
    const QList<QByteArray> lines = roomLines();
    PageRoot root;
    ZANMobileLobby lobby;
    ZANTableIndex model(2);
    model.connectMobileLobby(&lobby);
    lobby.setLobbyTables(&model);
    lobby.setQMLInterface(&root);
    lobby.lobbyInitialized = true;
    // Size index 2, senders' colours and fonts shown, emoticons as asked.
    lobby.chatOptions = uint16_t(0x0C02 | (emoticons ? 0x10 : 0));
    char nick[] = "SomeMember";
    for (auto _ : state) {
        state.PauseTiming();
        model.lobbyChat().reset();
        state.ResumeTiming();
        for (int n = 0; n < kLines; ++n) {
            QByteArray text = lines.at(n % lines.size());
            lobby.Rcv_AddNewChat(1000u + uint32_t(n % 50), nick, text.data(), 0x03FF8000u, uint16_t(n % 300),
                                 1767225600 + n);
        }
    }
    // Each line reached the page once.
    if (root.received != int64_t(state.iterations()) * kLines)
        state.SkipWithError("the page did not get every line once");
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    state.counters["lines_per_second"] =
        benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
    state.SetLabel(emoticons ? "emoticons as pictures" : "emoticons as text");
}

} // namespace

BENCHMARK(BM_LobbyLinesThroughCallbacks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The lobby window is made, never shown.
    bench::useHeadlessPlatform();
    QApplication app(argc, argv);
    return bench::runCases(argc, argv);
}

#include "bench_lobbychat.moc"
