#pragma once

#include "VexaDlgBase.h"

class QEventLoop;
class Ui_MsgBox;

// The message page: a question (Yes/No/Cancel or Yes/No) or an information
// or error box, answered with its buttons, the soft keys under them or NAV.
// A request slides the page in over the current page and waits in an event
// loop of its own until the operator answers; the answer slides it out.
class MsgBox : public VexaDlgBase
{
    Q_OBJECT
    // Read by the test suite's watch for boxes no test expected.
    Q_PROPERTY(bool waiting READ IsWaiting)

public:
    explicit MsgBox(QWidget* parent);
    ~MsgBox() override;

    // The requests; each blocks until answered and returns an E_MsgResult.
    int AskYesNoCancel(const QString& title, const QString& text);
    int AskYesNo(const QString& title, const QString& text);
    void ShowInfo(const QString& title, const QString& text, const QString& icon);

    // Whether a request waits for the operator.
    bool IsWaiting() const;
    // Whether the request that waits is a message (no question) with this
    // title; then UpdateText puts new text in place of its own.
    bool IsWaitingMessage(const QString& title) const;
    void UpdateText(const QString& text);

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;
    void CancelWait() override;

public slots:
    void accept() override;
    void reject() override;
    void OnNoBtn();
    void OnCancelBtn();

private:
    void SetTexts(const QString& title, const QString& text);
    int Ask(const QString& title, const QString& text, bool withCancel);
    void Wait();
    // Ends the wait with answer; nothing while no request waits.
    void EndWait(int answer);
    void Answer(int answer);
    bool IsInfoBox() const;

    Ui_MsgBox* ui;
    QString mTitle;
    int mAnswer = 1;
    // The loop of the request that waits, null once it is answered; it lives
    // on that request's stack so that a page deleted at shutdown never pulls
    // it from under the request.
    QEventLoop* mWaitLoop = nullptr;
};
