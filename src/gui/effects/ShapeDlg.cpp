/*
 * Turns the shape list and the type, direction and slider controls into T_ShapeParams records, and
 * back. Populate rebuilds the rows; the row it makes current reaches OnListChange, which loads the
 * controls from that shape or, on the first row, from mPending. The other way round, an edit calls
 * OnStartChange to save the old parameters, then ApplyParams, which gathers the controls into
 * ModifyShape or mPending. mCurrentId tells which of the two applies. The speed slider has a
 * meaning only together with the checked type, so the type is set before a period is loaded.
 */
#include "ShapeDlg.h"

#include "EffectRows.h"
#include "FlickCharm.h"
#include "GuiNavigator.h"
#include "HtmlItemDelegate.h"
#include "PatchStore.h"
#include "Scene.h"
#include "Selection.h"
#include "Shape.h"
#include "ui_ShapeDlg.h"

#include <QScrollBar>
#include <QVariant>

namespace
{
constexpr qint64 cMsPerSecond = 1000;
// Random periods: a tenth of a second per slider step above the shortest.
constexpr qint64 cRandomStepMs = 100;
constexpr qint64 cRandomMinMs = 300;

// Columns understood by Scene::GetShapeInfo. The name is column 0, which Populate passes as a bare
// number.
enum E_Column
{
    eColumnId = 1,
    eColumnParams = 2,
    eColumnCyclesLeft = 4
};

// The row of the shape with that id in scene, -1 for none.
int IndexOf(const Scene* scene, int id)
{
    // Ids are matched row by row because a shape's index is only its present place in the scene.
    // The scene must not be null here; the callers check it first.
    const int count = scene->ShapeCount();
    for (int i = 0; i < count; ++i) {
        QVariant rowId;
        scene->GetShapeInfo(i, eColumnId, rowId);
        if (rowId.isValid() && rowId.toInt() == id)
            return i;
    }
    return -1;
}
} // namespace

