/*
 * Shows the channel selection and changes it by replaying taps of the live keys, so that
 * gSelection stays the one holder of the selection. The list buttons and the history each build a
 * channel list and hand it to ApplySelection, which updates the display and, when asked, replays
 * the list. While the page shows, SelectionChanged brings the display back in line with
 * gSelection. Channels are zero-based bytes throughout; the text line is formatted and parsed by
 * the ChannelList functions.
 */
#include "SelectDlg.h"

#include "ChannelList.h"
#include "FlickCharm.h"
#include "HwApi.h"
#include "OneShotTimer.h"
#include "PatchStore.h"
#include "Selection.h"
#include "WingCtrl.h"
#include "ui_SelectDlg.h"

#include <QListWidgetItem>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

namespace
{
const char* const cPatchedStyle =
    "QPushButton { border:2px solid yellow }   QPushButton:checked { color: black; background-color: yellow }";
const char* const cUnpatchedStyle =
    "QPushButton { border:2px solid darkgray } QPushButton:checked { color: white; background-color: darkgray }";
const char* const cChannelProperty = "channel";
// Live channel 0 is read from fader 2, channel 5 from fader 7.
const int cFirstLiveFader = 2;
// Zero-based: channels 24 to 35 belong to the first wing, those from 36 up to the second.
const int cFirstWingChannel = 24;
const int cChannelsPerWing = 12;

// One tap of a live key, as the surface reports it.
void PressLiveKey(BYTE ch)
{
    emit gHwApi.LiveBtnDown(ch);
    emit gHwApi.LiveBtnUp(ch);
}
} // namespace

SelectDlg::SelectDlg(QWidget* parent)
    : VexaDlgBase(eSelectPage, parent)
    , ui(new Ui_SelectDlg)
    , mCatchUp(new OneShotTimer(cCatchUpMs, this))
{
    ui->setupUi(this);
    EnableTouch();

    connect(ui->lstHistory, SIGNAL(currentTextChanged(QString)), this, SLOT(OnListChange(QString)));
    connect(ui->btnAll, SIGNAL(clicked()), this, SLOT(OnBtnAll()));
    connect(ui->btnNone, SIGNAL(clicked()), this, SLOT(OnBtnNone()));
    connect(ui->btnOdd, SIGNAL(clicked()), this, SLOT(OnBtnOdd()));
    connect(ui->btnEven, SIGNAL(clicked()), this, SLOT(OnBtnEven()));
    connect(ui->btnInvert, SIGNAL(clicked()), this, SLOT(OnBtnInvert()));
    connect(ui->btnNonZero, SIGNAL(clicked()), this, SLOT(OnBtnNon0()));
    connect(ui->btnReverse, SIGNAL(clicked()), this, SLOT(OnBtnReverse()));
    // btnThru stays unconnected: its checked state is the Thru mode.

    ui->btnAll->hide();
    ui->btnOdd->hide();
    ui->btnEven->hide();
    ui->btnInvert->hide();
    ui->btnNonZero->hide();

    gFlickCharm.Attach(ui->lstHistory);
    TouchRows::SetDense(ui->lstHistory);

    // An entry stays null where the form has no button for that channel, so every use of the array
    // tests it first.
    std::fill(std::begin(ChannelButtons), std::end(ChannelButtons), nullptr);
    // Digits alone after "btn" keep btnAll, btnThru and the like out; "btn25" becomes channel 24.
    const QRegularExpression channelName(QStringLiteral("^btn[0-9]+$"));
    const QList<QPushButton*> buttons = findChildren<QPushButton*>(channelName);
    for (QPushButton* button : buttons) {
        const int n = button->objectName().mid(3).toInt();
        if (n < 1 || n > cNumChannels)
            continue;
        ChannelButtons[n - 1] = button;
        button->setProperty(cChannelProperty, n - 1);
        connect(button, SIGNAL(clicked()), this, SLOT(OnChannelBtn()));
    }

    connect(mCatchUp, &OneShotTimer::Timeout, this, &SelectDlg::OnCatchUp);
}

SelectDlg::~SelectDlg()
{
    // Must come before ui is deleted, since the list's pointer is read from it; the list itself is
    // a child widget and lives until the base class destructor.
    gFlickCharm.Detach(ui->lstHistory);
    delete ui;
}

