// What the Home page costs the GUI thread on every 40 ms refresh, offscreen:
// the rig view with all 48 tiles changing (level, colour and pan/tilt dot
// each refresh, as a busy show does), drawn by the rig frame from cached
// parts, and for comparison the same tiles each painting itself; and the
// playback slots with three cue lists playing.
//
// Targets (bench/REPORT.md): a refresh of the rig view with 48 changing
// tiles at most 700 µs; a refresh of three playing cue lists at most 100 µs.
#include "EngineRig.h"
#include "FixtureCtrl.h"
#include "LiveWidget.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryWidget.h"
#include "Merger.h"
#include "RigBenchMain.h"
#include "RigFrame.h"
#include "Scene.h"

#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
const int cTiles = 48;
EngineRig* gRig = nullptr;

// Every channel a spot (level, colour, pan and tilt), each in another
// state on every step of t.
void SetOutputs(int t)
{
    Scene* output = gMerger.OutputScene();
    for (int ch = 0; ch < cTiles; ++ch) {
        FixtureCtrl* fixture = output->GetFixture(BYTE(ch));
        if (!fixture)
            continue;
        const int phase = t * 3 + ch * 7;
        fixture->SetLevel(WORD((phase * 1237) % 65536), 0);
        fixture->SetColour(QColor::fromHsv((phase * 5) % 360, 255, 255), 0, false);
        fixture->SetPosition(0, 50.0 + 40.0 * std::sin(phase * 0.05), 50.0 + 40.0 * std::cos(phase * 0.05));
    }
}

void PatchSpots()
{
    gRig->Reset();
    for (int ch = 0; ch < cTiles; ++ch)
        gRig->Patch(ch, EngineRig::eSpot, ch * 9);
    Scene* output = gMerger.OutputScene();
    for (int ch = 0; ch < cTiles; ++ch)
        output->SetUsed(BYTE(ch), true);
}

// The Home page's rig: a frame of 800x258 under the page's title, with the
// 48 tiles on their default grid, in a window of the screen's size.
struct T_Rig
{
    QWidget window;
    QFrame* frame = nullptr;
    QList<LiveWidget*> tiles;

    explicit T_Rig(bool drawnByFrame)
    {
        window.resize(800, 480);
        frame = drawnByFrame ? new RigFrame(&window) : new QFrame(&window);
        frame->setGeometry(0, 40, 800, 258);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setStyleSheet(QStringLiteral("border:2px solid yellow; border-radius:3px"));
        for (int n = 0; n < cTiles; ++n) {
            auto* tile = new LiveWidget(frame);
            tile->SetIndex(n);
            tiles.append(tile);
        }
        window.show();
        QApplication::processEvents();
    }

    void Refresh()
    {
        for (LiveWidget* tile : qAsConst(tiles))
            tile->Refresh();
        // The paint and the hand-over to the (offscreen) screen.
        QApplication::processEvents();
    }
};

void RigRefresh(benchmark::State& state, bool drawnByFrame)
{
    PatchSpots();
    T_Rig rig(drawnByFrame);
    int t = 0;
    for (int i = 0; i < 50; ++i) {
        SetOutputs(++t);
        rig.Refresh();
    }
    for (auto _ : state) {
        state.PauseTiming();
        SetOutputs(++t);
        state.ResumeTiming();
        rig.Refresh();
    }
}

void RigFrameRefresh(benchmark::State& state)
{
    RigRefresh(state, true);
}

void RigSelfPaintingRefresh(benchmark::State& state)
{
    RigRefresh(state, false);
}

// Three cue lists of 12 cues on the console's first three playbacks, each
// fading its cues' masters; the ten slots refreshed as the Home page does.
void PlayingCueLists(benchmark::State& state)
{
    PatchSpots();
    QString ini;
    for (int memory = 0; memory < 3; ++memory) {
        ini += QStringLiteral("[Memory%1]\nNumScenes=12\nIsChase=false\n").arg(memory);
        for (int cue = 0; cue < 12; ++cue)
            ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue %3\n").arg(memory).arg(cue).arg(cue + 1);
    }
    if (!gRig->LoadShow(ini)) {
        state.SkipWithError("the show did not load");
        return;
    }
    QWidget window;
    window.resize(800, 480);
    QList<MemoryWidget*> playbacks;
    for (int i = 0; i < MemoryWidget::cNumSlots; ++i) {
        playbacks.append(new MemoryWidget(&window));
        playbacks.last()->SetIndex(BYTE(i));
    }
    window.show();
    QApplication::processEvents();

    int t = 0;
    const auto step = [&t]() {
        ++t;
        for (int memory = 0; memory < 3; ++memory) {
            Memory* playing = gMemoryStore.GetMemory(WORD(memory));
            for (int cue = 0; cue < 2; ++cue) {
                // Two cues cross-fading, as a GO every two seconds does.
                Scene* scene = playing->GetScene((t / 50 + cue + memory) % 12);
                scene->StartFade(WORD((t * 1311 + cue * 30000) % 65536), 0);
            }
        }
    };
    const auto refresh = [&playbacks]() {
        for (MemoryWidget* slot : qAsConst(playbacks))
            slot->Refresh(eSurface);
        QApplication::processEvents();
    };
    for (int i = 0; i < 50; ++i) {
        step();
        refresh();
    }
    for (auto _ : state) {
        state.PauseTiming();
        step();
        state.ResumeTiming();
        refresh();
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Home/rig_refresh_48_changing_tiles", RigFrameRefresh)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Home/rig_refresh_48_changing_tiles_self_painting", RigSelfPaintingRefresh)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Home/slots_refresh_3_playing_cue_lists", PlayingCueLists)
        ->Unit(benchmark::kMicrosecond);
    return RunRigBenchmarks(argc, argv, gRig);
}
