/*
 * Clears the live scene inside one undo macro, then empties the selection, and signals the way
 * back only after both scopes have ended.
 */
#include "LiveSceneClearing.h"

#include "BusyScope.h"
#include "GuiNavigator.h"
#include "Scene.h"
#include "Selection.h"
#include "UndoMacroScope.h"

#include <QCoreApplication>

void ClearWholeLiveScene()
{
    {
        const BusyScope busy;
        {
            const UndoMacroScope macro(QCoreApplication::translate("AppsDlg", "Clear Live Scene"));
            GetLiveScene()->Clear(true);
        }
        gSelection.Clear();
        gSelection.ClearLeds();
    }
    emit gGuiNavigator.GoBack();
}
