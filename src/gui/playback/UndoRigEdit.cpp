/*
 * Holds two snapshots of a page's zoom and tile positions, one from construction and one from
 * CaptureAfter, and writes the first back on undo and the second on redo.
 */
#include "UndoRigEdit.h"

#include "HomeDlg.h"
#include "LiveWidget.h"

#include <QCoreApplication>

UndoRigEdit::UndoRigEdit(HomeDlg* page)
    : QUndoCommand(QCoreApplication::translate("UndoRigEdit", "Rig View edit"))
    , mPage(page)
    , mZoomBefore(page->Zoom())
    , mZoomAfter(page->Zoom())
    , mPosBefore(page->TilePositions())
    , mPosAfter(mPosBefore)
{
}

bool UndoRigEdit::CaptureAfter()
{
    mZoomAfter = mPage->Zoom();
    mPosAfter = mPage->TilePositions();
    return mZoomAfter != mZoomBefore || mPosAfter != mPosBefore;
}

void UndoRigEdit::undo()
{
    Apply(mZoomBefore, mPosBefore);
}

void UndoRigEdit::redo()
{
    Apply(mZoomAfter, mPosAfter);
}

void UndoRigEdit::Apply(BYTE zoom, const QVector<QPoint>& positions)
{
    if (!mPage)
        return;
    mPage->SetZoom(zoom);
    const QList<LiveWidget*> tiles = mPage->Tiles();
    // Tiles and positions pair by index, the shorter list ending the loop.
    for (int i = 0; i < tiles.size() && i < positions.size(); ++i)
        tiles.at(i)->move(positions.at(i));
}
