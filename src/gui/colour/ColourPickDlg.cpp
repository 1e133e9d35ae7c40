/*
 * Turns picks on the colour picker and taps on the recent colours into edits of the live scene. A
 * pick passes OnNewColour, which emits ColourChanged with the current fan mode, records the
 * finished colour and sets White to match; a tap on a swatch is found by position in
 * mouseReleaseEvent and sent as a press and a release. The links to scene, merger and selection
 * exist only between showEvent and hideEvent. The list of recent colours is the one source for the
 * swatches, which have to be repainted after each change to it.
 */
#include "ColourPickDlg.h"

#include "ColourPicker.h"
#include "GuiNavigator.h"
#include "Scene.h"
#include "Selection.h"
#include "ui_ColourPickDlg.h"

#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace
{
const QSize cSwatchSize(60, VexaDlgBase::cFingerSize);
// Ten swatches a finger high fill the column; their frames part them.
const int cSwatchSpacing = 0;
const QString cWhite = QStringLiteral("White");
const WORD cFull = 65535;

// The white of an RGBW fixture follows how pale the colour is.
WORD WhiteFor(const QColor& colour)
{
    // Full red has saturation 1 and gives 0, pure white has saturation 0 and gives 65535, and a
    // colour half as saturated as red gives about 32767.
    return WORD((1.0 - colour.saturationF()) * double(cFull));
}
} // namespace

ColourPickDlg::ColourPickDlg(QWidget* parent)
    : VexaDlgBase(eColourPickPage, parent)
    , ui(new Ui_ColourPickDlg)
    , mLink(this, ColourLink::eSceneAndOutput)
{
    ui->setupUi(this);

    auto* column = new QVBoxLayout(ui->scrollAreaWidgetContents);
    column->setContentsMargins(3, 3, 4, 3);
    column->setSpacing(cSwatchSpacing);
    for (int i = 0; i < cSwatches; ++i) {
        auto* swatch = new QFrame(ui->scrollAreaWidgetContents);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        swatch->setFixedSize(cSwatchSize);
        swatch->setFrameShape(QFrame::Box);
        column->addWidget(swatch);
        // The position in this list is also the index into the recent colours, so swatch 0 shows
        // the newest one.
        mSwatches.append(swatch);
    }

    connect(ui->colourPicker, &ColourPicker::NewColour, this, &ColourPickDlg::OnNewColour);
    connect(ui->btnFine, &QPushButton::clicked, this, &ColourPickDlg::OnBtnFine);
    connect(ui->btnFan, &QPushButton::clicked, this, &ColourPickDlg::OnBtnFan);
    connect(ui->btnGels, &QPushButton::clicked, this, &ColourPickDlg::OnBtnGels);
    EnableTouch();
}

ColourPickDlg::~ColourPickDlg()
{
    // The links go before the form, so that no selection change can reach OnSelChange once its
    // button is deleted.
    mLink.Disconnect();
    disconnect(mSelectionLink);
    delete ui;
}

bool ColourPickDlg::CanShow()
{
    return ColourLink::CanShowColourPage();
}

void ColourPickDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // Fine and fan do not outlast a visit: the page comes up with both off.
    SetFine(false);
    SetFan(eFanOff);
    mLink.Connect();
    // A show event that comes without a hide before it must not add a second link.
    if (!mSelectionLink)
        mSelectionLink = connect(&gSelection, &Selection::SelectionChanged, this, &ColourPickDlg::OnSelChange);
    // The link reports later changes only, so the Gels button is set here for the selection as it
    // stands.
    OnSelChange();
    gSelection.SetMode(Selection::eModeColour);
}

void ColourPickDlg::hideEvent(QHideEvent* event)
{
    VexaDlgBase::hideEvent(event);
    mLink.Disconnect();
    disconnect(mSelectionLink);
    // The emptied handle lets the next showEvent connect again.
    mSelectionLink = QMetaObject::Connection();
}

void ColourPickDlg::OnSoftBtn1()
{
    OnBtnFine();
}

void ColourPickDlg::OnSoftBtn2()
{
    OnBtnFan();
}

void ColourPickDlg::OnSoftBtn3()
{
    OnBtnGels();
}

void ColourPickDlg::SetFine(bool fine)
{
    mFine = fine;
    ui->lblFine->setText(fine ? tr("On") : tr("Off"));
    // The picker has its own fine state, which has to change together with mFine and the label.
    ui->colourPicker->SetFine(fine);
}

