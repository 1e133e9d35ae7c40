// The whole engine tick (memory store, merge, network output, final output)
// as a share of its 40 ms budget, over the shows the console must carry:
//
//   Tick/empty                 no patch, no memories
//   Tick/empty_idle_memories   the same with 300 memories of 250 cues loaded,
//                              none raised: the cost must follow the playing
//                              work, not the show's size (the empty show is
//                              measured first in the same thread, as
//                              baseline_median_us)
//   Tick/typical               48 channels of dimmers, RGBW pars and 16-bit
//                              moving heads; 40 memories of 10 cues, 10 raised
//                              (8 cue lists with fades running, 2 chases at
//                              120 bpm); 6 shapes over 8 heads and 4
//                              animations in the live scene
//   Tick/largest               both wings, 300 memories of 250 cues, 30 raised
//                              playbacks, GO on each every 10 ticks
//   Tick/overrides             the typical show with three fading input
//                              overrides, the panic fade and Art-Net and sACN
//                              output to a socket that discards
//   Tick/idle_chases           100 chases at 120 bpm, none raised
//   Soak/typical               the typical show for 100,000 ticks with the
//                              playbacks moving; memory at start and end,
//                              after a warm-up of one whole turn of the
//                              show (52,000 ticks). mallinfo counts
//                              malloc's per-thread cache of freed blocks
//                              as in use: run it with
//                              GLIBC_TUNABLES=glibc.malloc.tcache_count=0
//                              (run-all.sh does) for the heap the program
//                              holds
//
// The ticks run in a thread of their own, as the console's engine thread
// does, so that what the tick hands to the GUI thread is queued and counted
// (gui_events_per_s), not run inside the tick. Each case reports the median,
// p99 and maximum tick in µs of the engine thread's CPU time (what the tick
// costs, however busy the machine is) and the median and p99 as a share of
// 40 ms, and the median and p99 of its wall time beside them.
//
//   bench_tick [--quick] [--ticks=N] [--soak-ticks=N] [google benchmark flags]
// --quick runs a few ticks of smaller shows (the suite's smoke run);
// --ticks sets the measured ticks of each case (default 5000), --soak-ticks
// those of the soak (default 100,000).
#include "EngineRig.h"
#include "FakeWings.h"
#include "FinalOutput.h"
#include "FixtureCtrl.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Merger.h"
#include "PatchRig.h"
#include "PatchStore.h"
#include "RtThread.h"
#include "Scene.h"
#include "StreamingHost.h"
#include "Streaming.h"
#include "TestSandbox.h"

#include "DatagramSocket.h"
#include "IntervalTimer.h"
#include "NetAddressEntry.h"
#include "StreamIo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr double cBudgetUs = 40000.0;
// Ticks handed to the engine thread at once; the GUI thread then takes what
// they queued, as it does many times a second on the console.
constexpr int cChunkTicks = 25;

bool gQuick = false;
// Measured ticks of each case; --ticks=N sets them.
int gTicks = 5000;
// Ticks of the soak; --soak-ticks=N sets them.
int gSoakTicks = 100000;
// The soak's ticks between two clearings of the rig's records.
constexpr int cSoakPieceTicks = 1000;
// One whole turn of the soak's show, after which it stands as it started:
// each cue list goes through its ten cues in 800 ticks (a GO every 80), each
// fader through its moves in 500, each chase through its ten steps in 130
// (13 ticks a step at 120 bpm); the owner counts of the merger's stacks,
// sampled every 2000 ticks, repeat with this period. The soak warms up for
// one turn, so that its first sample finds every cue played and the owner
// stacks past their highest, and what is left to grow is what grows with
// show time.
constexpr int cSoakTurnTicks = 52000;

// --- The program's events -------------------------------------------------

// Counts the queued calls the GUI thread receives.
class CountingApp : public QCoreApplication
{
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++mQueuedCalls;
        return QCoreApplication::notify(receiver, event);
    }
    static long long TakeQueuedCalls()
    {
        const long long calls = mQueuedCalls;
        mQueuedCalls = 0;
        return calls;
    }

