/*
 * Runs the Home page: the rig's tiles, the playback slots, the page title and the attached wings.
 * A repeating refresh draws them while the page is shown, and stops itself when the engine rests
 * and nothing blinks. Wing signals mostly just change mWings, which the next refreshes turn into
 * labels and visible tiles. Editing the rig view suspends the drawing of tiles and slots until it
 * is saved as an undo step or discarded; hiding the page or loading a show discards it.
 */
#include "HomeDlg.h"

#include "FinalOutput.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "GuiState.h"
#include "HomeDlgForm.h"
#include "HwApi.h"
#include "LinkProtocol.h"
#include "LiveWidget.h"
#include "MemoryStore.h"
#include "MemoryWidget.h"
#include "OneShotTimer.h"
#include "OrvDevice.h"
#include "OrvScrollText.h"
#include "PatchStore.h"
#include "PlaybackColours.h"
#include "RepeatingTimer.h"
#include "RigFrame.h"
#include "RtThread.h"
#include "Selection.h"
#include "ShowSeam.h"
#include "UndoRigEdit.h"
#include "UndoStack.h"
#include "WingCtrl.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>

namespace
{
// A tile's index is its channel: 0 to 23 belong to the console, 24 to 35 to the first wing and 36
// to 47 to the second.
const int cConsoleTiles = 24;
const int cTilesPerWing = 12;
const int cZoomStepPx = 5;
const QString cRigStyle = QStringLiteral("border:2px solid yellow; border-radius:3px");
const QString cRigEditStyle = QStringLiteral("border:2px dashed yellow");
// The group and the keys stand in saved shows: after a rename LoadSettings would no longer find
// the values stored under the old names.
const QString cGroup = QStringLiteral("RigView");
const QString cZoomKey = QStringLiteral("Zoom");

QString TileKey(int index)
{
    return QStringLiteral("Live%1_Pos").arg(index);
}

E_Leds ViewLed(E_DeviceType wing)
{
    // Anything but wing 2 yields wing 1's LED, so callers check IsWing first.
    return wing == eWing2 ? eLedWing2View : eLedWing1View;
}

E_DeviceType OtherWing(E_DeviceType wing)
{
    return wing == eWing2 ? eWing1 : eWing2;
}

bool IsWing(E_DeviceType device)
{
    return device == eWing1 || device == eWing2;
}
} // namespace

HomeDlg::HomeDlg(QWidget* parent)
    : VexaDlgBase(eHomePage, parent)
    , ui(new Ui_HomeDlg)
{
    ui->setupUi(this);
    // These are the tools of rig editing; ShowRigTools brings them up when an edit starts.
    for (QWidget* widget : {static_cast<QWidget*>(ui->btnRestore), static_cast<QWidget*>(ui->btnZoomIn),
                            static_cast<QWidget*>(ui->btnZoomOut), static_cast<QWidget*>(ui->btnSave),
                            static_cast<QWidget*>(ui->btnDiscard), static_cast<QWidget*>(ui->lblInfo)})
        widget->hide();
    ui->lblShowFName->setText(QString());
    ui->lblShowFName->setStyleSheet(QStringLiteral("background:none; font:bold 15pt"));
    ui->lblPage->setStyleSheet(QStringLiteral("font:bold 25pt"));
    ui->lblMemoryHint->hide();
    EnableTouch();

    for (int n = 0; n < ui->tiles.size(); ++n) {
        LiveWidget* tile = ui->tiles.at(n);
        tile->SetIndex(n);
        // Wing tiles start hidden. RefreshTiles shows them once their wing's page is known and the
        // channel is patched.
        tile->setVisible(n < cConsoleTiles);
        // ConnectWingTiles makes the same connection when a wing arrives; as a unique connection
        // it cannot then call the slot twice.
        connect(tile, &LiveWidget::startEditMode, this, &HomeDlg::OnRigEditStart, Qt::UniqueConnection);
        mTiles.append(tile);
    }
    for (int i = 0; i < ui->playbacks.size() && i < MemoryWidget::cNumSlots; ++i) {
        MemoryWidget* slot = ui->playbacks.at(i);
        mSlots.append(slot);
        slot->SetIndex(BYTE(i));
    }

    ui->lblNoFixtures->setText(tr("No Fixtures Patched.\nTo create a patch, please press Tools-Setup-Patch buttons."));
    ui->lblNoFixtures->hide();

    connect(ui->btnTools, &QPushButton::clicked, this, &HomeDlg::OnBtnTools);
    connect(ui->btnApps, &QPushButton::clicked, this, &HomeDlg::OnBtnApps);
    connect(ui->btnZoomIn, &QPushButton::clicked, this, &HomeDlg::OnBtnZoomIn);
    connect(ui->btnZoomOut, &QPushButton::clicked, this, &HomeDlg::OnBtnZoomOut);
    connect(ui->btnRestore, &QPushButton::clicked, this, &HomeDlg::OnBtnRestore);
    connect(ui->btnSave, &QPushButton::clicked, this, &HomeDlg::OnRigSave);
    connect(ui->btnDiscard, &QPushButton::clicked, this, &HomeDlg::OnRigDiscard);
    connect(ui->btnLiveSpeed, &QPushButton::clicked, this, &HomeDlg::OnBtnLiveSpeed);

    WingCtrl* wings = WingCtrl::GetInstance();
    connect(wings, &WingCtrl::WingOn, this, &HomeDlg::OnWingOn);
    connect(wings, &WingCtrl::WingLeaving, this, &HomeDlg::OnWingLeaving);
    connect(wings, &WingCtrl::WingOff, this, &HomeDlg::OnWingOff);

    // The other methods use these timers without a null check, so all four must be in place before
    // the page is used.
    SetRefreshTimer(new RepeatingTimer(cRefreshMs));
    SetEditBlinkTimer(new RepeatingTimer(cEditBlinkMs));
    SetViewTapTimer(new OneShotTimer(cViewTapMs));
    SetDbCheckTimer(new OneShotTimer(cDbCheckMs));
}

