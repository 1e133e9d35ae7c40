/*
 * Changes a cue's name, fade times and link time through the Scene setters, passing false so that
 * these push no commands of their own. Rename and fade time read the old value in the constructor;
 * link time reads it when it is applied.
 */
#include "UndoSceneProperty.h"

#include "Scene.h"
#include "TextUtils.h"

#include <QCoreApplication>

// The scene must not be null, and undo returns to the name the cue has now, not the one at redo.
UndoSceneRename::UndoSceneRename(Scene* scene, const QString& name)
    : mScene(scene)
    , mNew(name)
    , mOld(scene->Name())
{
    setText(QStringLiteral("Cue rename"));
}

void UndoSceneRename::undo()
{
    mScene->Rename(mOld, false);
}

void UndoSceneRename::redo()
{
    mScene->Rename(mNew, false);
}

UndoSceneFadeTime::UndoSceneFadeTime(Scene* scene, DWORD ms, E_Fade fade)
    : mScene(scene)
    , mFade(fade)
    , mNew(ms)
    , mOld(fade == eFadeIn ? scene->FadeIn() : scene->FadeOut())
{
    const QString text = fade == eFadeIn ? QCoreApplication::translate("Scene", "Set fade in time for %1 to ")
                                         : QCoreApplication::translate("Scene", "Set fade out time for %1 to ");
    setText(text.arg(scene->Name()) + FormatTime(ms));
}

void UndoSceneFadeTime::Apply(DWORD ms)
{
    if (mFade == eFadeIn)
        mScene->SetFadeIn(ms, false);
    else
        mScene->SetFadeOut(ms, false);
}

void UndoSceneFadeTime::undo()
{
    Apply(mOld);
}

void UndoSceneFadeTime::redo()
{
    Apply(mNew);
}

UndoSetLinkTime::UndoSetLinkTime(Scene* scene, DWORD ms)
    : mScene(scene)
    , mTime(ms)
{
    setText(QCoreApplication::translate("Scene", "Set link time for %1 to ").arg(scene->Name()) + FormatTime(ms));
}

void UndoSetLinkTime::Exchange()
{
    // Going from 2000 ms to 500: redo sets 500 and keeps 2000, and undo trades them back.
    const DWORD present = mScene->LinkTime();
    mScene->SetLinkTime(mTime, false);
    mTime = present;
}

void UndoSetLinkTime::undo()
{
    Exchange();
}

void UndoSetLinkTime::redo()
{
    Exchange();
}
