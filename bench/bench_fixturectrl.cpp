// Every 40 ms the engine ticks the fades of all 48 channels of every running
// scene and builds their DMX bytes; both must stay a small share of the tick.
#include "FixtureCtrl.h"
#include "FixtureLibrary.h"
#include "PatchStore.h"
#include "Scene.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace
{
// A moving head of 16 slots: dimmer, 16-bit pan and tilt, colour mixing,
// cells and further attributes.
bool WriteLibrary(const QString& path)
{
    // A connection name of its own leaves Qt's default database connection untouched.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    bool ok = db.open();
    QSqlQuery query(db);
    // Fixture id 1 and the names Bench and Head must match what PatchRig puts into each item. The
    // channel and fine_chan numbers run from 1 to 16 without a gap, which gives the 16 slots
    // patched per head.
    const char* statements[] = {
        "CREATE TABLE fixtures (id INTEGER PRIMARY KEY, manufacturer TEXT, model TEXT)",
        "CREATE TABLE attributes (id INTEGER PRIMARY KEY, parent_id INTEGER, name TEXT, channel INTEGER, "
        "fine_chan INTEGER, home INTEGER, minval INTEGER, maxval INTEGER, virt_i INTEGER)",
        "CREATE TABLE version (version TEXT)",
        "CREATE TABLE features (feature TEXT, is_colour INTEGER, group_type TEXT)",
        "INSERT INTO version VALUES('bench')",
        "INSERT INTO fixtures VALUES(1,'Bench','Head')",
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(1,'Intensity',1,-1,0,-1,-1,0),(1,'Pan',2,3,128,-1,-1,0),(1,'Tilt',4,5,128,-1,-1,0),"
        "(1,'Red',6,-1,0,0,255,0),(1,'Green',7,-1,0,0,255,0),(1,'Blue',8,-1,0,0,255,0),"
        "(1,'White',9,-1,0,-1,-1,1),(1,'Red 1',10,-1,0,-1,-1,0),(1,'Green 1',11,-1,0,-1,-1,0),"
        "(1,'Blue 1',12,-1,0,-1,-1,0),(1,'Gobo',13,-1,0,-1,-1,0),(1,'Zoom',14,15,0,-1,-1,0),"
        "(1,'Focus',16,-1,0,10,200,0)"};
    // After the first failure the remaining statements are skipped and false comes back. CREATE
    // TABLE has no IF NOT EXISTS, so a file that already holds these tables fails too.
    for (const char* statement : statements)
        ok = ok && query.exec(QLatin1String(statement));
    db.close();
    return ok;
}

bool PatchRig()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/program");
    // With an empty temp path the folder would become /program at the file system's root, hence
    // the check before mkpath.
    if (QDir::tempPath().isEmpty() || !QDir().mkpath(folder) || !WriteLibrary(folder + QStringLiteral("/fixtures.db")))
        return false;
    FixtureLibrary::SetProgramFolder(folder);
    FixtureLibrary::StartUp();
    QList<PatchItem> items;
    for (int ch = 0; ch < PatchStore::cNumChannels; ++ch) {
        PatchItem item;
        item.channel = BYTE(ch);
        item.make = QStringLiteral("Bench");
        item.model = QStringLiteral("Head");
        item.fixtureId = 1;
        // Heads start 32 slots apart and fill 16: channel 15 takes 480 to 495 and channel 16
        // starts at 512, so none crosses a 512-slot universe.
        item.startDmx = ch * 32;
        item.endDmx = ch * 32 + 15;
        items.append(item);
    }
    return gPatchStore.AddPatch(items, false);
}

// A cue whose 48 channels all fade level, colour and position.
void StartFades(Scene& scene)
{
    for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
        FixtureCtrl* fixture = scene.GetFixture(BYTE(ch));
        // Even channels head for full and odd ones for zero, all with the same long fade time.
        fixture->SetLevel(ch % 2 ? 0 : 65535, 1000000);
        fixture->SetColour(QColor(ch, 255 - ch, 128), 1000000, true);
        fixture->SetPosition(1000000, 100, 0);
    }
}
} // namespace

static void SceneTick(benchmark::State& state)
{
    Scene scene(0);
    scene.InitChannels();
    StartFades(scene);
    for (auto _ : state) {
        scene.RtTick();
        // Channel 0 can stand for the others because StartFades gives all of them one fade time.
        // The restart comes before the fades run out and is kept out of the measured time.
        if (scene.GetFixture(0)->mLevelTicks < 10) {
            state.PauseTiming();
            StartFades(scene);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(SceneTick);

static void SceneDmx(benchmark::State& state)
{
    Scene scene(0);
    scene.InitChannels();
    StartFades(scene);
    T_FixtureDmx out;
    for (auto _ : state) {
        // One iteration covers all 48 channels, so the reported time is per scene. Nothing ticks
        // here, so the fades stay where StartFades left them.
        for (int ch = 0; ch < Scene::cNumChannels; ++ch) {
            scene.GetDmx(BYTE(ch), out);
            benchmark::DoNotOptimize(out.data.constData());
        }
    }
}
BENCHMARK(SceneDmx);

int main(int argc, char** argv)
{
    // Declared first, the sandbox outlives the application object and is in place before PatchRig
    // asks for the temp path.
    TestSandbox sandbox;
    QCoreApplication app(argc, argv);
    if (!PatchRig())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    FixtureLibrary::StopThread();
    return 0;
}