HomeDlg::~HomeDlg()
{
    // Refresh walks the tiles and slots, so it has to stop before they are deleted.
    mRefresh->Stop();
    // An edit that never reached the undo stack still belongs to the page. After a save the
    // pointer is null and this does nothing.
    delete mPendingEdit;
    qDeleteAll(mTiles);
    qDeleteAll(mSlots);
    delete ui;
}

// --- Timers -----------------------------------------------------------------

void HomeDlg::SetRefreshTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mRefresh, timer, this, &HomeDlg::Refresh);
}

void HomeDlg::SetEditBlinkTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mEditBlink, timer, this, &HomeDlg::OnEditBlink);
}

// Replaces the timer of the VIEW keys' tap window. A window that is open starts afresh, with the
// new timer's full length.
void HomeDlg::SetViewTapTimer(OneShotTimer* timer)
{
    // Nothing happens when the tap window closes; only whether it is open
    // counts.
    const bool running = mViewTap && mViewTap->IsActive();
    delete mViewTap;
    mViewTap = timer;
    mViewTap->setParent(this);
    if (running)
        mViewTap->Start();
}

void HomeDlg::SetDbCheckTimer(OneShotTimer* timer)
{
    OneShotTimer::Replace(mDbCheck, timer, this, &HomeDlg::CheckFixtureDb);
}

bool HomeDlg::IsRefreshing() const
{
    return mRefresh->IsActive();
}

bool HomeDlg::IsRigEditing() const
{
    // The running blink timer is the edit state itself: starting it begins an edit for all other
    // methods and stopping it ends one.
    return mEditBlink->IsActive();
}

void HomeDlg::StopTimer()
{
    mRefresh->Stop();
}

void HomeDlg::OnEngineRest(bool resting)
{
    // The engine's rest and a wake are told from two threads, queued, and
    // may arrive in either order: a wake that lands between the rest and
    // its signal comes first. "Resting" counts only while the engine still
    // rests; it cannot stop resting without a wake, whose signal follows.
    mEngineResting = resting && RtThread::GetInstance()->IsResting();
    // A hidden page stays without refresh, as showEvent starts it anyway.
    if (!mEngineResting && isVisible() && !mRefresh->IsActive())
        mRefresh->Start();
}

// --- Showing and hiding -----------------------------------------------------

void HomeDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    gSelection.ClearLeds();
    gSelection.SetMode(Selection::eModePatched);
    gSelection.PushHistory();
    // Key signals are followed only while the page is on screen; hideEvent takes both connections
    // back.
    connect(&gHwApi, &HwApi::SelectBtnUp, this, &HomeDlg::OnSelect, Qt::UniqueConnection);
    ui->frmRig->setStyleSheet(cRigStyle);
    // Starts even if the engine rests, so that the page is drawn at least once. Refresh then stops
    // it again when it may.
    mRefresh->Start();
    connect(&gHwApi, &HwApi::WingViewButton, this, &HomeDlg::OnWingView, Qt::UniqueConnection);
    if (gGuiState.HomeFirstShow) {
        // The show load at start-up has set the no-fixtures hint already.
        gGuiState.HomeFirstShow = false;
        mDbCheck->Start();
        return;
    }
    UpdateNoFixtures();
}

void HomeDlg::hideEvent(QHideEvent* event)
{
    VexaDlgBase::hideEvent(event);
    disconnect(&gHwApi, &HwApi::SelectBtnUp, this, &HomeDlg::OnSelect);
    disconnect(&gHwApi, &HwApi::WingViewButton, this, &HomeDlg::OnWingView);
    // Without this the blink timer would run on, and Refresh would take the next show for an edit
    // and leave tiles and slots undrawn.
    OnRigDiscard();
    mRefresh->Stop();
    // The rig's pictures went with the page (RigFrame): the C library holds
    // them as freed memory until it is asked to give it back, which the
    // engine does where its tick cannot wait for it.
    RtThread::GetInstance()->ReturnFreedMemory();
}

void HomeDlg::CheckFixtureDb()
{
    if (gFixtureDbMissing)
        gGuiNavigator.Error(tr("Fixture Database Error"),
                            tr("Missing fixture database.<br/><br/>Please re-install your software."));
}

void HomeDlg::UpdateNoFixtures()
{
    // Ends at the first patched channel, since one is enough to hide the hint.
    bool anyPatched = false;
    for (int ch = 0; ch < cNumTiles && !anyPatched; ++ch)
        anyPatched = gPatchStore.IsPatched(BYTE(ch));
    ui->lblNoFixtures->setVisible(!anyPatched);
}

// --- Buttons and soft keys --------------------------------------------------

void HomeDlg::OnSelect()
{
    gSelection.SetMode(Selection::eModePatched);
}

void HomeDlg::OnBtnTools()
{
    gGuiNavigator.GotoPage(eToolsPage);
}

void HomeDlg::OnBtnLiveSpeed()
{
    gGuiNavigator.GotoPage(eLiveSpeedPage);
}

void HomeDlg::OnBtnApps()
{
    gGuiNavigator.GotoPage(eAppsPage);
}

void HomeDlg::OnBtnLiveTime()
{
    gGuiNavigator.GotoPage(eClearPage);
}

void HomeDlg::OnSoftBtn1()
{
    OnBtnLiveSpeed();
}

void HomeDlg::OnSoftBtn2()
{
    OnBtnApps();
}

void HomeDlg::OnSoftBtn3()
{
    OnBtnTools();
}

// --- Refresh ----------------------------------------------------------------

void HomeDlg::Refresh()
{
    // Comes before the edit check, so the show name and page numbers stay current during an edit
    // as well.
    RefreshTitle();
    if (IsRigEditing())
        return;
    // Noted before the count is changed further down, because the stop condition at the end needs
    // to know what this pass did.
    const bool visibilityLooked = mBlinkCount == 0;
    const bool anyPatched = RefreshTiles();
    RefreshSlots(anyPatched);
    // Visibility is looked at when the count is 0. If cVisibilityRefreshes were 4, the passes
    // would see 0, 3, 2, 1, 0, so every fourth pass looks. The wings' blink phase flips right
    // after each look.
    if (mBlinkCount > 0) {
        --mBlinkCount;
    } else {
        mBlinkCount = cVisibilityRefreshes - 1;
        mWingBlinkPhase = !mWingBlinkPhase;
    }
    // The blinks are drawn by the refresh: a leaving wing's tiles and the
    // slots' record-mode frames.
    const bool blinking = mWings[0].Leaving || mWings[1].Leaving || gMemoryStore.mWidgetFlags.recordMode;
    // Waits for a pass that looked at visibility. Stopping on another pass could leave tiles shown
    // or hidden by an outdated patch.
    if (mEngineResting && visibilityLooked && !blinking)
        mRefresh->Stop();
}

