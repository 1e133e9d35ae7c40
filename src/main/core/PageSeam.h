#pragma once

#include "PageIds.h"
#include "Types.h"

#include <QString>

#include <functional>

// What the engine side asks of the pages, without linking them: which page
// is on screen, a page to go to, and a message box for the operator. The
// wiring (src/main/app/ServiceWiring.cpp) installs the page manager behind it;
// until then there is no screen: the page on screen is Home, going to a page
// (or home, or back) does nothing and a message box is answered Cancel at once.
// GUI thread only; installed at start-up before the pages exist.
namespace PageSeam
{
struct T_Pages
{
    std::function<E_PageId()> currentPage;
    std::function<void(E_PageId)> gotoPage;
    // Back to the Home page, and back one page (the page manager's signals).
    std::function<void()> goHome;
    std::function<void()> goBack;
    // (kind, title, text) -> E_MsgResult; the text is rich text.
    std::function<int(E_MsgKind, const QString&, const QString&)> showMsgBox;
    // (title, text) -> whether a message of that title, on screen or
    // waiting its turn, took the new text.
    std::function<bool(const QString&, const QString&)> updateMsgBox;
};

// Replaces the pages behind the seam; an empty T_Pages takes them away.
void Install(T_Pages pages);

E_PageId CurrentPageId();
void GotoPage(E_PageId id);
void GoHome();
void GoBack();
int ShowMsgBox(E_MsgKind kind, const QString& title, const QString& text);
// A message box that says more of what one already shown says: its text is
// put in place of that one's while it waits (false, and nothing shown, when
// no message of that title waits).
bool UpdateMsgBox(const QString& title, const QString& text);
} // namespace PageSeam
