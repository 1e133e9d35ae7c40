// The engine tick's regularity while the operator changes pages ten times a
// second, and what giving freed heap back to the system costs it. glibc's
// malloc_trim walks every arena under that arena's lock; an engine thread
// that allocates (the merge builds a frame every tick) or frees memory of
// another thread's arena in the meantime waits for the walk.
//
//   PageChanges/no_trim         nothing is given back
//   PageChanges/trim_each_page  the GUI thread gives it back after every page
//                               change (the console's way before)
//   PageChanges/trim_after_home the console's way now: only when Home hides,
//                               and by the engine thread right after a tick
//                               (RtThread::ReturnFreedMemory), so that the
//                               walk ends long before the next deadline (at
//                               once while the engine rests)
//
// The engine thread runs as in the console (RtThread::Start, 40 ms
// deadlines) over 48 moving heads with a chase, four cue lists fading and
// the live scene's effects; the GUI thread shows fifteen pages of the
// program in turn, Home every other time, ten changes a second (slides on a clock
// of their own, so that each change is whole at once). Each case reports
// the gaps between tick starts: the largest, the 99.9th and 99th
// percentiles and how many came more than 5 ms late.
//
//   bench_pagetrim [--seconds=N] [google benchmark flags]     default 30 s a case
#include "EngineRig.h"
#include "FinalOutput.h"
#include "FixtureCtrl.h"
#include "FormGeometry.h"
#include "FreeMemory.h"
#include "GuiPages.h"
#include "GuiTestFrame.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "PageIds.h"
#include "RtThread.h"
#include "Scene.h"
#include "TestAnimationClock.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopedPointer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <time.h>
#include <vector>

namespace
{
int gSeconds = 30;
EngineRig* gRig = nullptr;

qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The start of every tick, written by the engine thread into room made
// beforehand: the record itself allocates nothing.
class TickStarts
{
public:
    explicit TickStarts(int capacity)
        : mStarts(size_t(capacity), 0)
    {
    }
    void Note()
    {
        const int at = mCount.load(std::memory_order_relaxed);
        if (at < int(mStarts.size())) {
            mStarts[size_t(at)] = NowNs();
            mCount.store(at + 1, std::memory_order_release);
        }
    }
    std::vector<double> GapsMs() const
    {
        const int count = mCount.load(std::memory_order_acquire);
        std::vector<double> gaps;
        for (int i = 1; i < count; ++i)
            gaps.push_back(double(mStarts[size_t(i)] - mStarts[size_t(i - 1)]) / 1e6);
        return gaps;
    }

private:
    std::vector<qint64> mStarts;
    std::atomic<int> mCount{0};
};

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(share * double(values.size())));
    return values[at];
}

// 48 heads: a chase over all of them, four cue lists of eight with 2 s
// fades, and a position animation in the live scene.
void LoadShow()
{
    gRig->Reset();
    for (int ch = 0; ch < 48; ++ch)
        gRig->Patch(ch, EngineRig::eSpot, (ch * 9) % 1530);
    QString ini = QStringLiteral("[Memory0]\nIsChase=true\nChaseBpm=240\nXfade=50\nNumScenes=4\n");
    for (int cue = 0; cue < 4; ++cue) {
        ini += QStringLiteral("[Memory0-Cue%1]\n").arg(cue);
        for (int ch = cue; ch < 48; ch += 4)
            ini += QStringLiteral("Channel%1_Level=65535\nChannel%1_Pos=@Point(%2 %3)\n")
                       .arg(ch + 1)
                       .arg(10 + cue * 20)
                       .arg(90 - cue * 20);
    }
    for (int memory = 1; memory <= 4; ++memory) {
        ini += QStringLiteral("[Memory%1]\nNumScenes=2\n").arg(memory);
        for (int cue = 0; cue < 2; ++cue) {
            ini += QStringLiteral("[Memory%1-Cue%2]\nFadeIn=2000\nFadeOut=2000\n").arg(memory).arg(cue);
            for (int ch = (memory - 1) * 8; ch < memory * 8; ++ch)
                ini += QStringLiteral("Channel%1_Level=%2\n").arg(ch + 1).arg(cue == 0 ? 65535 : 30000);
        }
    }
    gRig->LoadShow(ini);
    gRig->MoveFader(EngineRig::LiveMasterFader(), 65535);
    for (int slot = 0; slot <= 4; ++slot)
        gRig->MoveFader(EngineRig::PlayFader(slot), 65535);
}

// How long the walks took, wherever they ran.
std::atomic<qint64> gTrimNsMax{0};
std::atomic<int> gTrims{0};

