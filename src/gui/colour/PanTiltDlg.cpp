/*
 * Runs the page around a position pad: it keeps the move, fan and fine modes, shows each on a
 * label and hands them to the pad, which turns touches into moves by itself. A button handler
 * changes the page's own field and then calls the matching Update method, which brings label and
 * pad into line; the soft buttons take the same path. Showing the page resets these three modes
 * and starts the repaint timer, and hiding it stops the timer. The flips go straight to the pad
 * and have no field here.
 */
#include "PanTiltDlg.h"

#include "GuiNavigator.h"
#include "PatchStore.h"
#include "PositionPad.h"
#include "RepeatingTimer.h"
#include "Scene.h"
#include "Selection.h"
#include "ui_PanTiltDlg.h"

PanTiltDlg::PanTiltDlg(QWidget* parent)
    : VexaDlgBase(ePanTiltPage, parent)
    , ui(new Ui_PanTiltDlg)
    , mRefresh(new RepeatingTimer(cRefreshMs, this))
{
    ui->setupUi(this);
    EnableTouch();
    connect(ui->btnOrtho, &QPushButton::clicked, this, &PanTiltDlg::OnBtnOrtho);
    connect(ui->btnFine, &QPushButton::clicked, this, &PanTiltDlg::OnBtnFine);
    connect(ui->btnFan, &QPushButton::clicked, this, &PanTiltDlg::OnBtnFan);
    // The flips listen to toggled, which carries the new state, so a change made in code with
    // setChecked reaches the pad as well.
    connect(ui->btnFlipPan, &QPushButton::toggled, this, &PanTiltDlg::OnBtnFlipPan);
    connect(ui->btnFlipTilt, &QPushButton::toggled, this, &PanTiltDlg::OnBtnFlipTilt);
    connect(ui->btnCenter, &QPushButton::clicked, this, &PanTiltDlg::OnBtnCenter);
    connect(mRefresh, &RepeatingTimer::Timeout, this, &PanTiltDlg::OnRefresh);
}

PanTiltDlg::~PanTiltDlg()
{
    delete ui;
}

PositionPad* PanTiltDlg::Pad() const
{
    return ui->posPad;
}

void PanTiltDlg::SetRefreshTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mRefresh, timer, this, &PanTiltDlg::OnRefresh);
}

bool PanTiltDlg::CanShow()
{
    if (gPatchStore.CountPosChannels() > 0)
        return true;
    gGuiNavigator.Info(tr("Pan / Tilt"), tr("No moving fixtures found."));
    return false;
}

void PanTiltDlg::OnSoftBtn1()
{
    OnBtnFine();
}

void PanTiltDlg::OnSoftBtn2()
{
    OnBtnFan();
}

void PanTiltDlg::OnSoftBtn3()
{
    OnBtnOrtho();
}

void PanTiltDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // Resetting the fields is not enough, because the pad holds its own copies; the three Update
    // calls below overwrite those.
    mMoveMode = PositionPad::ePanAndTilt;
    mFanMode = eFanOff;
    mFine = false;
    UpdateOrthoMode();
    UpdateFanMode();
    UpdateFineMode();
    // A second show without a hide in between leaves the running timer as it is.
    if (!mRefresh->IsActive())
        mRefresh->Start();
}

void PanTiltDlg::hideEvent(QHideEvent* event)
{
    VexaDlgBase::hideEvent(event);
    mRefresh->Stop();
}

void PanTiltDlg::OnRefresh()
{
    // Nothing is passed along: the pad reads positions and colours afresh in its paintEvent.
    update(ui->posPad->geometry());
}

void PanTiltDlg::OnBtnOrtho()
{
    // Steps from Pan + Tilt to Pan Only to Tilt Only and round again; a value outside the enum
    // also ends up at Pan + Tilt.
    switch (mMoveMode) {
    case PositionPad::ePanAndTilt:
        mMoveMode = PositionPad::ePanOnly;
        break;
    case PositionPad::ePanOnly:
        mMoveMode = PositionPad::eTiltOnly;
        break;
    default:
        mMoveMode = PositionPad::ePanAndTilt;
        break;
    }
    UpdateOrthoMode();
}

void PanTiltDlg::OnBtnFine()
{
    mFine = !mFine;
    UpdateFineMode();
}

void PanTiltDlg::OnBtnFan()
{
    // Steps through Off, Centered, Directional and V-Shape; V-Shape and unlisted values go back to
    // Off.
    switch (mFanMode) {
    case eFanOff:
        mFanMode = eFanCentered;
        break;
    case eFanCentered:
        mFanMode = eFanDirectional;
        break;
    case eFanDirectional:
        mFanMode = eFanSymmetrical;
        break;
    default:
        mFanMode = eFanOff;
        break;
    }
    UpdateFanMode();
}

void PanTiltDlg::OnBtnFlipPan(bool onOrOff)
{
    ui->posPad->SetFlipPan(onOrOff);
}

void PanTiltDlg::OnBtnFlipTilt(bool onOrOff)
{
    ui->posPad->SetFlipTilt(onOrOff);
}

void PanTiltDlg::OnBtnCenter()
{
    GetLiveScene()->HomePosition();
    gSelection.PushHistory();
}

void PanTiltDlg::UpdateOrthoMode()
{
    switch (mMoveMode) {
    case PositionPad::ePanOnly:
        ui->lblOrtho->setText(tr("Pan Only"));
        break;
    case PositionPad::eTiltOnly:
        ui->lblOrtho->setText(tr("Tilt Only"));
        break;
    default:
        ui->lblOrtho->setText(tr("Pan + Tilt"));
        break;
    }
    ui->posPad->SetMoveMode(mMoveMode);
}

void PanTiltDlg::UpdateFanMode()
{
    switch (mFanMode) {
    case eFanCentered:
        ui->lblFan->setText(tr("Centered"));
        break;
    case eFanDirectional:
        ui->lblFan->setText(tr("Directional"));
        break;
    case eFanSymmetrical:
        ui->lblFan->setText(tr("V-Shape"));
        break;
    default:
        ui->lblFan->setText(tr("Off"));
        break;
    }
    ui->posPad->SetFanMode(mFanMode);
}

void PanTiltDlg::UpdateFineMode()
{
    ui->lblFine->setText(mFine ? tr("On") : tr("Off"));
    ui->posPad->SetFineMode(mFine);
}
