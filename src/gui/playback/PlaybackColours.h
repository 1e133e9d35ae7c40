#pragma once

#include "Types.h"

#include <QColor>
#include <QString>

// The colours by which the Home page and its playback slots tell the console
// and the two wings apart.
namespace PlaybackColours
{
inline QColor Console()
{
    return QColor(224, 6, 19);
}
inline QColor Wing1()
{
    return QColor(0, 153, 0);
}
inline QColor Wing2()
{
    return QColor(5, 119, 250);
}
// A slot whose fader still holds another page; the status band.
inline QColor OtherPage()
{
    return QColor(92, 92, 92);
}
inline QColor OddSlot()
{
    return QColor(71, 71, 71);
}
inline QColor EvenSlot()
{
    return QColor(55, 55, 55);
}
inline QColor SlotBackground(int index)
{
    return index % 2 ? OddSlot() : EvenSlot();
}

// The colour of a device's playbacks: red for the console, green and blue
// for the wings.
inline QColor Device(E_DeviceType device)
{
    switch (device) {
    case eWing1:
        return Wing1();
    case eWing2:
        return Wing2();
    case eSurface:
        break;
    }
    return Console();
}

// A wing's text colour as a style sheet entry.
inline QString WingStyle(E_DeviceType wing)
{
    const QColor colour = Device(wing);
    return QStringLiteral("color:rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}
} // namespace PlaybackColours