void TimedTrim()
{
    const qint64 start = NowNs();
    FreeMemory::ReturnToSystem();
    const qint64 took = NowNs() - start;
    gTrims.fetch_add(1);
    qint64 most = gTrimNsMax.load();
    while (took > most && !gTrimNsMax.compare_exchange_weak(most, took)) {
    }
}

enum E_Trim
{
    eNoTrim,
    eTrimEachPage,
    eTrimAfterHome
};

void PageChanges(benchmark::State& state)
{
    const E_Trim trim = E_Trim(state.range(0));
    LoadShow();
    // The pages an operator walks through in a show, none of which asks a
    // question on its way in.
    const QList<E_PageId> pages{eAppsPage,       eToolsPage,     eSetupPage,  eUndoPage,          eSelectPage,
                                eColourPickPage, ePanTiltPage,   eAttribPage, eClearPage,         ePatchViewPage,
                                eLiveSpeedPage,  eStreamingPage, eViewIOPage, eColourSlidersPage, eAboutPage};
    const int expected = gSeconds * 25 + 100;
    for (auto _ : state) {
        TickStarts starts(expected);
        RtThread* engine = RtThread::GetInstance();
        // A board listens: the engine ticks throughout, as on stage.
        engine->SetOutputQuery([] { return true; });
        const auto noted = QObject::connect(
            engine, &RtThread::RtTick, engine, [&starts] { starts.Note(); }, Qt::DirectConnection);
        // The Home page asks the engine to give the memory back as it
        // hides; in the other cases that request does nothing.
        engine->SetMemoryReturn(trim == eTrimAfterHome ? &TimedTrim : +[] {});
        gTrimNsMax = 0;
        gTrims = 0;
        engine->Start();
        QElapsedTimer clock;
        clock.start();
        int change = 0;
        while (clock.elapsed() < qint64(gSeconds) * 1000) {
            // Home every other time, the program's pages in turn between.
            const E_PageId next = change % 2 == 0 ? pages.at((change / 2) % pages.size()) : eHomePage;
            gGuiNavigator.GotoPage(next);
            WaitIdle();
            if (trim == eTrimEachPage)
                TimedTrim();
            ++change;
            // The rest of the tenth of a second in the event loop, as the
            // console spends it.
            const qint64 due = qint64(change) * 100;
            while (clock.elapsed() < due)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, int(due - clock.elapsed()));
        }
        engine->Stop();
        QObject::disconnect(noted);
        engine->SetOutputQuery(nullptr);
        engine->SetMemoryReturn(nullptr);
        const std::vector<double> gaps = starts.GapsMs();
        state.counters["ticks"] = double(gaps.size() + 1);
        state.counters["page_changes"] = double(change);
        state.counters["trims"] = double(gTrims.load());
        state.counters["trim_max_ms"] = double(gTrimNsMax.load()) / 1e6;
        state.counters["gap_max_ms"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
        state.counters["gap_p999_ms"] = Percentile(gaps, 0.999);
        state.counters["gap_p99_ms"] = Percentile(gaps, 0.99);
        state.counters["gaps_over_45_ms"] =
            double(std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > 45.0; }));
        emit gGuiNavigator.GoHome();
        WaitIdle();
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seconds=", 10) == 0)
            gSeconds = std::max(1, std::atoi(argv[i] + 10));
    }
    TestSandbox sandbox;
    QApplication app(argc, argv);
    InitGuiResources();
    QString why;
    if (!FormGeometry::UseConsoleStyleSheet(&why) || !EngineRig::Start()) {
        std::fprintf(stderr, "bench_pagetrim: %s\n", qPrintable(why));
        return 1;
    }
    TestAnimationClock slides;
    // No question waits for an answer in the middle of a run.
    gGuiNavigator.SetMessageResponder([](int, const QString&, const QString&) { return int(eMsgCancel); });
    {
        QScopedPointer<EngineRig> rig(new EngineRig);
        gRig = rig.data();
        RegisterGuiPages();
        TestFrame* frame = StartPages();
        for (const auto& [name, trim] : {std::pair<const char*, E_Trim>{"PageChanges/no_trim", eNoTrim},
                                         {"PageChanges/trim_each_page", eTrimEachPage},
                                         {"PageChanges/trim_after_home", eTrimAfterHome}})
            benchmark::RegisterBenchmark(name, PageChanges)->Arg(trim)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        StopPages(frame);
        gRig = nullptr;
    }
    EngineRig::Stop();
    return 0;
}