ShapeDlg::ShapeDlg(QWidget* parent)
    : VexaDlgBase(eShapePage, parent)
    , ui(new Ui_ShapeDlg)
    , mPending(StartPending())
{
    ui->setupUi(this);
    // The operator does not set a repeat count here; the spin box still
    // carries the count of the shape being edited.
    ui->lblRepeatInfo->hide();
    ui->lblRepeats->hide();
    ui->btnDecRepeat->hide();
    ui->btnIncRepeat->hide();
    ui->spinRepeat->hide();
    // setItemDelegate does not take ownership, so the list is also given as the delegate's parent
    // and deletes it.
    ui->lstShapes->setItemDelegate(new HtmlItemDelegate(ui->lstShapes));
    EnableTouch();
    ui->scrollAreaWidgetContents->adjustSize();
    ui->scrollArea->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 18px; margin: 0px 0px 0px 2px; }"
                       "QScrollBar::handle:vertical { border-radius: 8px; margin: 0px; }"));
    // The value rows reach below the area (Rotate lies out of sight): a
    // drag between the controls scrolls them, not only the narrow bar.
    gFlickCharm.Attach(ui->scrollArea);

    connect(ui->btnCreate, SIGNAL(clicked()), this, SLOT(OnCreate()));
    connect(ui->btnStart, SIGNAL(clicked()), this, SLOT(OnStart()));
    connect(ui->btnDelete, SIGNAL(clicked()), this, SLOT(OnDelete()));
    // valueChanged also fires when OnListChange fills the spin box, unlike the sliders' signals
    // below; mLoading keeps that from being taken for an edit.
    connect(ui->spinRepeat, SIGNAL(valueChanged(int)), this, SLOT(OnRepeatChange(int)));
    connect(ui->btnIncRepeat, SIGNAL(clicked()), this, SLOT(OnBtnIncRepeat()));
    connect(ui->btnDecRepeat, SIGNAL(clicked()), this, SLOT(OnBtnDecRepeat()));
    connect(ui->btnEllipse, SIGNAL(clicked()), this, SLOT(OnBtnEllipse()));
    connect(ui->btnRectangle, SIGNAL(clicked()), this, SLOT(OnBtnRectangle()));
    connect(ui->btnTriangle, SIGNAL(clicked()), this, SLOT(OnBtnTriangle()));
    connect(ui->btnRandom, SIGNAL(clicked()), this, SLOT(OnBtnRandom()));
    connect(ui->btnClockW, SIGNAL(clicked()), this, SLOT(OnDirection()));
    connect(ui->btnAntiClockW, SIGNAL(clicked()), this, SLOT(OnDirection()));

    // Every slider uses the same three signals: press saves the old parameters, move applies
    // without commit, release applies with commit. sliderMoved is emitted only while the handle is
    // held down, so the setValue calls that load a row or step a value do not come back as edits.
    connect(ui->slidePan, SIGNAL(sliderPressed()), this, SLOT(OnStartChange()));
    connect(ui->slidePan, SIGNAL(sliderMoved(int)), this, SLOT(OnPanChange(int)));
    connect(ui->slidePan, SIGNAL(sliderReleased()), this, SLOT(OnPanRelease()));
    connect(ui->slideTilt, SIGNAL(sliderPressed()), this, SLOT(OnStartChange()));
    connect(ui->slideTilt, SIGNAL(sliderMoved(int)), this, SLOT(OnTiltChange(int)));
    connect(ui->slideTilt, SIGNAL(sliderReleased()), this, SLOT(OnTiltRelease()));
    connect(ui->slideSpeed, SIGNAL(sliderPressed()), this, SLOT(OnStartChange()));
    connect(ui->slideSpeed, SIGNAL(sliderMoved(int)), this, SLOT(OnSpeedMove(int)));
    connect(ui->slideSpeed, SIGNAL(sliderReleased()), this, SLOT(OnSpeedRelease()));
    connect(ui->slideSpread, SIGNAL(sliderPressed()), this, SLOT(OnStartChange()));
    connect(ui->slideSpread, SIGNAL(sliderMoved(int)), this, SLOT(OnSpreadMove(int)));
    connect(ui->slideSpread, SIGNAL(sliderReleased()), this, SLOT(OnSpreadRelease()));
    connect(ui->slideRotate, SIGNAL(sliderPressed()), this, SLOT(OnStartChange()));
    connect(ui->slideRotate, SIGNAL(sliderMoved(int)), this, SLOT(OnRotateMove(int)));
    connect(ui->slideRotate, SIGNAL(sliderReleased()), this, SLOT(OnRotateRelease()));

    connect(ui->btnPanDec, SIGNAL(clicked()), this, SLOT(OnBtnDecPan()));
    connect(ui->btnPanInc, SIGNAL(clicked()), this, SLOT(OnBtnIncPan()));
    connect(ui->btnTiltDec, SIGNAL(clicked()), this, SLOT(OnBtnDecTilt()));
    connect(ui->btnTiltInc, SIGNAL(clicked()), this, SLOT(OnBtnIncTilt()));
    connect(ui->btnSpeedDec, SIGNAL(clicked()), this, SLOT(OnBtnDecSpeed()));
    connect(ui->btnSpeedInc, SIGNAL(clicked()), this, SLOT(OnBtnIncSpeed()));
    connect(ui->btnSpreadDec, SIGNAL(clicked()), this, SLOT(OnBtnDecSpread()));
    connect(ui->btnSpreadInc, SIGNAL(clicked()), this, SLOT(OnBtnIncSpread()));
    connect(ui->btnRotateDec, SIGNAL(clicked()), this, SLOT(OnBtnDecRotate()));
    connect(ui->btnRotateInc, SIGNAL(clicked()), this, SLOT(OnBtnIncRotate()));
    // The list is still empty here. Rows first arrive with showEvent, and from then on each change
    // of the current row loads the controls.
    connect(ui->lstShapes, SIGNAL(currentItemChanged(QListWidgetItem*, QListWidgetItem*)), this,
            SLOT(OnListChange(QListWidgetItem*, QListWidgetItem*)));
}

