/*
 * Switches the flash level in Scene between the value found when the command is built and a new
 * one.
 */
#include "UndoFlashLevel.h"

#include "Scene.h"
#include "UndoStack.h"

#include <QCoreApplication>

namespace
{
QString RunText()
{
    return QCoreApplication::translate("Scene", "Set flash level");
}
} // namespace

UndoFlashLevel::UndoFlashLevel(WORD level)
    : mNew(level)
    , mOld(Scene::GetFlashLevel())
{
    // 65535 is 100%, and the division rounds down: 32767 shows 49%.
    setText(QCoreApplication::translate("Scene", "Set flash level to %1%").arg(uint(level) * 100u / 65535u));
}

void UndoFlashLevel::undo()
{
    Scene::StoreFlashLevel(mOld);
}

void UndoFlashLevel::redo()
{
    Scene::StoreFlashLevel(mNew);
}

void UndoFlashLevel::PushReplacing(WORD level)
{
    PushReplacingRun(RunText(), [level]() { return new UndoFlashLevel(level); });
}
