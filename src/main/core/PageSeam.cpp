/*
 * Passes each page request to the matching callback in one shared T_Pages, testing every callback
 * separately, so a partly filled set works too.
 */
#include "PageSeam.h"

namespace
{
PageSeam::T_Pages& Installed()
{
    // Built on first use, so a call made during static initialisation still finds a constructed,
    // empty set.
    static PageSeam::T_Pages sPages;
    return sPages;
}
} // namespace

void PageSeam::Install(T_Pages pages)
{
    Installed() = std::move(pages);
}

E_PageId PageSeam::CurrentPageId()
{
    return Installed().currentPage ? Installed().currentPage() : eHomePage;
}

void PageSeam::GotoPage(E_PageId id)
{
    if (Installed().gotoPage)
        Installed().gotoPage(id);
}

void PageSeam::GoHome()
{
    if (Installed().goHome)
        Installed().goHome();
}

void PageSeam::GoBack()
{
    if (Installed().goBack)
        Installed().goBack();
}

int PageSeam::ShowMsgBox(E_MsgKind kind, const QString& title, const QString& text)
{
    return Installed().showMsgBox ? Installed().showMsgBox(kind, title, text) : int(eMsgCancel);
}

bool PageSeam::UpdateMsgBox(const QString& title, const QString& text)
{
    return Installed().updateMsgBox ? Installed().updateMsgBox(title, text) : false;
}