ShapeDlg::~ShapeDlg()
{
    // Must come before ui is deleted, since the scroll area's pointer is read from it. The widgets
    // themselves are children of the dialog and outlive this body.
    gFlickCharm.Detach(ui->scrollArea);
    delete ui;
}

// The values "New Shape" starts from, at construction and again after each create. Being static,
// it can run in the initialiser list, before any control exists. 30000 ms puts the figures' speed
// slider at 59 + 1 - 30 = 30.
T_ShapeParams ShapeDlg::StartPending()
{
    T_ShapeParams pending;
    pending.Type = T_ShapeParams::eEllipse;
    pending.Direction = 0;
    pending.Speed = 30000;
    pending.Count = 0;
    pending.Rotate = 0;
    pending.ExtX = 5;
    pending.ExtY = 5;
    pending.Spread = 0;
    pending.Active = false;
    return pending;
}

T_ShapeParams ShapeDlg::GetParams(const Scene* scene, int id)
{
    if (!scene)
        return T_ShapeParams();
    QVariant record;
    scene->GetShapeInfo(IndexOf(scene, id), eColumnParams, record);
    return record.value<T_ShapeParams>();
}

// A higher slider value means a shorter period. For a figure, value 30 gives (59 + 1 - 30) * 1000
// = 30000 ms and the maximum 59 gives 1000 ms. For Random, value 12 gives 100 * (27 - 12) + 300 =
// 1800 ms and the maximum 27 gives 300 ms. The value must lie in the slider's range: one well
// above it would turn the result negative and wrap in the DWORD.
DWORD ShapeDlg::SpeedToPeriodMs(int value) const
{
    const qint64 max = ui->slideSpeed->maximum();
    if (ui->btnRandom->isChecked())
        return DWORD(cRandomStepMs * (max - value) + cRandomMinMs);
    return DWORD((max + 1 - value) * cMsPerSecond);
}

void ShapeDlg::PeriodMsToSpeed(DWORD ms)
{
    // Worked out in 64 bits and held to the slider: a period the scene
    // keeps but the slider cannot show (0, or days) stands at its end.
    const qint64 max = ui->slideSpeed->maximum();
    // The inverse of SpeedToPeriodMs, with the division dropping any remainder: a figure's 2500 ms
    // becomes 60 - 2 = 58, which reads back as 2000 ms. A Random period of 1800 ms becomes 27 -
    // 1500 / 100 = 12. Zero gives 60 for a figure and 30 for Random, both held to the maximum.
    const qint64 value = ui->btnRandom->isChecked() ? max - (qint64(ms) - cRandomMinMs) / cRandomStepMs
                                                    : max + 1 - qint64(ms) / cMsPerSecond;
    ui->slideSpeed->setValue(int(qBound<qint64>(ui->slideSpeed->minimum(), value, max)));
}

void ShapeDlg::UpdateTimeLabel(int value)
{
    // Random periods need the tenths: 1800 ms splits into 1800 / 1000 = 1 and 800 / 100 = 8, shown
    // as "1.8 Sec". Figure periods are whole seconds.
    const DWORD ms = SpeedToPeriodMs(value);
    if (ui->btnRandom->isChecked())
        ui->lblTimeVal->setText(tr("%1.%2 Sec").arg(ms / 1000).arg((ms % 1000) / 100));
    else
        ui->lblTimeVal->setText(tr("%1 Sec").arg(ms / 1000));
}

bool ShapeDlg::CanShow()
{
    if (gPatchStore.CountPosChannels() != 0)
        return true;
    gGuiNavigator.Info(ui->lblTitle->text(), tr("No suitable fixtures found."));
    return false;
}

void ShapeDlg::OnSoftBtn1()
{
    OnCreate();
}

void ShapeDlg::OnSoftBtn2()
{
    OnDelete();
}

