#pragma once

#include "PageIds.h"
#include "Types.h"

#include <QObject>
#include <QString>

#include <functional>

// The page manager: a stack of full-screen pages, navigation from the
// surface's keys, message boxes and the busy label. One global object,
// gGuiNavigator.
class GuiNavigator : public QObject
{
    Q_OBJECT

public:
    GuiNavigator();
    ~GuiNavigator() override;

    // The page on top of the stack.
    E_PageId CurrentPageId() const;
    void GotoPage(E_PageId id);

    // Message boxes, GUI thread only; they wait in a local event loop.
    // kind 0 Yes/No/Cancel, 1 Yes/No, 2 information, 3 error.
    int ShowMsgBox(int kind, const QString& title, const QString& text);
    int QuestionCancel(const QString& title, const QString& text);
    int Question(const QString& title, const QString& text);
    void Info(const QString& title, const QString& text);
    void Error(const QString& title, const QString& text);

    void SetBusy(bool busy);
    void ClearBusy();

    // Test seam: when set, message boxes are answered by the responder
    // (kind, title, text) -> E_MsgResult instead of being shown.
    using MessageResponder = std::function<int(int, const QString&, const QString&)>;
    void SetMessageResponder(MessageResponder responder);

signals:
    void ShowPage(E_PageId dlgId);
    void GoBack();
    void GoBack2();
    void GoHome();
    void NewPageDisplayed(E_PageId dlgId);
    void UndoDblClick();

private:
    E_PageId mCurrentPage = eHomePage;
    MessageResponder mResponder;
};

extern GuiNavigator gGuiNavigator;
