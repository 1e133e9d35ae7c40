#pragma once

#include "DeviceMaps.h"

#include <QString>

class LiveWidget;
class QFrame;
class QLabel;
class QObject;
class QRect;
class QSlider;
class QWidget;
class SimLedBtn;

// What the surface and the wing simulator windows share: the held key, the
// fader looks and their settings file.
namespace SimShared
{
const int cFaderMax = 4095;

extern const char* const cLiveFaderStyle;
extern const char* const cPlayFaderStyle;

// The key held down with Shift, one for all simulator windows; cNoKey when
// none. A held key goes up after the next key's click, which is how holding
// one key while pressing another works on the real boards.
int& HeldKey();

// "TessraSim.ini" in the data folder.
QString IniPath();

// The "id" property of a key or fader; cNoKey when it has none.
int IdOf(const QObject* widget);

// A vertical fader over the 12-bit range, in its form look.
QSlider* NewFader(QWidget* parent, const QString& name);
// A key with an LED, no default button of its window.
SimLedBtn* NewLedBtn(QWidget* parent, const QString& name, const QString& text = QString());
// A label; a greyed one is centred (the channel and playback numbers).
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, bool greyed);
// The yellow-framed box of the live-channel faders and keys.
QFrame* NewLiveFrame(QWidget* parent, const QRect& geometry);
// Sets every fader inside within to value.
void SetFaders(QWidget* within, int value);
// Keeps the window's rig tiles "live01".. in tiles[0..count-1] and shows
// them small and without text in a row along the top, for the console
// channels from firstChannel on.
void PlaceTiles(QWidget* window, LiveWidget* tiles[], int count, int firstChannel);
// The number n in two digits, "07".
QString TwoDigits(int n);
// Sets every fader of root whose id is faderId to a mirrored 16-bit level.
void MirrorLevel(QWidget* root, int faderId, int level);

// The number that follows prefix in name ("fdrLive07" -> 7); -1 when none.
int NumberAfter(const QString& name, const QString& prefix);
}