void ShapeDlg::OnSoftBtn3()
{
    // The soft keys call the slots directly and so bypass the buttons' enabled state; OnStart and
    // OnDelete test the current row themselves for that reason.
    OnStart();
}

void ShapeDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // UniqueConnection keeps a repeated show from connecting twice, which would run the slots
    // twice for one signal.
    connect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &ShapeDlg::OnUndo, Qt::UniqueConnection);
    connect(GetLiveScene(), &Scene::ShapeCycleDone, this, &ShapeDlg::OnCycleDone, Qt::UniqueConnection);
    // Each show starts on "New Shape"; Populate would otherwise look for the row that was current
    // before.
    mCurrentId = EffectRows::cNewRowId;
    Populate();
}

void ShapeDlg::hideEvent(QHideEvent* event)
{
    // Rebuilding a hidden page would be wasted work, as showEvent populates the list afresh.
    disconnect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &ShapeDlg::OnUndo);
    disconnect(GetLiveScene(), &Scene::ShapeCycleDone, this, &ShapeDlg::OnCycleDone);
    VexaDlgBase::hideEvent(event);
}

void ShapeDlg::Populate()
{
    // Read before the list is touched: a row that becomes current during the rebuild goes through
    // OnListChange, which overwrites mCurrentId.
    const int keep = mCurrentId;
    ui->lstShapes->Clear();
    ui->lblRepeats->hide();
    Scene* live = GetLiveScene();
    EffectRows::Add(ui->lstShapes, tr("New Shape"), nullptr, EffectRows::cNewRowId);
    const int count = live->ShapeCount();
    for (int i = 0; i < count; ++i) {
        QVariant name;
        QVariant id;
        live->GetShapeInfo(i, 0, name);
        live->GetShapeInfo(i, eColumnId, id);
        if (id.isValid())
            EffectRows::Add(ui->lstShapes, name.toString(), live, id.toInt());
    }
    // A shape that has gone (an undo, a delete elsewhere) leaves "New Shape".
    if (!EffectRows::MakeCurrent(ui->lstShapes, keep)) {
        mCurrentId = EffectRows::cNewRowId;
        ui->lstShapes->setCurrentRow(0);
    }
}

// Loads the controls from the row that became current. With no row, as can happen while the list
// is emptied, mCurrentId and the controls keep their values and only the labels and buttons are
// refreshed. The first row has an id but no scene, which is how it is told from a shape's row.
void ShapeDlg::OnListChange(QListWidgetItem* current, QListWidgetItem*)
{
    mLoading = true;
    Scene* scene = EffectRows::SceneOf(current);
    if (current) {
        ui->lblCurrent->setText(current->text());
        mCurrentId = EffectRows::IdOf(current);
        const T_ShapeParams params = scene ? GetParams(scene, mCurrentId) : mPending;
        // The type goes first: it checks the type buttons and sets the speed slider's maximum, and
        // PeriodMsToSpeed further down converts by both. Loaded the other way round, the period
        // would be worked out on the scale of the previous row's type.
        if (scene)
            ShowTypeControls(params.Type);
        else
            SetShapeType(params.Type, false);
        ui->slidePan->setValue(params.ExtX);
        ui->slideTilt->setValue(params.ExtY);
        ui->slideSpread->setValue(params.Spread);
        ShowValue(ui->slideSpread);
        ui->slideRotate->setValue(params.Rotate);
        ShowValue(ui->slideRotate);
        // A Random shape keeps whatever direction the buttons showed.
        if (!scene || params.Type != T_ShapeParams::eRandom)
            CheckDirection(params.Direction);
        ui->spinRepeat->setValue(params.Count);
        PeriodMsToSpeed(params.Speed);
        if (scene) {
            UpdateStartButton();
            gSelection.ClearLeds();
        } else {
            gSelection.SetMode(Selection::eModePosition);
        }
    }
    // Only a shape of the live scene can be started, the same condition OnStart tests.
    ui->btnStart->setEnabled(scene && scene == GetLiveScene());
    ShowValue(ui->slidePan);
    ShowValue(ui->slideTilt);
    UpdateTimeLabel(ui->slideSpeed->value());
    ui->btnDelete->setEnabled(mCurrentId != EffectRows::cNewRowId);
    ui->btnCreate->setEnabled(mCurrentId == EffectRows::cNewRowId);
    mLoading = false;
}

