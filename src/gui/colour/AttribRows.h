#pragma once

#include "FixtureAttribute.h"
#include "Types.h"

#include <QString>

class QGridLayout;
class QLayout;
class QObject;
class QSlider;
class QWidget;

// The slider rows of the attribute pages (the attribute page and the colour
// sliders page): one row per attribute, its name above a slider between a
// minus and a plus button, the value beside it and, for attributes other
// than colours, the button that switches between snapping and fading.
//
// Scene values are 16-bit. A slider whose upper limit is below 256 stands
// for an 8-bit attribute and works on the coarse byte: it shows the scene
// value divided by 256 and sends its own value times 256. Every other slider
// shows and sends the value as it is. The rule goes by the slider's range
// alone, so that what a row shows is always what touching it sends.
namespace AttribRows
{
constexpr int cButtonSize = 60;
constexpr int cSnapWidth = 80;

// The slider's range for an attribute: its limits, 0 and 255 where the
// library gives none (-1).
int Lowest(const T_Attribute& attribute);
int Highest(const T_Attribute& attribute);
bool IsEightBit(int highest);
// A scene value on the scale of a slider with that upper limit.
int ShownValue(WORD sceneValue, int highest);
// The scene value a slider value stands for.
WORD SentValue(int sliderValue, int highest);

// Builds one row for page from attribute, whose value is already on the
// slider's scale. The widgets carry the row's context as properties ("name";
// the slider its value label as "buddy"; minus and plus their slider as
// "slider"; the snap button "isSnap" and its label as "buddy"), and their
// signals go to the page's slots OnSliderPress(), OnSliderMove(int),
// OnSliderRelease(), OnDec(), OnInc() and OnSnapBtn(). The caller adds the
// layout to its own and shows the row (ShowRow).
QGridLayout* CreateAttribRow(const T_Attribute& attribute, QWidget* page);
// Shows the widgets of a row added to a layout on screen.
void ShowRow(QLayout* row);
// Takes every item out of the layout, nested layouts first, and deletes
// the widgets, spacers and layouts they hold.
void ClearLayout(QLayout* layout);

// The snap label's text ("(snap)", "(fade)") and the snap button's, which
// offers the other way.
QString SnapLabelText(bool snap);
QString SnapButtonText(bool snap);

// The widgets a row's controls carry in their properties.
QSlider* SliderOf(const QObject* button);
QWidget* BuddyOf(const QObject* widget);
} // namespace AttribRows