private:
    static inline std::atomic<long long> mQueuedCalls{0};
};

// --- A socket that discards ----------------------------------------------

// Every datagram goes to the discard port of loopback, so that the network
// output pays for a real send and nothing leaves the machine. A plain
// socket: the engine thread sends on it.
class DiscardSocket : public DatagramSocket
{
public:
    explicit DiscardSocket(QObject* parent)
        : DatagramSocket(parent)
        , mFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        mTo.sin_family = AF_INET;
        mTo.sin_port = htons(9);
        mTo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~DiscardSocket() override
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    bool Bind(const QHostAddress&, quint16) override { return true; }
    bool IsBound() const override { return true; }
    QAbstractSocket::SocketState State() const override { return QAbstractSocket::BoundState; }
    qint64 WriteDatagram(const QByteArray& data, const QHostAddress&, quint16) override
    {
        ::sendto(mFd, data.constData(), size_t(data.size()), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&mTo),
                 sizeof(mTo));
        return data.size();
    }
    bool HasPendingDatagrams() const override { return false; }
    QByteArray ReadDatagram(QHostAddress*) override { return QByteArray(); }
    bool JoinMulticastGroup(const QHostAddress&) override { return true; }
    bool LeaveMulticastGroup(const QHostAddress&) override { return true; }
    void SetMulticastInterface(const QHostAddress&) override {}
    QAbstractSocket::SocketError Error() const override { return QAbstractSocket::UnknownSocketError; }
    QString ErrorString() const override { return QString(); }

private:
    int mFd;
    sockaddr_in mTo{};
};

class StillTimer : public IntervalTimer
{
public:
    using IntervalTimer::IntervalTimer;
    void Start(int) override {}
    void Stop() override {}
    bool IsActive() const override { return false; }
};

class DiscardIo : public StreamIo
{
public:
    DatagramSocket* CreateSocket(QObject* parent) override { return new DiscardSocket(parent); }
    IntervalTimer* CreateTimer(QObject* parent) override { return new StillTimer(parent); }
    QList<NetAddressEntry> AddressEntries() const override
    {
        return {{QStringLiteral("eth0"), QHostAddress(QStringLiteral("2.0.0.1")),
                 QHostAddress(QStringLiteral("255.0.0.0")), QStringLiteral("02:00:00:00:00:01")}};
    }
};

// The console around Streaming: the final frame and an evacuation look.
class BenchStreamingHost : public StreamingHost
{
public:
    QByteArray FinalFrame() const override { return FinalOutput::GetInstance()->GetDmx(); }
    QByteArray PanicSnapshot() const override { return QByteArray(FinalOutput::cFrameSlots, char(77)); }
    bool IsWingConnected(int) const override { return true; }
    QString ConsoleAddress() const override { return QStringLiteral("2.0.0.1"); }
    void SetArtNetData(int, const QByteArray&) override {}
    void SetSacnData(int, const QByteArray&) override {}
    QByteArray SourceCid() const override { return QByteArray(16, '\x42'); }
};

// --- The shows ------------------------------------------------------------

const char* const cMake = "Bench";
// Dimmers, RGBW pars and moving heads with 16-bit pan and tilt and about
// twenty attributes, one third of the 48 channels each.
enum E_Type
{
    eDimmer,
    ePar,
    eHead
};
const char* const cModels[] = {"Dimmer", "RGBW Par", "Moving Head"};
const int cFootprints[] = {1, 5, 22};