// Builds the record from the controls, not from mPending, and adds it as active on the selected
// channels. An empty selection ends in an error box and adds nothing.
void ShapeDlg::OnCreate()
{
    const QByteArray channels = gSelection.GetSelected();
    if (channels.isEmpty()) {
        gGuiNavigator.Error(tr("Shapes"), tr("Please select at least one moving fixture."));
        return;
    }
    T_ShapeParams params;
    params.Type = CheckedType();
    params.Direction = CheckedDirection();
    params.Speed = SpeedToPeriodMs(ui->slideSpeed->value());
    params.Count = WORD(ui->spinRepeat->value());
    params.Rotate = WORD(ui->slideRotate->value());
    params.ExtX = BYTE(ui->slidePan->value());
    params.ExtY = BYTE(ui->slideTilt->value());
    params.Spread = BYTE(ui->slideSpread->value());
    params.Active = true;
    params.channels = channels;
    GetLiveScene()->AddShape(params);

    // Reset before Populate, which makes "New Shape" current for a moment and so loads the
    // controls from mPending.
    mPending = StartPending();
    Populate();
    gSelection.ClearLeds();
    // The new shape has the largest id, so this selects its row, and OnListChange then loads the
    // parameters back from the scene.
    EffectRows::MakeCurrent(ui->lstShapes, EffectRows::NewestId(ui->lstShapes));
}

void ShapeDlg::OnStart()
{
    Scene* live = GetLiveScene();
    if (mCurrentId == EffectRows::cNewRowId || CurrentScene() != live)
        return;
    live->StartStopShape(mCurrentId);
    // The button follows the Active flag read back from the scene, so it shows what the call left
    // behind and not an assumed toggle.
    UpdateStartButton();
    gSelection.PushHistory();
}

void ShapeDlg::OnDelete()
{
    Scene* scene = CurrentScene();
    if (mCurrentId == EffectRows::cNewRowId || !scene)
        return;
    // The box hides the page and shows it again, which rebuilds the list:
    // the id asked about is kept before asking.
    const int id = mCurrentId;
    const Shape* shape = scene->FindShape(id);
    if (!shape)
        return;
    const QString text = tr("Are you sure you want to delete shape<br>") + shape->Name();
    disconnect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &ShapeDlg::OnUndo);
    const bool confirmed = gGuiNavigator.Question(tr("Delete Shape"), text) == 1;
    // Whatever the answer, the page follows UNDO again and shows "New Shape",
    // as it does after any box.
    connect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &ShapeDlg::OnUndo, Qt::UniqueConnection);
    if (confirmed)
        scene->DeleteShape(id);
    // The id may no longer exist, so the rebuild is told to end on "New Shape".
    mCurrentId = EffectRows::cNewRowId;
    Populate();
}

void ShapeDlg::OnDirection()
{
    // The clicked button is taken from sender(), so this works only as a slot of the two buttons.
    // Setting both states keeps exactly one checked, even when the click has just unchecked the
    // direction already chosen.
    auto* clicked = sender();
    ui->btnClockW->setChecked(clicked == ui->btnClockW);
    ui->btnAntiClockW->setChecked(clicked == ui->btnAntiClockW);
    OnStartChange();
    ApplyParams(true);
}

void ShapeDlg::OnStartChange()
{
    // Saves the scene's parameters under the shape's id, so it has to run before ApplyParams
    // changes them. "New Shape" has nothing to save, as its edits stay in mPending.
    if (Scene* scene = CurrentScene(); scene && mCurrentId != EffectRows::cNewRowId)
        scene->SaveShapeParams(mCurrentId);
}

