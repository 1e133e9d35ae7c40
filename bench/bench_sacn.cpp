#include "SacnSources.h"

#include <benchmark/benchmark.h>

#include <cstring>

// The sACN input's choice of source, per packet on the engine thread, at
// 10,000 packets a second: the owner's packets against a flood with a new
// source (CID) in every packet. Once the universe holds its bound of
// sources, a packet of the flood costs about what one of the owner's does.
static void SacnOneSource(benchmark::State& state)
{
    SacnSources sources;
    const QByteArray cid(16, 'a');
    qint64 packets = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sources.Take(1, cid, 100, false, ++packets / 10));
}
BENCHMARK(SacnOneSource);

static void SacnNewSourceEachPacket(benchmark::State& state)
{
    SacnSources sources;
    const QByteArray owner(16, 'a');
    sources.Take(1, owner, 100, false, 0);
    QByteArray cid(16, 'f');
    qint64 packets = 0;
    quint32 next = 0;
    for (auto _ : state) {
        ++next;
        std::memcpy(cid.data(), &next, sizeof next);
        benchmark::DoNotOptimize(sources.Take(1, cid, 100, false, ++packets / 10));
    }
}
BENCHMARK(SacnNewSourceEachPacket);

BENCHMARK_MAIN();
