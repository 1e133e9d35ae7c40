#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

class PositionPad;
class RepeatingTimer;
class Ui_PanTiltDlg;

// The pan/tilt page: the position pad, on which the operator moves the
// selected moving fixtures of the live scene, and the controls that shape
// its gestures: fine mode, the fan mode that spreads a move over the
// selection (Off, Centered, Directional, V-Shape), the ortho lock to one
// axis, the two axis flips, and Centre, which sends the selection back to
// its home position. Fine, fan and ortho start Off, Off and Pan + Tilt on
// every visit; the flips stay as they were. While the page is shown the pad
// is repainted every 40 ms, so its markers follow position changes from
// anywhere (fades, shapes, other pages).
class PanTiltDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    static constexpr int cRefreshMs = 40;

    explicit PanTiltDlg(QWidget* parent);
    ~PanTiltDlg() override;

    int MoveMode() const { return mMoveMode; }
    E_FanMode FanMode() const { return mFanMode; }
    bool IsFine() const { return mFine; }
    PositionPad* Pad() const;

    // Test seam: a timer the test runs by hand in place of the 40 ms one.
    void SetRefreshTimer(RepeatingTimer* timer);
    RepeatingTimer* RefreshTimer() const { return mRefresh; }

    // Refused, with a word to the operator, while no patched fixture has
    // pan and tilt.
    bool CanShow() override;
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

public slots:
    void OnBtnOrtho();
    void OnBtnFine();
    void OnBtnFan();
    void OnBtnFlipPan(bool onOrOff);
    void OnBtnFlipTilt(bool onOrOff);
    void OnBtnCenter();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnRefresh();
    void UpdateOrthoMode();
    void UpdateFanMode();
    void UpdateFineMode();

    Ui_PanTiltDlg* ui;
    int mMoveMode = 0;
    E_FanMode mFanMode = eFanOff;
    bool mFine = false;
    RepeatingTimer* mRefresh;
};
