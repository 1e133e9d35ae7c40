#pragma once

#include <QByteArray>

// One universe of a tick's network output: the universe as the protocol
// numbers it and its slots.
struct T_UniverseOut
{
    quint32 universe = 0;
    QByteArray data;
};
