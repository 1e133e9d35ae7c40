#pragma once

#include <QHash>
#include <QtGlobal>

// The sequence number of each output universe of one protocol. It outlives
// the protocol's nodes: an output closed and opened again (a restart, a new
// address, changed universes) goes on from where it stopped, since a
// receiver drops packets whose sequence went back by a few. The first four
// universes start at 1, any other at 0; after 255 comes 1. The codecs take
// it (one of their own unless given one); engine thread only.
class UniverseSequences
{
public:
    UniverseSequences()
    {
        for (quint16 universe = 0; universe < 4; ++universe)
            mNext.insert(universe, 1);
    }

    // The universe's number for the packet being built; advances it.
    quint8 Take(quint16 universe)
    {
        quint8& next = mNext[universe];
        const quint8 taken = next;
        next = next == 255 ? 1 : quint8(next + 1);
        return taken;
    }
    // The number the universe's next packet will carry.
    quint8 Next(quint16 universe) const { return mNext.value(universe, 0); }

private:
    QHash<quint16, quint8> mNext;
};