bool StartLibrary()
{
    const QString rows = QStringLiteral(
        "INSERT INTO version VALUES('bench');\n"
        "INSERT INTO fixtures VALUES(1,'Bench','Dimmer'),(2,'Bench','RGBW Par'),(3,'Bench','Moving Head');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(1,'Intensity',1,-1,0,-1,-1,0),"
        "(2,'Intensity',1,-1,0,-1,-1,0),(2,'Red',2,-1,0,0,255,0),(2,'Green',3,-1,0,0,255,0),"
        "(2,'Blue',4,-1,0,0,255,0),(2,'White',5,-1,0,0,255,0),"
        "(3,'Intensity',1,-1,0,-1,-1,0),(3,'Pan',2,3,32768,-1,-1,0),(3,'Tilt',4,5,32768,-1,-1,0),"
        "(3,'Red',6,-1,0,0,255,0),(3,'Green',7,-1,0,0,255,0),(3,'Blue',8,-1,0,0,255,0),"
        "(3,'White',9,-1,0,0,255,0),(3,'Colour Wheel',10,-1,0,-1,-1,0),(3,'Gobo',11,-1,0,-1,-1,0),"
        "(3,'Gobo Rotation',12,-1,128,-1,-1,0),(3,'Prism',13,-1,0,-1,-1,0),(3,'Zoom',14,15,32768,-1,-1,0),"
        "(3,'Focus',16,-1,128,-1,-1,0),(3,'Iris',17,-1,255,-1,-1,0),(3,'Frost',18,-1,0,-1,-1,0),"
        "(3,'Shutter',19,-1,255,-1,-1,0),(3,'Speed',20,-1,0,-1,-1,0),(3,'Control',21,-1,0,-1,-1,0),"
        "(3,'Effects',22,-1,0,-1,-1,0);\n");
    return PatchRig::StartWith(rows, QString());
}

E_Type TypeOf(int ch)
{
    return E_Type(ch / 16);
}

// Dimmers and pars in universe 1, the heads in universe 2.
bool PatchTypical()
{
    QList<PatchItem> items;
    int slot = 0;
    for (int ch = 0; ch < PatchStore::cNumChannels; ++ch) {
        const E_Type type = TypeOf(ch);
        if (type == eHead && slot < 512)
            slot = 512;
        items << PatchRig::Item(ch, QLatin1String(cModels[type]), slot, slot + cFootprints[type] - 1,
                                QLatin1String(cMake));
        slot += cFootprints[type];
    }
    return gPatchStore.AddPatch(items, false);
}

// Both wings there: every channel and all 30 playbacks play.
void ConnectWings(bool on)
{
    for (int wing = 0; wing < 2; ++wing) {
        WingCtrlTest::SetConnected(wing, on);
        if (on)
            gMerger.OnWingOn(BYTE(wing));
        else
            gMerger.OnWingOff(BYTE(wing));
    }
}

// A cue as the operator records one: the given channels at a level, the
// pars and heads with a colour, the heads with a position.
Scene* MakeCue(WORD memory, int index, int channels, DWORD fadeMs)
{
    auto* cue = new Scene(memory);
    cue->SetFadeIn(fadeMs);
    cue->SetFadeOut(fadeMs);
    // Recorded cues wait at 0 until their memory plays them.
    cue->StartFade(0, 0);
    for (int i = 0; i < channels; ++i) {
        const BYTE ch = BYTE((index * 7 + i) % PatchStore::cNumChannels);
        cue->SetUsed(ch, true);
        FixtureCtrl* fixture = cue->GetFixture(ch);
        if (!fixture)
            continue;
        fixture->SetLevel(INTENSITY(65535 - (index * 997 + i * 131) % 40000), 0);
        if (TypeOf(ch) != eDimmer)
            fixture->SetColour(QColor::fromHsv((index * 37 + i * 11) % 360, 255, 255), 0, true);
        if (TypeOf(ch) == eHead)
            fixture->SetPosition(0, (index * 13 + i * 5) % 100, (index * 29 + i * 3) % 100);
    }
    return cue;
}

void AddMemory(WORD number, int cues, int channels, bool chase, DWORD fadeMs)
{
    auto* memory = new Memory(number);
    memory->SetName(QStringLiteral("Bench %1").arg(number));
    for (int i = 0; i < cues; ++i)
        memory->AppendCue(MakeCue(number, i, channels, fadeMs));
    memory->SetChase(chase && cues >= 2);
    memory->SetChaseBpm(120, false);
    memory->SetXfade(50, false);
    gMemoryStore.AddMemory(memory);
}