void ShapeDlg::OnCycleDone(int id, WORD cyclesLeft)
{
    // The signal comes for any shape of the scene, but the label and button describe the current
    // one alone. With 0 cycles left the label hides and the button reads "Start".
    if (id != mCurrentId)
        return;
    ShowRepeats(cyclesLeft);
    SetStartText(cyclesLeft != 0);
}

void ShapeDlg::OnRepeatChange(int)
{
    if (mLoading)
        return;
    OnStartChange();
    ApplyParams(true);
}

void ShapeDlg::OnBtnIncRepeat()
{
    // The change is applied by OnRepeatChange through valueChanged. At the end of the spin box's
    // range the value stays as it is, no signal comes and no undo step is made.
    ui->spinRepeat->setValue(ui->spinRepeat->value() + 1);
}

void ShapeDlg::OnBtnDecRepeat()
{
    ui->spinRepeat->setValue(ui->spinRepeat->value() - 1);
}

void ShapeDlg::OnBtnEllipse()
{
    OnTypeButton(T_ShapeParams::eEllipse);
}

void ShapeDlg::OnBtnRectangle()
{
    OnTypeButton(T_ShapeParams::eRectangle);
}

void ShapeDlg::OnBtnTriangle()
{
    OnTypeButton(T_ShapeParams::eTriangle);
}

void ShapeDlg::OnBtnRandom()
{
    OnTypeButton(T_ShapeParams::eRandom);
}

void ShapeDlg::OnTypeButton(int type)
{
    // Indexed by type, so the order here must follow the values of the T_ShapeParams type
    // constants: Ellipse, Rectangle, Triangle, Random.
    const QList<QPushButton*> buttons = {ui->btnEllipse, ui->btnRectangle, ui->btnTriangle, ui->btnRandom};
    QPushButton* pressed = buttons.at(type);
    // The click unchecked the type already chosen: it stays chosen, and
    // nothing reaches the shape or the undo stack.
    if (!pressed->isChecked()) {
        pressed->setChecked(true);
        return;
    }
    // Applied first and rebuilt second: Populate rereads the names from the scene and loads the
    // controls again, for "New Shape" from the mPending that ApplyParams has just written.
    SetShapeType(type, true);
    Populate();
}

void ShapeDlg::OnPanChange(int percent)
{
    ui->lblPanVal->setText(tr("%1%").arg(percent));
    ApplyParams(false);
}

void ShapeDlg::OnPanRelease()
{
    ShowValue(ui->slidePan);
    ApplyParams(true);
}

void ShapeDlg::OnBtnIncPan()
{
    Step(ui->slidePan, 1);
}

void ShapeDlg::OnBtnDecPan()
{
    Step(ui->slidePan, -1);
}

void ShapeDlg::OnTiltChange(int percent)
{
    ui->lblTiltVal->setText(tr("%1%").arg(percent));
    ApplyParams(false);
}

void ShapeDlg::OnTiltRelease()
{
    ShowValue(ui->slideTilt);
    ApplyParams(true);
}

void ShapeDlg::OnBtnIncTilt()
{
    Step(ui->slideTilt, 1);
}

void ShapeDlg::OnBtnDecTilt()
{
    Step(ui->slideTilt, -1);
}

void ShapeDlg::OnSpeedMove(int sliderValue)
{
    UpdateTimeLabel(sliderValue);
    ApplyParams(false);
}

void ShapeDlg::OnSpeedRelease()
{
    ShowValue(ui->slideSpeed);
    ApplyParams(true);
}

void ShapeDlg::OnBtnIncSpeed()
{
    Step(ui->slideSpeed, 1);
}

void ShapeDlg::OnBtnDecSpeed()
{
    Step(ui->slideSpeed, -1);
}

void ShapeDlg::OnSpreadMove(int percent)
{
    ui->lblSpreadVal->setText(tr("%1%").arg(percent));
    ApplyParams(false);
}

