/*
 * Draws one channel of the merged output as a coloured square with a position dot and a text.
 * Refresh reads the output into a T_Look, compares it with the last one and asks for a repaint on
 * a difference. That repaint goes to the rig frame when the parent is one, which takes the picture
 * through Look; otherwise paintEvent draws it here. Changes of size, text or channel clear
 * mLookKnown, so that the next reader takes a new look. A long press emits startEditMode, and in
 * edit mode mouse moves drag the tile.
 */
#include "LiveWidget.h"

#include "EngineLocks.h"
#include "FixtureCtrl.h"
#include "Merger.h"
#include "OneShotTimer.h"
#include "PatchStore.h"
#include "RigFrame.h"
#include "Scene.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace
{
const int cLastChannel = 47;
const QColor cBaseColour(35, 31, 32);
const QColor cUnpatchedColour(128, 128, 128);

// What the merged output holds for one channel.
struct T_TileOutput
{
    double level = 0.0; // 0..1
    QColor colour = Qt::white;
    bool hasPosition = false;
    double pan = 50.0;
    double tilt = 50.0;
};

// An index above 47, such as the initial 255 of a tile without a channel, gets the defaults (level
// 0, white, no position) without touching the scene. A channel without a fixture comes back black,
// which CurrentLook treats as unlit.
T_TileOutput ReadOutput(BYTE ch)
{
    T_TileOutput out;
    if (ch > cLastChannel)
        return out;
    Scene* scene = gMerger.OutputScene();
    // The merge writes the output scene's controls under the output lock.
    EngineLocks locks;
    locks.OfScene(scene).Output();
    const FixtureCtrl* fixture = scene->GetFixture(ch);
    if (!fixture) {
        out.colour = Qt::black;
        return out;
    }
    // The output level with the scene's master applied.
    out.level = double(fixture->GetOutputLevel()) * scene->GetMasterLevel() / 65535.0 / 65535.0;
    out.colour = fixture->GetColour();
    out.hasPosition = scene->HasPosition(ch);
    const QPointF position = scene->GetPosition(ch);
    out.pan = position.x();
    out.tilt = position.y();
    return out;
}
}

LiveWidget::LiveWidget(QWidget* parent)
    : QWidget(parent)
{
    SetLongPressTimer(new OneShotTimer(cLongPressMs));
    FollowParent();
}

void LiveWidget::FollowParent()
{
    mFrame = qobject_cast<RigFrame*>(parentWidget());
    // The frame draws the tile: Qt is to paint nothing of the tile's own
    // (nor send it paint events) when the frame repaints under it.
    setUpdatesEnabled(mFrame == nullptr);
}

void LiveWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        FollowParent();
    QWidget::changeEvent(event);
}

void LiveWidget::Redraw(const QRect& place)
{
    if (mFrame)
        mFrame->TileChanged(place);
}

void LiveWidget::moveEvent(QMoveEvent* event)
{
    // The old and the new rectangle are joined so that the frame also clears the place the tile
    // has left.
    Redraw(QRect(event->oldPos(), size()) | geometry());
    QWidget::moveEvent(event);
}

void LiveWidget::resizeEvent(QResizeEvent* event)
{
    // The dot's place follows the size.
    mLookKnown = false;
    Redraw(QRect(pos(), event->oldSize()) | geometry());
    QWidget::resizeEvent(event);
}

void LiveWidget::showEvent(QShowEvent* event)
{
    Redraw(geometry());
    QWidget::showEvent(event);
}

void LiveWidget::hideEvent(QHideEvent* event)
{
    Redraw(geometry());
    QWidget::hideEvent(event);
}

void LiveWidget::SetLongPressTimer(OneShotTimer* timer)
{
    // Deleting the old timer also ends its connection to OnLongPress; on the first call the
    // pointer is null and the delete does nothing.
    delete mLongPress;
    mLongPress = timer;
    mLongPress->setParent(this);
    connect(mLongPress, &OneShotTimer::Timeout, this, &LiveWidget::OnLongPress);
}

void LiveWidget::SetIndex(int n)
{
    mIndex = static_cast<BYTE>(n);
    setFixedSize(44, 58);
    move(DefaultPlace(n));
    mLookKnown = false;
}

void LiveWidget::SetShowText(bool show)
{
    mShowText = show;
    mLookKnown = false;
    // One of these two calls takes effect: update() does nothing while a frame has switched
    // updates off, and Redraw does nothing without a frame.
    update();
    Redraw(geometry());
}

void LiveWidget::ZoomIn()
{
    setFixedSize(width() + 5, height() + 5);
}

void LiveWidget::ZoomOut()
{
    setFixedSize(width() - 5, height() - 5);
}

QString LiveWidget::LevelText(int channel, double level)
{
    // Put together from the numbers, without a pattern to scan: every tile
    // asks for its text at every refresh.
    const QString head = QString::number(channel) + QLatin1Char('@');
    // From 0.995 up the text is FL; below, the percent is cut, not rounded, so 0.994 on channel 7
    // reads 7@99.
    if (level >= 0.995)
        return head + QLatin1String("FL");
    return head + QString::number(static_cast<int>(level * 100.0));
}

QColor LiveWidget::OutlineColour(const QColor& colour)
{
    // Scaling by the largest component keeps the hue: 0.5, 0.25, 0 becomes 1, 0.5, 0. Black has
    // nothing to scale and is returned as it is, which also avoids a division by zero.
    const double largest = std::max({colour.redF(), colour.greenF(), colour.blueF()});
    if (largest <= 0.0)
        return colour;
    const double factor = 1.0 / largest;
    return QColor::fromRgbF(std::min(1.0, colour.redF() * factor), std::min(1.0, colour.greenF() * factor),
                            std::min(1.0, colour.blueF() * factor));
}

