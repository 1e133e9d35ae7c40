/*
 * Puts up and takes down the ground for the patch tests: library files in a temporary folder, the
 * library thread started on them, and an empty patch and undo stack. Both named starts differ only
 * in their rows and checks and go through StartWith. Item asks the running library for the type's
 * id, so a start has to come before Item and Patch.
 */
#include "PatchRig.h"

#include "FakeWings.h"
#include "FixtureFiles.h"
#include "FixtureLibrary.h"
#include "Paths.h"
#include "PatchStore.h"
#include "Scene.h"
#include "ServiceWiring.h"
#include "UndoStack.h"

#include <QDir>

namespace PatchRig
{
namespace
{
QString ProgramFolder()
{
    return QDir::tempPath() + QStringLiteral("/program");
}
} // namespace

QString MainLibraryPath()
{
    return ProgramFolder() + QStringLiteral("/fixtures.db");
}

bool StartWith(const QString& mainRows, const QString& oldRows)
{
    if (QDir::tempPath().isEmpty() || !QDir().mkpath(ProgramFolder()) || !QDir().mkpath(DataPath()))
        return false;
    // Empty oldRows skip the second file, so a test can run with a main library alone.
    if (!FixtureFiles::MakeLibrary(MainLibraryPath(), mainRows) ||
        (!oldRows.isEmpty() &&
         !FixtureFiles::MakeLibrary(ProgramFolder() + QStringLiteral("/fixtures.orv.db"), oldRows)))
        return false;
    WingCtrlTest::Reset();
    FixtureLibrary::SetProgramFolder(ProgramFolder());
    FixtureLibrary::StartUp();
    ConnectLiveSceneToPatch();
    return true;
}

bool Start()
{
    // A fine_chan of -1 means no fine channel; Pan on 5 and 6 and Tilt on 7 and 8 are pairs.
    const QString main = QStringLiteral(
        "INSERT INTO version VALUES('test');\n"
        "INSERT INTO fixtures VALUES(1,'Acme','Spot'),(2,'Acme','Par'),(3,'Acme','Dimmer');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(1,'Intensity',1,-1,0,0,255,0),(1,'Red',2,-1,0,0,255,0),(1,'Green',3,-1,0,0,255,0),"
        "(1,'Blue',4,-1,0,0,255,0),(1,'Pan',5,6,128,0,255,0),(1,'Tilt',7,8,128,0,255,0),"
        "(2,'Intensity',1,-1,0,0,255,0),(2,'Red',2,-1,0,0,255,0),(2,'Green',3,-1,0,0,255,0),"
        "(2,'Blue',4,-1,0,0,255,0),"
        "(3,'Intensity',1,-1,0,0,255,0);\n");
    const QString old = QStringLiteral(
        "INSERT INTO fixtures VALUES(48001,'Oldco','Legacy');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(48001,'Intensity',1,-1,0,0,255,0);\n");
    // Looking up one known type shows that the library answers with the rows just written.
    return StartWith(main, old) && FixtureLibrary::GetId(QStringLiteral("Acme"), QStringLiteral("Spot")) == cSpotId;
}

bool StartPageLibrary()
{
    if (!StartWith(FixtureFiles::PageLibraryRows(), QString()))
        return false;
    T_Attribute intensity;
    intensity.name = QStringLiteral("Intensity");
    intensity.channel = 1;
    const QString make = QStringLiteral("Generic");
    const QString model = QStringLiteral("Dimmer");
    // The custom type may already be there, so it is added only when the lookup misses, then
    // looked up again to confirm its id.
    return FixtureLibrary::GetId(make, model + cCustomSuffix) == cPageCustomId ||
           (FixtureLibrary::AddCustom(make, model, {intensity}) &&
            FixtureLibrary::GetId(make, model + cCustomSuffix) == cPageCustomId);
}

void Stop()
{
    Clear();
    FixtureLibrary::StopThread();
}

void Clear()
{
    // Cleared on both sides of the reset, so the stack ends empty whatever the reset does to it.
    gUndoStack.clear();
    gPatchStore.Reset();
    gUndoStack.clear();
}

PatchItem Item(int channel, const QString& model, int start, int end, const QString& make)
{
    PatchItem item;
    item.channel = BYTE(channel);
    item.make = make;
    item.model = model;
    item.fixtureId = FixtureLibrary::GetId(make, model);
    item.startDmx = start;
    item.endDmx = end;
    return item;
}

bool Patch(int channel, const QString& model, int start, int end)
{
    return gPatchStore.AddPatch({Item(channel, model, start, end)}, false);
}
} // namespace PatchRig
