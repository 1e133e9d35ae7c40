/*
 * Undo steps for a cue's name and times. The name and fade commands keep old and new value as
 * constants, while the link time command carries a single value that trades places with the cue's.
 * None of them owns the cue, which must still exist whenever undo or redo runs.
 */
#pragma once

#include "Types.h"

#include <QString>
#include <QUndoCommand>

class Scene;

// A cue's name.
class UndoSceneRename : public QUndoCommand
{
public:
    UndoSceneRename(Scene* scene, const QString& name);

    void undo() override;
    void redo() override;

private:
    Scene* const mScene;
    const QString mNew;
    const QString mOld;
};

// A cue's fade-in or fade-out time.
class UndoSceneFadeTime : public QUndoCommand
{
public:
    enum E_Fade
    {
        eFadeIn,
        eFadeOut
    };

    UndoSceneFadeTime(Scene* scene, DWORD ms, E_Fade fade);

    void undo() override;
    void redo() override;

private:
    // Shared by undo and redo; mFade picks which of the two times ms goes to.
    void Apply(DWORD ms);

    Scene* const mScene;
    const E_Fade mFade;
    const DWORD mNew;
    const DWORD mOld;
};

class UndoSetFadeIn : public UndoSceneFadeTime
{
public:
    UndoSetFadeIn(Scene* scene, DWORD ms)
        : UndoSceneFadeTime(scene, ms, eFadeIn)
    {
    }
};

class UndoSetFadeOut : public UndoSceneFadeTime
{
public:
    UndoSetFadeOut(Scene* scene, DWORD ms)
        : UndoSceneFadeTime(scene, ms, eFadeOut)
    {
    }
};

// A cue's link time: redo and undo exchange the time held with the cue's.
class UndoSetLinkTime : public QUndoCommand
{
public:
    UndoSetLinkTime(Scene* scene, DWORD ms);

    void undo() override;
    void redo() override;

private:
    void Exchange();

    Scene* const mScene;
    // The time to set next: the new one before redo, the old one after it.
    DWORD mTime;
};
