/*
 * Lists the live scene's animations of one type below a "New Animation" row and edits the chosen
 * one's speed, cross-fade and direction. Refresh rebuilds the list, and OnListChange then fills
 * the controls from the current row and sets mCurrentId, on which the handlers act. Changes run
 * through ApplyParams, which either modifies the animation in its scene or, on the new row, only
 * keeps pending values for OnCreate's sliders. A gesture first calls OnStartChange, then
 * ApplyParams without commit while dragging and with commit at its end. Showing the page and a
 * double UNDO both refresh it, so the selection returns to the new row.
 */
#include "AnimateDlg.h"

#include "Animation.h"
#include "EffectRows.h"
#include "GuiNavigator.h"
#include "HtmlItemDelegate.h"
#include "Merger.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "ui_AnimateDlg.h"

#include <QPair>
#include <QVariant>

namespace
{
constexpr qint64 cMsPerMinute = 60000;

// What each type of animation makes of the page.
struct T_PageKind
{
    E_PageId id;
    const char* title;
    int selectionMode;
};

const T_PageKind* KindOf(int type)
{
    // The type is the index into this table, so the rows must stay in the order of the type
    // values. Types outside the range give null, which callers have to check.
    static const T_PageKind kinds[] = {
        {eAnimateColourPage, QT_TRANSLATE_NOOP("AnimateDlg", "Animate Colour"), Selection::eModeColour},
        {eAnimateIntensityPage, QT_TRANSLATE_NOOP("AnimateDlg", "Animate Intensity"), Selection::eModePatched},
        {eAnimatePositionPage, QT_TRANSLATE_NOOP("AnimateDlg", "Animate Position"), Selection::eModePosition},
    };
    return type >= T_AnimateParams::eColour && type <= T_AnimateParams::ePosition ? &kinds[type] : nullptr;
}

// Every output value of the channels is the first one's.
template <typename Value, typename Read>
bool AllSame(const QByteArray& channels, Read read)
{
    // The channel list must not be empty, since the first entry is read without a check; OnCreate
    // turns away fewer than two channels before it gets here.
    const Value first = read(BYTE(channels.at(0)));
    for (const char ch : channels) {
        if (!(read(BYTE(ch)) == first))
            return false;
    }
    return true;
}
} // namespace

AnimateDlg::AnimateDlg(QWidget* parent, int type)
    : VexaDlgBase(eAnimateColourPage, parent)
    , ui(new Ui_AnimateDlg)
    , mType(type)
{
    ui->setupUi(this);
    ui->lstAnimations->setItemDelegate(new HtmlItemDelegate(ui->lstAnimations));
    EnableTouch();
    // The base class starts out with the colour page's id; a known type replaces it and the title
    // here. An unknown type keeps the colour id, in step with the fallback in SelectionMode.
    if (const T_PageKind* kind = KindOf(type)) {
        SetPageId(kind->id);
        ui->lblTitle->setText(tr(kind->title));
    }

    connect(ui->btnCreate, SIGNAL(clicked()), this, SLOT(OnCreate()));
    connect(ui->btnStart, SIGNAL(clicked()), this, SLOT(OnStart()));
    connect(ui->btnDelete, SIGNAL(clicked()), this, SLOT(OnDelete()));
    for (QPushButton* button : DirectionButtons())
        connect(button, SIGNAL(clicked()), this, SLOT(OnDirection()));
    // The sliders are followed through pressed, moved and released. A slider at rest sends none of
    // these on setValue, so OnListChange can fill in the values without changing the animation.
    connect(ui->slideSpeed, SIGNAL(sliderPressed()), this, SLOT(OnStartChange()));
    connect(ui->slideSpeed, SIGNAL(sliderReleased()), this, SLOT(OnBpmRelease()));
    connect(ui->slideSpeed, SIGNAL(sliderMoved(int)), this, SLOT(OnBpmChange(int)));
    connect(ui->btnSpeedInc, SIGNAL(clicked()), this, SLOT(OnBtnIncSpeed()));
    connect(ui->btnSpeedDec, SIGNAL(clicked()), this, SLOT(OnBtnDecSpeed()));
    connect(ui->btnXfadeInc, SIGNAL(clicked()), this, SLOT(OnBtnIncXfade()));
    connect(ui->btnXfadeDec, SIGNAL(clicked()), this, SLOT(OnBtnDecXfade()));
    connect(ui->slideXFade, SIGNAL(sliderPressed()), this, SLOT(OnStartChange()));
    connect(ui->slideXFade, SIGNAL(sliderReleased()), this, SLOT(OnXFadeRelease()));
    connect(ui->slideXFade, SIGNAL(sliderMoved(int)), this, SLOT(OnXFadeChange(int)));
    connect(ui->lstAnimations, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)), this,
            SLOT(OnListChange(QListWidgetItem*, QListWidgetItem*)));
}

