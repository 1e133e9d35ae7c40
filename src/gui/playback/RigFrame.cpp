#include "RigFrame.h"

#include "LiveWidget.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

RigFrame::RigFrame(QWidget* parent)
    : QFrame(parent)
{
    KeepOpaque();
}

void RigFrame::KeepOpaque()
{
    // Every pixel comes from the background picture or a tile: nothing under
    // the frame needs painting first. A style sheet with a border takes the
    // attribute away each time it polishes the frame; without it every
    // refresh would paint the page and the window under the frame first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool RigFrame::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::Polish)
        KeepOpaque();
    return handled;
}

void RigFrame::TileChanged(const QRect& place)
{
    mPending |= place & rect();
    if (!mPending.isEmpty())
        update(mPending);
}

void RigFrame::DrawBackground()
{
    mBackground = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&mBackground);
    // What the page shows under the frame, then the frame as it draws
    // itself: its styled ground and its border.
    painter.fillRect(mBackground.rect(), palette().brush(QPalette::Window));
    if (testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = rect();
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    drawFrame(&painter);
}

void RigFrame::paintEvent(QPaintEvent* event)
{
    if (mBackground.size() != size())
        DrawBackground();
    const QRect area = event->rect();
    mPending = QRect();
    QPainter painter(this);
    painter.drawImage(area, mBackground, area);

    mArt.SetFont(font());
    // In the order the widgets would stack: a later tile lies on top.
    for (QObject* child : children()) {
        auto* tile = qobject_cast<LiveWidget*>(child);
        if (!tile || tile->isHidden() || !tile->geometry().intersects(area))
            continue;
        mParts[tile].Draw(painter, tile->geometry(), tile->Look(), mArt);
    }
}

void RigFrame::resizeEvent(QResizeEvent* event)
{
    mBackground = QImage();
    QFrame::resizeEvent(event);
}

void RigFrame::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        // The border blinks in rig-edit mode by a change of style.
        mBackground = QImage();
        update();
        break;
    default:
        break;
    }
    QFrame::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        KeepOpaque();
}

void RigFrame::childEvent(QChildEvent* event)
{
    if (event->removed())
        mParts.remove(event->child());
    QFrame::childEvent(event);
}

void RigFrame::hideEvent(QHideEvent* event)
{
    // While another page shows, the pictures are only memory held: the
    // background alone is as large as the frame. They are drawn again on the
    // first paint after the frame shows.
    mBackground = QImage();
    mParts.clear();
    QFrame::hideEvent(event);
}