// The memory numbers of 300 memories over the three devices' 10 pages.
WORD MemoryNumber(int i)
{
    return WORD((i / 100) * 100 + i % 100);
}

// The largest show's cues: a quarter of the channels each.
int LargestMemories()
{
    return gQuick ? 30 : 300;
}
int LargestCues()
{
    return gQuick ? 25 : Memory::cMaxCues;
}
constexpr int cLargestCueChannels = 12;

void LoadLargest()
{
    for (int i = 0; i < LargestMemories(); ++i)
        AddMemory(MemoryNumber(i * (300 / LargestMemories())), LargestCues(), cLargestCueChannels, false, 2000);
}

void AddLiveEffects()
{
    Scene* live = GetLiveScene();
    // Six shapes over the first eight heads.
    const int shapeChannels[6][3] = {{32, 33, -1}, {34, 35, -1}, {36, 37, -1},
                                     {38, 39, -1}, {32, 34, 36}, {33, 35, 37}};
    for (int s = 0; s < 6; ++s) {
        T_ShapeParams shape;
        shape.Type = s % 4;
        shape.Speed = 2000 + 500 * DWORD(s);
        shape.ExtX = 20;
        shape.ExtY = 15;
        shape.Spread = 50;
        shape.Active = true;
        for (int ch : shapeChannels[s]) {
            if (ch >= 0)
                shape.channels.append(char(ch));
        }
        live->AddShape(shape);
    }
    const int types[4] = {T_AnimateParams::eIntensity, T_AnimateParams::eColour, T_AnimateParams::eColour,
                          T_AnimateParams::ePosition};
    const int first[4] = {0, 16, 24, 40};
    for (int a = 0; a < 4; ++a) {
        T_AnimateParams animation;
        animation.Type = types[a];
        animation.Speed = 120;
        animation.FadeTime = 200;
        animation.Active = true;
        for (int ch = first[a]; ch < first[a] + 8; ++ch)
            animation.channels.append(char(ch));
        live->AddAnimation(animation);
    }
}

// 40 memories of 10 cues on the console's pages 1-4; on page 1, 8 cue
// lists with 3 s fades and 2 chases; all ten raised.
void LoadTypical(EngineRig& rig)
{
    PatchTypical();
    ConnectWings(true);
    for (int m = 0; m < 40; ++m)
        AddMemory(WORD(m), 10, 16, m == 8 || m == 9, 3000);
    AddLiveEffects();
    rig.MoveFader(EngineRig::LiveMasterFader(), 65535);
    for (int slot = 0; slot < 10; ++slot)
        rig.MoveFader(EngineRig::PlayFader(slot), 65535);
}

// GO on one of the typical show's cue lists every 10 ticks: each goes on
// every 80 ticks, so that its 3 s fades keep running.
void TypicalActions(int tick)
{
    if (tick % 10 == 0)
        gMemoryStore.GetMemory(WORD((tick / 10) % 8))->Go();
}

// --- Running ticks ---------------------------------------------------------

struct T_Run
{
    // CPU time of the engine thread per tick: what the tick costs, whatever
    // else the machine runs meanwhile.
    std::vector<double> ticksUs;
    // Wall time per tick, preemption by other programs included.
    std::vector<double> wallUs;
    long long queuedCalls = 0;
};

