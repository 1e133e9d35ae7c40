/*
 * Draws a channel's output bytes as bars and shows its attributes in a label during a hover. Both
 * take the bytes from the merger's output scene through OutputBytes, under the scene's lock.
 * paintEvent remembers what it drew, and Refresh compares that with the present state to decide on
 * a repaint. The hover label is shared by all cells and moves from window to window.
 */
#include "DmxViewWidget.h"

#include "Merger.h"
#include "PatchStore.h"
#include "Scene.h"

#include <QLabel>
#include <QMutexLocker>
#include <QPainter>

QPointer<QLabel> DmxViewWidget::sLabel;

namespace
{
// Also keeps out cNoChannel, which is 255, so a cell without a channel neither paints nor asks the
// patch for one.
const int cLastChannel = 47;

// Footprint position p (counted from 1) of the fetched bytes; 0 outside them.
int ValueAt(const QByteArray& bytes, int position)
{
    if (position < 1 || position > bytes.size())
        return 0;
    // char may be signed; without the cast a level of 200 would read as -56.
    return static_cast<BYTE>(bytes.at(position - 1));
}

QString AttributeLine(int position, const QString& name, int value)
{
    return QStringLiteral("\n    %1: %2").arg(position, 2, 10, QLatin1Char(' ')).arg(name, -32) +
           QStringLiteral("\t%1").arg(value, -3);
}
}

DmxViewWidget::DmxViewWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void DmxViewWidget::SetChannel(BYTE channel)
{
    mChannel = channel;
    if (sLabel)
        return;
    // Called on its own because ShowHover returns before it reaches the label when the channel is
    // not patched.
    Label();
    ShowHover();
    HideHover();
}

QLabel* DmxViewWidget::Label()
{
    // One label for every cell of the program: a hover moves it into the
    // window of the hovered cell, and it is hidden when the hover ends.
    if (!sLabel) {
        sLabel = new QLabel();
        sLabel->setStyleSheet(QStringLiteral("background-color:rgb(250, 255, 113); color:black; font: 9pt 'Courier';"));
        sLabel->hide();
    }
    return sLabel;
}

int DmxViewWidget::BarHeight(int value, int width)
{
    // One pixel per 255 / width DMX steps; a cell wider than 255 px would
    // divide by zero, so it gets one pixel per step.
    const int divisor = width > 0 ? 255 / width : 1;
    // In a cell 32 px wide the divisor is 255 / 32 = 7, so 255 gives a bar of 36 px and 128 one of
    // 18 px.
    return value / (divisor > 0 ? divisor : 1);
}

QByteArray DmxViewWidget::OutputBytes() const
{
    // The scene's own lock keeps the read apart from a tick of its fixtures.
    Scene* scene = gMerger.OutputScene();
    QMutexLocker lock(&scene->mMutex);
    T_FixtureDmx dmx;
    scene->GetDmx(mChannel, dmx);
    // Only the first count bytes belong to the fixture. The result is a copy and outlives the
    // lock.
    return dmx.data.left(dmx.count);
}

QString DmxViewWidget::HoverText() const
{
    if (mChannel > cLastChannel || !gPatchStore.IsPatched(mChannel))
        return QString();
    const QByteArray bytes = OutputBytes();
    QString text = QStringLiteral("%1: %2 :: %3 (%4)")
                       .arg(mChannel + 1)
                       .arg(gPatchStore.GetMake(mChannel), gPatchStore.GetModel(mChannel))
                       .arg(gPatchStore.GetStartDmx(mChannel));
    const QList<T_Attribute> attributes = gPatchStore.GetAttributes(mChannel);
    for (const T_Attribute& attribute : attributes) {
        text += AttributeLine(attribute.channel, attribute.name, ValueAt(bytes, attribute.channel));
        // A fine_chan of -1 means that the attribute has no second byte.
        if (attribute.fine_chan != -1)
            text += AttributeLine(attribute.fine_chan, attribute.name + QStringLiteral(" fine"),
                                  ValueAt(bytes, attribute.fine_chan));
    }
    return text;
}

void DmxViewWidget::ShowHover()
{
    if (mChannel > cLastChannel || !gPatchStore.IsPatched(mChannel))
        return;
    QLabel* label = Label();
    label->setText(HoverText());
    QWidget* window = parentWidget();
    // x() and y() below count from the cell's parent, so the label has to be a child of the same
    // widget. setParent also hides it, hence the show() at the end.
    if (window && label->parentWidget() != window)
        label->setParent(window);
    label->adjustSize();
    QPoint place(x() + 10, y() + height() + 10);
    // Keeps 20 px free at the right edge: in a window 815 px wide, a 300 px label wanted at x =
    // 780 is moved to 495.
    if (window && place.x() + label->width() >= window->width() - 19)
        place.setX(window->width() - label->width() - 20);
    label->move(place);
    label->show();
    label->raise();
}

void DmxViewWidget::HideHover()
{
    if (sLabel)
        sLabel->hide();
}

void DmxViewWidget::enterEvent(QEvent* event)
{
    ShowHover();
    QWidget::enterEvent(event);
}

void DmxViewWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    HideHover();
}

bool DmxViewWidget::IsPatched() const
{
    return mChannel <= cLastChannel && gPatchStore.GetFixtureId(mChannel) != -1;
}

QByteArray DmxViewWidget::ShownBytes(bool patched) const
{
    return patched ? OutputBytes() : QByteArray();
}

void DmxViewWidget::Refresh()
{
    const bool patched = IsPatched();
    // Until the paint takes place the remembered bytes stay old, so later calls ask again; Qt
    // merges these requests into one paint.
    if (patched != mPaintedPatched || ShownBytes(patched) != mPaintedBytes)
        update();
}

void DmxViewWidget::paintEvent(QPaintEvent*)
{
    if (mChannel > cLastChannel)
        return;
    const int w = width();
    const bool patched = IsPatched();
    const QByteArray bytes = ShownBytes(patched);
    // Stored before the return for unpatched channels, so that such a cell is not repainted on
    // every Refresh. The bytes kept are the very ones drawn below.
    mPaintedPatched = patched;
    mPaintedBytes = bytes;
    QPainter painter(this);
    painter.setPen(QPen(patched ? Qt::white : Qt::darkGray, 2));
    painter.drawLine(0, w, w, w);
    if (!patched)
        return;
    painter.setPen(QPen(Qt::green, 1));
    const int foot = w - 2;
    // Bars are 1 px wide with a 1 px gap, so a 32 px cell has room for 16; further bytes are not
    // drawn.
    for (int i = 0; i < bytes.size() && i < w / 2; ++i) {
        const int x = 1 + 2 * i;
        painter.drawLine(x, foot, x, foot - BarHeight(static_cast<BYTE>(bytes.at(i)), w));
    }
}
