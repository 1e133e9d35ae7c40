/*
 * This menu page opens other pages or clears live settings, and also handles the channel faders
 * while it is shown. Showing connects the board's fader signal and hiding disconnects it; in
 * between, a move on a patched channel goes on to the selection object, while a nonzero move on an
 * unpatched one raises an information box. mTold outlasts the hiding and showing that the box
 * causes, so the operator is told once until the page is left for another.
 */
#include "AppsDlg.h"

#include "GuiNavigator.h"
#include "HwApi.h"
#include "LiveSceneClearing.h"
#include "PatchStore.h"
#include "Selection.h"
#include "ui_AppsDlg.h"

namespace
{
// Faders 2 to 49 stand for the 0-based channels 0 to 47; fader 2 is reported to the operator as
// channel 1.
const int cFirstLiveFader = 2;
const int cNumLiveFaders = 48;
} // namespace

AppsDlg::AppsDlg(QWidget* parent)
    : VexaDlgBase(eAppsPage, parent)
    , ui(new Ui_AppsDlg)
{
    ui->setupUi(this);
    EnableTouch();
    connect(ui->btnClear, SIGNAL(clicked()), this, SLOT(OnBtnClear()));
    connect(ui->btnClearAll, SIGNAL(clicked()), this, SLOT(OnBtnClearAll()));
    connect(ui->btnClrPick, SIGNAL(clicked()), this, SLOT(OnBtnClrPick()));
    connect(ui->btnSliders, SIGNAL(clicked()), this, SLOT(OnBtnSliders()));
    connect(ui->btnPosition, SIGNAL(clicked()), this, SLOT(OnBtnPosition()));
    connect(ui->btnAttrib, SIGNAL(clicked()), this, SLOT(OnBtnAttrib()));
    connect(ui->btnAnimateI, SIGNAL(clicked()), this, SLOT(OnBtnAnimateI()));
    connect(ui->btnAnimateC, SIGNAL(clicked()), this, SLOT(OnBtnAnimateC()));
    connect(ui->btnAnimateP, SIGNAL(clicked()), this, SLOT(OnBtnAnimateP()));
    connect(ui->btnShapes, SIGNAL(clicked()), this, SLOT(OnBtnShapes()));
    // btnSpare and the placeholders do nothing.
}

AppsDlg::~AppsDlg()
{
    delete ui;
}

void AppsDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // The unique connection keeps a repeated showing from delivering each move twice. It also
    // restores the link that OnFaderChange cuts before raising its box.
    connect(&gHwApi, SIGNAL(FaderChange(BYTE,INTENSITY)), this, SLOT(OnFaderChange(BYTE,INTENSITY)),
            Qt::UniqueConnection);
    gSelection.ClearLeds();
}

void AppsDlg::hideEvent(QHideEvent* event)
{
    DisconnectFaders();
    // If the message box is what hides the page, the flag stays set, so a fader still moving
    // afterwards raises no second box. Going to another page resets it.
    if (gGuiNavigator.CurrentPageId() != eMsgBoxPage)
        mTold = false;
    VexaDlgBase::hideEvent(event);
}

void AppsDlg::DisconnectFaders()
{
    disconnect(&gHwApi, SIGNAL(FaderChange(BYTE,INTENSITY)), this, nullptr);
}

void AppsDlg::OnFaderChange(BYTE fader, WORD pos)
{
    // Faders outside the channel range are ignored here; the check also keeps the subtraction
    // below from going negative.
    if (fader < cFirstLiveFader || fader >= cFirstLiveFader + cNumLiveFaders)
        return;
    const BYTE ch = BYTE(fader - cFirstLiveFader);
    if (gPatchStore.IsPatched(ch)) {
        // The selection object gets the raw fader number, not the channel worked out above.
        gSelection.OnFaderChange(fader, pos);
        return;
    }
    // One move, one box: the rest of the move arrives while the box waits,
    // and reports the board had already sent come even after the page let
    // go of the faders.
    if (pos == 0 || mTold)
        return;
    // Both steps come before the box goes up, so that further moves find the flag set or the
    // signal gone.
    mTold = true;
    DisconnectFaders();
    gGuiNavigator.Info(tr("Live Channel Move"),
                       tr("Channel %1 has not been patched. Try different channel.").arg(int(ch) + 1));
}

// --- Buttons ------------------------------------------------------------------

void AppsDlg::OnBtnClear()
{
    gGuiNavigator.GotoPage(eClearPage);
}

void AppsDlg::OnBtnClearAll()
{
    // Acts at once, without going to another page from here.
    ClearWholeLiveScene();
}

void AppsDlg::OnBtnClrPick()
{
    gGuiNavigator.GotoPage(eColourPickPage);
}

void AppsDlg::OnBtnSliders()
{
    gGuiNavigator.GotoPage(eColourSlidersPage);
}

void AppsDlg::OnBtnPosition()
{
    gGuiNavigator.GotoPage(ePanTiltPage);
}

void AppsDlg::OnBtnAttrib()
{
    gGuiNavigator.GotoPage(eAttribPage);
}

// An animation page starts from an empty selection, whether or not it opens.
void AppsDlg::OnBtnAnimateI()
{
    // The selection is emptied before the page change, so the new page never sees the old one.
    gSelection.Clear();
    gGuiNavigator.GotoPage(eAnimateIntensityPage);
}

void AppsDlg::OnBtnAnimateC()
{
    gSelection.Clear();
    gGuiNavigator.GotoPage(eAnimateColourPage);
}

void AppsDlg::OnBtnAnimateP()
{
    gSelection.Clear();
    gGuiNavigator.GotoPage(eAnimatePositionPage);
}

void AppsDlg::OnBtnShapes()
{
    gGuiNavigator.GotoPage(eShapePage);
}

// --- Soft keys ----------------------------------------------------------------

void AppsDlg::OnSoftBtn1()
{
    OnBtnClear();
}

void AppsDlg::OnSoftBtn2()
{
    OnBtnClearAll();
}

// The third soft key has no action on this page.
void AppsDlg::OnSoftBtn3() {}
