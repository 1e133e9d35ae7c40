#pragma once

#include "ShowWriter.h"
#include "Types.h"
#include "VexaDlgBase.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QVector>

class LiveWidget;
class MemoryWidget;
class OneShotTimer;
class RepeatingTimer;
class Ui_HomeDlg;
class UndoRigEdit;

// The console's main screen and the bottom of the page stack: the rig view
// of the 48 live channels, the title with the console's and the wings' page
// numbers and the show's name, the ten playback slots of the console or of a
// wing while its VIEW key is held or latched, one hint line, and the Live
// Speed, Apps and Tools buttons. While shown it refreshes every 40 ms. A long
// press on a tile starts rig-edit mode, in which the tiles are dragged and
// zoomed; the arrangement is part of the show ("RigView").
class HomeDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    static constexpr int cRefreshMs = 40;
    static constexpr int cEditBlinkMs = 400;
    static constexpr int cViewTapMs = 300;
    static constexpr int cDbCheckMs = 4000;
    static constexpr BYTE cDefaultZoom = 4;
    static constexpr BYTE cMinZoom = 1;
    static constexpr BYTE cMaxZoom = 8;
    static constexpr int cNumTiles = 48;
    // A page number the title has not shown.
    static constexpr BYTE cNoPage = 11;
    // Tile visibility is looked at every this many refreshes (320 ms): the
    // blink of a leaving wing's tiles.
    static constexpr int cVisibilityRefreshes = 8;

    explicit HomeDlg(QWidget* parent);
    ~HomeDlg() override;

    bool IsRefreshing() const;
    bool IsRigEditing() const;
    BYTE Zoom() const { return mZoom; }
    const QList<LiveWidget*>& Tiles() const { return mTiles; }
    const QList<MemoryWidget*>& Slots() const { return mSlots; }
    QVector<QPoint> TilePositions() const;
    E_DeviceType ViewDevice() const { return mViewDevice; }
    E_DeviceType LatchedView() const { return mLatchedView; }

    // Brings the zoom to level (1..8) step by step; other levels are ignored.
    void SetZoom(BYTE level);
    // The hint that no channel is patched, shown exactly when none is.
    void UpdateNoFixtures();
    // The show file's group "RigView".
    void SaveSettings(ShowWriter& settings);
    void LoadSettings(QSettings& settings);

    void SaveShowSettings(ShowWriter& settings) override;
    void LoadShowSettings(QSettings& settings) override;
    void RestoreDefaultView() override;
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // Test seams: timers the test runs by hand in place of the page's own.
    RepeatingTimer* RefreshTimer() const { return mRefresh; }
    void SetRefreshTimer(RepeatingTimer* timer);
    RepeatingTimer* EditBlinkTimer() const { return mEditBlink; }
    void SetEditBlinkTimer(RepeatingTimer* timer);
    OneShotTimer* ViewTapTimer() const { return mViewTap; }
    void SetViewTapTimer(OneShotTimer* timer);
    OneShotTimer* DbCheckTimer() const { return mDbCheck; }
    void SetDbCheckTimer(OneShotTimer* timer);

public slots:
    void OnBtnRestore();
    void OnSelect();
    void OnBtnTools();
    void OnBtnLiveSpeed();
    void OnBtnApps();
    void OnBtnZoomIn();
    void OnBtnZoomOut();
    void OnBtnLiveTime();
    void OnRigEditStart();
    void OnRigSave();
    void OnRigDiscard();
    void OnWingView(E_DeviceType device, bool down);
    void OnWingOn(BYTE wingNum);
    void OnWingLeaving(BYTE wingNum);
    void OnWingOff(BYTE wingNum);
    // A slide takes the page off the screen: the refresh stops at once; the
    // page starts it again when it is shown.
    void StopTimer();
    // The engine rests (true) or woke (false), as told by the thread that
    // changed it; a rest counts only while the engine still rests. While it
    // rests nothing the page shows can change without a wake: the refresh
    // stops once it has drawn the resting state (tile visibility included),
    // and starts again on the wake while the page is shown.
    void OnEngineRest(bool resting);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the page keeps of each wing.
    struct T_WingState
    {
        // Lost, within its grace period.
        bool Leaving = false;
        // The wing's page (1..10) last written into the title.
        BYTE ShownPage = cNoPage;
        // The wing's part of the title.
        QString PagePart;
    };

    void Refresh();
    void RefreshTitle();
    // Shows and hides the tiles; true when any channel is patched.
    bool RefreshTiles();
    void RefreshSlots(bool anyPatched);
    void ShowHint(const QString& text, const QString& style);
    void OnEditBlink();
    void CheckFixtureDb();
    void ShowRigTools(bool show);
    void UpdateZoomButtons();
    void ConnectWingTiles(int wingNum, bool connected);
    // The wing of a tile (0, 1), -1 for the console's.
    static int TileWing(int channel);

    Ui_HomeDlg* ui;
    QList<LiveWidget*> mTiles;
    QList<MemoryWidget*> mSlots;
    BYTE mZoom = cDefaultZoom;
    UndoRigEdit* mPendingEdit = nullptr;
    RepeatingTimer* mEditBlink = nullptr;
    RepeatingTimer* mRefresh = nullptr;
    E_DeviceType mViewDevice = eSurface;
    E_DeviceType mLatchedView = eSurface;
    OneShotTimer* mViewTap = nullptr;
    OneShotTimer* mDbCheck = nullptr;
    BYTE mShownPage = cNoPage;
    int mBlinkCount = 0;
    bool mLabelDirty = false;
    bool mWingBlinkPhase = false;
    bool mRigBlinkPhase = false;
    bool mEngineResting = false;
    T_WingState mWings[2];
};
