#pragma once

#include "Types.h"

#include <QDialog>
#include <QPointer>

class DmxViewWidget;
class LiveWidget;
class OneShotTimer;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class SimLedBtn;

// An on-screen replica of the control surface, for working without the
// hardware. Its keys and faders feed HwApi exactly as the surface's device
// thread does, so the rest of the console cannot tell them apart; its key
// LEDs, tiles and DMX cells follow the console every 40 ms while it is shown.
// While the real surface is connected its faders are greyed, ignored and
// follow the real ones; its keys keep working.
class SimDlg : public QDialog
{
    Q_OBJECT

public:
    // Surface (any type but the wings): creates the window on first use and
    // shows it. A wing type shows that wing's window.
    static void Show(E_DeviceType type);
    // The surface window; null until the first Show for the surface.
    static SimDlg* Instance() { return sInstance; }
    // The console's top-level window, hidden by Power Off.
    static void SetConsoleWindow(QWidget* window);

    explicit SimDlg(QWidget* parent = nullptr);
    ~SimDlg() override;

    void SendFader(int faderId, int value);
    void UpdateLeds();
    // The button that shows LED led (E_Leds), or null.
    SimLedBtn* LedButton(int led) const;
    // True once Power Off has run.
    bool PoweredOff() const { return mPoweredOff; }
    // One turn of the 40 ms refresh: tiles, DMX cells, key LEDs and the
    // fader reports. Runs while the window is shown.
    void Refresh();
    bool IsRefreshing() const { return mRefreshTimerId != -1; }
    // Puts timer (of 1000 ms) in place of the one that asks for the reboot
    // after Power Off; the window owns it. Tests expire one by hand.
    void SetRebootTimer(OneShotTimer* timer);

signals:
    void TarvoUserButton(bool down);
    void TarvoLedFlash(WORD pattern);

public slots:
    void SaveIni();
    void OnBtnDown();
    void OnBtnUp();
    void OnFaderMove(int value);
    void OnKz4Connect(int status);
    void OnBtnWing1();
    void OnBtnWing2();
    void OnSetLiveToFull();
    void OnClearLive();
    void OnClearPlay();
    void OnPowerOff();
    void OnLiveHwFaderMove(BYTE liveCh, WORD level);
    void OnPlayHwFaderMove(BYTE playCh, WORD level);
    void OnContact();
    void OnTarvoLedFlash(WORD pattern);

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildForm();
    void LoadIni();
    void FlashStep();
    QList<QSlider*> Sliders(QWidget* within) const;

    // The form.
    QFrame* frmLive = nullptr;
    QFrame* frmPlay = nullptr;
    QSlider* fdrLiveMaster = nullptr;
    QSlider* fdrPlayMaster = nullptr;
    SimLedBtn* btnNavigate = nullptr;
    SimLedBtn* btnSelect = nullptr;
    SimLedBtn* btnUndo = nullptr;
    SimLedBtn* btnHelp = nullptr;
    SimLedBtn* btnRecord = nullptr;
    SimLedBtn* btnPage = nullptr;
    SimLedBtn* btnWing1 = nullptr;
    SimLedBtn* btnWing2 = nullptr;
    QPushButton* btnSoftLeft = nullptr;
    QPushButton* btnSoftMiddle = nullptr;
    QPushButton* btnSoftRight = nullptr;
    QPushButton* btnResetPlay = nullptr;
    QPushButton* btnResetLive = nullptr;
    QPushButton* btnSetLiveToFull = nullptr;
    QPushButton* btnPowerOff = nullptr;
    QPushButton* btnUser = nullptr;
    QPushButton* btnContact[3] = {};
    QLabel* TarvoLed[4] = {};
    QLabel* lblPowerOff = nullptr;
    SimLedBtn* btnLive[24] = {};
    SimLedBtn* btnPlay[10] = {};

    // Every fader of the window, for the refresh and the connection status.
    QList<QSlider*> mFaders;
    LiveWidget* mLiveTiles[24] = {};
    DmxViewWidget* mDmxCells[24] = {};
    int mRefreshTimerId = -1;
    int mFlashTimerId = -1;
    OneShotTimer* mRebootTimer = nullptr;
    WORD mLedPattern = 0;
    BYTE mFlashStep = 0;
    bool mPoweredOff = false;

    static SimDlg* sInstance;
    static QPointer<QWidget> sConsoleWindow;
};