AnimateDlg::~AnimateDlg()
{
    delete ui;
}

T_AnimateParams AnimateDlg::GetParams(const Scene* scene, int id)
{
    T_AnimateParams params;
    if (!scene)
        return params;
    // Looks the animation up by its id, as its index is not stored in the row. Column 1 holds the
    // id and column 2 the whole record. A null scene or an unknown id yields default parameters,
    // so a caller cannot tell these from a real record.
    const int count = scene->AnimationCount();
    for (int i = 0; i < count; ++i) {
        QVariant rowId;
        scene->GetAnimationInfo(i, 1, rowId);
        if (rowId.isValid() && rowId.toInt() == id) {
            QVariant record;
            scene->GetAnimationInfo(i, 2, record);
            return record.value<T_AnimateParams>();
        }
    }
    return params;
}

DWORD AnimateDlg::FadeTimeMs(int bpm, int percent)
{
    // The fade is a share of one step, which lasts 60000 / bpm ms. At 130 BPM and 75 % this gives
    // 4500000 / 13000 = 346 ms; cutting the step to 461 ms first would give 345.
    if (bpm <= 0 || percent <= 0)
        return 0;
    // One division, so that the truncation is that of the exact value.
    return DWORD(cMsPerMinute * percent / (qint64(bpm) * 100));
}

int AnimateDlg::XfadePercent(DWORD fadeMs, int bpm)
{
    if (bpm <= 0)
        return cMaxXfade;
    // The way back from FadeTimeMs, rounded because that one truncates: 346 ms at 130 BPM is 74.97
    // and shows as 75 %. A fade longer than the step is held at the maximum.
    return qBound(0, qRound(double(fadeMs) * 100.0 * bpm / double(cMsPerMinute)), cMaxXfade);
}

bool AnimateDlg::CanShow()
{
    // Intensity animations ask for no special fixtures, so their page can be opened at any time.
    bool fixtures = true;
    if (mType == T_AnimateParams::eColour)
        fixtures = gPatchStore.CountColourChannels() != 0;
    else if (mType == T_AnimateParams::ePosition)
        fixtures = gPatchStore.CountPosChannels() != 0;
    if (!fixtures)
        gGuiNavigator.Info(ui->lblTitle->text(), tr("No suitable fixtures found."));
    return fixtures;
}

void AnimateDlg::OnSoftBtn1()
{
    OnCreate();
}

void AnimateDlg::OnSoftBtn2()
{
    OnDelete();
}

void AnimateDlg::OnSoftBtn3()
{
    OnStart();
}

void AnimateDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    Refresh();
}

void AnimateDlg::hideEvent(QHideEvent* event)
{
    // Both signals come from objects that outlive the visit, so a hidden page would go on reacting
    // to them. Refresh connects them again on the next show.
    disconnect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &AnimateDlg::OnUndo);
    disconnect(GetLiveScene(), &Scene::AnimateCycleDone, this, nullptr);
    VexaDlgBase::hideEvent(event);
}

void AnimateDlg::Refresh()
{
    Scene* live = GetLiveScene();
    // However often a message box hides and shows the page, it follows a
    // double UNDO and the cycle counts once.
    connect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &AnimateDlg::OnUndo, Qt::UniqueConnection);
    connect(live, &Scene::AnimateCycleDone, this, &AnimateDlg::OnCycleDone, Qt::UniqueConnection);
    CheckDirection(T_AnimateParams::eForward);

    // Set before the list is cleared: clearing can report a change to no current item, and
    // OnListChange then sets the Delete and Create buttons by this id.
    mCurrentId = EffectRows::cNewRowId;
    ui->lstAnimations->Clear();
    EffectRows::Add(ui->lstAnimations, tr("New Animation"), nullptr, EffectRows::cNewRowId);
    const int count = live->AnimationCount();
    for (int i = 0; i < count; ++i) {
        QVariant name;
        QVariant id;
        QVariant record;
        live->GetAnimationInfo(i, 0, name);
        live->GetAnimationInfo(i, 1, id);
        live->GetAnimationInfo(i, 2, record);
        // The scene keeps animations of all types in one list; those of the other pages are left
        // out here, so a row number is not the scene's index.
        if (!id.isValid() || record.value<T_AnimateParams>().Type != mType)
            continue;
        EffectRows::Add(ui->lstAnimations, name.toString(), live, id.toInt());
    }
    ui->btnDelete->setEnabled(false);
    ui->btnStart->setEnabled(false);
    // Making the first row current runs OnListChange, which loads the pending speed and cross-fade
    // into the sliders.
    ui->lstAnimations->setCurrentRow(0);
    gSelection.SetMode(SelectionMode());
}

