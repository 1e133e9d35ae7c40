#pragma once

#include "OrvDevice.h"
#include "Types.h"

#include <QMainWindow>
#include <QPainter>
#include <QPixmap>

class QLabel;
class QProgressBar;
class QSlider;
class SimLedBtn;
class Ui_MainWindow;
class UsbLister;

// TessraTest's one window: five tabs (Status, DMX, Touchscreen, Surface,
// Wing) over the control-surface link. The Status tab connects the surface
// and shows what its board reports; the Surface and Wing tabs show the keys
// held and the fader positions and switch the key LEDs; the DMX tab sends a
// test ramp or shows sniffed DMX; the Touchscreen tab turns touches into
// mouse events and draws where they land.
//
// Threads: everything here runs in the GUI thread. The device threads reach
// the window only through queued signals; the board records are read as
// whole copies (OrvDevice::BoardInfo, BoardStatus).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int cNumLive = 36;  // the surface and one wing
    static constexpr int cNumPlay = 20;
    static constexpr int cInfoTimerMs = 1000;
    static constexpr int cChaseTimerMs = 500;
    static constexpr int cFaderTimerMs = 40;
    static constexpr int cChaseSteps = 40;
    static constexpr int cDmxSlots = 512;

    enum E_Tab : int
    {
        eTabStatus = 0,
        eTabDmx = 1,
        eTabTouch = 2,
        eTabSurface = 3,
        eTabWing = 4
    };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The work of the three timers, one turn each; the timers call them, and
    // so can a test that drives the window step by step.
    void OnInfoTimer();
    void OnChaseTimer();
    void OnFaderTimer();

    // One chase step: the next LED of the chase table lit, all others off.
    void ChaseStep();
    void UpdateFaders();
    void SetHwBtnState(BYTE id, bool down);
    void UpdateDmx();
    void DrawDmxTx();
    void DrawTouch();
    // The information and status fields of the Status tab.
    void UpdateBoardInfo();
    void UpdateUsbList();

    BYTE DmxPhase() const { return mDmxPhase; }
    int ChaseStepIndex() const { return mChaseStep; }
    bool ChaseOn() const { return mChaseOn; }
    // The LED of a key id, eNumLeds for a key without one.
    static int LedOfKey(int id);
    // The chase table: the 40 key LEDs of the surface in their order.
    static const int cChaseTable[cChaseSteps];

public slots:
    void OnShowTab0();
    void OnShowTab1();
    void OnShowTab2();
    void OnShowTab3();
    void OnBtnExit();
    void OnBtnConnect();
    void OnAutoConnect();
    void OnBtnReset();
    void OnBtnBootload();
    void OnConnectStatus(int status);
    void OnBackightMove(int percent);
    void OnUsbReceive();
    void OnHwBtnDown(int id);
    void OnHwBtnUp(int id);
    void OnHwBtnClick();
    void OnAllLedsOn();
    void OnAllLedsOff();
    void OnLedChase();
    void OnTouchEvent(T_TouchEvent tev);
    void OnSniffClick();
    void OnDmxTxOnClick();
    void OnRxSniff(QByteArray sniffData);

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CollectFamilies();
    void ShowUsbList(const QStringList& lines);
    void SetAllLeds(bool on);
    void StopTimers();
    // The line of one DMX value in a view of height h: from the bottom row
    // up to where v / 255 of the height is reached.
    static void DrawSlot(QPainter& painter, int x, int height, int value);

    Ui_MainWindow* mUi = nullptr;

    SimLedBtn* mLiveBtns[cNumLive] = {};
    QSlider* mLiveFaders[cNumLive] = {};
    QLabel* mLiveLabels[cNumLive] = {};
    SimLedBtn* mPlayBtns[cNumPlay] = {};
    QSlider* mPlayFaders[cNumPlay] = {};
    QLabel* mPlayLabels[cNumPlay] = {};

    QProgressBar* mReceiveBar = nullptr;
    QLabel* mLamp = nullptr;

    int mInfoTimer = -1;
    int mChaseTimer = -1;
    int mFaderTimer = -1;

    bool mChaseOn = false;
    BYTE mDmxPhase = 0;
    BYTE mChaseStep = 0;

    QPixmap mTouchPicture;
    QPixmap mTxPicture;
    QPainter mTxPainter;  // active on mTxPicture for the window's lifetime
    QByteArray mDmxFrame;
    QByteArray mEmptyFrame;
    T_TouchEvent mLastTouch;
    BYTE mLastTouchType = 0;

    // The board information last shown; decides whether the fields are
    // rewritten.
    OrvDevice::T_BoardInfo mShownInfo{};
    UsbLister* mUsbLister = nullptr;
};
