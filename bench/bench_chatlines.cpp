// Building and keeping lobby chat lines: 10,000 prepared lines appended to
// the lobby chat (plain text, and text carrying the picture markup of many
// emoticons), reported as lines per second; and the cost of the trim, the
// one line in eleven that drops the oldest lines and hands the page the
// whole remaining chat, beside an ordinary line, measured in the same run.

#include "benchmain.h"
#include "chatlists.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

constexpr int kLines = 10000;

// The text as the lobby window hands it over: trimmed, angle brackets of
// the sender replaced, emoticon pictures in place.
QStringList preparedTexts(bool emoticons)
{
    QStringList texts;
    texts.reserve(64);
    for (int i = 0; i < 64; ++i) {
        QString text = QStringLiteral("good game everyone, table %1 is open &lt;come&gt; and play").arg(i);
        if (emoticons) {
            text.clear();
            for (int e = 0; e < 20; ++e)
                text += QStringLiteral("<img src=\"qrc:/%1.png\" width=\"24\" /> gg ").arg(10001 + (i * 20 + e) % 1969);
        }
        texts << text;
    }
    return texts;
}

ChatLineSource lobbySettings()
{
    ChatLineSource source;
    // Size index 2, senders' colours and fonts shown: the fullest line.
    source.chatOptions = [] { return uint16_t(0x0C02); };
    source.ownFontKey = [] { return 0x800000FFu; };
    source.permits = [] { return 0u; };
    return source;
}

void addLine(lobbyChatList& chat, const QString& text, int n)
{
    benchmark::DoNotOptimize(chat.addtoLobbyChatList(1000u + unsigned(n % 50), "SomeMember", text,
                                                     0x03FF8000u, int16_t(n % 300), 1767225600 + n, false));
}

void BM_AppendLobbyLines(benchmark::State& state)
{
    const QStringList texts = preparedTexts(state.range(0) != 0);
    for (auto _ : state) {
        lobbyChatList chat;
        chat.setSource(lobbySettings());
        for (int n = 0; n < kLines; ++n)
            addLine(chat, texts.at(n % texts.size()), n);
        benchmark::DoNotOptimize(chat.getLobbyChatLineCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    state.SetLabel(state.range(0) ? "20 emoticon pictures a line" : "plain text");
}

// One line added to a chat in steady use, timed alone: an ordinary line
// (the chat holds 90 to 99 lines before it), or the trimming line (it holds
// 100: 11 lines go and the 90 left are joined for the page). The lines
// between two timed ones are added untimed.
void BM_OneLine(benchmark::State& state)
{
    const bool trim = state.range(0) != 0;
    const QStringList texts = preparedTexts(state.range(1) != 0);
    lobbyChatList chat;
    chat.setSource(lobbySettings());
    int n = 0;
    for (auto _ : state) {
        if (trim) {
            while (chat.getLobbyChatLineCount() < lobbyChatList::kMaxLines)
                addLine(chat, texts.at(n % texts.size()), n), ++n;
        } else if (chat.getLobbyChatLineCount() == lobbyChatList::kMaxLines) {
            addLine(chat, texts.at(n % texts.size()), n), ++n;
        }
        const auto start = std::chrono::steady_clock::now();
        addLine(chat, texts.at(n % texts.size()), n);
        const auto end = std::chrono::steady_clock::now();
        ++n;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetLabel(std::string(trim ? "trimming line" : "ordinary line") +
                   (state.range(1) ? ", 20 emoticon pictures a line" : ", plain text"));
}

} // namespace

BENCHMARK(BM_AppendLobbyLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLine)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runCases(argc, argv);
}
