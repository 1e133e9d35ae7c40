#pragma once

#include "EffectParams.h"
#include "Types.h"
#include "VexaDlgBase.h"

class QLabel;
class QListWidgetItem;
class QSlider;
class Scene;
class Ui_ShapeDlg;

// The shapes page: every pan/tilt shape of the live scene, with a "New
// Shape" row first. With that row current the controls prepare the next
// shape, which Create starts on the selected channels (one is enough); with
// a shape's row current they edit it live, Start starts or stops it and
// Delete asks before it deletes. A double UNDO rebuilds the list and keeps
// the current shape's row current while the shape exists.
//
// A slider drag changes the shape without an undo step; its release, each
// plus or minus press, direction click and type change make one, returning
// to the parameters saved when the change began.
class ShapeDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit ShapeDlg(QWidget* parent);
    ~ShapeDlg() override;

    // The speed slider's maximum by type: Random's periods are tenths of a
    // second from 3.0 s down, the figures' whole seconds from 60 s down.
    static constexpr int cMaxSpeedFigure = 59;
    static constexpr int cMaxSpeedRandom = 27;

    // The parameters of the shape with that id in scene; a default record
    // when it has none.
    static T_ShapeParams GetParams(const Scene* scene, int id);

    // The cycle period in ms of a speed slider value, by the type chosen.
    DWORD SpeedToPeriodMs(int value) const;
    // Sets the speed slider to the value of a period; a period beyond the
    // slider's range stands at its end.
    void PeriodMsToSpeed(DWORD ms);

    // The shape whose row is current; -1 for "New Shape".
    int CurrentId() const { return mCurrentId; }
    const T_ShapeParams& Pending() const { return mPending; }

    bool CanShow() override;
    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

public slots:
    void OnListChange(QListWidgetItem* current, QListWidgetItem* previous);
    void OnCreate();
    void OnStart();
    void OnDelete();
    void OnDirection();
    void OnStartChange();
    void UpdateTimeLabel(int value);
    void OnCycleDone(int id, WORD cyclesLeft);
    void OnRepeatChange(int num);
    void OnBtnIncRepeat();
    void OnBtnDecRepeat();
    void OnBtnEllipse();
    void OnBtnRectangle();
    void OnBtnTriangle();
    void OnBtnRandom();
    void OnPanChange(int percent);
    void OnPanRelease();
    void OnBtnIncPan();
    void OnBtnDecPan();
    void OnTiltChange(int percent);
    void OnTiltRelease();
    void OnBtnIncTilt();
    void OnBtnDecTilt();
    void OnSpeedMove(int sliderValue);
    void OnSpeedRelease();
    void OnBtnIncSpeed();
    void OnBtnDecSpeed();
    void OnSpreadMove(int percent);
    void OnSpreadRelease();
    void OnBtnIncSpread();
    void OnBtnDecSpread();
    void OnRotateMove(int percent);
    void OnRotateRelease();
    void OnBtnIncRotate();
    void OnBtnDecRotate();
    void OnUndo();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static T_ShapeParams StartPending();

    void SetShapeType(int type, bool apply);
    // Enabling and speed range of a type (step 2 of choosing one).
    void ShowTypeControls(int type);
    void OnTypeButton(int type);
    void ApplyParams(bool commit);
    void UpdateStartButton();
    void Populate();
    void SetStartText(bool running);
    void ShowRepeats(int cyclesLeft);
    // A plus or minus press on a value row.
    void Step(QSlider* slider, int delta);
    // The value label of a row from its slider.
    void ShowValue(QSlider* slider);
    int CheckedType() const;
    int CheckedDirection() const;
    void CheckDirection(int direction);
    Scene* CurrentScene() const;

    Ui_ShapeDlg* ui;
    int mCurrentId = -1;
    T_ShapeParams mPending;
    // A row is being loaded: the controls' change handlers send nothing.
    bool mLoading = false;
};
