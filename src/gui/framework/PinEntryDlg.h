#pragma once

#include "VexaDlgBase.h"

#include <QString>

class QEventLoop;
class Ui_PinEntryDlg;

// The PIN page: a numeric keypad that asks for a PIN and waits until the
// operator confirms one or leaves. Unlock mode asks for a PIN that the
// caller compares; set mode for a new one. The caller opens the page
// (GuiNavigator::GotoPage(ePinEntryPage)), then asks gPinEntryDlg->GetPin;
// the page's result tells a confirmed entry (1) from one that ended
// otherwise (0), when the string is empty.
//
// The PIN is a secret: the field shows one dot per digit, and it is emptied
// when a prompt returns and when the page is hidden. A prompt is never
// answered for the operator: NAV, a navigation that takes the page away and
// a newer prompt end it with result 0 and no digits. NAV while no prompt
// waits goes back from the page.
class PinEntryDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit PinEntryDlg(QWidget* parent);
    ~PinEntryDlg() override;

    static constexpr int cMaxDigits = 12;
    // Digits that enable the Unlock/Set button; its soft key confirms any.
    static constexpr int cMinDigits = 4;

    // The prompt: waits in an event loop of its own (keys, touches, timers
    // and queued signals go on meanwhile) and returns the digits confirmed,
    // or "" with result 0.
    QString GetPin(bool setMode);
    // Whether a prompt waits for the operator.
    bool IsWaiting() const;

    void HideDlg() override;
    void OnSoftBtn1() override;
    void OnSoftBtn3() override;
    void CancelWait() override;

public slots:
    void reject() override;
    void OnClear();
    void OnUnlock();
    void OnBtn0();
    void OnBtn1();
    void OnBtn2();
    void OnBtn3();
    void OnBtn4();
    void OnBtn5();
    void OnBtn6();
    void OnBtn7();
    void OnBtn8();
    void OnBtn9();

private:
    void OnDigit(int n);
    // Ends the waiting prompt with answer; nothing while none waits.
    void EndWait(int answer);

    Ui_PinEntryDlg* ui;
    // The waiting prompt's loop and answer, on that prompt's stack: a newer
    // prompt or the page's deletion ends it without touching its answer
    // afterwards.
    struct T_Wait
    {
        QEventLoop* loop;
        int answer;
    };
    T_Wait* mWait = nullptr;
};

// The one PIN page, set while it exists.
extern PinEntryDlg* gPinEntryDlg;
