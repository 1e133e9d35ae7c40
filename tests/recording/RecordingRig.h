#pragma once

#include "EngineRig.h"
#include "MemoryStore.h"
#include "PageSeam.h"
#include "Selection.h"
#include "UndoStack.h"

#include <QList>
#include <QString>
#include <QUndoStack>

// The screen as the memory store sees it through the page seam, played by
// the test: the page on top, the pages asked for, the back and home
// requests, and every message box with the answer the test chose.
class FakeScreen
{
public:
    struct T_Box
    {
        int kind;
        QString title;
        QString text;
    };

    FakeScreen()
    {
        PageSeam::T_Pages pages;
        pages.currentPage = [this] { return mPage; };
        pages.gotoPage = [this](E_PageId id) {
            mPage = id;
            mGotos.append(id);
        };
        pages.goHome = [this] {
            mPage = eHomePage;
            ++mHomes;
        };
        pages.goBack = [this] { ++mBacks; };
        pages.showMsgBox = [this](E_MsgKind kind, const QString& title, const QString& text) {
            mBoxes.append({int(kind), title, text});
            return mAnswer;
        };
        PageSeam::Install(std::move(pages));
    }
    ~FakeScreen() { PageSeam::Install(PageSeam::T_Pages()); }

    E_PageId mPage = eHomePage;
    QList<E_PageId> mGotos;
    int mHomes = 0;
    int mBacks = 0;
    QList<T_Box> mBoxes;
    // What every question is answered.
    int mAnswer = eMsgCancel;
};

namespace RecordingRig
{
// The store out of record mode with no copy source, as after a show load.
inline void LeaveRecordMode()
{
    if (gMemoryStore.IsRecordMode())
        gMemoryStore.OnRecordBtnUp();
}

// The text of the step an undo would revert.
inline QString TopText()
{
    const int index = gUndoStack.index();
    return index > 0 ? gUndoStack.text(index - 1) : QString();
}
} // namespace RecordingRig