void HomeDlg::RefreshTitle()
{
    const QString showName = ShowSeam::DisplayName();
    if (ui->lblShowFName->text() != showName)
        ui->lblShowFName->setText(showName);

    // The store counts pages from 0, the operator from 1.
    const int page = gMemoryStore.GetPage(eSurface) + 1;
    // The label is built before the wings are looked at, so a wing's new page marks it dirty and
    // appears with the next refresh.
    if (page != mShownPage || mLabelDirty) {
        mShownPage = BYTE(page);
        ui->lblPage->setText(tr("Page %1").arg(page) + mWings[0].PagePart + mWings[1].PagePart);
        mLabelDirty = false;
    }

    WingCtrl* wings = WingCtrl::GetInstance();
    for (int w = 0; w < WingCtrl::cMaxNumWings; ++w) {
        if (!wings->IsConnected(w))
            continue;
        // Wing w is device w + 1; OnWingOff relies on the same mapping.
        const E_DeviceType device = E_DeviceType(w + 1);
        const int wingPage = gMemoryStore.GetPage(device) + 1;
        T_WingState& wing = mWings[w];
        // OnWingOn resets ShownPage to cNoPage, so a wing that has just arrived does not stop here
        // and gets its part of the label.
        if (wingPage == wing.ShownPage)
            continue;
        // The older wing model has no pages of its own.
        const OrvDevice* board = wings->GetWing(w);
        const QString pageText = board && board->mProductId == LinkProtocol::cProductWingOld
                                     ? QStringLiteral("-")
                                     : QString::number(wingPage);
        // Also releases the wing's tiles: RefreshTiles shows them when ShownPage is below cNoPage.
        wing.ShownPage = BYTE(wingPage);
        mLabelDirty = true;
        const QColor colour = PlaybackColours::Device(device);
        // Each colour part is padded to two hex digits: a red of 5 must become 05, or the digits
        // of the colour would shift.
        wing.PagePart = QStringLiteral("<font color=#%1%2%3>&nbsp;:%4</font>")
                            .arg(colour.red(), 2, 16, QLatin1Char('0'))
                            .arg(colour.green(), 2, 16, QLatin1Char('0'))
                            .arg(colour.blue(), 2, 16, QLatin1Char('0'))
                            .arg(pageText);
    }
}

bool HomeDlg::RefreshTiles()
{
    bool anyPatched = false;
    for (int n = 0; n < mTiles.size(); ++n) {
        LiveWidget* tile = mTiles.at(n);
        const bool patched = gPatchStore.IsPatched(BYTE(n));
        anyPatched = anyPatched || patched;
        if (mBlinkCount == 0) {
            const int w = TileWing(n);
            bool visible = patched;
            if (w >= 0) {
                const T_WingState& wing = mWings[w];
                // Tiles of a leaving wing follow the blink phase, the others wait for their wing's
                // page. An unpatched channel stays hidden either way.
                visible = patched && (wing.Leaving ? mWingBlinkPhase : wing.ShownPage < cNoPage);
            }
            tile->setVisible(visible);
        }
        // A hidden tile paints when it is shown again.
        if (tile->isVisible())
            tile->Refresh();
    }
    return anyPatched;
}

void HomeDlg::RefreshSlots(bool anyPatched)
{
    QLabel* hint = ui->lblMemoryHint;
    const QString style = IsWing(mViewDevice)
                              ? QStringLiteral("font-size: 14pt; ") + PlaybackColours::WingStyle(mViewDevice)
                              : QStringLiteral("color:white; font-size: 14pt;");
    // A text here means the viewed device's playbacks are overridden: it takes the place of all
    // slots until it is empty again.
    const QString overrideText = FinalOutput::GetInstance()->GetOverrideStatus(int(mViewDevice));
    if (!overrideText.isEmpty()) {
        for (MemoryWidget* slot : qAsConst(mSlots))
            slot->hide();
        ShowHint(overrideText, style);
        return;
    }
    bool anyShown = false;
    for (MemoryWidget* slot : qAsConst(mSlots)) {
        // Brings back slots that the override branch has hidden.
        if (slot->isHidden())
            slot->show();
        // Refresh stands on the left on purpose: with the operands swapped, the first slot shown
        // would short-circuit the rest and they would not be refreshed.
        anyShown = slot->Refresh(mViewDevice) || anyShown;
    }
    // The hint gives way to a slot in use and to record mode, and with no patch the no-fixtures
    // label speaks instead.
    if (!anyPatched || anyShown || gMemoryStore.IsRecordMode()) {
        hint->hide();
        return;
    }
    // Tells a show with no memories at all from one whose memories are on other pages.
    ShowHint(gMemoryStore.Numbers().isEmpty() ? tr("Tap [Rec] button to record current stage look into a memory.")
                                              : tr("There are no playbacks recorded to this page."),
             style);
}

