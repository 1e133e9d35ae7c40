/*
 * Counts slots from 0 and prints addresses from 1: start 0 with footprint 4 gives "U1:1-4".
 */
#include "DmxRangeText.h"

#include "PatchStore.h"

QString DmxRangeText(int start, int footprint)
{
    const int size = PatchStore::cUniverseSlots;
    const QString first = QStringLiteral("U%1:%2").arg(start / size + 1).arg(start % size + 1);
    if (footprint < 2)
        return first;
    return first + QStringLiteral("-%1").arg((start + footprint - 1) % size + 1);
}
