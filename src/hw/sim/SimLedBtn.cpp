#include "SimLedBtn.h"

#include <QPainter>

SimLedBtn::SimLedBtn(QWidget* parent)
    : QPushButton(parent)
{
}

void SimLedBtn::setLedState(bool on)
{
    // Set every 40 ms by the simulator windows: only a change is repainted.
    if (mLedState == on)
        return;
    mLedState = on;
    update();
}

void SimLedBtn::paintEvent(QPaintEvent* event)
{
    // The button first, so that its text and pressed look stay under the dot.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(mLedState ? QBrush(Qt::red) : QBrush(Qt::transparent));
    painter.drawEllipse(QRect(3, 4, 8, 8));
}