void HomeDlg::ShowHint(const QString& text, const QString& style)
{
    // Every refresh asks for the hint; a style sheet set again, even the
    // same one, restyles and repaints the whole page.
    QLabel* hint = ui->lblMemoryHint;
    if (hint->text() != text)
        hint->setText(text);
    if (hint->styleSheet() != style)
        hint->setStyleSheet(style);
    hint->show();
}

int HomeDlg::TileWing(int channel)
{
    if (channel < cConsoleTiles)
        return -1;
    // Channels 24 and 35 give wing 0, 36 and 47 give wing 1. The result indexes mWings.
    return (channel - cConsoleTiles) / cTilesPerWing;
}

// --- Wing VIEW keys and wings -----------------------------------------------

void HomeDlg::OnWingView(E_DeviceType device, bool down)
{
    if (!IsWing(device))
        return;
    const E_Leds own = ViewLed(device);
    const E_Leds other = ViewLed(OtherWing(device));
    // The view changes on the press, before it is known whether this is a hold or a tap.
    if (down) {
        mViewDevice = device;
        gHwApi.SetLed(own, true);
        gHwApi.SetLed(other, false);
        return;
    }
    if (mViewTap->IsActive()) {
        // Released again within the tap time: the view stays.
        mLatchedView = mViewDevice;
        return;
    }
    // The window opens at the first release, not at the press, so a long hold followed by a quick
    // tap latches too.
    mViewTap->Start();
    gHwApi.SetLed(own, false);
    if (mLatchedView == device) {
        mViewDevice = eSurface;
        mLatchedView = eSurface;
        return;
    }
    // The other wing was latched while this key was held: its view and LED come back, and the
    // latch is used up.
    mViewDevice = mLatchedView;
    if (IsWing(mLatchedView)) {
        gHwApi.SetLed(other, true);
        mLatchedView = eSurface;
    }
}

void HomeDlg::OnWingOn(BYTE wingNum)
{
    // The assert works in debug builds only; the return below keeps a bad number from indexing
    // mWings in the others.
    Q_ASSERT_X(wingNum < WingCtrl::cMaxNumWings, "src/gui/HomeDlg", "wing number out of range");
    if (wingNum >= WingCtrl::cMaxNumWings)
        return;
    emit gGuiNavigator.GoHome();
    // The page is unknown until RefreshTitle reads it, and the wing's tiles remain hidden until
    // then.
    mWings[wingNum].ShownPage = cNoPage;
    mWings[wingNum].Leaving = false;
    ConnectWingTiles(wingNum, true);
}

void HomeDlg::OnWingLeaving(BYTE wingNum)
{
    Q_ASSERT_X(wingNum < WingCtrl::cMaxNumWings, "src/gui/HomeDlg", "wing number out of range");
    if (wingNum >= WingCtrl::cMaxNumWings)
        return;
    emit gGuiNavigator.GoHome();
    // The wing's tiles blink from the next visibility look on, until OnWingOff or OnWingOn resets
    // the flag.
    mWings[wingNum].Leaving = true;
}

void HomeDlg::OnWingOff(BYTE wingNum)
{
    Q_ASSERT_X(wingNum < WingCtrl::cMaxNumWings, "src/gui/HomeDlg", "wing number out of range");
    if (wingNum >= WingCtrl::cMaxNumWings)
        return;
    T_WingState& wing = mWings[wingNum];
    wing.ShownPage = cNoPage;
    wing.Leaving = false;
    wing.PagePart.clear();
    OnWingView(E_DeviceType(wingNum + 1), false);
    mLabelDirty = true;
    // The wing's block of tiles: wing 1 begins at 24 + 12 = 36. The loop is also bounded by the
    // number of tiles there are.
    const int first = cConsoleTiles + wingNum * cTilesPerWing;
    for (int n = first; n < first + cTilesPerWing && n < mTiles.size(); ++n)
        mTiles.at(n)->hide();
    ConnectWingTiles(wingNum, false);
}

