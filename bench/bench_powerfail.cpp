// What the power-fail save costs the GUI thread while the supply's hold-up
// time runs out: the largest show the transfer takes (157 memories, 1,173
// cues over 48 fixtures) loaded, changed, and saved as its power-fail copy by
// Show::PanicSave (LEDs dark, the copy written, the card unmounted through
// the platform layer, which only records it here). Two shows of that size:
//
//   Levels      16 spots, 16 pars, 16 dimmers: a copy of about 7 MiB.
//   Heads       25 moving heads of 20 attributes among them: every head
//               attribute is written with its value, about 31 MB.
//
//   FirstCut    no power-fail copy there yet.
//   SecondCut   the copy of an earlier cut of this run is there (the supply
//               failed, came back, and fails again), its pages in memory.
//   SecondCutCold  the same, with the old copy's pages dropped from memory
//               first, as after a while on a board whose card is slow: what
//               reading the old copy costs shows fully here.
//
// Each case also measures, after every save and outside its time, the floor:
// the same bytes written beside the copy, flushed to the medium and renamed
// over a file, as the save must do at the least (floor_ms; x_floor is the
// save's time over it).
//
// Target (bench/REPORT.md): no read of the old copy; the save's time is that
// of writing the new one.
#include "EngineRig.h"
#include "Paths.h"
#include "RigBenchMain.h"
#include "Show.h"
#include "UndoStack.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUndoCommand>

#include <benchmark/benchmark.h>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace
{
EngineRig* gRig = nullptr;

// Heads among the 48 fixtures of the head show.
const int cHeads = 25;

enum E_Show
{
    eLevels,
    eHeads
};

class Edit : public QUndoCommand
{
public:
    Edit() { setText(QStringLiteral("Edit")); }
};

// Patches the 48 fixtures of the show one after the other, none across the
// end of a universe.
void PatchShow(E_Show kind)
{
    int slot = 0;
    const auto place = [&slot](int footprint) {
        if (slot % 512 + footprint > 512)
            slot += 512 - slot % 512;
        const int start = slot;
        slot += footprint;
        return start;
    };
    for (int ch = 0; ch < 48; ++ch) {
        if (kind == eHeads && ch < cHeads) {
            gRig->PatchHead(ch, place(EngineRig::cHeadSlots));
            continue;
        }
        const int rest = kind == eHeads ? (ch - cHeads) * 48 / (48 - cHeads) : ch;
        const EngineRig::E_Fixture type = rest < 16   ? EngineRig::eSpot
                                          : rest < 32 ? EngineRig::eRgbPar
                                                      : EngineRig::eDimmer;
        gRig->Patch(ch, type, place(type == EngineRig::eSpot ? 9 : type == EngineRig::eRgbPar ? 4 : 1));
    }
}

// The largest show: 48 fixtures, cueCount cues over memoryCount memories,
// each setting all 48 channels.
QString MakeLargestShow(E_Show kind, int memoryCount, int cueCount)
{
    gRig->Reset();
    PatchShow(kind);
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
    QString path = ShowsPath() + (kind == eHeads ? QStringLiteral("heads.kvt") : QStringLiteral("largest.kvt"));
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

// The floor of a save of bytes beside copy: written to a file of its own,
// flushed to the medium, renamed over another and the rename put on the
// medium; in ms, or -1 when a step failed.
double FloorMs(const QByteArray& bytes, const QString& copy)
{
    const QByteArray staged = QFile::encodeName(copy + QStringLiteral(".floor-staged"));
    const QByteArray target = QFile::encodeName(copy + QStringLiteral(".floor"));
    const QByteArray folder = QFile::encodeName(QFileInfo(copy).absolutePath());
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(staged.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    const bool flushed = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!flushed || ::rename(staged.constData(), target.constData()) != 0)
        return -1;
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0)
        return -1;
    ::close(dir);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

enum E_Case
{
    eFirstCut,
    eSecondCut,
    eSecondCutCold
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void PowerFailSave(benchmark::State& state, E_Show kind, E_Case which)
{
    const QString path = MakeLargestShow(kind, 157, 1173);
    const QString copy = path + QStringLiteral(".sav");
    QFile::remove(copy);
    Show show(path);
    show.Init();
    gUndoStack.push(new Edit);
    // The bytes of the floor: the copy as this build writes it.
    show.PanicSave();
    const QByteArray bytes = ReadAll(copy);
    double floorMs = 0;
    double saveMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gUndoStack.push(new Edit);
        if (which == eFirstCut)
            QFile::remove(copy);
        else if (which == eSecondCutCold)
            DropFromMemory(copy);
        QElapsedTimer saving;
        saving.start();
        state.ResumeTiming();
        show.PanicSave();
        state.PauseTiming();
        saveMs += double(saving.nsecsElapsed()) / 1e6;
        floorMs += FloorMs(bytes, copy);
        state.ResumeTiming();
    }
    QFile::remove(copy + QStringLiteral(".floor"));
    const double runs = double(state.iterations());
    state.counters["show_MB"] = double(QFileInfo(copy).size()) / (1000 * 1000);
    state.counters["copy_there"] = QFileInfo::exists(copy) && ReadAll(copy).size() == bytes.size() ? 1 : 0;
    state.counters["floor_ms"] = floorMs / runs;
    state.counters["x_floor"] = floorMs > 0 ? saveMs / floorMs : 0;
    gUndoStack.clear();
}

BENCHMARK_CAPTURE(PowerFailSave, Levels_FirstCut, eLevels, eFirstCut)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(PowerFailSave, Levels_SecondCut, eLevels, eSecondCut)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(PowerFailSave, Levels_SecondCutCold, eLevels, eSecondCutCold)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(PowerFailSave, Heads_FirstCut, eHeads, eFirstCut)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(PowerFailSave, Heads_SecondCut, eHeads, eSecondCut)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    return RunRigBenchmarks(argc, argv, gRig, EngineRig::HeadRows());
}
