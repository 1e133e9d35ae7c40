/*
 * Changes the speed of what is playing, or of memories picked by hand: the fades of cue lists, the
 * rate and crossfade of chases and animations, and the speed of shapes. Each action collects its
 * targets afresh through the Get functions, so no list of items is kept between events. Strips and
 * step buttons end in the three Adjust functions, while resets, Pause, Play and tap tempo walk the
 * target lists themselves. A timer, started on show and stopped on hide, enables the controls that
 * have a target and drops an abandoned tap. Pick mode is state shared through the memory store.
 */
#include "LiveSpeedDlg.h"

#include "Animation.h"
#include "EffectParams.h"
#include "FlickCharm.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "RepeatingTimer.h"
#include "Scene.h"
#include "Selection.h"
#include "Shape.h"
#include "WingCtrl.h"
#include "ui_LiveSpeedDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace
{
// A tapped rate as a speed step from 100 %: the double is bounded before
// it becomes an integer, so that no huge or infinite rate is ever converted.
int TapStep(double percent)
{
    const double step = percent - 100.0;
    // The cast drops the fraction toward zero: 133.3 percent becomes a step of 33, and 66.7
    // percent a step of -33.
    return int(qBound(-double(Scene::cMaxSpeed), step, double(Scene::cMaxSpeed)));
}

void SetEnabled(const QList<QWidget*>& widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}
} // namespace

LiveSpeedDlg::LiveSpeedDlg(QWidget* parent)
    : VexaDlgBase(eLiveSpeedPage, parent)
    , ui(new Ui_LiveSpeedDlg)
    , mRefresh(new RepeatingTimer(cRefreshMs, this))
{
    ui->setupUi(this);
    EnableTouch();
    ui->encoderFadeSpeed->setInvertedControls(true);

    // The three strips share one pair of slots, which tell them apart by sender().
    connect(ui->encoderFadeSpeed, SIGNAL(encoderMove(int)), this, SLOT(OnEncoderMove(int)));
    connect(ui->encoderFadeSpeed, SIGNAL(encoderStop(int)), this, SLOT(OnEncoderStop(int)));
    connect(ui->encoderChaseSpeed, SIGNAL(encoderMove(int)), this, SLOT(OnEncoderMove(int)));
    connect(ui->encoderChaseSpeed, SIGNAL(encoderStop(int)), this, SLOT(OnEncoderStop(int)));
    connect(ui->encoderXfadeSpeed, SIGNAL(encoderMove(int)), this, SLOT(OnEncoderMove(int)));
    connect(ui->encoderXfadeSpeed, SIGNAL(encoderStop(int)), this, SLOT(OnEncoderStop(int)));
    connect(ui->btnFadeInc, SIGNAL(clicked()), this, SLOT(OnFadeIncClick()));
    connect(ui->btnFadeDec, SIGNAL(clicked()), this, SLOT(OnFadeDecClick()));
    connect(ui->btnChaseInc, SIGNAL(clicked()), this, SLOT(OnSpeedIncClick()));
    connect(ui->btnChaseDec, SIGNAL(clicked()), this, SLOT(OnSpeedDecClick()));
    connect(ui->btnXfadeInc, SIGNAL(clicked()), this, SLOT(OnXfadeIncClick()));
    connect(ui->btnXfadeDec, SIGNAL(clicked()), this, SLOT(OnXfadeDecClick()));
    connect(ui->btnTapToBeat, SIGNAL(clicked()), this, SLOT(OnTapToBeat()));
    connect(ui->btnSelect, SIGNAL(clicked()), this, SLOT(OnBtnSelect()));
    connect(ui->btnPause, SIGNAL(clicked()), this, SLOT(OnBtnPause()));
    connect(ui->btnPlay, SIGNAL(clicked()), this, SLOT(OnBtnPlay()));
    connect(ui->btnResetActive, SIGNAL(clicked()), this, SLOT(OnResetActive()));
    connect(ui->btnResetInactive, SIGNAL(clicked()), this, SLOT(OnResetInactive()));
    connect(ui->btnResetAll, SIGNAL(clicked()), this, SLOT(OnResetAll()));
    connect(ui->btnFadeReset, SIGNAL(clicked()), this, SLOT(OnFadeReset()));
    connect(ui->btnChaseReset, SIGNAL(clicked()), this, SLOT(OnSpeedReset()));
    connect(ui->btnXfadeReset, SIGNAL(clicked()), this, SLOT(OnXfadeReset()));
    connect(ui->btnFine, SIGNAL(clicked()), this, SLOT(OnBtnFine()));
    connect(ui->btnNormal, SIGNAL(clicked()), this, SLOT(OnBtnNormal()));
    connect(ui->btnCoarse, SIGNAL(clicked()), this, SLOT(OnBtnCoarse()));
    connect(mRefresh, &RepeatingTimer::Timeout, this, &LiveSpeedDlg::OnRefresh);

    gFlickCharm.Attach(ui->encoderFadeSpeed);
    gFlickCharm.Attach(ui->encoderChaseSpeed);
    gFlickCharm.Attach(ui->encoderXfadeSpeed);

    // The lambda holds the stopwatch by shared pointer because std::function needs a copyable
    // callable; the stopwatch lives until the last copy goes, for instance when SetClock puts
    // another clock in place. Only differences between readings are used, so the starting point
    // does not matter.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    mNow = [clock] { return clock->elapsed(); };
}