void HomeDlg::ConnectWingTiles(int wingNum, bool connected)
{
    const int first = cConsoleTiles + wingNum * cTilesPerWing;
    for (int n = first; n < first + cTilesPerWing && n < mTiles.size(); ++n) {
        if (connected)
            connect(mTiles.at(n), &LiveWidget::startEditMode, this, &HomeDlg::OnRigEditStart, Qt::UniqueConnection);
        else
            disconnect(mTiles.at(n), &LiveWidget::startEditMode, this, &HomeDlg::OnRigEditStart);
    }
}

// --- Rig view editing -------------------------------------------------------

QVector<QPoint> HomeDlg::TilePositions() const
{
    QVector<QPoint> positions;
    positions.reserve(mTiles.size());
    for (const LiveWidget* tile : mTiles)
        positions.append(tile->pos());
    return positions;
}

void HomeDlg::ShowRigTools(bool show)
{
    for (QWidget* widget : {static_cast<QWidget*>(ui->btnSave), static_cast<QWidget*>(ui->btnZoomIn),
                            static_cast<QWidget*>(ui->btnZoomOut), static_cast<QWidget*>(ui->btnRestore),
                            static_cast<QWidget*>(ui->btnDiscard), static_cast<QWidget*>(ui->lblInfo)})
        widget->setVisible(show);
}

void HomeDlg::OnRigEditStart()
{
    if (IsRigEditing())
        return;
    ShowRigTools(true);
    UpdateZoomButtons();
    // Made before any tile can be dragged, because its undo has to lead back to the places from
    // before the edit.
    mPendingEdit = new UndoRigEdit(this);
    for (LiveWidget* tile : qAsConst(mTiles))
        tile->SetEditMode(true);
    for (MemoryWidget* slot : qAsConst(mSlots))
        slot->hide();
    // The hint would lie over the tool bar until the first blink.
    ui->lblMemoryHint->hide();
    // From here on IsRigEditing is true and Refresh leaves the slots hidden above alone.
    mEditBlink->Start();
}

void HomeDlg::OnEditBlink()
{
    // Alternates between no frame and the dashed one; the solid frame returns when the edit ends.
    ui->frmRig->setStyleSheet(mRigBlinkPhase ? QString() : cRigEditStyle);
    ui->lblMemoryHint->hide();
    mRigBlinkPhase = !mRigBlinkPhase;
}

void HomeDlg::OnRigSave()
{
    ShowRigTools(false);
    ui->frmRig->setStyleSheet(cRigStyle);
    mEditBlink->Stop();
    if (mPendingEdit) {
        // If CaptureAfter returns false, the command is deleted and no undo step is made.
        // Otherwise the stack takes ownership, and the pointer must be cleared so that the
        // destructor does not delete the command again.
        if (mPendingEdit->CaptureAfter())
            gUndoStack.push(mPendingEdit); // the tiles are already where redo puts them
        else
            delete mPendingEdit;
        mPendingEdit = nullptr;
    }
    for (LiveWidget* tile : qAsConst(mTiles))
        tile->SetEditMode(false);
    for (MemoryWidget* slot : qAsConst(mSlots))
        slot->show();
}

void HomeDlg::OnRigDiscard()
{
    // hideEvent and LoadSettings call this whether or not an edit is running.
    if (!IsRigEditing())
        return;
    ui->frmRig->setStyleSheet(cRigStyle);
    mEditBlink->Stop();
    ShowRigTools(false);
    for (LiveWidget* tile : qAsConst(mTiles))
        tile->SetEditMode(false);
    for (MemoryWidget* slot : qAsConst(mSlots)) {
        // Refreshed before it is shown, as slots are not kept up to date during an edit.
        slot->Refresh(mViewDevice);
        slot->show();
    }
    if (mPendingEdit) {
        // The command was never pushed, so it is undone directly and leaves no trace on the undo
        // stack.
        mPendingEdit->undo();
        delete mPendingEdit;
        mPendingEdit = nullptr;
    }
}

