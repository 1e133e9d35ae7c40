#pragma once

#include <QList>
#include <QString>

// A board's serial port named at run time instead of found by the hot-plug
// monitor.
struct T_BoardPort
{
    QString path;
    quint16 productId = 0;

    bool operator==(const T_BoardPort& other) const { return path == other.path && productId == other.productId; }
};

// Board ports given by name, so that benchmarks and tests can play the
// surface and the wings from pseudo-terminals held by another process:
//     TESSRA_BOARD_PORTS="surface=/dev/pts/3,wing=/dev/pts/4,wing=/dev/pts/5"
// Only the host build follows it; the board always finds its boards itself.
class BoardPorts
{
public:
    static constexpr const char* cVariable = "TESSRA_BOARD_PORTS";

    // Reads a list of kind=path pairs (kinds "surface", "wing", "oldwing");
    // false, with the reason, for an unknown kind, a missing path or a path
    // outside /dev.
    static bool Parse(const QString& list, QList<T_BoardPort>* ports, QString* why = nullptr);
    // Host build, with the variable set: the table of present ports holds
    // exactly the ports it names from now on (the hot-plug monitor stops).
    // Without the variable, or in the board build, nothing changes and the
    // answer is true.
    static bool ListFromEnvironment(QString* why = nullptr);
};