// What the GUI thread's event loop does between two of its waits: every
// queued call and event, and the objects whose deletion was deferred.
void DrainGuiEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double ThreadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Runs ticks in one engine thread of its own, cChunkTicks at a time; between
// the chunks the GUI thread takes what was queued for it while the engine
// thread waits. before(tick) runs in the engine thread ahead of each tick,
// untimed (the operator's actions); between(done), when given, runs in the
// GUI thread after each chunk, while the engine thread waits. One thread for the whole run, as on the
// console: a new thread per chunk made every chunk's first tick pay for the
// thread's start (cold caches, Qt's data for a thread it did not start).
T_Run RunTicks(int ticks, const std::function<void(int)>& before, const std::function<void(int)>& between = nullptr)
{
    T_Run run;
    run.ticksUs.reserve(size_t(ticks));
    run.wallUs.reserve(size_t(ticks));
    CountingApp::TakeQueuedCalls();
    std::mutex mutex;
    std::condition_variable changed;
    int granted = 0;  // ticks the engine thread may run; GUI thread writes
    int finished = 0; // ticks it has run when it waits; engine thread writes
    std::thread engine([&] {
        for (int i = 0; i < ticks; ++i) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (i == granted) {
                    finished = i;
                    changed.notify_all();
                    changed.wait(lock, [&] { return granted > i; });
                }
            }
            if (before)
                before(i);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuUs();
            RtThread::GetInstance()->Tick();
            const double cpuEnd = ThreadCpuUs();
            const auto end = std::chrono::steady_clock::now();
            run.ticksUs.push_back(cpuEnd - cpuStart);
            run.wallUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        std::lock_guard<std::mutex> lock(mutex);
        finished = ticks;
        changed.notify_all();
    });
    for (int done = 0; done < ticks;) {
        const int chunk = std::min(cChunkTicks, ticks - done);
        {
            std::unique_lock<std::mutex> lock(mutex);
            granted = done + chunk;
            changed.notify_all();
            changed.wait(lock, [&] { return finished >= done + chunk; });
        }
        DrainGuiEvents();
        done += chunk;
        if (between)
            between(done);
    }
    engine.join();
    run.queuedCalls = CountingApp::TakeQueuedCalls();
    return run;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(share * double(values.size())));
    return values[index];
}

void Report(benchmark::State& state, const T_Run& run)
{
    const double median = Percentile(run.ticksUs, 0.5);
    const double p99 = Percentile(run.ticksUs, 0.99);
    const double max = run.ticksUs.empty() ? 0.0 : *std::max_element(run.ticksUs.begin(), run.ticksUs.end());
    state.counters["ticks"] = double(run.ticksUs.size());
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["max_us"] = max;
    state.counters["median_pct"] = 100.0 * median / cBudgetUs;
    state.counters["p99_pct"] = 100.0 * p99 / cBudgetUs;
    state.counters["wall_median_us"] = Percentile(run.wallUs, 0.5);
    state.counters["wall_p99_us"] = Percentile(run.wallUs, 0.99);
    const double seconds = double(run.ticksUs.size()) * cBudgetUs / 1e6;
    state.counters["gui_events_per_s"] = seconds > 0 ? double(run.queuedCalls) / seconds : 0.0;
}

int MeasuredTicks()
{
    return gQuick ? 50 : gTicks;
}
int WarmUpTicks()
{
    return gQuick ? 10 : 250;
}

// A measured run: its CPU time as the iteration's time, and its figures.
void ReportRun(benchmark::State& state, const T_Run& run)
{
    double total = 0;
    for (double us : run.ticksUs)
        total += us;
    state.SetIterationTime(total / 1e6);
    Report(state, run);
}

// What every case leaves behind for the next: no live levels, no wings.
void EndCase()
{
    GetLiveScene()->Clear(false);
    ConnectWings(false);
}

// One case: set up, warm up, measure, tear down.
void TickCase(benchmark::State& state, const std::function<void(EngineRig&)>& load,
              const std::function<void(int)>& actions)
{
    EngineRig rig;
    load(rig);
    RunTicks(WarmUpTicks(), actions);
    rig.ClearRecords();
    for (auto _ : state)
        ReportRun(state, RunTicks(MeasuredTicks(), actions));
    EndCase();
}

void TickEmpty(benchmark::State& state)
{
    TickCase(state, [](EngineRig&) {}, nullptr);
}