LiveSpeedDlg::~LiveSpeedDlg()
{
    // The timer stops first because OnRefresh reads ui, and the strips are detached while ui still
    // holds their pointers.
    mRefresh->Stop();
    gFlickCharm.Detach(ui->encoderFadeSpeed);
    gFlickCharm.Detach(ui->encoderChaseSpeed);
    gFlickCharm.Detach(ui->encoderXfadeSpeed);
    delete ui;
}

void LiveSpeedDlg::SetClock(std::function<qint64()> nowMs)
{
    mNow = std::move(nowMs);
}

void LiveSpeedDlg::SetRefreshTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mRefresh, timer, this, &LiveSpeedDlg::OnRefresh);
}

// --- Targets ----------------------------------------------------------------------

QList<Memory*> LiveSpeedDlg::TargetMemories() const
{
    // In pick mode the targets are the picked memories, playing or not, in the order of the pick
    // list; an empty list means no targets and does not fall back to the active ones. Otherwise
    // they are the active memories in number order. Either way, numbers from cFirstLiveNumber up
    // are left out and no null gets into the list, so callers use the pointers unchecked.
    QList<Memory*> memories;
    if (gMemoryStore.mPickMode) {
        for (WORD number : gMemoryStore.PickList()) {
            Memory* memory = number < MemoryStore::cFirstLiveNumber ? gMemoryStore.GetMemory(number) : nullptr;
            if (memory)
                memories.append(memory);
        }
        return memories;
    }
    for (WORD number = 0; number < MemoryStore::cFirstLiveNumber; ++number) {
        if (!gMemoryStore.Exists(number))
            continue;
        Memory* memory = gMemoryStore.GetMemory(number);
        if (memory && memory->IsActive())
            memories.append(memory);
    }
    return memories;
}

QList<Memory*> LiveSpeedDlg::TargetCueLists() const
{
    QList<Memory*> lists;
    for (Memory* memory : TargetMemories()) {
        if (!memory->IsChase())
            lists.append(memory);
    }
    return lists;
}

QList<Scene*> LiveSpeedDlg::GetScenes(bool allCues) const
{
    // Gives the current cue of each targeted cue list, or all its cues when allCues is set. Chases
    // contribute nothing, and a list without a current scene is passed over.
    QList<Scene*> scenes;
    for (Memory* memory : TargetCueLists()) {
        if (!allCues) {
            if (Scene* current = memory->GetCurrentScene())
                scenes.append(current);
            continue;
        }
        for (int cue = 0; cue < memory->CueCount(); ++cue) {
            if (Scene* scene = memory->GetScene(cue))
                scenes.append(scene);
        }
    }
    return scenes;
}

QList<Memory*> LiveSpeedDlg::GetChases() const
{
    // A chase playing without a rate is left alone unless it was picked.
    QList<Memory*> chases;
    for (Memory* memory : TargetMemories()) {
        if (memory->IsChase() && (gMemoryStore.mPickMode || memory->ChaseBpm() != 0))
            chases.append(memory);
    }
    return chases;
}

QList<Scene*> LiveSpeedDlg::EffectScenes() const
{
    // Animations and shapes are searched for in the current cues only. The live scene joins them
    // outside pick mode; in pick mode it is left out so that a step reaches nothing but the picks.
    QList<Scene*> scenes = GetScenes(false);
    if (!gMemoryStore.mPickMode)
        scenes.append(GetLiveScene());
    return scenes;
}