void HomeDlg::OnBtnZoomIn()
{
    // The tiles zoom by relative steps, so mZoom has to move together with them: the limit is
    // tested before any tile changes.
    if (mZoom >= cMaxZoom)
        return;
    for (LiveWidget* tile : qAsConst(mTiles))
        tile->ZoomIn();
    ++mZoom;
    UpdateZoomButtons();
}

void HomeDlg::OnBtnZoomOut()
{
    if (mZoom <= cMinZoom)
        return;
    for (LiveWidget* tile : qAsConst(mTiles))
        tile->ZoomOut();
    --mZoom;
    UpdateZoomButtons();
}

void HomeDlg::UpdateZoomButtons()
{
    ui->btnZoomIn->setEnabled(mZoom < cMaxZoom);
    ui->btnZoomOut->setEnabled(mZoom > cMinZoom);
}

void HomeDlg::SetZoom(BYTE level)
{
    // Besides refusing bad levels, this lets the loops end: at a limit the zoom methods return
    // without changing mZoom, and a level beyond it would never be reached.
    if (level < cMinZoom || level > cMaxZoom)
        return;
    // Walks there one step at a time: from 3 to 6 it zooms in three times. At most one of the two
    // loops runs.
    while (mZoom > level)
        OnBtnZoomOut();
    while (mZoom < level)
        OnBtnZoomIn();
}

void HomeDlg::OnBtnRestore()
{
    // Giving a tile the index it already has sets it up anew, which is why mZoom is simply set to
    // the default afterwards, without zoom steps.
    for (LiveWidget* tile : qAsConst(mTiles))
        tile->SetIndex(tile->Index());
    mZoom = cDefaultZoom;
    UpdateZoomButtons();
}

void HomeDlg::RestoreDefaultView()
{
    OnBtnRestore();
}

// --- The show file ------------------------------------------------------------

void HomeDlg::SaveSettings(ShowWriter& settings)
{
    settings.beginGroup(cGroup);
    settings.setValue(cZoomKey, int(mZoom));
    // Positions are stored by tile index, hidden wing tiles included, so a wing attached later
    // finds its places.
    for (int i = 0; i < mTiles.size(); ++i)
        settings.setValue(TileKey(i), mTiles.at(i)->pos());
    settings.endGroup();
}

void HomeDlg::LoadSettings(QSettings& settings)
{
    // The loaded show brings its own view: an edit of the old one ends.
    OnRigDiscard();
    UpdateNoFixtures();
    // Both wings are treated as gone, which clears their page parts and hides their tiles; those
    // connected are taken in again at the end.
    OnWingOff(0);
    OnWingOff(1);
    settings.beginGroup(cGroup);
    // A missing zoom reads as the default, while a value that is no number reads as 0 and is
    // refused by the range check below.
    const int zoom = settings.value(cZoomKey, int(cDefaultZoom)).toInt();
    for (int i = 0; i < mTiles.size(); ++i) {
        const QString key = TileKey(i);
        // A tile that the show does not mention stays where it is.
        if (!settings.contains(key))
            continue;
        // A value that is no point gives the tile no place of its own.
        const QVariant value = settings.value(key);
        mTiles.at(i)->move(value.type() == QVariant::Point ? value.toPoint() : LiveWidget::DefaultPlace(i));
    }
    settings.endGroup();
    // A zoom outside 1..8 leaves the zoom as it is.
    if (zoom >= cMinZoom && zoom <= cMaxZoom)
        SetZoom(BYTE(zoom));
    // A place from another screen or a damaged file would hide the tile, or
    // part of it, outside the frame: such a tile comes in as far as a drag
    // would bring it.
    for (LiveWidget* tile : qAsConst(mTiles)) {
        // Checked after places and zoom have been applied, so that the geometry tested is the
        // final one.
        if (!ui->frmRig->rect().contains(tile->geometry()))
            tile->move(tile->InsideFrame(tile->pos()));
    }
    // No new signal comes for wings that were attached all along, so they are announced here by
    // hand.
    WingCtrl* wings = WingCtrl::GetInstance();
    for (int w = 0; w < WingCtrl::cMaxNumWings; ++w) {
        if (wings->IsConnected(w))
            OnWingOn(BYTE(w));
    }
}

void HomeDlg::SaveShowSettings(ShowWriter& settings)
{
    SaveSettings(settings);
}

void HomeDlg::LoadShowSettings(QSettings& settings)
{
    LoadSettings(settings);
}
