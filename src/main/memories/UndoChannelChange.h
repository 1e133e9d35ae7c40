#pragma once

#include "Types.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QUndoCommand>

class FixtureCtrl;
class Scene;

// The commands of one channel's interactive edit, pushed on its release (one
// per channel, grouped by ChannelEditUndo). Each takes, when it is built, the
// start value that the channel's control stored when the edit began. A
// channel above 47 (or one without a control) is left alone.

// Colour: the new colour, or back to the start colour.
class UndoColourChange : public QUndoCommand
{
public:
    UndoColourChange(Scene* scene, BYTE ch, const QColor& colour, bool cellsFollow);

    void undo() override;
    void redo() override;

private:
    void Apply(const QColor& colour);

    Scene* const mScene;
    const BYTE mChannel;
    const QColor mNew;
    QColor mOld;
    const bool mCellsFollow;
};

// Pan/tilt: the start position plus the edit's offset, or the start position.
class UndoPositionChange : public QUndoCommand
{
public:
    UndoPositionChange(Scene* scene, BYTE ch);

    void undo() override;
    void redo() override;

private:
    void Apply(const QPointF& offset);

    Scene* const mScene;
    const BYTE mChannel;
    QPointF mOffset;
    QPointF mStart;
};

// One attribute's value; the old value is the one recorded on press.
class UndoAttribChange : public QUndoCommand
{
public:
    UndoAttribChange(Scene* scene, BYTE ch, const QString& name, WORD value);

    void undo() override;
    void redo() override;

private:
    void Apply(WORD value);

    Scene* const mScene;
    const BYTE mChannel;
    const QString mName;
    const WORD mNew;
    WORD mOld = 0;
};

// One attribute's snap (jump) or fade flag.
class UndoAttribSnap : public QUndoCommand
{
public:
    UndoAttribSnap(Scene* scene, BYTE ch, const QString& name, bool snap);

    void undo() override;
    void redo() override;

private:
    void Apply(bool snap);

    Scene* const mScene;
    const BYTE mChannel;
    const QString mName;
    const bool mNew;
    bool mOld = true;
};