void AnimateDlg::OnListChange(QListWidgetItem* current, QListWidgetItem*)
{
    if (current) {
        ui->lblCurrent->setText(current->text());
        mCurrentId = EffectRows::IdOf(current);
        Scene* scene = EffectRows::SceneOf(current);
        if (scene) {
            // Read from the scene each time and not cached, so the controls show what the scene
            // holds now.
            const T_AnimateParams params = GetParams(scene, mCurrentId);
            // A speed outside the slider (the scene keeps 1..1500) is shown
            // at the slider's end, and the cross-fade as a share of that
            // speed's step: what a later change sends.
            const int bpm = qBound(cMinBpm, int(params.Speed), cMaxBpm);
            ui->slideSpeed->setValue(bpm);
            CheckDirection(params.Direction);
            ui->slideXFade->setValue(XfadePercent(params.FadeTime, bpm));
            UpdateStartButton();
            gSelection.ClearLeds();
        } else {
            // The new row shows the values last set on it, not those of the animation viewed
            // before. The direction buttons are not touched and keep their last state.
            ui->slideSpeed->setValue(mPendingSpeed);
            ui->slideXFade->setValue(XfadePercent(mPendingFadeTime, mPendingSpeed));
            SetStartText(false);
            gSelection.SetMode(SelectionMode());
        }
        ShowSpeedLabel();
        ShowXfadeLabel();
        // Start works on the live scene only, so it is off for the new row, which has no scene.
        ui->btnStart->setEnabled(scene && scene == GetLiveScene());
    }
    // Also runs when there is no current item; mCurrentId then still decides. Delete and Create
    // exclude each other: one needs an existing animation, the other the new row.
    ui->btnDelete->setEnabled(mCurrentId != EffectRows::cNewRowId);
    ui->btnCreate->setEnabled(mCurrentId == EffectRows::cNewRowId);
}

void AnimateDlg::OnCreate()
{
    const QByteArray channels = gSelection.GetSelected();
    if (channels.size() < 2) {
        gGuiNavigator.Error(tr("Animation"), tr("Please select 2 or more fixtures first."));
        return;
    }
    // Must come after the size test, because the comparison reads the first channel unchecked.
    if (AllValuesEqual(channels)) {
        gGuiNavigator.Error(tr("Animation"), tr("All values are identical, this animation will not work.<br>"
                                                "Please press Ok, and then press Help<br>to find out more."));
        return;
    }
    T_AnimateParams params;
    params.Type = mType;
    params.Direction = CheckedDirection();
    params.Speed = WORD(ui->slideSpeed->value());
    params.Count = 0;
    // The cross-fade is stored in milliseconds, so it has to be worked out from the same speed
    // that goes into the record.
    params.FadeTime = FadeTimeMs(ui->slideSpeed->value(), ui->slideXFade->value());
    params.Active = true;
    params.channels = channels;
    GetLiveScene()->AddAnimation(params);
    gSelection.PushHistory();

    // The pending values go back to their defaults before Refresh, which shows them on the new
    // row. The next animation thus starts afresh instead of from this one's settings.
    mPendingSpeed = cDefaultBpm;
    mPendingFadeTime = cDefaultFadeMs;
    Refresh();
    // Refresh leaves the new row current; this moves on to the animation just added, so that the
    // controls now edit it.
    EffectRows::MakeCurrent(ui->lstAnimations, EffectRows::NewestId(ui->lstAnimations));
}

