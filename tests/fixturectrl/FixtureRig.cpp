/*
 * Builds the fixture library and the patch that fixture control is tested on, with PatchRig doing
 * the starting, stopping and clearing. Start hands PatchRig the library as SQL text, and PatchAll
 * then adds one channel per model from a table. PatchAll names models those rows define, so Start
 * comes first.
 */
#include "FixtureRig.h"

#include "FixtureLibrary.h"
#include "PatchRig.h"
#include "PatchStore.h"

namespace FixtureRig
{
namespace
{
struct T_Type
{
    int channel;
    const char* model;
    int start;
    int end;
};

// Start and end must span as many DMX channels as the library gives the model: Cells has rows for
// channels 1 to 9, so it takes 10 to 18.
const T_Type cTypes[] = {{eDimmer, "Dimmer", 0, 0}, {eCells, "Cells", 10, 18}, {eCmy, "CMY", 30, 34},
                         {eHead, "Head", 40, 49},   {eLedBar, "LedBar", 60, 62}, {eWheel, "Wheel", 70, 71}};
} // namespace

bool Start()
{
    // A fine_chan of -1 means no fine byte; Pan has 2 and 3, one 16-bit value over both.
    const QString rows = QStringLiteral(
        "INSERT INTO version VALUES('test');\n"
        "INSERT INTO features VALUES('Colour Wheel',0,'colour');\n"
        "INSERT INTO fixtures VALUES(1,'Acme','Dimmer'),(2,'Acme','Cells'),(3,'Acme','CMY'),(4,'Acme','Head'),"
        "(5,'Acme','LedBar'),(6,'Acme','Wheel');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(1,'Intensity',1,-1,0,-1,-1,0),"
        "(2,'Intensity',1,-1,0,-1,-1,0),(2,'Red',2,-1,0,0,255,0),(2,'Green',3,-1,0,0,255,0),"
        "(2,'Blue',4,-1,0,0,255,0),(2,'White',5,-1,255,-1,-1,0),(2,'Red 1',6,-1,0,-1,-1,0),"
        "(2,'Green 1',7,-1,0,-1,-1,0),(2,'Blue 1',8,-1,0,-1,-1,0),(2,'UNUSED',9,-1,0,-1,-1,0),"
        "(3,'Intensity',1,-1,0,-1,-1,0),(3,'Cyan',2,-1,0,0,255,0),(3,'Magenta',3,-1,0,0,255,0),"
        "(3,'Yellow',4,-1,0,0,255,0),(3,'Amber 1',5,-1,0,-1,-1,0),"
        "(4,'Intensity',1,-1,0,-1,-1,0),(4,'Pan',2,3,128,-1,-1,0),(4,'Tilt',4,5,128,-1,-1,0),"
        "(4,'Gobo',6,-1,128,-1,-1,0),(4,'Zoom',7,8,4660,-1,-1,0),(4,'Focus',9,-1,0,10,200,0),"
        "(4,'UNUSED',10,-1,7,-1,-1,0),"
        "(5,'Red',1,-1,255,0,255,1),(5,'Green',2,-1,255,0,255,1),(5,'Blue',3,-1,255,0,255,1),"
        "(6,'Intensity',1,-1,0,-1,-1,0),(6,'Colour Wheel',2,-1,0,-1,-1,0);\n");
    // Finding Head under id 4 shows that the rows reached the library.
    return PatchRig::StartWith(rows, QString()) && FixtureLibrary::GetId(QStringLiteral("Acme"), QStringLiteral("Head")) == 4;
}

void Stop()
{
    PatchRig::Stop();
}

void Clear()
{
    PatchRig::Clear();
}

bool PatchAll()
{
    QList<PatchItem> items;
    for (const T_Type& type : cTypes)
        items.append(PatchRig::Item(type.channel, QLatin1String(type.model), type.start, type.end));
    return gPatchStore.AddPatch(items, false);
}
} // namespace FixtureRig
