#pragma once

#include "EffectParams.h"

#include <QString>
#include <QUndoCommand>

class Animation;
class Scene;
class Shape;

// What the effect commands need of one kind of effect.
struct AnimationKind
{
    using Effect = Animation;
    using Params = T_AnimateParams;
    static Effect* Find(Scene* scene, int id);
    static Effect* Create(Scene* scene, const Params& params);
    static void Append(Scene* scene, Effect* effect);
    static void Take(Scene* scene, Effect* effect);
    // A deleted effect that undo starts again: an active animation of the
    // live scene.
    static bool RestartsOnUndo(Scene* scene, Effect* effect);
    static void ModifyBack(Scene* scene, int id, const Params& params);
    static QString Noun();
};

struct ShapeKind
{
    using Effect = Shape;
    using Params = T_ShapeParams;
    static Effect* Find(Scene* scene, int id);
    static Effect* Create(Scene* scene, const Params& params);
    static void Append(Scene* scene, Effect* effect);
    static void Take(Scene* scene, Effect* effect);
    // A running shape of the live scene.
    static bool RestartsOnUndo(Scene* scene, Effect* effect);
    static void ModifyBack(Scene* scene, int id, const Params& params);
    static QString Noun();
};

// Creates an effect on a scene and starts it. Undo stops it and takes it out
// of the scene, keeping it; redo puts that same effect (same id) back and
// starts it, so that later commands naming it by id still find it. The
// command deletes the effect only if it holds it when it goes.
template <typename Kind> class UndoEffectNew : public QUndoCommand
{
public:
    UndoEffectNew(Scene* scene, const typename Kind::Params& params);
    ~UndoEffectNew() override;

    void undo() override;
    void redo() override;

    // The id of the effect made by the first redo; -1 before.
    int EffectId() const { return mId; }

private:
    Scene* const mScene;
    const typename Kind::Params mParams;
    int mId = -1;
    typename Kind::Effect* mHeld = nullptr;
};

// Takes an effect out of its scene, stopped; undo puts it back (and starts
// it again when it ran on the live scene). An id that names no effect makes a
// command that does nothing and has no text.
template <typename Kind> class UndoEffectDelete : public QUndoCommand
{
public:
    UndoEffectDelete(Scene* scene, int id);
    ~UndoEffectDelete() override;

    void undo() override;
    void redo() override;

private:
    bool mRestart = false;
    Scene* const mScene;
    typename Kind::Effect* const mEffect;
    bool mHeld = false;
};

// New parameters for an effect; undo returns to the copy the effect kept
// before the edit (SaveParams). Texts "Modify ", "Start " or "Stop " by the
// Active flags. Does nothing while the id names no effect.
template <typename Kind> class UndoEffectModify : public QUndoCommand
{
public:
    UndoEffectModify(Scene* scene, int id, const typename Kind::Params& params);

    void undo() override;
    void redo() override;

private:
    Scene* const mScene;
    const typename Kind::Params mNew;
    typename Kind::Params mOld;
    const int mId;
};

using UndoAnimateNew = UndoEffectNew<AnimationKind>;
using UndoAnimateDelete = UndoEffectDelete<AnimationKind>;
using UndoAnimateModify = UndoEffectModify<AnimationKind>;
using UndoShapeNew = UndoEffectNew<ShapeKind>;
using UndoShapeDelete = UndoEffectDelete<ShapeKind>;
using UndoShapeModify = UndoEffectModify<ShapeKind>;
