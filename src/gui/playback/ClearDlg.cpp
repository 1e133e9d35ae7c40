/*
 * Clears parts of the live scene from a page of buttons. Showing the page fills in the selection,
 * enables each button by what the scene holds, and follows the selection until the page is hidden.
 * The selection decides the three home buttons, while the animation buttons depend on the
 * animation types found at show time. The home buttons hand the work to the scene under the busy
 * label; the effect buttons walk the scene's lists themselves and delete by id within one undo
 * macro.
 */
#include "ClearDlg.h"

#include "BusyScope.h"
#include "EffectParams.h"
#include "LiveSceneClearing.h"
#include "Scene.h"
#include "Selection.h"
#include "UndoMacroScope.h"
#include "ui_ClearDlg.h"

#include <QVariant>

namespace
{
// Columns asked of GetAnimationInfo and GetShapeInfo. The id is read for both kinds of effect, the
// parameters for animations alone.
const int cIdColumn = 1;
const int cParamsColumn = 2;

// The parameters of the live scene's animation at index.
T_AnimateParams AnimationParams(const Scene* live, int index)
{
    // A column that gives no value leaves the variant invalid, and value() then returns
    // default-constructed parameters instead of failing.
    QVariant value;
    live->GetAnimationInfo(index, cParamsColumn, value);
    return value.value<T_AnimateParams>();
}

// The id held in an id column, or -1 when the column gave nothing. Callers skip negative ids, so a
// row without an id is left alone.
int EffectId(const QVariant& value)
{
    return value.isValid() ? value.toInt() : -1;
}
} // namespace

ClearDlg::ClearDlg(QWidget* parent)
    : VexaDlgBase(eClearPage, parent)
    , ui(new Ui_ClearDlg)
{
    ui->setupUi(this);
    EnableTouch();
    connect(ui->btnClearAll, SIGNAL(clicked()), this, SLOT(OnClearLiveMem()));
    connect(ui->btnWhite, SIGNAL(clicked()), this, SLOT(OnBtnHomeColour()));
    connect(ui->btnHomePos, SIGNAL(clicked()), this, SLOT(OnBtnHomePos()));
    connect(ui->btnHomeAttrib, SIGNAL(clicked()), this, SLOT(OnBtnHomeAttrib()));
    connect(ui->btnAnimI, SIGNAL(clicked()), this, SLOT(OnBtnAnimI()));
    connect(ui->btnAnimC, SIGNAL(clicked()), this, SLOT(OnBtnAnimC()));
    connect(ui->btnAnimP, SIGNAL(clicked()), this, SLOT(OnBtnAnimP()));
    connect(ui->btnShapes, SIGNAL(clicked()), this, SLOT(OnBtnShapes()));
}

ClearDlg::~ClearDlg()
{
    delete ui;
}

void ClearDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // An existing selection is kept and just has its LEDs brought up to date; the mode is set when
    // nothing is selected.
    if (gSelection.GetSelected().isEmpty())
        gSelection.SetMode(Selection::eModePatched);
    else
        gSelection.UpdateLeds();
    // Called by hand because the signal reports later changes only, and the selection may have
    // changed while the page was hidden.
    OnSelChanged();
    connect(&gSelection, SIGNAL(SelectionChanged()), this, SLOT(OnSelChanged()), Qt::UniqueConnection);

    const Scene* live = GetLiveScene();
    bool intensity = false;
    bool colour = false;
    bool position = false;
    const int count = live->AnimationCount();
    // The animation buttons get their state here, once per show. OnSelChanged leaves them alone,
    // and DeleteAnimations disables the one it has served.
    for (int index = 0; index < count; ++index) {
        switch (AnimationParams(live, index).Type) {
        case T_AnimateParams::eIntensity:
            intensity = true;
            break;
        case T_AnimateParams::eColour:
            colour = true;
            break;
        case T_AnimateParams::ePosition:
            position = true;
            break;
        default:
            break;
        }
    }
    ui->btnAnimI->setEnabled(intensity);
    ui->btnAnimC->setEnabled(colour);
    ui->btnAnimP->setEnabled(position);
}

