#include "UndoShowRecovery.h"

#include "GuiNavigator.h"
#include "LogMsg.h"
#include "MainFrame.h"

#include <QCoreApplication>
#include <QTimer>

UndoShowRecovery::UndoShowRecovery()
{
    setText(QCoreApplication::translate("UndoShowRecovery", "Recovery from power failure"));
}

void UndoShowRecovery::undo()
{
    MainFrame* frame = MainFrame::GetInstance();
    if (!frame) {
        LogMsg(QStringLiteral("[Show] No console window to reload the show"));
        return;
    }
    // The reload replaces the show, which clears the undo stack that is
    // running this very command: it waits until the undo has returned.
    QTimer::singleShot(0, frame, [frame] {
        gGuiNavigator.SetBusy(true);
        frame->ReloadShow();
        gGuiNavigator.ClearBusy();
        emit gGuiNavigator.GoBack();
    });
}