void ShapeDlg::OnSpreadRelease()
{
    ShowValue(ui->slideSpread);
    ApplyParams(true);
}

void ShapeDlg::OnBtnIncSpread()
{
    Step(ui->slideSpread, 1);
}

void ShapeDlg::OnBtnDecSpread()
{
    Step(ui->slideSpread, -1);
}

void ShapeDlg::OnRotateMove(int percent)
{
    ui->lblRotateVal->setText(tr("%1°").arg(percent));
    ApplyParams(false);
}

void ShapeDlg::OnRotateRelease()
{
    ShowValue(ui->slideRotate);
    ApplyParams(true);
}

void ShapeDlg::OnBtnIncRotate()
{
    Step(ui->slideRotate, 1);
}

void ShapeDlg::OnBtnDecRotate()
{
    Step(ui->slideRotate, -1);
}

void ShapeDlg::OnUndo()
{
    Populate();
}

void ShapeDlg::Step(QSlider* slider, int delta)
{
    if (!EffectRows::CanStep(slider, delta))
        return;
    // Reached only when the slider can move, so a press at its end saves nothing and makes no undo
    // step. The old parameters are saved before ApplyParams commits the new ones. On the speed row
    // a plus shortens the period: for a figure, 30 to 31 goes from 30 s to 29 s.
    OnStartChange();
    slider->setValue(slider->value() + delta);
    ShowValue(slider);
    ApplyParams(true);
}

void ShapeDlg::ShowValue(QSlider* slider)
{
    // The label is picked by comparing slider pointers; a new value row needs a branch here, or
    // Step would move its slider and leave its label behind.
    const int value = slider->value();
    if (slider == ui->slideSpeed)
        UpdateTimeLabel(value);
    else if (slider == ui->slideRotate)
        ui->lblRotateVal->setText(tr("%1°").arg(value));
    else if (slider == ui->slidePan)
        ui->lblPanVal->setText(tr("%1%").arg(value));
    else if (slider == ui->slideTilt)
        ui->lblTiltVal->setText(tr("%1%").arg(value));
    else if (slider == ui->slideSpread)
        ui->lblSpreadVal->setText(tr("%1%").arg(value));
}

// With apply false it only sets up the controls, as loading a row needs. With apply true the
// controls already show the new type when OnStartChange runs, which does no harm to the saved
// state because that call passes on only the shape's id.
void ShapeDlg::SetShapeType(int type, bool apply)
{
    ShowTypeControls(type);
    UpdateTimeLabel(ui->slideSpeed->value());
    if (apply) {
        OnStartChange();
        ApplyParams(true);
    }
}

// Changing the type keeps the slider's position, not its period. A figure at value 30 (30 s)
// switched to Random is held to 27, which is 300 ms; Random at value 10 (2.0 s) switched to a
// figure becomes 60 - 10 = 50 s. When a row is loaded, PeriodMsToSpeed sets the right position
// afterwards.
void ShapeDlg::ShowTypeControls(int type)
{
    ui->btnEllipse->setChecked(type == T_ShapeParams::eEllipse);
    ui->btnRectangle->setChecked(type == T_ShapeParams::eRectangle);
    ui->btnTriangle->setChecked(type == T_ShapeParams::eTriangle);
    ui->btnRandom->setChecked(type == T_ShapeParams::eRandom);
    // A random shape has no direction, spread or rotation.
    const bool figure = type != T_ShapeParams::eRandom;
    for (QWidget* control : {static_cast<QWidget*>(ui->btnClockW), static_cast<QWidget*>(ui->btnAntiClockW),
                             static_cast<QWidget*>(ui->slideSpread), static_cast<QWidget*>(ui->btnSpreadDec),
                             static_cast<QWidget*>(ui->btnSpreadInc), static_cast<QWidget*>(ui->lblSpread),
                             static_cast<QWidget*>(ui->lblSpreadVal), static_cast<QWidget*>(ui->slideRotate),
                             static_cast<QWidget*>(ui->btnRotateDec), static_cast<QWidget*>(ui->btnRotateInc)})
        control->setEnabled(figure);
    // Setting the maximum holds the value inside the new range.
    ui->slideSpeed->setMaximum(figure ? cMaxSpeedFigure : cMaxSpeedRandom);
    if (figure)
        ShowValue(ui->slideSpread);
}

