/*
 * Switches the default fade time in Scene between the value found when the command is built and a
 * new one, given in milliseconds.
 */
#include "UndoDefaultFadeTime.h"

#include "Scene.h"
#include "UndoStack.h"

#include <QCoreApplication>

UndoDefaultFadeTime::UndoDefaultFadeTime(DWORD ms)
    : mNew(ms)
    , mOld(Scene::GetDefaultFadeTime())
{
    // 2000 reads "2", 1500 "1.5".
    setText(QCoreApplication::translate("Scene", "Set default fade time to %1 sec")
                .arg(QString::number(double(float(ms) / 1000.0f), 'g', 6)));
}

void UndoDefaultFadeTime::undo()
{
    Scene::StoreDefaultFadeTime(mOld);
}

void UndoDefaultFadeTime::redo()
{
    Scene::StoreDefaultFadeTime(mNew);
}

void UndoDefaultFadeTime::PushReplacing(DWORD ms)
{
    // The command is built, and mOld read, only when PushReplacingRun calls the factory.
    PushReplacingRun(QCoreApplication::translate("Scene", "Set default fade time"),
                     [ms]() { return new UndoDefaultFadeTime(ms); });
}
