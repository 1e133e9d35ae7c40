// The text helpers run on every page refresh and every undo text; they must
// stay far below a frame's time even for a full 48-channel selection.
#include "ChannelList.h"
#include "TextUtils.h"

#include <benchmark/benchmark.h>

static void FormatFullSelection(benchmark::State& state)
{
    QByteArray channels;
    for (int ch = 0; ch < 48; ch += (ch % 5 == 4) ? 2 : 1)
        channels.append(static_cast<char>(ch));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatChannelList(channels));
}
BENCHMARK(FormatFullSelection);

static void ParseTypedList(benchmark::State& state)
{
    const QString text = QStringLiteral("1-5, 7, 9-12, 20-14, 24");
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseChannelList(text));
}
BENCHMARK(ParseTypedList);

static void FormatFadeTime(benchmark::State& state)
{
    unsigned int ms = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatTime(ms));
        ms = (ms + 1234) % 3600000;
    }
}
BENCHMARK(FormatFadeTime);

BENCHMARK_MAIN();
