#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

class Ui_AppsDlg;

// The launcher of the pages that edit the live scene: colour picker and
// sliders, pan/tilt, attributes, the three animation pages and shapes, in
// the columns Intensity, Colour, Position and Beam / Other; below them Clear
// (the clear page) and Clear All (the whole live scene as one undo step).
// While it is shown a live-channel fader selects its channel, or, for a
// channel that is not patched, tells the operator so once per visit.
class AppsDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit AppsDlg(QWidget* parent);
    ~AppsDlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

public slots:
    void OnFaderChange(BYTE fader, WORD pos);
    void OnBtnClear();
    void OnBtnClearAll();
    void OnBtnClrPick();
    void OnBtnSliders();
    void OnBtnPosition();
    void OnBtnAttrib();
    void OnBtnAnimateI();
    void OnBtnAnimateC();
    void OnBtnAnimateP();
    void OnBtnShapes();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void DisconnectFaders();

    Ui_AppsDlg* ui;
    // The operator has been told of an unpatched channel on this visit; the
    // box that tells it belongs to the visit.
    bool mTold = false;
};