void SelectDlg::SetCatchUpTimer(OneShotTimer* timer)
{
    OneShotTimer::Replace(mCatchUp, timer, this, &SelectDlg::OnCatchUp);
}

// --- Showing ------------------------------------------------------------------

void SelectDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // A second show event without a hide between them adds no second connection, so one change
    // refreshes the page once.
    connect(&gSelection, SIGNAL(SelectionChanged()), this, SLOT(OnSelChange()), Qt::UniqueConnection);

    // Wing presence is read once per showing.
    WingCtrl* wings = WingCtrl::GetInstance();
    const bool wing1 = wings->IsConnected(WingCtrl::eWingSlot1);
    const bool wing2 = wings->IsConnected(WingCtrl::eWingSlot2);
    for (int ch = 0; ch < cNumChannels; ++ch) {
        QPushButton* button = ChannelButtons[ch];
        if (!button)
            continue;
        button->setStyleSheet(QLatin1String(gPatchStore.IsPatched(BYTE(ch)) ? cPatchedStyle : cUnpatchedStyle));
        if (ch >= cFirstWingChannel + cChannelsPerWing)
            button->setEnabled(wing2);
        else if (ch >= cFirstWingChannel)
            button->setEnabled(wing1);
    }

    // Only the history is filled at once. The text line and the channel buttons follow when the
    // catch-up timer runs out or the selection changes, whichever comes first.
    UpdateHistory();
    // The page's own timer: it never outlives the page, and running out
    // after the page has gone only refreshes a hidden display.
    mCatchUp->Start();

    // A range never carries over from an earlier showing: Thru stays disabled until a channel
    // press leaves something selected.
    ThruAnchor = -1;
    ui->btnThru->setChecked(false);
    ui->btnThru->setEnabled(false);
}

void SelectDlg::hideEvent(QHideEvent* event)
{
    disconnect(&gSelection, SIGNAL(SelectionChanged()), this, SLOT(OnSelChange()));
    VexaDlgBase::hideEvent(event);
}

void SelectDlg::OnCatchUp()
{
    ApplySelection(gSelection.GetSelected(), false);
}

// --- Display and selection ----------------------------------------------------

QByteArray SelectDlg::CurrentChannels() const
{
    // Reads the channels back from the text line, so Reverse and Invert work on what the operator
    // sees.
    return ParseChannelList(ui->edtCurrent->text());
}

// With apply false only the display changes. Marking the buttons with setChecked does not emit
// clicked, so it never comes back as a channel press.
void SelectDlg::ApplySelection(const QByteArray& channels, bool apply)
{
    ui->edtCurrent->setText(FormatChannelList(channels));
    for (int ch = 0; ch < cNumChannels; ++ch) {
        if (ChannelButtons[ch])
            ChannelButtons[ch]->setChecked(channels.contains(char(ch)));
    }
    if (!apply)
        return;
    // From an empty selection each tap appends its channel, so the taps
    // leave exactly the list, in its order.
    gSelection.Clear();
    for (const char ch : channels)
        PressLiveKey(BYTE(ch));
    gSelection.UpdateLeds();
}

void SelectDlg::OnSelChange()
{
    // Has to pass false: replaying the taps here would change the selection again in answer to its
    // own change signal.
    ApplySelection(gSelection.GetSelected(), false);
    UpdateHistory();
}

void SelectDlg::UpdateHistory()
{
    // Clearing and refilling the list can change its current row; unblocked, that would reach
    // OnListChange and select a history entry nobody touched.
    const QSignalBlocker blocker(ui->lstHistory);
    ui->lstHistory->clear();
    const QList<QByteArray> history = gSelection.GetHistory();
    for (const QByteArray& entry : history) {
        const QString text = FormatChannelList(entry);
        if (text.isEmpty())
            continue;
        auto* row = new QListWidgetItem(text, ui->lstHistory);
        row->setSizeHint(QSize(ui->lstHistory->width() - 2, cHistoryRowHeight));
    }
}

