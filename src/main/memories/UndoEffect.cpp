/*
 * Creates, deletes and changes the animations and shapes of a scene through templates that one
 * kind struct adapts to each effect type. An effect passes between the scene and the command:
 * undoing a create or redoing a delete stops it, takes it out and holds it, and the reverse step
 * appends the same object again. Create and modify look the effect up by id on use, while delete
 * keeps the pointer found when it was built. Modify never owns an effect and only exchanges
 * parameters.
 */
#include "UndoEffect.h"

#include "Animation.h"
#include "Scene.h"
#include "Selection.h"
#include "Shape.h"

#include <QCoreApplication>

namespace
{
QString Translated(const char* text)
{
    return QCoreApplication::translate("Scene", text);
}
} // namespace

// --- The two kinds ----------------------------------------------------------------

Animation* AnimationKind::Find(Scene* scene, int id)
{
    return scene->FindAnimation(id);
}

Animation* AnimationKind::Create(Scene* scene, const T_AnimateParams& params)
{
    return new Animation(scene->MemoryNumber(), scene, params);
}

void AnimationKind::Append(Scene* scene, Animation* effect)
{
    scene->AppendAnimation(effect);
}

void AnimationKind::Take(Scene* scene, Animation* effect)
{
    scene->TakeAnimation(effect);
}

bool AnimationKind::RestartsOnUndo(Scene* scene, Animation* effect)
{
    return effect->IsActive() && scene->IsLiveScene();
}

void AnimationKind::ModifyBack(Scene* scene, int id, const T_AnimateParams& params)
{
    scene->ModifyAnimation(id, params, false);
}

QString AnimationKind::Noun()
{
    return Translated("Animation ");
}

Shape* ShapeKind::Find(Scene* scene, int id)
{
    return scene->FindShape(id);
}

Shape* ShapeKind::Create(Scene* scene, const T_ShapeParams& params)
{
    return new Shape(scene->MemoryNumber(), scene, params);
}

void ShapeKind::Append(Scene* scene, Shape* effect)
{
    scene->AppendShape(effect);
}

void ShapeKind::Take(Scene* scene, Shape* effect)
{
    scene->TakeShape(effect);
}

bool ShapeKind::RestartsOnUndo(Scene* scene, Shape* effect)
{
    return effect->IsRunning() && scene->IsLiveScene();
}

void ShapeKind::ModifyBack(Scene* scene, int id, const T_ShapeParams& params)
{
    scene->ModifyShape(id, params, false);
}

QString ShapeKind::Noun()
{
    return Translated("Shape ");
}

// --- Create -------------------------------------------------------------------------

template <typename Kind>
UndoEffectNew<Kind>::UndoEffectNew(Scene* scene, const typename Kind::Params& params)
    : mScene(scene)
    , mParams(params)
{
}

template <typename Kind> UndoEffectNew<Kind>::~UndoEffectNew()
{
    // Null while the scene has the effect, so only a held one is deleted.
    delete mHeld;
}

template <typename Kind> void UndoEffectNew<Kind>::redo()
{
    if (!mScene)
        return;
    typename Kind::Effect* effect = mHeld;
    mHeld = nullptr;
    if (!effect) {
        effect = Kind::Create(mScene, mParams);
        mId = effect->Id();
    }
    Kind::Append(mScene, effect);
    effect->Start(true);
    gSelection.PushHistory();
    setText(Translated("Create ") + Kind::Noun() + effect->Name());
}

template <typename Kind> void UndoEffectNew<Kind>::undo()
{
    if (!mScene)
        return;
    // If the id is no longer found, mHeld stays null and the destructor deletes nothing.
    typename Kind::Effect* effect = Kind::Find(mScene, mId);
    if (!effect)
        return;
    effect->Stop(Kind::Effect::cStopFadeMs);
    Kind::Take(mScene, effect);
    mHeld = effect;
}

// --- Delete -------------------------------------------------------------------------

template <typename Kind>
UndoEffectDelete<Kind>::UndoEffectDelete(Scene* scene, int id)
    : mScene(scene)
    , mEffect(scene ? Kind::Find(scene, id) : nullptr)
{
}

template <typename Kind> UndoEffectDelete<Kind>::~UndoEffectDelete()
{
    // mEffect stays set in both states, so mHeld alone tells whether the scene or the command has
    // it.
    if (mHeld)
        delete mEffect;
}

template <typename Kind> void UndoEffectDelete<Kind>::redo()
{
    // A null scene also ends here, because the constructor then left mEffect null.
    if (!mEffect || mHeld)
        return;
    setText(Translated("Delete ") + Kind::Noun() + mEffect->Name());
    // Asked before Stop, since the answer depends on the effect still running.
    mRestart = Kind::RestartsOnUndo(mScene, mEffect);
    mEffect->Stop(Kind::Effect::cStopFadeMs);
    Kind::Take(mScene, mEffect);
    mHeld = true;
}

template <typename Kind> void UndoEffectDelete<Kind>::undo()
{
    if (!mEffect || !mHeld)
        return;
    Kind::Append(mScene, mEffect);
    mHeld = false;
    if (mRestart)
        mEffect->Start(true);
}

// --- Modify -------------------------------------------------------------------------

template <typename Kind>
UndoEffectModify<Kind>::UndoEffectModify(Scene* scene, int id, const typename Kind::Params& params)
    : mScene(scene)
    , mNew(params)
    , mId(id)
{
    // SavedParams rather than the present values, which the interactive edit may already have
    // changed.
    if (typename Kind::Effect* effect = scene ? Kind::Find(scene, id) : nullptr)
        mOld = effect->SavedParams();
}

template <typename Kind> void UndoEffectModify<Kind>::redo()
{
    typename Kind::Effect* effect = mScene ? Kind::Find(mScene, mId) : nullptr;
    if (!effect)
        return;
    effect->Modify(mNew);
    // From inactive to active reads "Start ", the other way "Stop "; equal flags read "Modify ",
    // whatever else differs.
    const char* verb = mNew.Active == mOld.Active ? "Modify " : (mNew.Active ? "Start " : "Stop ");
    setText(Translated(verb) + Kind::Noun() + effect->Name());
}

template <typename Kind> void UndoEffectModify<Kind>::undo()
{
    if (mScene && Kind::Find(mScene, mId))
        Kind::ModifyBack(mScene, mId, mOld);
}

// The template bodies are in this file, so the commands for each kind must be instantiated here
// for other files to link; a further kind needs three such lines.
template class UndoEffectNew<AnimationKind>;
template class UndoEffectDelete<AnimationKind>;
template class UndoEffectModify<AnimationKind>;
template class UndoEffectNew<ShapeKind>;
template class UndoEffectDelete<ShapeKind>;
template class UndoEffectModify<ShapeKind>;
