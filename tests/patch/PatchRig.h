#pragma once

#include "PatchItem.h"

#include <QList>
#include <QString>

// The ground every patch test stands on: small fixture libraries written
// with the sqlite3 command, the real library thread serving them, the live
// scene connected to the patch store and an empty patch with an empty undo
// stack.
namespace PatchRig
{
// Main library: 1 Acme Spot (Intensity, Red, Green, Blue, Pan, Tilt),
// 2 Acme Par (Intensity, Red, Green, Blue), 3 Acme Dimmer (Intensity).
// Old library: 48001 Oldco Legacy (Intensity), a type to patch anew.
const int cSpotId = 1;
const int cParId = 2;
const int cDimmerId = 3;
const int cLegacyId = 48001;

bool Start();
// The page library (FixtureFiles::PageLibraryRows) as the main library, and
// in the custom library a "Generic" "Dimmer" of its own beside the main
// library's. Ids of its types:
const int cPageDimmerId = 1;  // Generic Dimmer: 1 slot
const int cPageParId = 2;     // GENERIC RGB Par: 4 slots
const int cPageFoggerId = 3;  // generic Fogger: 1 slot, "Fog"
const int cPageSpotId = 4;    // Generic Spot 10ch: 10 slots
const int cPageWashId = 5;    // Acme Wash 16ch: 16 slots
const int cPageBlankId = 6;   // Acme Blank: no attributes, footprint 0
const int cPageCustomId = 50000; // Generic Dimmer (custom): 1 slot
bool StartPageLibrary();
// Writes a main library with the given rows (and an old library when
// oldRows is not empty), starts the library thread on them and wires the
// live scene; false when a library cannot be written.
bool StartWith(const QString& mainRows, const QString& oldRows);
void Stop();
// Empties the patch and the undo stack.
void Clear();

QString MainLibraryPath();

// An item of the given type; its block runs from start to end inclusive.
PatchItem Item(int channel, const QString& model, int start, int end, const QString& make = QStringLiteral("Acme"));
// One item patched at once, without an undo step.
bool Patch(int channel, const QString& model, int start, int end);
} // namespace PatchRig