void AnimateDlg::OnStart()
{
    Scene* live = GetLiveScene();
    // The same condition that disables the button is tested again, because the soft button calls
    // this directly.
    if (mCurrentId == EffectRows::cNewRowId || CurrentScene() != live)
        return;
    live->StartStopAnimation(mCurrentId);
    // The text is taken from the scene's Active flag after the call and not toggled here, so it
    // cannot drift from the real state.
    UpdateStartButton();
    gSelection.PushHistory();
}

void AnimateDlg::OnDelete()
{
    Scene* scene = CurrentScene();
    if (mCurrentId == EffectRows::cNewRowId || !scene)
        return;
    // The box hides the page and shows it again, which rebuilds the list:
    // what is asked about is kept before asking.
    const Animation* animation = scene->FindAnimation(mCurrentId);
    if (!animation)
        return;
    // Refresh sets mCurrentId back to the new row while the box is open, so the id to delete needs
    // its own copy. The text is built beforehand for the same reason.
    const int id = mCurrentId;
    const QString text = tr("Are you sure you want to delete animation<br>") + animation->Name();
    disconnect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &AnimateDlg::OnUndo);
    if (gGuiNavigator.Question(tr("Delete Animation"), text) == 1)
        scene->DeleteAnimation(id);
    // Runs for either answer: it drops a deleted row and restores the UNDO connection cut above.
    Refresh();
}

void AnimateDlg::OnDirection()
{
    // The clicked button is known only through sender(), so this has to be called by a button's
    // signal. Setting all five by hand leaves exactly one checked, even when the checked one is
    // clicked again.
    auto* clicked = qobject_cast<QPushButton*>(sender());
    for (QPushButton* button : DirectionButtons())
        button->setChecked(button == clicked);
    // The scene still holds the old direction here, as the buttons alone change nothing in it; it
    // is saved before ApplyParams commits the new one.
    OnStartChange();
    ApplyParams(true);
}

void AnimateDlg::OnStartChange()
{
    // Has the scene save the parameters as they are before a gesture alters them, so it must run
    // ahead of the first ApplyParams. The new row has nothing to save.
    if (Scene* scene = CurrentScene(); scene && mCurrentId != EffectRows::cNewRowId)
        scene->SaveAnimationParams(mCurrentId);
}

void AnimateDlg::OnBpmChange(int bpm)
{
    ui->lblSpeedVal->setText(tr("%1 BPM").arg(bpm));
    ApplyParams(false);
}

void AnimateDlg::OnBpmRelease()
{
    ShowSpeedLabel();
    ApplyParams(true);
}

void AnimateDlg::OnXFadeChange(int percent)
{
    ui->lblXFadeVal->setText(tr("%1%").arg(percent));
    ApplyParams(false);
}

void AnimateDlg::OnXFadeRelease()
{
    ShowXfadeLabel();
    ApplyParams(true);
}

void AnimateDlg::OnCycleDone(int id, WORD cyclesLeft)
{
    // Cycles of other animations are reported too and must not change the button. With cycles left
    // it reads Stop, and at zero it returns to Start.
    if (id == mCurrentId)
        SetStartText(cyclesLeft != 0);
}

void AnimateDlg::OnBtnIncSpeed()
{
    StepSpeed(1);
}

void AnimateDlg::OnBtnDecSpeed()
{
    StepSpeed(-1);
}

void AnimateDlg::OnBtnIncXfade()
{
    StepXfade(1);
}

void AnimateDlg::OnBtnDecXfade()
{
    StepXfade(-1);
}

void AnimateDlg::OnUndo()
{
    disconnect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &AnimateDlg::OnUndo);
    Refresh();
}

void AnimateDlg::StepSpeed(int delta)
{
    // A refused step leaves before OnStartChange, so it neither saves nor commits anything.
    if (!EffectRows::CanStep(ui->slideSpeed, delta))
        return;
    OnStartChange();
    // The slider moves first because ApplyParams takes its values from the controls. The click is
    // a whole gesture in itself: save, change, commit.
    ui->slideSpeed->setValue(ui->slideSpeed->value() + delta);
    ShowSpeedLabel();
    ApplyParams(true);
}

void AnimateDlg::StepXfade(int delta)
{
    if (!EffectRows::CanStep(ui->slideXFade, delta))
        return;
    OnStartChange();
    ui->slideXFade->setValue(ui->slideXFade->value() + delta);
    ShowXfadeLabel();
    ApplyParams(true);
}

