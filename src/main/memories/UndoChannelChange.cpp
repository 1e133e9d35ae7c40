/*
 * Undo commands for the colour, position, attribute value and snap setting of one channel in a
 * scene. Each constructor notes the state to return to, and undo and redo both go through Apply,
 * with the old or the new value. The control is looked up again on each Apply instead of being
 * kept, since a scene can replace it in the meantime. If the channel has no control, Apply does
 * nothing.
 */
#include "UndoChannelChange.h"

#include "FixtureCtrl.h"
#include "OutputMutex.h"
#include "Scene.h"
#include "Selection.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QVariant>

namespace
{
const int cNumChannels = 48;

// Checks the range before asking the scene. The result can be null, so each caller tests it.
FixtureCtrl* Control(Scene* scene, BYTE ch)
{
    return ch < cNumChannels ? scene->GetFixture(ch) : nullptr;
}

// value in percent of full, as the texts show it.
uint Percent(WORD value)
{
    // Rounds down: 65535 gives 100, but 65534 gives 99. The product needs more than 16 bits, hence
    // the uint.
    return uint(value) * 100u / 65535u;
}
} // namespace

// --- Colour ---------------------------------------------------------------------

UndoColourChange::UndoColourChange(Scene* scene, BYTE ch, const QColor& colour, bool cellsFollow)
    : mScene(scene)
    , mChannel(ch)
    , mNew(colour)
    , mCellsFollow(cellsFollow)
{
    setText(QStringLiteral("Colour change: channel %1").arg(int(ch) + 1));
    if (const FixtureCtrl* fixture = Control(scene, ch)) {
        // The control's fields are read directly here, so the output lock has to be held.
        QMutexLocker lock(&gOutputMutex);
        mOld = fixture->mStartColour;
    }
}

void UndoColourChange::Apply(const QColor& colour)
{
    FixtureCtrl* fixture = Control(mScene, mChannel);
    if (!fixture)
        return;
    fixture->SetColour(colour, 0, mCellsFollow);
    // Sent for undo as well as redo, after the control has the colour, so that listeners follow
    // both ways.
    emit mScene->ColourChanged(mChannel, colour);
}

void UndoColourChange::undo()
{
    Apply(mOld);
}

void UndoColourChange::redo()
{
    Apply(mNew);
}

// --- Position -------------------------------------------------------------------

UndoPositionChange::UndoPositionChange(Scene* scene, BYTE ch)
    : mScene(scene)
    , mChannel(ch)
{
    const FixtureCtrl* fixture = Control(scene, ch);
    if (!fixture)
        return;
    setText(QStringLiteral("Position change: channel %1").arg(int(ch) + 1));
    QMutexLocker lock(&gOutputMutex);
    mStart = fixture->mStartPosition;
    // The command is built after the move and keeps it as an offset. From start (50, 50) to the
    // present (60, 45) the offset is (10, -5).
    mOffset = fixture->mPosition - fixture->mStartPosition;
}

void UndoPositionChange::Apply(const QPointF& offset)
{
    FixtureCtrl* fixture = Control(mScene, mChannel);
    if (!fixture)
        return;
    // Going back to the start first makes the result independent of where the control stands, so
    // repeated redos do not add up. Undo passes a null offset and stops there.
    fixture->SetPosition(0, mStart.x(), mStart.y());
    if (!offset.isNull())
        fixture->MovePosition(offset.x(), offset.y());
    // Reads the position back, so listeners get what the scene now holds and not the sum of start
    // and offset.
    emit mScene->PosChanged(mChannel, QVariant(mScene->GetPosition(mChannel)));
}

void UndoPositionChange::undo()
{
    Apply(QPointF());
}

void UndoPositionChange::redo()
{
    Apply(mOffset);
}

// --- Attributes -----------------------------------------------------------------

UndoAttribChange::UndoAttribChange(Scene* scene, BYTE ch, const QString& name, WORD value)
    : mScene(scene)
    , mChannel(ch)
    , mName(name)
    , mNew(value)
{
    const FixtureCtrl* fixture = Control(scene, ch);
    if (!fixture)
        return;
    setText(QCoreApplication::translate("Scene", "%1 change: (fixture %2) to value %3")
                .arg(name)
                .arg(int(ch) + 1)
                .arg(Percent(value)));
    // Has to be read before the first redo overwrites it.
    mOld = fixture->GetMappedValue(name);
}

void UndoAttribChange::Apply(WORD value)
{
    FixtureCtrl* fixture = Control(mScene, mChannel);
    if (!fixture)
        return;
    fixture->SetAttribValue(mName, value);
    emit mScene->AttribChanged(mName, value);
}

void UndoAttribChange::undo()
{
    Apply(mOld);
}

void UndoAttribChange::redo()
{
    Apply(mNew);
}

UndoAttribSnap::UndoAttribSnap(Scene* scene, BYTE ch, const QString& name, bool snap)
    : mScene(scene)
    , mChannel(ch)
    , mName(name)
    , mNew(snap)
{
    const FixtureCtrl* fixture = Control(scene, ch);
    if (!fixture)
        return;
    setText(QCoreApplication::translate("Scene", "%1 set to %2: channel %3")
                .arg(name)
                .arg(snap ? QCoreApplication::translate("Scene", "Snap") : QCoreApplication::translate("Scene", "Fade"))
                .arg(int(ch) + 1));
    {
        // The block ends the output lock before the selection history is touched.
        QMutexLocker lock(&gOutputMutex);
        mOld = fixture->IsAttribSnap(name);
    }
    // Happens once, when the command is built for a channel with a control; undo and redo do not
    // repeat it.
    gSelection.PushHistory();
}

// Unlike the other commands, this one sends no signal from the scene itself.
void UndoAttribSnap::Apply(bool snap)
{
    if (FixtureCtrl* fixture = Control(mScene, mChannel))
        fixture->SetAttribSnap(mName, snap);
}

void UndoAttribSnap::undo()
{
    Apply(mOld);
}

void UndoAttribSnap::redo()
{
    Apply(mNew);
}
