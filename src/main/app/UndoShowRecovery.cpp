#include "UndoShowRecovery.h"

#include "GuiNavigator.h"
#include "LogMsg.h"
#include "MainFrame.h"
#include "Show.h"
#include "UndoStack.h"

#include <QCoreApplication>
#include <QFileInfo>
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
    // Without a saved file to go back to, the reload would leave an empty
    // show and the recovered one would be gone: it stays, still changed.
    const QString path = frame->CurrentShowPath(true);
    if (!Show::IsRemotePath(path) && !QFileInfo(path).isFile()) {
        LogMsg(QStringLiteral("[Show] No saved show to go back to; the recovered show stays"));
        QTimer::singleShot(0, frame, [] {
            gUndoStack.redo();
            gGuiNavigator.Info(QCoreApplication::translate("UndoShowRecovery", "Recovery from power failure"),
                               QCoreApplication::translate("UndoShowRecovery",
                                                           "There is no saved show to go back to.<br>"
                                                           "The recovered show stays; save it to keep it."));
        });
        return;
    }
    // The reload replaces the show, which clears the undo stack that is
    // running this very command: it waits until the undo has returned.
    QTimer::singleShot(0, frame, [frame] {
        gGuiNavigator.SetBusy(true);
        // Given up for the show as saved: its copy must not load again.
        if (Show* show = frame->CurrentShow())
            show->DiscardRecoveryCopy();
        frame->ReloadShow();
        gGuiNavigator.ClearBusy();
        emit gGuiNavigator.GoBack();
    });
}
