// What a show costs the console as it is loaded: a show of 8 MB, the most
// the show transfer takes, holding one cue name of almost all of it, against
// a show of the same memories with ordinary names. For each: the time the
// GUI thread is held by the load (Show::Init), the time the engine tick is
// paused meanwhile (no frame goes out, Art-Net and sACN included), measured
// from a thread that watches the engine's paused flag, and the resident
// memory the load takes beyond what the process had before it (the peak,
// from the kernel's high-water mark reset before each load, freed memory
// given back to the system first). Then what the first page to show the
// loaded cue costs the GUI thread: the playbacks of the Home page built and
// painted over the loaded show. And a show replacing one that plays, with
// the engine thread running: a 60-memory show and the largest show the
// transfer takes over a 48-fixture show, the longest gap between ticks; and
// what the operator meets right after the swap: a playback raised and its GO
// pressed the moment the engine runs the new show (from another thread, as
// the surface's input arrives), counted in ticks from the swap to its first
// change on the output and to the first step of the shape its cue runs.
//
// Targets (bench/REPORT.md): memory under a few times the show's size, the
// tick paused for at most two ticks (80 ms), the GUI thread held for at most
// 200 ms.
#include "EngineRig.h"
#include "FinalOutput.h"
#include "FreeMemory.h"
#include "HwApi.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryWidget.h"
#include "Paths.h"
#include "RigBenchMain.h"
#include "RtThread.h"
#include "Scene.h"
#include "Show.h"
#include "ShowFileCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace
{
EngineRig* gRig = nullptr;
const qint64 cShowBytes = 8 * 1024 * 1024;

// A kilobyte figure of /proc/self/status ("VmHWM", "VmRSS").
qint64 StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resets the peak resident size to the present one.
void ResetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0)
        return;
    if (::write(fd, "5", 1) != 1)
        std::fprintf(stderr, "bench_showload: the peak resident size cannot be reset\n");
    ::close(fd);
}

// A show of 20 memories of 4 cues on 8 dimmers, saved by the console; with
// longName, one cue's name fills the file up to 8 MB.
QString MakeShow(bool longName)
{
    gRig->Reset();
    for (int ch = 0; ch < 8; ++ch)
        gRig->Patch(ch, EngineRig::eDimmer, ch);
    QString ini;
    for (int m = 0; m < 20; ++m) {
        ini += QStringLiteral("[Memory%1]\nName=Look %1\nIsChase=false\nNumScenes=4\n").arg(m);
        for (int c = 0; c < 4; ++c) {
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue %2\nFadeIn=1000\n").arg(m).arg(c);
            for (int ch = 1; ch <= 8; ++ch)
                ini += QStringLiteral("Channel%1_Level=%2\n").arg(ch).arg((m * 977 + c * 131 + ch * 17) % 65536);
        }
    }
    gRig->LoadShow(ini);
    const QString path = ShowsPath() + (longName ? QStringLiteral("long.kvt") : QStringLiteral("plain.kvt"));
    QString written = path;
    {
        Show writer{QString()};
        writer.Save(written);
    }
    if (longName) {
        // The name takes what the rest of the show leaves of 8 MB.
        const qint64 rest = QFileInfo(path).size();
        gMemoryStore.GetMemory(0)->GetScene(0)->SetName(QString(int(cShowBytes - rest - 16), QLatin1Char('N')));
        Show writer{QString()};
        QString again = path;
        writer.Save(again);
    }
    return path;
}

void LoadShow(benchmark::State& state, bool longName)
{
    const QString path = MakeShow(longName);
    const qint64 bytes = QFileInfo(path).size();
    std::atomic<bool> watching{true};
    std::atomic<qint64> pausedNs{0};
    std::atomic<qint64> longestPauseNs{0};
    // Watches the engine's paused flag as the engine thread would see it.
    std::thread watcher([&] {
        using Clock = std::chrono::steady_clock;
        bool paused = false;
        Clock::time_point since;
        while (watching) {
            const bool now = RtThread::GetInstance()->mPaused;
            if (now && !paused)
                since = Clock::now();
            if (!now && paused) {
                const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count();
                pausedNs += ns;
                if (ns > longestPauseNs)
                    longestPauseNs = ns;
            }
            paused = now;
            std::this_thread::yield();
        }
    });
    qint64 peakKb = 0;
    int loads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        FreeMemory::ReturnToSystem();
        const qint64 before = StatusKb("VmRSS:");
        ResetPeak();
        state.ResumeTiming();
        {
            Show show(path);
            benchmark::DoNotOptimize(show.Init());
        }
        state.PauseTiming();
        peakKb = std::max(peakKb, StatusKb("VmHWM:") - before);
        ++loads;
        state.ResumeTiming();
    }
    watching = false;
    watcher.join();
    Show::SetStageHookForTest({});
    state.counters["show_MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_extra_MB"] = double(peakKb) / 1024;
    state.counters["peak_per_show_byte"] = double(peakKb) * 1024 / double(bytes);
    state.counters["paused_ms"] = loads ? double(pausedNs) / 1e6 / loads : 0;
    state.counters["longest_pause_ms"] = double(longestPauseNs) / 1e6;
}