// Gathers all the controls at once, whichever of them changed. commit is handed to ModifyShape and
// plays no part for "New Shape", whose values are just kept in mPending until Create.
void ShapeDlg::ApplyParams(bool commit)
{
    T_ShapeParams params = mPending;
    Scene* scene = nullptr;
    if (mCurrentId != EffectRows::cNewRowId) {
        scene = CurrentScene();
        if (!scene)
            return;
        // Starting from the shape's own record keeps what the controls do not carry, such as its
        // Active flag and its channels; an edit must not stop the shape or move it to other
        // channels.
        params = GetParams(scene, mCurrentId);
        params.Count = WORD(ui->spinRepeat->value());
    } else {
        params.Count = 0;
        params.Active = false;
    }
    // Read whether enabled or not: for Random, the disabled direction, spread and rotation
    // controls still supply their values.
    params.Type = CheckedType();
    params.Direction = CheckedDirection();
    params.Speed = SpeedToPeriodMs(ui->slideSpeed->value());
    params.ExtX = BYTE(ui->slidePan->value());
    params.ExtY = BYTE(ui->slideTilt->value());
    params.Spread = BYTE(ui->slideSpread->value());
    params.Rotate = WORD(ui->slideRotate->value());
    // A null scene here can only mean "New Shape", since a shape's row without a scene has already
    // returned above.
    if (!scene) {
        mPending = params;
        return;
    }
    scene->ModifyShape(mCurrentId, params, commit);
}

void ShapeDlg::UpdateStartButton()
{
    Scene* scene = CurrentScene();
    if (!scene)
        return;
    const int index = IndexOf(scene, mCurrentId);
    QVariant record;
    QVariant cyclesLeft;
    scene->GetShapeInfo(index, eColumnParams, record);
    scene->GetShapeInfo(index, eColumnCyclesLeft, cyclesLeft);
    const bool active = record.value<T_ShapeParams>().Active;
    // A stopped shape counts as 0, which hides the label whatever number the scene still holds for
    // it.
    ShowRepeats(active ? cyclesLeft.toInt() : 0);
    SetStartText(active);
}

void ShapeDlg::SetStartText(bool running)
{
    ui->btnStart->setText(running ? tr("Stop") : tr("Start"));
    // A text without a mnemonic takes the button's key away; the key stays.
    ui->btnStart->setShortcut(QKeySequence(Qt::Key_S));
}

void ShapeDlg::ShowRepeats(int cyclesLeft)
{
    ui->lblRepeats->setText(tr("Repeats left: %1").arg(cyclesLeft));
    ui->lblRepeats->setVisible(cyclesLeft != 0);
}

int ShapeDlg::CheckedType() const
{
    if (ui->btnEllipse->isChecked())
        return T_ShapeParams::eEllipse;
    if (ui->btnRectangle->isChecked())
        return T_ShapeParams::eRectangle;
    if (ui->btnTriangle->isChecked())
        return T_ShapeParams::eTriangle;
    // Also the answer when no type button is checked.
    return T_ShapeParams::eRandom;
}

int ShapeDlg::CheckedDirection() const
{
    return ui->btnAntiClockW->isChecked() ? 1 : 0;
}

void ShapeDlg::CheckDirection(int direction)
{
    // Any value other than 0 shows as anticlockwise, while CheckedDirection gives back just 0 or
    // 1.
    ui->btnClockW->setChecked(direction == 0);
    ui->btnAntiClockW->setChecked(direction != 0);
}

Scene* ShapeDlg::CurrentScene() const
{
    // Null on "New Shape" and when no row is current, so callers test it before use.
    return EffectRows::SceneOf(ui->lstShapes->currentItem());
}
