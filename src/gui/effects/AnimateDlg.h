#pragma once

#include "EffectParams.h"
#include "Types.h"
#include "VexaDlgBase.h"

class QListWidgetItem;
class QPushButton;
class Scene;
class Ui_AnimateDlg;

// An animate page: the live scene's step animations of one type (colour,
// intensity or position) with a "New Animation" row first. With that row
// current the sliders and direction buttons prepare the next animation,
// which Create starts on the selected channels; with an animation's row
// current they edit it live, Start starts or stops it and Delete asks
// before it deletes. The program builds the class three times, once per
// type, each a page of its own id.
//
// A slider drag changes the animation without an undo step; its release,
// each plus or minus press and each direction click make one, returning to
// the parameters saved when the change began (press, plus/minus, click).
// Message boxes hide and show the page again, which rebuilds the list.
class AnimateDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    AnimateDlg(QWidget* parent, int type);
    ~AnimateDlg() override;

    // The slider limits.
    static constexpr int cMinBpm = 10;
    static constexpr int cMaxBpm = 480;
    static constexpr int cMaxXfade = 100;
    static constexpr WORD cDefaultBpm = 60;
    static constexpr DWORD cDefaultFadeMs = 1000;

    // The parameters of the animation with that id in scene; a default
    // record when it has none.
    static T_AnimateParams GetParams(const Scene* scene, int id);
    // The cross-fade of each step at bpm for a percentage of the step,
    // truncated to whole ms.
    static DWORD FadeTimeMs(int bpm, int percent);
    // The percentage of the step at bpm that fadeMs covers, rounded and held
    // to the slider's range.
    static int XfadePercent(DWORD fadeMs, int bpm);

    int Type() const { return mType; }
    // The animation whose row is current; -1 for "New Animation".
    int CurrentId() const { return mCurrentId; }
    WORD PendingSpeed() const { return mPendingSpeed; }
    DWORD PendingFadeTime() const { return mPendingFadeTime; }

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
    void OnBpmChange(int bpm);
    void OnBpmRelease();
    void OnXFadeChange(int percent);
    void OnXFadeRelease();
    void OnCycleDone(int id, WORD cyclesLeft);
    void OnBtnIncSpeed();
    void OnBtnDecSpeed();
    void OnBtnIncXfade();
    void OnBtnDecXfade();
    void OnUndo();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What showing the page does; also run after create, delete and undo.
    void Refresh();
    void ApplyParams(bool commit);
    void UpdateStartButton();
    void SetStartText(bool running);
    void ShowSpeedLabel();
    void ShowXfadeLabel();
    void StepSpeed(int delta);
    void StepXfade(int delta);
    int CheckedDirection() const;
    void CheckDirection(int direction);
    QList<QPushButton*> DirectionButtons() const;
    int SelectionMode() const;
    Scene* CurrentScene() const;
    // Whether the selected channels' output values are all the same.
    bool AllValuesEqual(const QByteArray& channels) const;

    Ui_AnimateDlg* ui;
    int mCurrentId = -1;
    const int mType;
    WORD mPendingSpeed = cDefaultBpm;
    DWORD mPendingFadeTime = cDefaultFadeMs;
};
