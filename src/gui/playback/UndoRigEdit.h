#pragma once

#include "Types.h"

#include <QPoint>
#include <QPointer>
#include <QUndoCommand>
#include <QVector>

class HomeDlg;

// One rig-view edit of the Home page as one undo step: the zoom and the place
// of every tile before and after. Built when the edit starts; undo and redo
// work whether or not the Home page is on screen.
class UndoRigEdit : public QUndoCommand
{
public:
    explicit UndoRigEdit(HomeDlg* page);

    // Takes the view as it is now as the edit's result; true when it differs
    // from the view at the start.
    bool CaptureAfter();

    void undo() override;
    void redo() override;

private:
    void Apply(BYTE zoom, const QVector<QPoint>& positions);

    // The page goes at shutdown, while the undo stack still holds the step.
    QPointer<HomeDlg> mPage;
    BYTE mZoomBefore;
    BYTE mZoomAfter;
    QVector<QPoint> mPosBefore;
    QVector<QPoint> mPosAfter;
};