int LiveWidget::TextPointSize(int width)
{
    return width > 42 ? 9 : width > 37 ? 8 : width > 32 ? 7 : 6;
}

// The dot is measured back from the right and bottom edges. With width 43 and pan and tilt at 50,
// k is about 2.33, a and b are both 23, and the 4 pixel dot starts at 20, 20, its middle on the
// square's middle at 22.
QRect LiveWidget::DotRect(int width, double pan, double tilt)
{
    const double k = 100.0 / width;
    const int a = static_cast<int>(tilt / k + 2);
    const int b = static_cast<int>((100.0 - pan) / k + 2);
    return QRect(width - b, width - a, 4, 4);
}

LiveWidget::T_Look LiveWidget::CurrentLook() const
{
    const T_TileOutput out = ReadOutput(mIndex);
    const int w = width() - 1;
    T_Look look;
    double level = out.level;
    // The text takes the level before the lines below replace it for unpatched or unlit channels,
    // so an unpatched channel at half still reads 50.
    if (mShowText)
        look.text = LevelText(mIndex + 1, level);

    QColor colour = out.colour;
    look.lit = colour.red() + colour.green() + colour.blue() > 20;
    if (!look.lit)
        colour = Qt::white;
    QColor outline = OutlineColour(colour);
    if (mIndex > cLastChannel || gPatchStore.GetStartDmx(mIndex) == -1) {
        level = 1.0;
        colour = cUnpatchedColour;
        outline = cUnpatchedColour;
    }
    // This comes after the unpatched case on purpose: a dark channel shows the plain base colour,
    // patched or not, and differs in its outline.
    if (!look.lit)
        level = 0.0;
    // Blends from the base colour at level 0 to the full colour at level 1: red 255 at level 0.5
    // over base 35 gives 127.5 + 17.5 = 145.
    const auto mix = [level](int c, int base) { return static_cast<int>(c * level + (1.0 - level) * base); };
    look.fill = qRgb(mix(colour.red(), cBaseColour.red()), mix(colour.green(), cBaseColour.green()),
                     mix(colour.blue(), cBaseColour.blue()));
    look.outline = outline.rgba();
    look.dot = out.hasPosition && w > 0;
    if (look.dot)
        look.dotRect = DotRect(w, out.pan, out.tilt);
    return look;
}

void LiveWidget::Refresh()
{
    const T_Look look = CurrentLook();
    if (mLookKnown && look == mLook)
        return;
    mLook = look;
    mLookKnown = true;
    mLookTaken = true;
    if (mFrame)
        Redraw(geometry());
    else
        update();
}

LiveWidget::T_Look LiveWidget::Look()
{
    // A new channel, size or text since the look was taken changes what is
    // drawn.
    if (!mLookKnown) {
        mLook = CurrentLook();
        mLookKnown = true;
    }
    return mLook;
}

void LiveWidget::paintEvent(QPaintEvent*)
{
    // A paint that Refresh asked for draws what it read; any other (shown,
    // resized, text switched) reads the output itself.
    if (!mLookTaken)
        mLook = CurrentLook();
    mLookTaken = false;
    mLookKnown = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = width() - 1;

    if (!mLook.text.isEmpty()) {
        QFont font = painter.font();
        font.setPointSize(TextPointSize(w));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, w + 2, w, 13), Qt::AlignHCenter | Qt::AlignTop, mLook.text);
    }

    const QColor outline = QColor::fromRgba(mLook.outline);
    painter.setPen(QPen(outline, 2, mLook.lit ? Qt::SolidLine : Qt::DotLine));
    painter.setBrush(QColor(mLook.fill));
    // The 2 pixel pen reaches one pixel beyond the rectangle on both sides, so at the default
    // width of 44 the outline runs from 0 to 44 and is not clipped.
    painter.drawRoundedRect(QRectF(1, 1, w - 1, w - 1), 3, 3);

    if (mLook.dot) {
        painter.setPen(QPen(Qt::black));
        painter.setBrush(outline);
        painter.drawEllipse(mLook.dotRect);
    }
}

void LiveWidget::mousePressEvent(QMouseEvent* event)
{
    if (mEditMode) {
        mPressOffset = event->localPos().toPoint();
        return;
    }
    mLongPress->Start();
}

void LiveWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!mEditMode)
        return;
    // Subtracting the press offset keeps the grabbed point under the pointer: a tile at x 100
    // pressed at 10 and now at 15 moves to 105.
    move(InsideFrame(pos() + event->localPos().toPoint() - mPressOffset));
}

QPoint LiveWidget::DefaultPlace(int n)
{
    // Twelve tiles to a row: tile 13 is column 1 of row 1 and lands at 75, 70.
    return QPoint((n % 12) * 67 + 8, (n / 12) * 65 + 5);
}

QPoint LiveWidget::InsideFrame(const QPoint& place) const
{
    const QWidget* frame = parentWidget();
    if (!frame)
        return place;
    // The lower bound is applied last, so in a frame too small for the tile it stays at 2 and
    // sticks out on the right or bottom.
    return QPoint(std::max(2, std::min(place.x(), frame->width() - 4 - width())),
                  std::max(2, std::min(place.y(), frame->height() - 4 - height())));
}

void LiveWidget::mouseReleaseEvent(QMouseEvent*)
{
    mLongPress->Stop();
}

void LiveWidget::OnLongPress()
{
    emit startEditMode();
}
