#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <vector>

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
// A source that has sent one packet is not yet a source: a flood of
// packets each with a new CID must neither take the slots of the sources
// that keep sending nor the universe. A new CID is noted in a table of
// newcomers of fixed size; its second packet within cLossMs makes it a
// source. Only the first packet of a universe that nothing sends, and to
// which no newcomer came within cLossMs, goes on at once (a source that
// sends one packet now and then keeps working on a quiet network). The
// newcomers' places are chosen by a hash under a key of this object's own,
// so that a flood cannot aim at the place of a real source between two of
// its packets: at 50,000 new CIDs a second a source sending 25 packets a
// second keeps its place from one packet to the next nine times in ten.
//
// Plain bookkeeping on the times it is given; one per sACN node, in the
// node's thread (the engine thread).
class SacnSources
{
public:
    static constexpr qint64 cLossMs = 2500;
    static constexpr int cMaxSources = 16;
    static constexpr quint8 cMaxPriority = 200;
    // Places in the table of newcomers (8 bytes each).
    static constexpr int cNewcomerPlaces = 16384;

    SacnSources();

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
        // When the last newcomer came; none while lastNewcomerMs is unset.
        bool hadNewcomer = false;
        qint64 lastNewcomerMs = 0;
    };
    struct T_Newcomer
    {
        // A second hash of universe and CID; 0 marks a free place.
        quint32 check = 0;
        // The low 32 bits of the time of its packet.
        quint32 ms = 0;
    };

    static void Forget(T_Universe& universe, qint64 nowMs);
    static void ChooseOwner(T_Universe& universe);
    // True when the packet of a CID that is not a source of the universe
    // makes it one: its second within cLossMs, or the first packet of a
    // quiet universe. Otherwise it is noted as a newcomer.
    bool Admit(quint16 universe, T_Universe& entry, const QByteArray& cid, qint64 nowMs);

    QHash<quint16, T_Universe> mUniverses;
    std::vector<T_Newcomer> mNewcomers;
    uint mPlaceKey;
    uint mCheckKey;
};
