#include "OrvSlider.h"

#include <QMouseEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

OrvSlider::OrvSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setPageStep(0);
}

void OrvSlider::SetValueFromPos(int x)
{
    const int span = std::max(width() - 2 * cDeadZone, 0);
    const int position = std::clamp(x - cDeadZone, 0, span);
    const int value = QStyle::sliderValueFromPosition(minimum(), maximum(), position, span, false);
    if (value != this->value())
        setValue(value);
}

void OrvSlider::mousePressEvent(QMouseEvent* event)
{
    SetValueFromPos(qRound(event->localPos().x()));
    setSliderDown(true); // emits the pressed signal unless already down
    event->accept();
}

void OrvSlider::mouseMoveEvent(QMouseEvent* event)
{
    SetValueFromPos(qRound(event->localPos().x()));
    event->accept();
}

void OrvSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // The toolkit slider ignores a release that still reports a held button,
    // which every touch release does; the first release of a touch ends it,
    // any further one finds the slider up and says nothing.
    if (isSliderDown())
        setSliderDown(false);
    event->accept();
}

void OrvSlider::hideEvent(QHideEvent* event)
{
    // A page that leaves while a finger is down never sends this slider the
    // release: the edit still ends, once.
    if (isSliderDown())
        setSliderDown(false);
    QSlider::hideEvent(event);
}