void ColourPickDlg::SetFan(E_FanMode fan)
{
    mFan = fan;
    switch (fan) {
    case eFanDirectional:
        ui->lblFan->setText(tr("Directional"));
        break;
    case eFanSymmetrical:
        ui->lblFan->setText(tr("Symmetrical"));
        break;
    default:
        ui->lblFan->setText(tr("Off"));
        break;
    }
}

void ColourPickDlg::OnBtnFine()
{
    SetFine(!mFine);
}

// Goes round from Off to Directional to Symmetrical and back to Off.
void ColourPickDlg::OnBtnFan()
{
    switch (mFan) {
    case eFanOff:
        SetFan(eFanDirectional);
        break;
    case eFanDirectional:
        SetFan(eFanSymmetrical);
        break;
    default:
        SetFan(eFanOff);
        break;
    }
}

void ColourPickDlg::OnBtnGels()
{
    gGuiNavigator.GotoPage(eColourSelPage);
}

// One selected channel with colour is enough to enable the button; an empty selection disables it.
void ColourPickDlg::OnSelChange()
{
    const Scene* live = GetLiveScene();
    bool colour = false;
    for (const char ch : gSelection.GetSelected())
        colour = colour || live->HasColour(BYTE(ch));
    ui->btnGels->setEnabled(colour);
}

void ColourPickDlg::OnNewColour(QColor colour, E_ModifyOp mouseOp)
{
    if (!ColourLink::HasSelection(mouseOp))
        return;
    emit ColourChanged(colour, mouseOp, mFan);
    // A fanned pick gives every channel its own colour: none of them is
    // "the" colour to keep.
    if (mouseOp == eModifyRelease && mFan == eFanOff && mRecent.Record(colour, mFine))
        RepaintSwatches();
    // Sent with the same op as the colour, so that White goes through press, drag and release
    // along with it. It has no fan mode: in a fanned pick White follows the one picked colour.
    GetLiveScene()->SetAttribute(cWhite, WhiteFor(colour), mouseOp);
}

// The swatches sit inside the scroll area, so their corners are mapped to the page's coordinates,
// in which the mouse position is given. Gives -1 between or beside them.
int ColourPickDlg::SwatchAt(const QPoint& p) const
{
    for (int i = 0; i < mSwatches.size(); ++i) {
        const QFrame* swatch = mSwatches.at(i);
        if (QRect(swatch->mapTo(this, QPoint(0, 0)), swatch->size()).contains(p))
            return i;
    }
    return -1;
}

void ColourPickDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        VexaDlgBase::mouseReleaseEvent(event);
        return;
    }
    // A tap has no earlier press of its own to report, so it asks as a press and an empty
    // selection is told to the operator.
    if (!ColourLink::HasSelection(eModifyPress))
        return;
    const QPoint p(int(std::lround(event->localPos().x())), int(std::lround(event->localPos().y())));
    const int i = SwatchAt(p);
    // Swatches past the end of the list are blank: with three recent colours, a tap on the fourth,
    // index 3, changes nothing.
    if (i < 0 || i >= mRecent.Count())
        return;
    // A copy, taken before MoveToFront changes the order of the list.
    const QColor colour = mRecent.Colours().at(i);
    // Press and release together make a complete edit without a drag. Fan is off whatever the
    // page's mode, so a recent colour goes out as it is.
    emit ColourChanged(colour, eModifyPress, eFanOff);
    emit ColourChanged(colour, eModifyRelease, eFanOff);
    mRecent.MoveToFront(i);
    RepaintSwatches();
}

void ColourPickDlg::SetRecentColours(const QList<QColor>& colours)
{
    mRecent.Set(colours);
    RepaintSwatches();
}

void ColourPickDlg::RepaintSwatches()
{
    const QList<QColor>& colours = mRecent.Colours();
    for (int i = 0; i < mSwatches.size(); ++i) {
        // The swatches beyond the list get an empty style, which clears colours left from a longer
        // list, for example when another show is loaded.
        mSwatches.at(i)->setStyleSheet(i < colours.size() ? QStringLiteral("background-color: rgb(%1, %2, %3)")
                                                                 .arg(colours.at(i).red())
                                                                 .arg(colours.at(i).green())
                                                                 .arg(colours.at(i).blue())
                                                          : QString());
    }
}

void ColourPickDlg::SaveShowSettings(ShowWriter& settings)
{
    mRecent.Save(settings);
}

void ColourPickDlg::LoadShowSettings(QSettings& settings)
{
    // Goes through SetRecentColours, so that the swatches show the loaded colours at once.
    SetRecentColours(RecentColourList::Read(settings));
}
