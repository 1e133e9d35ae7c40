/*
 * Defines two slider style sheets, alike except for the handle colour, which MainWindow sets on
 * its faders.
 */
#include "FaderStyles.h"

const QString LiveFaderStyle = QStringLiteral(
    "QSlider { padding-left:10px; } QSlider::handle { border-radius: 3px; border: 1px solid grey; background: yellow; }");
const QString PlayFaderStyle = QStringLiteral(
    "QSlider { padding-left:10px; } QSlider::handle { border-radius: 3px; border: 1px solid grey; background: red; }");
