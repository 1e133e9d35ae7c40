/*
 * Asks the slider's own style for the handle's rectangle, from a style option filled with the
 * slider's present state.
 */
#include "SliderHandle.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

QRect SliderHandle(const QSlider* slider)
{
    // As the slider fills its own style option.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    // True for a plain vertical slider (false != true), whose minimum is at the bottom, and false
    // for a plain horizontal one; inverted appearance flips either.
    option.upsideDown = slider->invertedAppearance() != (slider->orientation() == Qt::Vertical);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}
