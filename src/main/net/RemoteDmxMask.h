#pragma once

#include <QByteArray>
#include <QList>

// Which slots of this console's frame another console takes over when this
// console sends it remote DMX: the coarse and fine slots of every intensity,
// colour, pan and tilt attribute of the patched channels. Gobos, zooms and
// the like stay with the console that plays the show.
namespace RemoteDmxMask
{
// The frame indices (from 0) of those slots in the current patch, every
// fixture of a channel included, ascending and each once. Reads the patch
// under its lock.
QList<int> PatchSlots();
// The mask of a frame of frameBytes: one byte per eight frame bytes (the
// whole-number quotient), frame index n at bit n mod 8 of byte n div 8.
// Slots beyond the mask are left out.
QByteArray Build(int frameBytes, const QList<int>& carried);
} // namespace RemoteDmxMask
