#pragma once

#include <QRect>

class QSlider;

// Where the slider's style draws its handle now, in the slider's
// coordinates; an empty rectangle for a slider that draws none (an encoder
// strip).
QRect SliderHandle(const QSlider* slider);
