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
