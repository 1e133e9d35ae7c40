#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

#include <QList>

#include <functional>

class Animation;
class Memory;
class OrvEncoder;
class RepeatingTimer;
class Scene;
class Shape;
class Ui_LiveSpeedDlg;

// The live speed page: while the show runs it changes how fast what plays
// moves (cue fade times, chase steps, animation steps, shape periods) and
// how chases and animations cross-fade, with three encoder strips, step and
// reset buttons, Pause and Play, and tap tempo. Outside Select mode it acts
// on what plays on the output; in Select mode on the memories picked with
// the playback keys (the memory store keeps the picks).
//
// Everything it changes is a run-time value of the memories, cues and
// effects: nothing goes on the undo stack or into the show file. Nothing is
// cached either: every action and every refresh finds its targets afresh.
class LiveSpeedDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit LiveSpeedDlg(QWidget* parent);
    ~LiveSpeedDlg() override;

    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // Test seams: the clock the tap stopwatch reads (ms, rising), and the
    // 100 ms refresh timer, which the page then owns.
    void SetClock(std::function<qint64()> nowMs);
    void SetRefreshTimer(RepeatingTimer* timer);

    // The state of the tap series: intervals counted, their mean in ms, and
    // whether a series is open (its stopwatch runs).
    BYTE TapCount() const { return mTapCount; }
    WORD TapMean() const { return mTapMean; }
    bool IsTapSeriesOpen() const { return mTapStart >= 0; }
    float Sensitivity() const { return mSensitivity; }

    static constexpr int cRefreshMs = 100;
    // A tap later than this after the previous one ends the series.
    static constexpr int cTapTimeoutMs = 5000;
    // The refresh ends a series whose stopwatch has run longer than this.
    static constexpr int cTapExpiryMs = 4999;
    // The intervals a series holds before its mean is applied: the fourth
    // tap, which ends the third, sets the first tempo, and every tap after
    // it sets the mean again. The mean is the plain mean of the intervals.
    static constexpr int cTapIntervalsToApply = 3;
    static constexpr float cFine = 0.1f;
    static constexpr float cNormal = 0.3f;
    static constexpr float cCoarse = 2.0f;

public slots:
    void OnEncoderMove(int delta);
    void OnEncoderStop(int delta);
    void OnFadeIncClick();
    void OnFadeDecClick();
    void OnSpeedIncClick();
    void OnSpeedDecClick();
    void OnXfadeIncClick();
    void OnXfadeDecClick();
    void OnTapToBeat();
    void OnBtnSelect();
    void OnBtnPause();
    void OnBtnPlay();
    void OnResetActive();
    void OnResetInactive();
    void OnResetAll();
    void OnFadeReset();
    void OnSpeedReset();
    void OnXfadeReset();
    void OnBtnFine();
    void OnBtnNormal();
    void OnBtnCoarse();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void OnRefresh();

private:
    // The memories acted on: in Select mode the picked ones that exist, in
    // pick order; otherwise every one playing on the output.
    QList<Memory*> TargetMemories() const;
    QList<Memory*> TargetCueLists() const;
    QList<Scene*> GetScenes(bool allCues) const;
    QList<Memory*> GetChases() const;
    // The current cues of the target cue lists; outside Select mode the
    // live scene too.
    QList<Scene*> EffectScenes() const;
    QList<Animation*> GetAnimations() const;
    QList<Shape*> GetShapes() const;

    // A drag's step (apply false) or its release (apply true) on the row
    // of the strip that sent it.
    void StripStep(const QObject* strip, int step, bool apply);
    void AdjustFade(int delta, bool apply);
    void AdjustSpeed(int delta, bool apply);
    void AdjustXfade(int delta, bool apply);
    // A non-zero step that some target took frees the strip and marks the
    // picks used; one that none took blocks the strip in its direction.
    void StepTaken(OrvEncoder* strip, int delta, bool taken);
    int ScaleDelta(int delta) const;
    void ResetTap();
    void ApplyTap();
    // Every memory that exists (only the inactive ones unless all), every
    // cue of a cue list with its effects.
    void ResetMemories(bool all);
    void SetHold(bool hold);
    void MarkPicksUsed();
    void ShowSelectMode();
    QString PageText() const;
    qint64 Now() const { return mNow(); }

    Ui_LiveSpeedDlg* ui;
    RepeatingTimer* mRefresh;
    BYTE mTapCount = 0;
    WORD mTapMean = 0;
    // When the stopwatch last started; -1 while no series is open.
    qint64 mTapStart = -1;
    float mSensitivity = cFine;
    std::function<qint64()> mNow;
};