// The Home page's ten playbacks built and painted over the loaded show, the
// first of them showing the long cue's name.
void ShowPlaybacks(benchmark::State& state, bool longName)
{
    const QString path = MakeShow(longName);
    {
        Show show(path);
        show.Init();
    }
    QCoreApplication::processEvents();
    FreeMemory::ReturnToSystem();
    const qint64 before = StatusKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        QWidget window;
        window.resize(800, 480);
        for (int i = 0; i < MemoryWidget::cNumSlots; ++i) {
            auto* slot = new MemoryWidget(&window);
            slot->SetIndex(BYTE(i));
            slot->Refresh(eSurface);
        }
        benchmark::DoNotOptimize(window.grab());
    }
    state.counters["peak_extra_MB"] = double(StatusKb("VmHWM:") - before) / 1024;
}

// The check whether a show is whole, as the transfer makes it of a received
// show and every load of the file it reads.
void CheckWhole(benchmark::State& state, bool longName)
{
    const QString path = MakeShow(longName);
    const qint64 bytes = QFileInfo(path).size();
    QCoreApplication::processEvents();
    FreeMemory::ReturnToSystem();
    const qint64 before = StatusKb("VmRSS:");
    ResetPeak();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShowFileCheck::IsWhole(path, bytes));
    state.counters["peak_extra_MB"] = double(StatusKb("VmHWM:") - before) / 1024;
}

// A show on 48 fixtures (16 spots, 16 RGB pars, 16 dimmers at their own
// addresses), saved by the console: cueCount cues spread over memoryCount
// memories, each cue setting channels 1..cueChannels (colour, position and
// attributes as the console writes them), memory 0 a chase; cue 1 of memory
// 1 runs an ellipse on the spot of channel 1, and channel 24 (an RGB par
// the surface's own faders reach without a wing) is at full in memory 1's
// cues and dark in every other.
const int cGoChannel = 24;
// Its intensity: after 16 spots of 9 slots and 7 pars of 4.
const int cGoSlot = 16 * 9 + 7 * 4;

QString MakeRigShow(const QString& name, int memoryCount, int cueCount, int cueChannels)
{
    gRig->Reset();
    int slot = 0;
    for (int ch = 0; ch < 48; ++ch) {
        const EngineRig::E_Fixture type = ch < 16   ? EngineRig::eSpot
                                          : ch < 32 ? EngineRig::eRgbPar
                                                    : EngineRig::eDimmer;
        gRig->Patch(ch, type, slot);
        slot += type == EngineRig::eSpot ? 9 : type == EngineRig::eRgbPar ? 4 : 1;
    }
    QString ini;
    for (int m = 0; m < memoryCount; ++m) {
        const int cues = cueCount / memoryCount + (m < cueCount % memoryCount ? 1 : 0);
        ini += QStringLiteral("[Memory%1]\nName=Look %1\nIsChase=%2\nChaseBpm=120\nNumScenes=%3\n")
                   .arg(m)
                   .arg(m == 0 ? QStringLiteral("true") : QStringLiteral("false"))
                   .arg(cues);
        for (int c = 0; c < cues; ++c) {
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue %2\nFadeIn=1000\n").arg(m).arg(c);
            for (int ch = 1; ch <= cueChannels; ++ch) {
                const int level = ch == cGoChannel ? (m == 1 ? 65535 : 0)
                                                   : 100 + (m * 977 + c * 131 + ch * 17) % 65400;
                ini += QStringLiteral("Channel%1_Level=%2\n").arg(ch).arg(level);
            }
            if (m == 1 && c == 1)
                ini += QStringLiteral("NumShapes=1\nShape0_Type=0\nShape0_Speed=800\nShape0_ExtX=30\nShape0_ExtY=30\n"
                                      "Shape0_Active=true\nShape0_NumCh=1\nShape0_Channel0=0\n"
                                      "Shape0_Channel0_value=@Point(50 50)\n");
        }
    }
    gRig->LoadShow(ini);
    QString path = ShowsPath() + name;
    Show writer{QString()};
    writer.Save(path);
    return path;
}