void AnimateDlg::ApplyParams(bool commit)
{
    const int direction = CheckedDirection();
    const int bpm = ui->slideSpeed->value();
    // Since the slider holds a percentage, a speed change alters the fade time as well: 75 % is
    // 346 ms at 130 BPM and 692 ms at 65 BPM.
    const DWORD fadeMs = FadeTimeMs(bpm, ui->slideXFade->value());
    // There is no animation to modify yet, so the values wait here and come back whenever the new
    // row is chosen again. The direction stays in the buttons.
    if (mCurrentId == EffectRows::cNewRowId) {
        mPendingSpeed = WORD(bpm);
        mPendingFadeTime = fadeMs;
        return;
    }
    Scene* scene = CurrentScene();
    if (!scene)
        return;
    // Starts from the scene's current record, so that the fields this page does not edit, such as
    // the channels, the count and the active flag, go back unchanged.
    T_AnimateParams params = GetParams(scene, mCurrentId);
    params.Direction = direction;
    params.Speed = WORD(bpm);
    params.FadeTime = fadeMs;
    scene->ModifyAnimation(mCurrentId, params, commit);
}

void AnimateDlg::UpdateStartButton()
{
    if (Scene* scene = CurrentScene())
        SetStartText(GetParams(scene, mCurrentId).Active);
}

void AnimateDlg::SetStartText(bool running)
{
    ui->btnStart->setText(running ? tr("Stop") : tr("Start"));
    // A text without a mnemonic takes the button's key away; the key stays.
    ui->btnStart->setShortcut(QKeySequence(Qt::Key_S));
}

void AnimateDlg::ShowSpeedLabel()
{
    ui->lblSpeedVal->setText(tr("%1 BPM").arg(ui->slideSpeed->value()));
}

void AnimateDlg::ShowXfadeLabel()
{
    ui->lblXFadeVal->setText(tr("%1%").arg(ui->slideXFade->value()));
}

int AnimateDlg::CheckedDirection() const
{
    // With no button checked the answer is forward.
    if (ui->btnBackward->isChecked())
        return T_AnimateParams::eReverse;
    if (ui->btnCentreOut->isChecked())
        return T_AnimateParams::eCentreOut;
    if (ui->btnCentreIn->isChecked())
        return T_AnimateParams::eCentreIn;
    if (ui->btnRandom->isChecked())
        return T_AnimateParams::eRandom;
    return T_AnimateParams::eForward;
}

void AnimateDlg::CheckDirection(int direction)
{
    const QList<QPushButton*> buttons = DirectionButtons();
    // The direction number is used as the button's index. A number outside the list unchecks all
    // buttons, which CheckedDirection then reads as forward.
    for (int i = 0; i < buttons.size(); ++i)
        buttons.at(i)->setChecked(i == direction);
}

QList<QPushButton*> AnimateDlg::DirectionButtons() const
{
    // In the order of the directions' numbers.
    return {ui->btnForward, ui->btnBackward, ui->btnRandom, ui->btnCentreOut, ui->btnCentreIn};
}

int AnimateDlg::SelectionMode() const
{
    const T_PageKind* kind = KindOf(mType);
    return kind ? kind->selectionMode : Selection::eModeColour;
}

Scene* AnimateDlg::CurrentScene() const
{
    // Takes the scene from the row itself; the new row was added with none, so callers test for
    // null.
    return EffectRows::SceneOf(ui->lstAnimations->currentItem());
}

bool AnimateDlg::AllValuesEqual(const QByteArray& channels) const
{
    // Compares what the channels put out now, not what the live scene holds. One differing channel
    // is enough to let the animation through.
    const Scene* output = gMerger.OutputScene();
    switch (mType) {
    case T_AnimateParams::eIntensity:
        return AllSame<WORD>(channels, [output](BYTE ch) { return output->GetOutputLevel(ch, true); });
    case T_AnimateParams::eColour:
        return AllSame<QColor>(channels, [output](BYTE ch) { return output->GetColour(ch); });
    // Covers position and also any type without a case of its own.
    default:
        // Exact equality: QPointF's own comparison is a fuzzy one.
        return AllSame<QPair<qreal, qreal>>(channels, [output](BYTE ch) {
            const QPointF at = output->GetPosition(ch);
            return qMakePair(at.x(), at.y());
        });
    }
}