QList<Animation*> LiveSpeedDlg::GetAnimations() const
{
    QList<Animation*> animations;
    for (Scene* scene : EffectScenes()) {
        for (int i = 0; i < scene->AnimationCount(); ++i) {
            if (Animation* animation = scene->AnimationAt(i))
                animations.append(animation);
        }
    }
    return animations;
}

QList<Shape*> LiveSpeedDlg::GetShapes() const
{
    QList<Shape*> shapes;
    for (Scene* scene : EffectScenes()) {
        for (int i = 0; i < scene->ShapeCount(); ++i) {
            Shape* shape = scene->ShapeAt(i);
            // A shape without a period has no speed to change or tap.
            if (shape && shape->Params().Speed != 0)
                shapes.append(shape);
        }
    }
    return shapes;
}

// --- Steps from the strips and buttons -----------------------------------------

int LiveSpeedDlg::ScaleDelta(int delta) const
{
    // The cast truncates toward zero, so at a sensitivity of 0.5, for instance, 3 becomes 1 and -1
    // becomes 0. Such a 0 is still passed on as a step.
    return int(float(delta) * mSensitivity);
}

void LiveSpeedDlg::OnEncoderMove(int delta)
{
    // sender() is set only during a slot call made by a signal. On a direct call it is null,
    // StripStep matches no strip, and nothing happens.
    StripStep(sender(), ScaleDelta(delta), false);
}

void LiveSpeedDlg::OnEncoderStop(int delta)
{
    // A move passes apply as false and is a preview; the stop passes true and makes the step
    // count.
    StripStep(sender(), ScaleDelta(delta), true);
}

void LiveSpeedDlg::StripStep(const QObject* strip, int step, bool apply)
{
    if (strip == ui->encoderFadeSpeed)
        AdjustFade(step, apply);
    else if (strip == ui->encoderChaseSpeed)
        AdjustSpeed(step, apply);
    else if (strip == ui->encoderXfadeSpeed)
        AdjustXfade(step, apply);
}

// The fade strip is inverted: more fade time is a lower cue speed.
void LiveSpeedDlg::OnFadeIncClick()
{
    AdjustFade(-1, true);
}

void LiveSpeedDlg::OnFadeDecClick()
{
    AdjustFade(1, true);
}

void LiveSpeedDlg::OnSpeedIncClick()
{
    AdjustSpeed(1, true);
}

void LiveSpeedDlg::OnSpeedDecClick()
{
    AdjustSpeed(-1, true);
}

void LiveSpeedDlg::OnXfadeIncClick()
{
    AdjustXfade(1, true);
}

void LiveSpeedDlg::OnXfadeDecClick()
{
    AdjustXfade(-1, true);
}

// A step of 0 (a strip back at its press point) still reaches the items,
// so that a preview never outlives the strip's own displacement; it
// neither blocks nor frees the strip.
void LiveSpeedDlg::AdjustFade(int delta, bool apply)
{
    bool taken = false;
    // The call stands left of the || on purpose: with taken first, short-circuiting would skip
    // every scene after the first one that accepted the step.
    for (Scene* scene : GetScenes(true))
        taken = scene->AdjustSpeed(delta, apply) || taken;
    StepTaken(ui->encoderFadeSpeed, delta, taken);
}

void LiveSpeedDlg::AdjustSpeed(int delta, bool apply)
{
    // A speed set by hand ends the tempo being tapped; the stopwatch runs on
    // so that the next tap measures a real interval.
    mTapCount = 0;
    mTapMean = 0;
    bool taken = false;
    // Memory::AdjustSpeed takes the flag first and the step second, the reverse of the scene,
    // animation and shape calls. Bool and numbers convert silently, so swapped arguments would
    // still compile.
    for (Memory* chase : GetChases())
        taken = chase->AdjustSpeed(apply, float(delta)) || taken;
    for (Animation* animation : GetAnimations())
        taken = animation->AdjustSpeed(delta, apply) || taken;
    for (Shape* shape : GetShapes())
        taken = shape->AdjustSpeed(delta, apply) || taken;
    StepTaken(ui->encoderChaseSpeed, delta, taken);
}

