// What the power-fail save costs the GUI thread while the supply's hold-up
// time runs out: the largest show the transfer takes (157 memories, 1,173
// cues over 48 fixtures, just under 8 MiB) loaded, changed, and saved as its
// power-fail copy by Show::PanicSave (LEDs dark, the copy written, the card
// unmounted through the platform layer, which only records it here).
//
//   FirstCut    no power-fail copy there yet.
//   SecondCut   the copy of an earlier cut of this run is there (the supply
//               failed, came back, and fails again), its pages in memory.
//   SecondCutCold  the same, with the old copy's pages dropped from memory
//               first, as after a while on a board whose card is slow: what
//               reading the old copy costs shows fully here.
//
// Target (bench/REPORT.md): no read of the old copy; the save's time is that
// of writing the new one.
#include "EngineRig.h"
#include "Paths.h"
#include "RigBenchMain.h"
#include "Show.h"
#include "UndoStack.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoCommand>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace
{
EngineRig* gRig = nullptr;

class Edit : public QUndoCommand
{
public:
    Edit() { setText(QStringLiteral("Edit")); }
};

// The largest show: 48 fixtures (16 spots, 16 RGB pars, 16 dimmers), cueCount
// cues over memoryCount memories, each setting all 48 channels.
QString MakeLargestShow(int memoryCount, int cueCount)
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
        ini += QStringLiteral("[Memory%1]\nName=Look %1\nIsChase=false\nNumScenes=%2\n").arg(m).arg(cues);
        for (int c = 0; c < cues; ++c) {
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue %2\nFadeIn=1000\n").arg(m).arg(c);
            for (int ch = 1; ch <= 48; ++ch)
                ini += QStringLiteral("Channel%1_Level=%2\n").arg(ch).arg(100 + (m * 977 + c * 131 + ch * 17) % 65400);
        }
    }
    gRig->LoadShow(ini);
    QString path = ShowsPath() + QStringLiteral("largest.kvt");
    Show writer{QString()};
    writer.Save(path);
    return path;
}

// Drops a file's pages from memory (they are on the medium: the save
// flushed them), so that the next read of it goes to the medium.
void DropFromMemory(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

enum E_Case
{
    eFirstCut,
    eSecondCut,
    eSecondCutCold
};

void PowerFailSave(benchmark::State& state, E_Case which)
{
    const QString path = MakeLargestShow(157, 1173);
    const QString copy = path + QStringLiteral(".sav");
    QFile::remove(copy);
    Show show(path);
    show.Init();
    gUndoStack.push(new Edit);
    if (which != eFirstCut)
        show.PanicSave();
    for (auto _ : state) {
        state.PauseTiming();
        gUndoStack.push(new Edit);
        if (which == eFirstCut)
            QFile::remove(copy);
        else if (which == eSecondCutCold)
            DropFromMemory(copy);
        state.ResumeTiming();
        show.PanicSave();
    }
    state.counters["show_MB"] = double(QFileInfo(copy).size()) / (1024 * 1024);
    state.counters["copy_there"] = QFileInfo::exists(copy) ? 1 : 0;
    gUndoStack.clear();
}

BENCHMARK_CAPTURE(PowerFailSave, FirstCut, eFirstCut)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(PowerFailSave, SecondCut, eSecondCut)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(PowerFailSave, SecondCutCold, eSecondCutCold)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    return RunRigBenchmarks(argc, argv, gRig);
}