void SelectDlg::OnListChange(QString currentText)
{
    // The row's text is the only record of its channels, so it goes through the text line and is
    // parsed from there; what FormatChannelList writes, ParseChannelList must be able to read.
    ui->edtCurrent->setText(currentText);
    const QByteArray channels = CurrentChannels();
    ApplySelection(channels, true);
}

// --- Channel buttons ----------------------------------------------------------

void SelectDlg::OnChannelBtn()
{
    const QObject* button = sender();
    if (!button)
        return;
    const int ch = button->property(cChannelProperty).toInt();
    if (ch >= 0 && ch < cNumChannels)
        ChannelPressed(BYTE(ch));
    // Undoes the button's own toggle wherever the selection did not follow it.
    OnSelChange();
}

void SelectDlg::ChannelPressed(BYTE ch)
{
    if (ch >= cNumChannels)
        return;
    // A range needs an anchor, Thru checked and a different channel; otherwise the press is an
    // ordinary tap that sets the anchor.
    if (ThruAnchor != -1 && ui->btnThru->isChecked() && ThruAnchor != ch) {
        const int step = ThruAnchor < ch ? 1 : -1;
        // The anchor was tapped when it was set, so the range starts one past it and includes ch:
        // anchor 2 and press 5 tap 3, 4, 5, while anchor 5 and press 2 tap 4, 3, 2.
        for (int c = ThruAnchor + step; c != ch + step; c += step)
            PressLiveKey(BYTE(c));
        // Thru serves one range; the end of it becomes the anchor from which the next one can
        // start.
        ThruAnchor = ch;
        ui->btnThru->setChecked(false);
        return;
    }
    PressLiveKey(ch);
    ThruAnchor = ch;
    ui->btnThru->setEnabled(!gSelection.GetSelected().isEmpty());
}

// --- List buttons -------------------------------------------------------------

template <typename Test>
QByteArray SelectDlg::PatchedLiveChannels(Test test) const
{
    // The result is in ascending channel order, which is also the order in which ApplySelection
    // taps it.
    QByteArray channels;
    const int live = NumLiveChannels();
    for (int ch = 0; ch < live; ++ch) {
        if (gPatchStore.IsPatched(BYTE(ch)) && test(ch))
            channels.append(char(ch));
    }
    return channels;
}

void SelectDlg::OnBtnNone()
{
    ApplySelection(QByteArray(), true);
}

void SelectDlg::OnBtnReverse()
{
    // The order matters because the taps are replayed in it: a list of 12, 3, 7 is selected again
    // as 7, 3, 12.
    QByteArray channels = CurrentChannels();
    std::reverse(channels.begin(), channels.end());
    ApplySelection(channels, true);
}

void SelectDlg::OnBtnAll()
{
    ApplySelection(PatchedLiveChannels([](int) { return true; }), true);
}

void SelectDlg::OnBtnOdd()
{
    // Channels 1, 3, 5, ... as the operator counts them.
    ApplySelection(PatchedLiveChannels([](int ch) { return ch % 2 == 0; }), true);
}

void SelectDlg::OnBtnEven()
{
    ApplySelection(PatchedLiveChannels([](int ch) { return ch % 2 == 1; }), true);
}

void SelectDlg::OnBtnInvert()
{
    // A selected channel that is unpatched or beyond the live ones drops out as well. With 0 to 3
    // patched and live, a selection of 0 and 2 becomes 1 and 3.
    const QByteArray current = CurrentChannels();
    ApplySelection(PatchedLiveChannels([&current](int ch) { return !current.contains(char(ch)); }), true);
}

void SelectDlg::OnBtnNon0()
{
    ApplySelection(PatchedLiveChannels([](int ch) { return gHwApi.GetFaderPos(cFirstLiveFader + ch) > 0; }), true);
}

void SelectDlg::OnBtnThru()
{
    // For the soft key, which has no checked state of its own; a touch on btnThru already toggles
    // the button, and a connection to this slot would toggle it back.
    ui->btnThru->setChecked(!ui->btnThru->isChecked());
}

// --- Soft keys ----------------------------------------------------------------

void SelectDlg::OnSoftBtn1()
{
    OnBtnNone();
}

void SelectDlg::OnSoftBtn2()
{
    OnBtnThru();
}

void SelectDlg::OnSoftBtn3()
{
    OnBtnReverse();
}
