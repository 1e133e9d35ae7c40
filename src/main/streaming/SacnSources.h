#pragma once

#include <QByteArray>
#include <QHash>
#include <QVector>
#include <QtGlobal>

// Which source a received sACN universe follows when several send it, as
// the senders of E1.31 expect of a receiver: the source of the highest
// priority owns the universe; at equal priority the source that had it
// first keeps it until it stops, by a stream-terminated packet (it leaves
// at once) or by sending nothing for cLossMs (E1.31's data-loss time).
// Sources are told apart by their component identifier (CID).
//
// Plain bookkeeping on the times it is given; one per sACN node, in the
// node's thread (the engine thread).
class SacnSources
{
public:
    static constexpr qint64 cLossMs = 2500;

    enum E_Verdict : int
    {
        // The packet is the owner's: its slots go on.
        eFollow,
        // Another source owns the universe: the packet is dropped.
        eIgnore,
        // The owner left by a stream-terminated packet and no other source
        // sends: nothing owns the universe any more.
        eReleased
    };

    // One data packet of universe from the source cid at priority, received
    // at nowMs; terminated is the stream-terminated option bit.
    E_Verdict Take(quint16 universe, const QByteArray& cid, quint8 priority, bool terminated, qint64 nowMs);
    // The CID of the universe's owner; empty while none.
    QByteArray Owner(quint16 universe) const;
    // Forgets every source: the input stopped.
    void Clear();

private:
    struct T_Source
    {
        QByteArray cid;
        quint8 priority = 0;
        qint64 lastMs = 0;
    };
    struct T_Universe
    {
        // In the order they came: the first at equal priority wins.
        QVector<T_Source> sources;
        QByteArray owner;
    };

    static void Forget(T_Universe& universe, qint64 nowMs);
    static void ChooseOwner(T_Universe& universe);

    QHash<quint16, T_Universe> mUniverses;
};