// The tick as the stage sees it while a show replaces one that plays: the
// engine thread runs (a network output expects a frame every tick, so it
// never rests), the loaded 48-fixture show's chase runs on playback 1, and
// the new show is loaded over it. Measured: the longest time the tick
// counter stood still (no frame anywhere), the longest time the paused flag
// was set, the GUI thread's time in the load, and the peak memory of the
// load.
void ReplaceShow(benchmark::State& state, int oldMemoryCount, int oldCueCount, int memoryCount, int cueCount,
                 int cueChannels)
{
    const QString oldShow = MakeRigShow(QStringLiteral("playing.kvt"), oldMemoryCount, oldCueCount, 48);
    const QString path = MakeRigShow(QStringLiteral("next.kvt"), memoryCount, cueCount, cueChannels);
    const qint64 bytes = QFileInfo(path).size();
    RtThread* engine = RtThread::GetInstance();
    engine->SetOutputQuery([] { return true; });
    engine->Start();
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> watching{true};
    std::atomic<bool> measuring{false};
    std::atomic<qint64> longestGapNs{0};
    std::atomic<qint64> longestPauseNs{0};
    // Ticks from the swap (the engine running again) to the playback's first
    // change on the output and to its shape's first step; -1 until seen.
    std::atomic<int> goTicks{-1};
    std::atomic<int> effectTicks{-1};
    // The swap as the load itself marks it (the engine runs the new show
    // again): a watcher that polls the paused flag may sleep through a
    // pause of a few milliseconds on a busy machine, and then never saw
    // the swap.
    std::atomic<bool> swapped{false};
    std::atomic<quint32> swapCount{0};
    // The GUI thread's side of the load: a timer of 1 ms on it runs whenever
    // its event loop does, so the longest time between two of its turns (or
    // from the load's start to the first) is the longest the load held the
    // thread: no animation step, tap or surface input ran meanwhile. Up to
    // the swap (the engine running the new show), the stretch that holds
    // the pause included; and after it, the rest of the load, in one piece.
    // And the time from the load's start to the swap.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    const auto since = [](Clock::time_point from) {
        return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count());
    };
    Clock::time_point lastBeat;
    Clock::time_point loadStart;
    Clock::time_point swapAt;
    qint64 heldNs = 0;
    qint64 longestHeldNs = 0;
    qint64 longestAfterSwapNs = 0;
    qint64 longestToSwapNs = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        heldNs = std::max(heldNs, since(lastBeat));
        lastBeat = Clock::now();
    });
    Show::SetStageHookForTest([&] {
        if (!measuring)
            return;
        swapAt = Clock::now();
        heldNs = std::max(heldNs, since(lastBeat));
        longestToSwapNs = std::max(longestToSwapNs, since(loadStart));
        swapCount = engine->mTickCount.load();
        swapped = true;
        // The operator takes playback 2 as the new show comes: pulled down
        // to 0 (a fader takes its memory once it has been there), up, then
        // GO. The surface's reports wait in the event loop, as a board's
        // do, for the rest of the load.
        QMetaObject::invokeMethod(
            qApp,
            [] {
                for (int raw : {2000, 0, 4095}) {
                    gHwApi.OnFaderMove(EngineRig::PlayMasterFader(), raw);
                    gHwApi.OnFaderMove(EngineRig::PlayFader(1), raw);
                }
                gHwApi.OnButtonDown(HwApi::eKeyPlayFirst + 1);
                gHwApi.OnButtonUp(HwApi::eKeyPlayFirst + 1);
            },
            Qt::QueuedConnection);
    });
    std::thread watcher([&] {
        quint32 count = engine->mTickCount;
        Clock::time_point tickAt = Clock::now();
        Clock::time_point pausedAt;
        bool paused = false;
        int pan = -1;
        while (watching) {
            const Clock::time_point now = Clock::now();
            const quint32 seen = engine->mTickCount;
            const bool pausedNow = engine->mPaused;
            if (measuring) {
                if (seen != count) {
                    const qint64 gap = std::chrono::duration_cast<std::chrono::nanoseconds>(now - tickAt).count();
                    if (gap > longestGapNs)
                        longestGapNs = gap;
                }
                if (pausedNow && !paused)
                    pausedAt = now;
                if (!pausedNow && paused) {
                    const qint64 held = std::chrono::duration_cast<std::chrono::nanoseconds>(now - pausedAt).count();
                    if (held > longestPauseNs)
                        longestPauseNs = held;
                }
                if (swapped && seen != count) {
                    // The par of channel 24 is dark until memory 1 plays;
                    // the spot's pan (slot 5) moves with the shape.
                    const QByteArray frame = FinalOutput::GetInstance()->GetDmx();
                    const int ticks = int(seen - swapCount);
                    if (goTicks < 0 && frame.size() > cGoSlot && frame.at(cGoSlot) != 0) {
                        goTicks = ticks;
                        pan = quint8(frame.at(4));
                    } else if (goTicks >= 0 && effectTicks < 0) {
                        if (quint8(frame.at(4)) != pan)
                            effectTicks = ticks;
                        pan = quint8(frame.at(4));
                    }
                }
            }
            if (seen != count) {
                count = seen;
                tickAt = now;
            }
            paused = pausedNow;
            std::this_thread::yield();
        }
    });
    qint64 peakKb = 0;
    int longestGoTicks = 0;
    int longestEffectTicks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Show playing(oldShow);
            playing.Init();
        }
        // As a board reports them after a load: a fader takes its memory
        // once it has been at 0.
        for (int fader : {EngineRig::PlayMasterFader(), EngineRig::PlayFader(0), EngineRig::PlayFader(1)}) {
            gRig->MoveFader(fader, 0);
            if (fader != EngineRig::PlayFader(1))
                gRig->MoveFader(fader, 65535);
        }
        QCoreApplication::processEvents();
        goTicks = -1;
        effectTicks = -1;
        swapped = false;
        // The chase runs a while before the next show comes.
        const quint32 start = engine->mTickCount;
        while (engine->mTickCount - start < 10)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        FreeMemory::ReturnToSystem();
        const qint64 before = StatusKb("VmRSS:");
        ResetPeak();
        measuring = true;
        heldNs = 0;
        heartbeat.start();
        loadStart = lastBeat = Clock::now();
        state.ResumeTiming();
        auto next = std::make_unique<Show>(path);
        benchmark::DoNotOptimize(next->Init());
        state.PauseTiming();
        heartbeat.stop();
        longestHeldNs = std::max(longestHeldNs, heldNs);
        longestAfterSwapNs = std::max(longestAfterSwapNs, since(swapAt));
        // The console's event loop takes the operator's input; the shape's
        // first step (or 10 s) ends the measured stretch.
        const quint32 after = engine->mTickCount;
        while (effectTicks < 0 && engine->mTickCount - after < 250)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        measuring = false;
        peakKb = std::max(peakKb, StatusKb("VmHWM:") - before);
        longestGoTicks = std::max(longestGoTicks, goTicks.load());
        longestEffectTicks = std::max(longestEffectTicks, effectTicks.load());
        if (goTicks < 0 || effectTicks < 0)
            longestGoTicks = longestEffectTicks = -1;
        next.reset();
        state.ResumeTiming();
    }
    watching = false;
    watcher.join();
    Show::SetStageHookForTest({});
    engine->Stop();
    engine->SetOutputQuery(nullptr);
    state.counters["ticks_to_go"] = longestGoTicks;
    state.counters["ticks_to_effect"] = longestEffectTicks;
    state.counters["show_MB"] = double(bytes) / (1024 * 1024);
    state.counters["peak_extra_MB"] = double(peakKb) / 1024;
    state.counters["longest_tick_gap_ms"] = double(longestGapNs) / 1e6;
    state.counters["longest_pause_ms"] = double(longestPauseNs) / 1e6;
    state.counters["gui_held_to_swap_ms"] = double(longestHeldNs) / 1e6;
    state.counters["gui_held_after_swap_ms"] = double(longestAfterSwapNs) / 1e6;
    state.counters["to_swap_ms"] = double(longestToSwapNs) / 1e6;
}

// Each case with one long name and, where it tells something, with plain
// names beside it.
BENCHMARK_CAPTURE(CheckWhole, LongName, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ShowPlaybacks, AfterLongName, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(ShowPlaybacks, AfterPlainNames, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(LoadShow, WithLongName, true)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(LoadShow, WithPlainNames, false)->Unit(benchmark::kMillisecond)->Iterations(5);
// Over a playing 48-fixture show (20 memories, 80 cues): 60 memories (about
// 2 MB), and the largest show the transfer takes (157 memories, 1,173 cues,
// just under 8 MiB). And the largest show, playing, replaced by the small
// one: the old show's memories go with the load.
BENCHMARK_CAPTURE(ReplaceShow, SixtyMemories, 20, 80, 60, 300, 48)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReplaceShow, Largest, 20, 80, 157, 1173, 48)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReplaceShow, LargestReplaced, 157, 1173, 20, 80, 48)->Unit(benchmark::kMillisecond)->Iterations(3);
// The largest show replacing itself: both shows' memories at their largest.
BENCHMARK_CAPTURE(ReplaceShow, LargestOverLargest, 157, 1173, 157, 1173, 48)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    return RunRigBenchmarks(argc, argv, gRig);
}