void LiveSpeedDlg::AdjustXfade(int delta, bool apply)
{
    // Shapes get no crossfade step, which matches OnRefresh enabling this strip only for chases
    // and animations.
    bool taken = false;
    for (Memory* chase : GetChases())
        taken = chase->AdjustXfade(delta, apply) || taken;
    for (Animation* animation : GetAnimations())
        taken = animation->AdjustXfade(delta, apply) || taken;
    StepTaken(ui->encoderXfadeSpeed, delta, taken);
}

void LiveSpeedDlg::StepTaken(OrvEncoder* strip, int delta, bool taken)
{
    if (delta == 0)
        return;
    // One item accepting the step is enough to free the strip in that direction. A step of +5 that
    // no item takes sets the upper limit, and a later +1 that one item takes lifts it again; the
    // lower limit is untouched by both.
    strip->SetLimit(delta > 0, !taken);
    if (taken)
        MarkPicksUsed();
}

void LiveSpeedDlg::MarkPicksUsed()
{
    // Set whether or not pick mode is on; OnBtnSelect clears it again when the mode is switched.
    gMemoryStore.mPickRestart = true;
}

// --- Resets, Pause and Play ---------------------------------------------------------

void LiveSpeedDlg::OnFadeReset()
{
    for (Scene* scene : GetScenes(false))
        scene->ResetSpeed();
    MarkPicksUsed();
    ui->encoderFadeSpeed->Reset();
}

void LiveSpeedDlg::OnSpeedReset()
{
    for (Memory* chase : GetChases())
        chase->ResetSpeed();
    for (Animation* animation : GetAnimations())
        animation->ResetSpeed();
    for (Shape* shape : GetShapes())
        shape->ResetSpeed();
    MarkPicksUsed();
    ui->encoderChaseSpeed->Reset();
}

void LiveSpeedDlg::OnXfadeReset()
{
    for (Memory* chase : GetChases())
        chase->ResetXfade();
    for (Animation* animation : GetAnimations())
        animation->ResetXfade();
    MarkPicksUsed();
    ui->encoderXfadeSpeed->Reset();
}

void LiveSpeedDlg::OnResetActive()
{
    // In pick mode these are the picks, playing or not, hence the button's other label in
    // ShowSelectMode.
    for (Scene* scene : GetScenes(false))
        scene->ResetSpeed();
    for (Memory* chase : GetChases()) {
        chase->ResetSpeed();
        chase->ResetXfade();
    }
    for (Animation* animation : GetAnimations()) {
        animation->ResetSpeed();
        animation->ResetXfade();
    }
    for (Shape* shape : GetShapes())
        shape->ResetSpeed();
    MarkPicksUsed();
}

void LiveSpeedDlg::OnResetInactive()
{
    ResetMemories(false);
}

void LiveSpeedDlg::OnResetAll()
{
    ResetMemories(true);
}

void LiveSpeedDlg::ResetMemories(bool all)
{
    // Walks the store itself instead of using the target lists, so pick mode has no influence. It
    // also reaches further than they do: chases without a rate, shapes without a period and the
    // effects of every cue are reset too. The live scene is not touched.
    bool any = false;
    for (WORD number = 0; number < MemoryStore::cFirstLiveNumber; ++number) {
        if (!gMemoryStore.Exists(number))
            continue;
        Memory* memory = gMemoryStore.GetMemory(number);
        if (!memory)
            continue;
        // Set before the active test, so a store in which every memory is playing still marks the
        // picks as used even though nothing was reset.
        any = true;
        if (!all && memory->IsActive())
            continue;
        if (memory->IsChase()) {
            memory->ResetSpeed();
            memory->ResetXfade();
            continue;
        }
        for (int cue = 0; cue < memory->CueCount(); ++cue) {
            Scene* scene = memory->GetScene(cue);
            if (!scene)
                continue;
            scene->ResetSpeed();
            for (int i = 0; i < scene->AnimationCount(); ++i) {
                if (Animation* animation = scene->AnimationAt(i)) {
                    animation->ResetSpeed();
                    animation->ResetXfade();
                }
            }
            for (int i = 0; i < scene->ShapeCount(); ++i) {
                if (Shape* shape = scene->ShapeAt(i))
                    shape->ResetSpeed();
            }
        }
    }
    if (any)
        MarkPicksUsed();
}

void LiveSpeedDlg::OnBtnPause()
{
    SetHold(true);
}

void LiveSpeedDlg::OnBtnPlay()
{
    SetHold(false);
}