void ClearDlg::hideEvent(QHideEvent* event)
{
    // A hidden page need not follow the selection; the next showEvent catches up before it
    // connects again.
    disconnect(&gSelection, SIGNAL(SelectionChanged()), this, SLOT(OnSelChanged()));
    VexaDlgBase::hideEvent(event);
}

void ClearDlg::OnSelChanged()
{
    const Scene* live = GetLiveScene();
    bool colour = false;
    bool position = false;
    bool attributes = false;
    const QByteArray selected = gSelection.GetSelected();
    // Each byte is a channel number. The cast to BYTE matters where char is signed: channel 200
    // would otherwise arrive as -56.
    for (const char ch : selected) {
        colour = colour || live->HasColour(BYTE(ch));
        position = position || live->HasPosition(BYTE(ch));
        attributes = attributes || live->HasAttributes(BYTE(ch));
    }
    // With an empty selection the loop never runs and these three stay disabled. The shapes button
    // looks at the whole scene instead.
    ui->btnWhite->setEnabled(colour);
    ui->btnHomePos->setEnabled(position);
    ui->btnHomeAttrib->setEnabled(attributes);
    ui->btnShapes->setEnabled(live->ShapeCount() > 0);
}

// --- Home buttons -------------------------------------------------------------

void ClearDlg::OnBtnHomeColour()
{
    // Must be a named object: a temporary would be destroyed at once and clear the label before
    // the scene has done its work.
    const BusyScope busy;
    GetLiveScene()->HomeColour();
}

void ClearDlg::OnBtnHomePos()
{
    const BusyScope busy;
    GetLiveScene()->HomePosition();
}

void ClearDlg::OnBtnHomeAttrib()
{
    const BusyScope busy;
    GetLiveScene()->HomeAttributes();
}

// --- Effects ------------------------------------------------------------------

void ClearDlg::DeleteAnimations(int type, const QString& text, QPushButton* button)
{
    {
        const UndoMacroScope macro(text);
        Scene* live = GetLiveScene();
        // From the last index down: a deletion never moves an index still
        // to be visited.
        for (int index = live->AnimationCount() - 1; index >= 0; --index) {
            if (AnimationParams(live, index).Type != type)
                continue;
            QVariant id;
            live->GetAnimationInfo(index, cIdColumn, id);
            // The scene is read by index but deletes by id, so the id has to be fetched before the
            // row goes.
            if (EffectId(id) >= 0)
                live->DeleteAnimation(EffectId(id));
        }
    }
    button->setEnabled(false);
}

void ClearDlg::OnBtnAnimI()
{
    DeleteAnimations(T_AnimateParams::eIntensity, tr("Delete intensity animations"), ui->btnAnimI);
}

void ClearDlg::OnBtnAnimC()
{
    DeleteAnimations(T_AnimateParams::eColour, tr("Delete colour animations"), ui->btnAnimC);
}

void ClearDlg::OnBtnAnimP()
{
    DeleteAnimations(T_AnimateParams::ePosition, tr("Delete position animations"), ui->btnAnimP);
}

void ClearDlg::OnBtnShapes()
{
    {
        const UndoMacroScope macro(tr("Delete shapes"));
        Scene* live = GetLiveScene();
        // Counts down for the same reason as DeleteAnimations: with three shapes it visits 2, 1
        // and 0, and deleting 2 leaves 0 and 1 where they were.
        for (int index = live->ShapeCount() - 1; index >= 0; --index) {
            QVariant id;
            live->GetShapeInfo(index, cIdColumn, id);
            if (EffectId(id) >= 0)
                live->DeleteShape(EffectId(id));
        }
    }
    ui->btnShapes->setEnabled(false);
}

void ClearDlg::OnClearLiveMem()
{
    ClearWholeLiveScene();
}
