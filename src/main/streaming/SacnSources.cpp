/*
 * Decides for each universe which one of its sACN sources is followed. Take is called per packet:
 * it forgets silent sources, handles a goodbye, passes an unknown source through Admit and then
 * weighs its priority against the owner's. ChooseOwner picks afresh when the owner has gone or
 * lowers its priority. Time comes from the caller and must not run backwards, since all ages are
 * differences from it.
 */
#include "SacnSources.h"

#include <QRandomGenerator>

#include <algorithm>

// Two separate random keys: one picks a newcomer's place in the table, the other tells apart
// sources that share a place.
SacnSources::SacnSources()
    : mPlaceKey(QRandomGenerator::system()->generate())
    , mCheckKey(QRandomGenerator::system()->generate())
{
}

// A source enters at once only if the universe has no sources and has had no newcomer within
// cLossMs. Otherwise its first packet just leaves a mark, and a second one within cLossMs lets it
// in. Another newcomer falling on the same place overwrites the mark, and the first must start
// again.
bool SacnSources::Admit(quint16 universe, T_Universe& entry, const QByteArray& cid, qint64 nowMs)
{
    if (entry.sources.isEmpty() && (!entry.hadNewcomer || nowMs - entry.lastNewcomerMs > cLossMs))
        return true;
    entry.hadNewcomer = true;
    entry.lastNewcomerMs = nowMs;
    if (mNewcomers.empty())
        mNewcomers.resize(cNewcomerPlaces);
    T_Newcomer& place = mNewcomers[qHash(cid, mPlaceKey ^ universe) % cNewcomerPlaces];
    quint32 check = qHash(cid, mCheckKey ^ (uint(universe) << 16));
    // Keeps 0 out of the check values, so a place holding 0 matches no source.
    if (check == 0)
        check = 1;
    const quint32 ms = quint32(nowMs);
    // The unsigned 32-bit difference survives the wrap: from 4294967290 to 4 is 10 ms.
    if (place.check == check && qint64(quint32(ms - place.ms)) <= cLossMs) {
        place = T_Newcomer();
        return true;
    }
    place.check = check;
    place.ms = ms;
    return false;
}

SacnSources::E_Verdict SacnSources::Take(quint16 universe, const QByteArray& cid, quint8 priority, bool terminated,
                                         qint64 nowMs)
{
    // Tested before anything is stored, so such a packet does not renew a known source's time
    // either.
    if (priority > cMaxPriority)
        return eIgnore;
    T_Universe& entry = mUniverses[universe];
    Forget(entry, nowMs);
    auto found = entry.sources.find(cid);
    if (terminated) {
        // Its slots are not looked at: the source says goodbye.
        const bool owned = entry.owner == cid;
        if (found == entry.sources.end())
            return eIgnore;
        entry.sources.erase(found);
        entry.fullSaid = false;
        if (owned)
            ChooseOwner(entry);
        // If another source remains, ChooseOwner has already handed the universe on, so nothing is
        // released.
        return owned && entry.sources.isEmpty() ? eReleased : eIgnore;
    }
    if (found == entry.sources.end()) {
        if (!Admit(universe, entry, cid, nowMs))
            return eIgnore;
        if (entry.sources.size() >= cMaxSources) {
            // Only the first source turned away reports eFull; the rest are ignored until a place
            // becomes free.
            if (entry.fullSaid)
                return eIgnore;
            entry.fullSaid = true;
            return eFull;
        }
        if (entry.sources.isEmpty())
            entry.oldestMs = nowMs;
        found = entry.sources.insert(cid, {priority, nowMs, entry.arrivals++});
    } else {
        found->lastMs = nowMs;
    }
    const quint8 before = found->priority;
    found->priority = priority;
    const auto owner = entry.sources.constFind(entry.owner);
    if (owner == entry.sources.constEnd())
        ChooseOwner(entry);
    else if (entry.owner == cid) {
        // The owner lowers its priority: another may take over.
        if (priority < before)
            ChooseOwner(entry);
    } else if (priority > owner->priority) {
        // Only a higher priority takes over: against an owner at 100, a source at 100 waits and
        // one at 101 wins at once.
        entry.owner = cid;
    }
    // An owner dropping from 100 to 90 beside a source at 95 has lost the universe by now, and
    // this packet is ignored.
    return entry.owner == cid ? eFollow : eIgnore;
}

void SacnSources::Forget(T_Universe& universe, qint64 nowMs)
{
    // No source was last heard before oldestMs, so while that is recent none can have expired and
    // the scan is skipped.
    if (universe.sources.isEmpty() || nowMs - universe.oldestMs <= cLossMs)
        return;
    bool ownerLeft = false;
    qint64 oldest = nowMs;
    for (auto it = universe.sources.begin(); it != universe.sources.end();) {
        if (nowMs - it->lastMs > cLossMs) {
            ownerLeft = ownerLeft || it.key() == universe.owner;
            it = universe.sources.erase(it);
            continue;
        }
        oldest = std::min(oldest, it->lastMs);
        ++it;
    }
    universe.oldestMs = oldest;
    if (universe.sources.size() < cMaxSources)
        universe.fullSaid = false;
    if (ownerLeft)
        ChooseOwner(universe);
}

void SacnSources::ChooseOwner(T_Universe& universe)
{
    // The owner keeps the universe against an equal priority; otherwise
    // the first source of the highest priority takes it.
    const auto ahead = [&universe](const QByteArray& cid, const T_Source& source, const QByteArray& bestCid,
                                   const T_Source& best) {
        if (source.priority != best.priority)
            return source.priority > best.priority;
        // After the owner was erased no key matches it, and the earliest arrival decides.
        if ((cid == universe.owner) != (bestCid == universe.owner))
            return cid == universe.owner;
        return source.arrival < best.arrival;
    };
    auto best = universe.sources.cend();
    for (auto it = universe.sources.cbegin(); it != universe.sources.cend(); ++it) {
        if (best == universe.sources.cend() || ahead(it.key(), it.value(), best.key(), best.value()))
            best = it;
    }
    universe.owner = best != universe.sources.cend() ? best.key() : QByteArray();
}

QByteArray SacnSources::Owner(quint16 universe) const
{
    return mUniverses.value(universe).owner;
}

// Silent sources still count until the universe's next packet, as only Take forgets them.
int SacnSources::SourceCount(quint16 universe) const
{
    const auto found = mUniverses.constFind(universe);
    return found == mUniverses.constEnd() ? 0 : found->sources.size();
}

void SacnSources::Clear()
{
    // The hash keys stay; Admit makes the newcomer table again when it needs it.
    mUniverses.clear();
    mNewcomers.clear();
    mNewcomers.shrink_to_fit();
}
