#pragma once

#include "Types.h"

#include <QDialog>

class DmxViewWidget;
class LiveWidget;
class OrvDevice;
class QFrame;
class QSlider;
class SimLedBtn;

// One fader wing on screen, acting in its place: its keys and faders reach
// HwApi under the real wing's ids, it mirrors the levels HwApi reports for its
// faders and shows HwApi's LEDs. It takes no part in wing management: it
// announces no wing, and while the real wing's port is open its faders send
// nothing and only follow the board.
class SimWingDlg : public QDialog
{
    Q_OBJECT

public:
    // wing: 1 or 2. Built hidden.
    SimWingDlg(int wing, QWidget* parent = nullptr);
    ~SimWingDlg() override;

    int Wing() const { return mWing; }

    void ClearLive();
    void ClearPlay();
    void SetLiveToFull();

    void SendFader(int faderId, int value);
    void UpdateLeds();
    // One turn of the 40 ms refresh: tiles, DMX cells and key LEDs. Runs
    // while the window is shown.
    void Refresh();
    bool IsRefreshing() const { return mTimerId != -1; }
    // The key that shows LED led (E_Leds) in either wing's range, or null.
    SimLedBtn* LedButton(int led) const;

public slots:
    void SaveIni();
    void OnBtnClick();
    void OnBtnDown();
    void OnBtnUp();
    void OnFaderMove(int value);
    void OnKz4WConnect(int status);
    void OnLiveHwFaderMove(BYTE liveCh, WORD level);
    void OnPlayHwFaderMove(BYTE playCh, WORD level);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void BuildForm();
    void LoadIni();
    QString Group() const;

    QFrame* frmLive = nullptr;
    QFrame* frmPlay = nullptr;
    SimLedBtn* btnViewW = nullptr;
    SimLedBtn* btnPageW = nullptr;

    int mWing;
    quint16 mFirstLiveChannel;
    quint16 mFirstPlayback;
    int mFirstLiveLed;
    int mFirstPlayLed;
    LiveWidget* mLiveTiles[12] = {};
    DmxViewWidget* mDmxCells[12] = {};
    OrvDevice* mDevice;
    int mTimerId = -1;
};

// The two wing windows, made once per program by CreateWingSims and deleted
// by the surface simulator; null before.
extern SimWingDlg* gSimWing1;
extern SimWingDlg* gSimWing2;
// Makes both wing windows unless they exist.
void CreateWingSims();
