#pragma once

#include "Types.h"

#include <QByteArray>
#include <QLabel>
#include <QPointer>
#include <QWidget>

// The DMX cell of one console channel: the bytes that the engine's merged
// output gives the channel's fixture, drawn as a row of thin bars; while the
// mouse is over it, a pale label lists the fixture's attributes with their
// present values. The owning window calls Refresh every 40 ms.
class DmxViewWidget : public QWidget
{
    Q_OBJECT

public:
    static const BYTE cNoChannel = 255;

    explicit DmxViewWidget(QWidget* parent = nullptr);

    // The first call in the program creates the shared hover label.
    void SetChannel(BYTE channel);
    BYTE Channel() const { return mChannel; }

    // The hover text of a patched channel as it would show now; empty for an
    // unpatched one.
    QString HoverText() const;
    // The shared hover label; null before the first SetChannel, and again
    // after the window it was last shown in went away with it.
    static QLabel* HoverLabel() { return sLabel.data(); }

    // Height of bar i's top above the bars' foot for a byte value in a cell
    // w pixels wide.
    static int BarHeight(int value, int width);

    // Repaints the cell when what it shows has changed since it was painted.
    void Refresh();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowHover();
    void HideHover();
    // The channel's bytes in the merged output, the fixture's footprint in
    // order; empty when the output holds nothing for the channel.
    QByteArray OutputBytes() const;
    // The shared label, made anew when the window it was in has taken it along.
    static QLabel* Label();

    // What the cell shows: whether the channel is patched, and its bytes.
    bool IsPatched() const;
    QByteArray ShownBytes(bool patched) const;

    BYTE mChannel = cNoChannel;
    // What the last paint drew.
    bool mPaintedPatched = false;
    QByteArray mPaintedBytes;
    // Guarded: a hover parents the label to a simulator window, and a window
    // that is deleted deletes it.
    static QPointer<QLabel> sLabel;
};
