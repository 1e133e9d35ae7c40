#include "GuiNavigator.h"

#include "LogMsg.h"

// Stand-in until the page manager lands: it remembers the requested page and
// lets tests answer message boxes. Without a responder a question is never
// answered for the operator: it is logged and gets the cancel answer.

GuiNavigator gGuiNavigator;

GuiNavigator::GuiNavigator() = default;
GuiNavigator::~GuiNavigator() = default;

E_PageId GuiNavigator::CurrentPageId() const
{
    return mCurrentPage;
}

void GuiNavigator::GotoPage(E_PageId id)
{
    mCurrentPage = id;
    emit ShowPage(id);
}

int GuiNavigator::ShowMsgBox(int kind, const QString& title, const QString& text)
{
    if (mResponder)
        return mResponder(kind, title, text);
    LogMsg(QStringLiteral("[GuiNavigator] ") + title + QStringLiteral(": ") + text);
    return eMsgCancel;
}

int GuiNavigator::QuestionCancel(const QString& title, const QString& text)
{
    return ShowMsgBox(0, title, text);
}

int GuiNavigator::Question(const QString& title, const QString& text)
{
    return ShowMsgBox(1, title, text);
}

void GuiNavigator::Info(const QString& title, const QString& text)
{
    ShowMsgBox(2, title, text);
}

void GuiNavigator::Error(const QString& title, const QString& text)
{
    ShowMsgBox(3, title, text);
}

void GuiNavigator::SetBusy(bool) {}

void GuiNavigator::ClearBusy()
{
    SetBusy(false);
}

void GuiNavigator::SetMessageResponder(MessageResponder responder)
{
    mResponder = std::move(responder);
}