void LiveSpeedDlg::SetHold(bool hold)
{
    // Cue lists get no call of their own; of their content, only the current cue's animations and
    // shapes are held. Outside pick mode a chase without a rate is not paused either, since
    // GetChases leaves it out.
    for (Memory* chase : GetChases())
        chase->SetPaused(hold);
    for (Animation* animation : GetAnimations())
        animation->SetHold(hold);
    for (Shape* shape : GetShapes())
        shape->SetHold(hold);
    MarkPicksUsed();
}

// --- Tap tempo ------------------------------------------------------------------------

void LiveSpeedDlg::OnTapToBeat()
{
    // Soft key 3 reaches here while the button is disabled.
    if (!ui->btnTapToBeat->isEnabled())
        return;
    // A negative start means no tap is pending. The first tap only starts the measurement, since a
    // tempo needs an interval.
    if (mTapStart < 0) {
        mTapStart = Now();
        return;
    }
    const qint64 elapsed = Now() - mTapStart;
    // A tap that comes too late is dropped altogether: it does not begin a new measurement, the
    // next one does.
    if (elapsed > cTapTimeoutMs) {
        ResetTap();
        return;
    }
    // The plain mean of the intervals tapped so far.
    const qint64 count = mTapCount;
    // Taps 500, 520 and 480 ms apart give 500, then (520 + 500) / 2 = 510, then (480 + 2 * 510) /
    // 3 = 500. The sum is formed in 64 bits because count times mean can exceed a WORD; the
    // division drops the fraction.
    mTapMean = WORD((elapsed + count * qint64(mTapMean)) / (count + 1));
    mTapCount = BYTE(mTapCount + 1);
    if (mTapCount >= cTapIntervalsToApply)
        ApplyTap();
    mTapStart = Now();
}

void LiveSpeedDlg::ResetTap()
{
    // Zero would not do as the idle mark, since it is a valid reading of a clock that has just
    // started.
    mTapStart = -1;
    mTapCount = 0;
    mTapMean = 0;
}

void LiveSpeedDlg::ApplyTap()
{
    // Two taps within the same millisecond give a mean of 0, by which the percentages below would
    // divide.
    if (mTapMean < 1 || mTapMean > cTapTimeoutMs)
        return;
    const double beat = mTapMean;
    for (Memory* chase : GetChases()) {
        // A chase without a rate has no step time to match.
        if (chase->ChaseBpm() == 0)
            continue;
        // 60000 / BPM is the step time in ms. At 120 BPM that is 500 ms; a tapped beat of 400 ms
        // gives 125 percent, passed on as +25. The reset comes first because the step counts from
        // 100 percent, and without it repeated taps would add up. Chases take the fraction as
        // well, while animations and shapes get TapStep's whole number.
        const float percent = float(60000.0 / chase->ChaseBpm() * 100.0 / beat);
        chase->ResetSpeed();
        chase->AdjustSpeed(true, percent - 100.0f);
        // The beat falls now: the chase steps with it. A chase of one cue
        // has nothing to step to (its key would only flash it).
        if (chase->CueCount() > 1)
            chase->PlayButton(true);
    }
    for (Animation* animation : GetAnimations()) {
        const WORD speed = animation->Params().Speed;
        if (speed == 0)
            continue;
        // The animation's speed is used as a rate per minute: 60 means 1000 ms, so a beat of 500
        // ms gives 200 percent and a step of 100, unless cMaxSpeed is lower.
        const float percent = float(60000.0 / speed * 100.0 / beat);
        animation->ResetSpeed();
        animation->AdjustSpeed(TapStep(percent), true);
    }
    for (Shape* shape : GetShapes()) {
        // A shape's speed is a period, not a rate, so it is divided by the beat directly: 2000
        // against 500 ms gives 400 percent, a step of 300 before the bound. GetShapes has already
        // left out periods of 0.
        const float percent = float(double(shape->Params().Speed) * 100.0 / beat);
        shape->ResetSpeed();
        shape->AdjustSpeed(TapStep(percent), true);
    }
    MarkPicksUsed();
}

// --- Select mode and sensitivity ----------------------------------------------

void LiveSpeedDlg::OnBtnSelect()
{
    // The mode flips before ShowSelectMode reads it. The play selection is cleared in both
    // directions, so entering and leaving pick mode each start with none.
    gMemoryStore.mPickMode = !gMemoryStore.mPickMode;
    ShowSelectMode();
    gMemoryStore.mPickRestart = false;
    gMemoryStore.ClearPlaySelection();
}