// The empty show, then the same with 300 idle memories loaded, in one
// engine thread: what idle memories cost is a fraction of a microsecond,
// less than a fresh thread's placement moves an empty tick between runs.
// Reports the loaded ticks, with the empty ones' median as the baseline.
void TickEmptyIdleMemories(benchmark::State& state)
{
    EngineRig rig;
    for (auto _ : state) {
        const int part = WarmUpTicks() + MeasuredTicks();
        int loadedAt = -1;
        const T_Run run = RunTicks(2 * part, nullptr, [&loadedAt, part](int done) {
            if (loadedAt < 0 && done >= part) {
                LoadLargest();
                loadedAt = done;
            }
        });
        const auto measured = [&run](int from, int to) {
            T_Run kept;
            kept.ticksUs.assign(run.ticksUs.begin() + from, run.ticksUs.begin() + to);
            kept.wallUs.assign(run.wallUs.begin() + from, run.wallUs.begin() + to);
            return kept;
        };
        const int end = int(run.ticksUs.size());
        T_Run loaded = measured(std::min(end, loadedAt + WarmUpTicks()), end);
        loaded.queuedCalls = run.queuedCalls;
        const T_Run empty = measured(WarmUpTicks(), loadedAt);
        ReportRun(state, loaded);
        state.counters["baseline_median_us"] = Percentile(empty.ticksUs, 0.5);
    }
    EndCase();
}

void TickTypical(benchmark::State& state)
{
    TickCase(state, LoadTypical, TypicalActions);
}

void TickLargest(benchmark::State& state)
{
    TickCase(
        state,
        [](EngineRig& rig) {
            PatchTypical();
            ConnectWings(true);
            LoadLargest();
            for (int slot = 0; slot < MemoryStore::cNumSlots; ++slot)
                rig.MoveFader(EngineRig::PlayFader(slot), 65535);
        },
        [](int tick) {
            if (tick % 10 != 0)
                return;
            for (int slot = 0; slot < MemoryStore::cNumSlots; ++slot) {
                if (Memory* memory = gMemoryStore.GetMemory(gMemoryStore.SlotToMemory(BYTE(slot))))
                    memory->Go();
            }
        });
}

void TickOverrides(benchmark::State& state)
{
    BenchStreamingHost host;
    DiscardIo io;
    Streaming streaming(&host, &io);
    streaming.OnArtNetOutUni(0, 1, 2);
    streaming.OnStartArtNetOut();
    streaming.OnStartSACNOut();
    const auto connection = QObject::connect(RtThread::GetInstance(), &RtThread::RtTick, &streaming,
                                             &Streaming::OnRtTick, Qt::DirectConnection);
    FinalOutput* output = FinalOutput::GetInstance();
    const QByteArray universe(FinalOutput::cUniverseSlots, char(200));
    TickCase(state, LoadTypical, [&](int tick) {
        TypicalActions(tick);
        // Every 50 ticks the three overrides fade in, then out; the panic
        // fade turns at the same pace, so that something always fades.
        const int phase = tick % 50;
        if (phase == 0) {
            for (int u = 0; u < FinalOutput::cNumUniverses; ++u)
                output->SetArtNetData(u, universe);
            streaming.OnSetPanicMode(tick % 100 == 0);
        } else if (phase == 25) {
            for (int u = 0; u < FinalOutput::cNumUniverses; ++u)
                output->TimeOut(u);
        }
    });
    QObject::disconnect(connection);
    output->Reset();
}

void TickIdleChases(benchmark::State& state)
{
    TickCase(
        state,
        [](EngineRig&) {
            PatchTypical();
            for (int m = 0; m < 100; ++m)
                AddMemory(WORD(m), 4, 8, true, 0);
        },
        nullptr);
}

// --- The soak --------------------------------------------------------------

long long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

long long HeapInUseBytes()
{
    return (long long)(mallinfo2().uordblks);
}

