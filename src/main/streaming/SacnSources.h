#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

// Which source a received sACN universe follows when several send it, as
// the senders of E1.31 expect of a receiver: the source of the highest
// priority owns the universe; at equal priority the source that had it
// first keeps it until it stops, by a stream-terminated packet (it leaves
// at once) or by sending nothing for cLossMs (E1.31's data-loss time).
// Sources are told apart by their component identifier (CID).
//
// A flood of new CIDs must not take the engine's time: a universe follows
// at most cMaxSources sources (a further one is ignored until one of them
// stops), a source is found by its CID without a walk through the others,
// and the sources are walked only when the owner leaves or lowers its
// priority, or when one may have fallen silent. A priority above
// cMaxPriority is outside E1.31's range: its packet is ignored.
//
// Plain bookkeeping on the times it is given; one per sACN node, in the
// node's thread (the engine thread).
class SacnSources
{
public:
    static constexpr qint64 cLossMs = 2500;
    static constexpr int cMaxSources = 16;
    static constexpr quint8 cMaxPriority = 200;

    enum E_Verdict : int
    {
        // The packet is the owner's: its slots go on.
        eFollow,
        // Another source owns the universe, or the packet is not one to
        // follow: it is dropped.
        eIgnore,
        // The owner left by a stream-terminated packet and no other source
        // sends: nothing owns the universe any more.
        eReleased,
        // A new source while the universe has its full number of sources:
        // dropped like eIgnore. Only the packet that finds the universe
        // full first says so; the next after a source has gone again.
        eFull
    };

    // One data packet of universe from the source cid at priority, received
    // at nowMs; terminated is the stream-terminated option bit.
    E_Verdict Take(quint16 universe, const QByteArray& cid, quint8 priority, bool terminated, qint64 nowMs);
    // The CID of the universe's owner; empty while none.
    QByteArray Owner(quint16 universe) const;
    // How many sources the universe follows.
    int SourceCount(quint16 universe) const;
    // Forgets every source: the input stopped.
    void Clear();

private:
    struct T_Source
    {
        quint8 priority = 0;
        qint64 lastMs = 0;
        // When it came: the first at equal priority wins.
        quint64 arrival = 0;
    };
    struct T_Universe
    {
        QHash<QByteArray, T_Source> sources;
        QByteArray owner;
        quint64 arrivals = 0;
        // No source's last packet is older than this: until it is further
        // than cLossMs back, none can have fallen silent.
        qint64 oldestMs = 0;
        bool fullSaid = false;
    };

    static void Forget(T_Universe& universe, qint64 nowMs);
    static void ChooseOwner(T_Universe& universe);

    QHash<quint16, T_Universe> mUniverses;
};