void LiveSpeedDlg::ShowSelectMode()
{
    const bool on = gMemoryStore.mPickMode;
    ui->btnResetActive->setText(on ? QCoreApplication::translate("LiveSpeedDlg", "&Selected")
                                   : QCoreApplication::translate("LiveSpeedDlg", "&Active"));
    // A new text brings its own mnemonic; the button keeps the form's key.
    ui->btnResetActive->setShortcut(QKeySequence(QStringLiteral("P")));
    // Soft key 2 switches the mode without a click on the button, so the checked state has to be
    // taken from the mode.
    ui->btnSelect->setChecked(on);
}

void LiveSpeedDlg::OnBtnFine()
{
    // setChecked emits toggled but not clicked, so unchecking the other two does not run their
    // slots and the sensitivity set here stays.
    ui->btnNormal->setChecked(false);
    ui->btnCoarse->setChecked(false);
    mSensitivity = cFine;
}

void LiveSpeedDlg::OnBtnNormal()
{
    ui->btnFine->setChecked(false);
    ui->btnCoarse->setChecked(false);
    mSensitivity = cNormal;
}

void LiveSpeedDlg::OnBtnCoarse()
{
    ui->btnFine->setChecked(false);
    ui->btnNormal->setChecked(false);
    mSensitivity = cCoarse;
}

void LiveSpeedDlg::OnSoftBtn2()
{
    OnBtnSelect();
}

void LiveSpeedDlg::OnSoftBtn3()
{
    OnTapToBeat();
}

// --- Showing and refreshing ------------------------------------------------------

void LiveSpeedDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    gSelection.ClearLeds();
    mTapCount = 0;
    mTapMean = 0;
    // Another page may have left the shared mode on. ShowSelectMode has to come after this line,
    // as it takes the label and the checked state from the flag.
    gMemoryStore.mPickMode = false;
    gMemoryStore.ClearPlaySelection();
    ShowSelectMode();
    mRefresh->Start();
}

void LiveSpeedDlg::hideEvent(QHideEvent* event)
{
    gMemoryStore.mPickMode = false;
    gMemoryStore.ClearPlaySelection();
    mRefresh->Stop();
    // Forgets a pending tap, so that one made before the page closed is never paired with one made
    // after it reopens.
    ResetTap();
    VexaDlgBase::hideEvent(event);
}

void LiveSpeedDlg::OnRefresh()
{
    // The targets change as memories start, stop or are picked, and no signal connected here
    // reports it, so they are worked out anew on each tick.
    const bool cues = !GetScenes(false).isEmpty();
    const bool chases = !GetChases().isEmpty();
    const bool animations = !GetAnimations().isEmpty();
    const bool speeds = chases || animations || !GetShapes().isEmpty();

    SetEnabled({ui->encoderFadeSpeed, ui->btnFadeInc, ui->btnFadeDec, ui->btnFadeReset}, cues);
    SetEnabled({ui->encoderXfadeSpeed, ui->btnXfadeInc, ui->btnXfadeDec, ui->btnXfadeReset}, chases || animations);
    // Disabling the tap button also shuts out soft key 3, because OnTapToBeat checks the button's
    // state.
    SetEnabled({ui->encoderChaseSpeed, ui->btnChaseInc, ui->btnChaseDec, ui->btnChaseReset, ui->btnTapToBeat,
                ui->btnPause, ui->btnPlay},
               speeds);

    // Drops a tap that was not followed up in time, so the next one counts as a first tap.
    if (mTapStart >= 0 && Now() - mTapStart > cTapExpiryMs)
        ResetTap();

    ui->lblPage->setText(PageText());
}

QString LiveSpeedDlg::PageText() const
{
    // Pages are counted from 0 and shown from 1: indexes 2, 0 and 1 give "3:1:2" under the word
    // Page. The second wing's number is added only when the first wing is connected too.
    QString text = QStringLiteral("Page\n%1").arg(gMemoryStore.GetPage(eSurface) + 1);
    WingCtrl* wings = WingCtrl::GetInstance();
    if (wings->IsConnected(WingCtrl::eWingSlot1)) {
        text += QStringLiteral(":%1").arg(gMemoryStore.GetPage(eWing1) + 1);
        if (wings->IsConnected(WingCtrl::eWingSlot2))
            text += QStringLiteral(":%1").arg(gMemoryStore.GetPage(eWing2) + 1);
    }
    return text;
}
