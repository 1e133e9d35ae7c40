/*
 * Builds the faders, keys, labels and frames of the simulator windows and finds them again later.
 * Qt's object tree links the two halves: the builders give each widget an object name, and the
 * helpers search a window's children by name, type or "id" property. Faders are set through
 * QSlider::setValue, so a window connected to valueChanged hears each actual change as if the user
 * had moved the fader.
 */
#include "SimShared.h"

#include "LiveWidget.h"
#include "Paths.h"
#include "SimLedBtn.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QObject>
#include <QSlider>
#include <QVariant>

namespace SimShared
{
const char* const cLiveFaderStyle =
    "QSlider { margin-left: 10px; } QSlider::handle { border-radius: 3px; border: 1px solid grey; "
    "background: yellow; } QSlider::handle:disabled { background: darkgrey; }";
const char* const cPlayFaderStyle =
    "QSlider { margin-left: 10px; } QSlider::handle { border-radius: 3px; border: 1px solid grey; "
    "background: red; }QSlider::handle:disabled { background: darkgrey; }";

int& HeldKey()
{
    // Returned by reference: a caller marks or clears the held key by assigning to the result.
    static int sHeldKey = cNoKey;
    return sHeldKey;
}

QString IniPath()
{
    return QDir(DataPath()).filePath(QStringLiteral("TessraSim.ini"));
}

// Slots pass sender() straight in, so null, as after a direct call, counts as no key. So does a
// property that does not convert to a number.
int IdOf(const QObject* widget)
{
    if (!widget)
        return cNoKey;
    const QVariant id = widget->property("id");
    bool ok = false;
    const int value = id.toInt(&ok);
    return id.isValid() && ok ? value : cNoKey;
}

QSlider* NewFader(QWidget* parent, const QString& name)
{
    auto* fader = new QSlider(Qt::Vertical, parent);
    fader->setObjectName(name);
    fader->setRange(0, cFaderMax);
    fader->setPageStep(25);
    fader->setStyleSheet(QStringLiteral("margin-left:10px;"));
    return fader;
}

SimLedBtn* NewLedBtn(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new SimLedBtn(parent);
    button->setObjectName(name);
    button->setText(text);
    // Push buttons in a dialog are auto-default otherwise, and Enter could then click one and send
    // its key to the console.
    button->setAutoDefault(false);
    return button;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text, bool greyed)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (greyed) {
        label->setEnabled(false);
        label->setAlignment(Qt::AlignCenter);
    }
    return label;
}

QFrame* NewLiveFrame(QWidget* parent, const QRect& geometry)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("frmLive"));
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    QFont font = frame->font();
    font.setPointSize(9);
    frame->setFont(font);
    // A border colour alone leaves the frame to the style, which draws it in
    // the text colour; the frame's own rule with a style draws it yellow
    // without touching the faders, labels and keys inside.
    frame->setStyleSheet(QStringLiteral("QFrame#frmLive { border: 1px solid yellow; }"));
    frame->setGeometry(geometry);
    return frame;
}

void SetFaders(QWidget* within, int value)
{
    const QList<QSlider*> faders = within->findChildren<QSlider*>();
    for (QSlider* fader : faders)
        fader->setValue(value);
}

void PlaceTiles(QWidget* window, LiveWidget* tiles[], int count, int firstChannel)
{
    for (int n = 1; n <= count; ++n) {
        // A tile that is not found leaves null in its slot, so users of the array must test each
        // entry.
        auto* tile = window->findChild<LiveWidget*>(QStringLiteral("live") + TwoDigits(n));
        tiles[n - 1] = tile;
        if (!tile)
            continue;
        // With firstChannel 24, tile 2 gets index 25 and lands at x = 12 + 33 = 45.
        tile->SetIndex(firstChannel + n - 1);
        tile->SetShowText(false);
        tile->setFixedSize(32, 32);
        tile->move(12 + 33 * (n - 1), 4);
        tile->show();
    }
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

void MirrorLevel(QWidget* root, int faderId, int level)
{
    // HwApi scales a raw r to r * 65535 / 4095, and that shifted right by 4
    // is r again: a window's own move comes back as the value it holds, and
    // the exchange ends there.
    const QList<QSlider*> faders = root->findChildren<QSlider*>();
    for (QSlider* fader : faders) {
        // A report for a fader of another window matches no id here and moves nothing.
        if (IdOf(fader) == faderId)
            fader->setValue(level >> 4);
    }
}

int NumberAfter(const QString& name, const QString& prefix)
{
    if (!name.startsWith(prefix))
        return -1;
    // A bare prefix or trailing letters fail the conversion: "btnLive" and "btnLive1x" both give
    // -1.
    bool ok = false;
    const int number = name.mid(prefix.size()).toInt(&ok);
    return ok ? number : -1;
}
}
