/*
 * Lists the DMX slots that patched intensity, colour, pan and tilt attributes occupy, and packs a
 * slot list into a mask of one bit per slot.
 */
#include "RemoteDmxMask.h"

#include "FixtureLibrary.h"
#include "PatchStore.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>

namespace
{
bool IsCarried(const QString& name)
{
    const QString upper = name.toUpper();
    return FixtureLibrary::IsIntensityName(name) || FixtureLibrary::IsColourName(name) ||
           upper == QLatin1String("PAN") || upper == QLatin1String("TILT");
}
} // namespace

namespace RemoteDmxMask
{
QList<int> PatchSlots()
{
    QSet<int> carried;
    // Held for the whole walk, so that starts and attributes are read under one lock.
    QMutexLocker lock(&gPatchStore.mMutex);
    for (int ch = 0; ch < PatchStore::cNumChannels; ++ch) {
        const QList<WORD> starts = gPatchStore.GetStartList(BYTE(ch));
        const QList<T_Attribute> attributes = gPatchStore.GetAttributes(BYTE(ch));
        for (const T_Attribute& attribute : attributes) {
            if (!IsCarried(attribute.name))
                continue;
            // Attribute channels count from 1 within the fixture.
            for (WORD start : starts) {
                // A fixture starting at 10 with an attribute on channel 3 takes slot 12. Channel 0
                // adds nothing, and the set drops slots that several fixtures share.
                if (attribute.channel >= 1)
                    carried.insert(start + attribute.channel - 1);
                if (attribute.fine_chan >= 1)
                    carried.insert(start + attribute.fine_chan - 1);
            }
        }
    }
    QList<int> sorted = carried.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QByteArray Build(int frameBytes, const QList<int>& carried)
{
    QByteArray mask(qMax(0, frameBytes) / 8, '\0');
    for (int slot : carried) {
        // Slot 10 sets bit 2 of byte 1; negative slots and those past the mask are ignored.
        if (slot >= 0 && slot / 8 < mask.size())
            mask[slot / 8] = char(quint8(mask.at(slot / 8)) | (1u << (slot % 8)));
    }
    return mask;
}
} // namespace RemoteDmxMask
