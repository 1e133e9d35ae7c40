#include "SacnSources.h"

#include <algorithm>

SacnSources::E_Verdict SacnSources::Take(quint16 universe, const QByteArray& cid, quint8 priority, bool terminated,
                                         qint64 nowMs)
{
    T_Universe& entry = mUniverses[universe];
    Forget(entry, nowMs);
    const auto found = std::find_if(entry.sources.begin(), entry.sources.end(),
                                    [&cid](const T_Source& source) { return source.cid == cid; });
    if (terminated) {
        // Its slots are not looked at: the source says goodbye.
        const bool owned = entry.owner == cid;
        if (found != entry.sources.end())
            entry.sources.erase(found);
        ChooseOwner(entry);
        return owned && entry.sources.isEmpty() ? eReleased : eIgnore;
    }
    if (found != entry.sources.end()) {
        found->priority = priority;
        found->lastMs = nowMs;
    } else {
        entry.sources.append({cid, priority, nowMs});
    }
    ChooseOwner(entry);
    return entry.owner == cid ? eFollow : eIgnore;
}

void SacnSources::Forget(T_Universe& universe, qint64 nowMs)
{
    universe.sources.erase(std::remove_if(universe.sources.begin(), universe.sources.end(),
                                          [nowMs](const T_Source& source) { return nowMs - source.lastMs > cLossMs; }),
                           universe.sources.end());
}

void SacnSources::ChooseOwner(T_Universe& universe)
{
    int highest = -1;
    for (const T_Source& source : qAsConst(universe.sources))
        highest = std::max(highest, int(source.priority));
    // The owner keeps the universe against an equal priority; otherwise
    // the first source of the highest priority takes it.
    const T_Source* first = nullptr;
    for (const T_Source& source : qAsConst(universe.sources)) {
        if (source.priority != highest)
            continue;
        if (source.cid == universe.owner)
            return;
        if (!first)
            first = &source;
    }
    universe.owner = first ? first->cid : QByteArray();
}

QByteArray SacnSources::Owner(quint16 universe) const
{
    return mUniverses.value(universe).owner;
}

void SacnSources::Clear()
{
    mUniverses.clear();
}