// Scenes on the merger's owner stacks, over every channel's intensity,
// colour, position and attribute stacks: what the merge walks each tick.
long long MergerOwners()
{
    long long owners = 0;
    for (int ch = 0; ch < Merger::cNumChannels; ++ch) {
        for (int category : {Merger::eIntensity, Merger::eColour, Merger::ePosition})
            owners += gMerger.Stack(BYTE(ch), category).size();
        if (const FixtureCtrl* fixture = GetLiveScene()->GetFixture(BYTE(ch))) {
            for (const T_Attribute& attribute : fixture->GetAttributes())
                owners += gMerger.AttributeStack(BYTE(ch), attribute.name).size();
        }
    }
    return owners;
}

// One memory sample: taken between chunks of ticks, once the GUI thread has
// taken everything queued for it (RunTicks ends so) and malloc has given
// back what it could.
struct T_MemorySample
{
    long long residentKb;
    long long heapBytes;
    long long owners;
};

T_MemorySample SampleMemory()
{
    DrainGuiEvents();
    malloc_trim(0);
    return {ResidentKb(), HeapInUseBytes(), MergerOwners()};
}

void SoakTypical(benchmark::State& state)
{
    const int ticks = gQuick ? 500 : gSoakTicks;
    EngineRig rig;
    LoadTypical(rig);
    // The playbacks move: every 25 ticks one fader goes down or up again.
    const auto actions = [&rig](int tick) {
        TypicalActions(tick);
        if (tick % 25 == 0) {
            const int slot = (tick / 25) % 10;
            rig.MoveFader(EngineRig::PlayFader(slot), (tick / 250) % 2 ? 65535 : 20000);
        }
    };
    // Runs ticks in pieces, so that the rig's records of scene changes stay
    // small; into, when given, gets each tick's times from its own start.
    const auto run = [&](int count, T_Run* into) {
        for (int done = 0; done < count; done += cSoakPieceTicks) {
            const T_Run part =
                RunTicks(std::min(cSoakPieceTicks, count - done), [&](int tick) { actions(done + tick); });
            rig.ClearRecords();
            if (!into)
                continue;
            std::copy(part.ticksUs.begin(), part.ticksUs.end(), into->ticksUs.begin() + done);
            std::copy(part.wallUs.begin(), part.wallUs.end(), into->wallUs.begin() + done);
            into->queuedCalls += part.queuedCalls;
        }
    };
    run(gQuick ? WarmUpTicks() : cSoakTurnTicks, nullptr);
    for (auto _ : state) {
        // The soak's own records of every tick are made and written to in
        // full before the first sample, so that they are not counted as the
        // console's growth (100,000 ticks of two doubles are 1.6 MB).
        T_Run all;
        all.ticksUs.assign(size_t(ticks), 0.0);
        all.wallUs.assign(size_t(ticks), 0.0);
        const T_MemorySample start = SampleMemory();
        run(ticks, &all);
        const T_MemorySample end = SampleMemory();
        ReportRun(state, all);
        state.counters["rss_start_kb"] = double(start.residentKb);
        state.counters["rss_end_kb"] = double(end.residentKb);
        state.counters["heap_start_kb"] = double(start.heapBytes) / 1024.0;
        state.counters["heap_end_kb"] = double(end.heapBytes) / 1024.0;
        state.counters["owners_start"] = double(start.owners);
        state.counters["owners_end"] = double(end.owners);
    }
    EndCase();
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            gQuick = true;
        else if (std::strncmp(argv[i], "--ticks=", 8) == 0)
            gTicks = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--soak-ticks=", 13) == 0)
            gSoakTicks = std::max(1, std::atoi(argv[i] + 13));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    args.push_back(nullptr);

    TestSandbox sandbox;
    CountingApp app(count, args.data());
    if (!StartLibrary()) {
        fprintf(stderr, "bench_tick: the fixture library could not be written\n");
        return 1;
    }
    const auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    add("Tick/empty", TickEmpty);
    add("Tick/empty_idle_memories", TickEmptyIdleMemories);
    add("Tick/typical", TickTypical);
    add("Tick/largest", TickLargest);
    add("Tick/overrides", TickOverrides);
    add("Tick/idle_chases", TickIdleChases);
    add("Soak/typical", SoakTypical);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PatchRig::Stop();
    return 0;
}
