/*
 * Runs a keypad page whose prompt blocks its caller in a nested event loop while the page stays
 * usable. GetPin resets the field, shows the page and publishes a record on its own stack through
 * mWait; confirming, leaving or a newer prompt writes an answer there and exits the loop. GetPin
 * then reads the digits, empties the field and returns. At most one record is published at a time,
 * and IsWaiting tests just that pointer.
 */
#include "PinEntryDlg.h"

#include "GuiNavigator.h"
#include "ui_PinEntryDlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

PinEntryDlg* gPinEntryDlg = nullptr;

PinEntryDlg::PinEntryDlg(QWidget* parent)
    : VexaDlgBase(ePinEntryPage, parent)
    , ui(new Ui_PinEntryDlg)
{
    Q_ASSERT_X(gPinEntryDlg == nullptr, "src/gui/framework/PinEntryDlg.cpp", "second PIN page");
    ui->setupUi(this);
    EnableTouch();
    connect(ui->btnUnlock, SIGNAL(clicked()), this, SLOT(OnUnlock()));
    connect(ui->btnClear, SIGNAL(clicked()), this, SLOT(OnClear()));
    connect(ui->btn0, SIGNAL(clicked()), this, SLOT(OnBtn0()));
    connect(ui->btn1, SIGNAL(clicked()), this, SLOT(OnBtn1()));
    connect(ui->btn2, SIGNAL(clicked()), this, SLOT(OnBtn2()));
    connect(ui->btn3, SIGNAL(clicked()), this, SLOT(OnBtn3()));
    connect(ui->btn4, SIGNAL(clicked()), this, SLOT(OnBtn4()));
    connect(ui->btn5, SIGNAL(clicked()), this, SLOT(OnBtn5()));
    connect(ui->btn6, SIGNAL(clicked()), this, SLOT(OnBtn6()));
    connect(ui->btn7, SIGNAL(clicked()), this, SLOT(OnBtn7()));
    connect(ui->btn8, SIGNAL(clicked()), this, SLOT(OnBtn8()));
    connect(ui->btn9, SIGNAL(clicked()), this, SLOT(OnBtn9()));
    gPinEntryDlg = this;
}

PinEntryDlg::~PinEntryDlg()
{
    // Releases a waiting GetPin, which then finds its QPointer null and returns an empty string
    // without touching the deleted page.
    CancelWait();
    if (gPinEntryDlg == this)
        gPinEntryDlg = nullptr;
    delete ui;
}

QString PinEntryDlg::GetPin(bool setMode)
{
    ui->btnUnlock->setText(setMode ? QCoreApplication::translate("PinEntryDlg", "Set")
                                   : QCoreApplication::translate("PinEntryDlg", "Unlock"));
    ui->lblTitle->setText(setMode ? QCoreApplication::translate("PinEntryDlg", "Set PIN")
                                  : QCoreApplication::translate("PinEntryDlg", "Unlock"));
    OnClear();
    // A prompt still waiting ends unanswered; it never gets these digits.
    EndWait(0);

    setResult(0);
    ShowDlg();

    // The loop handles arbitrary events, and one of them may delete this page; members may be used
    // afterwards only if this pointer still holds.
    QPointer<PinEntryDlg> self(this);
    QEventLoop loop;
    T_Wait wait{&loop, 0};
    mWait = &wait;
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return QString();
    // EndWait has normally cleared this already. If the loop ended another way, such as the
    // application quitting, the pointer would outlive the stack record; the answer is then still
    // 0.
    if (mWait == &wait)
        mWait = nullptr;

    // Taken from this prompt's own record, because a newer prompt may have changed the shared
    // result meanwhile. The digits must be copied before OnClear empties the field.
    setResult(wait.answer);
    const QString pin = wait.answer == 1 ? ui->edtPin->text() : QString();
    OnClear();
    return pin;
}

bool PinEntryDlg::IsWaiting() const
{
    return mWait != nullptr;
}

void PinEntryDlg::EndWait(int answer)
{
    if (!mWait)
        return;
    mWait->answer = answer;
    // This only asks the loop to stop; GetPin resumes once the current handler has returned.
    // Clearing mWait at once makes a second call harmless.
    mWait->loop->exit();
    mWait = nullptr;
}

void PinEntryDlg::HideDlg()
{
    OnClear();
    VexaDlgBase::HideDlg();
}

void PinEntryDlg::OnDigit(int n)
{
    const QString text = ui->edtPin->text();
    if (text.size() < cMaxDigits)
        ui->edtPin->setText(text + QString::number(n));
    // Worked out after every key: false at three digits, true from the fourth. A thirteenth digit
    // changes nothing.
    ui->btnUnlock->setEnabled(ui->edtPin->text().size() >= cMinDigits);
}

void PinEntryDlg::OnClear()
{
    ui->edtPin->clear();
    ui->btnUnlock->setEnabled(false);
}

void PinEntryDlg::OnUnlock()
{
    setResult(1);
    EndWait(1);
}

void PinEntryDlg::reject()
{
    setResult(0);
    if (IsWaiting()) {
        // The page stays where it is here; GetPin returns to its caller with 0.
        EndWait(0);
        return;
    }
    // No prompt waits (the caller has moved on, or stopped): NAV leaves the
    // keypad as it leaves any page, rather than keeping the operator on it.
    emit gGuiNavigator.GoBack();
}

void PinEntryDlg::CancelWait()
{
    // Without this test, reject would take its other branch and navigate back though no prompt was
    // waiting.
    if (IsWaiting())
        reject();
}

void PinEntryDlg::OnSoftBtn1()
{
    OnClear();
}

void PinEntryDlg::OnSoftBtn3()
{
    OnUnlock();
}

void PinEntryDlg::OnBtn0()
{
    // The clicked() connections pass no digit, so each key has a slot that supplies its own.
    OnDigit(0);
}
void PinEntryDlg::OnBtn1()
{
    OnDigit(1);
}
void PinEntryDlg::OnBtn2()
{
    OnDigit(2);
}
void PinEntryDlg::OnBtn3()
{
    OnDigit(3);
}
void PinEntryDlg::OnBtn4()
{
    OnDigit(4);
}
void PinEntryDlg::OnBtn5()
{
    OnDigit(5);
}
void PinEntryDlg::OnBtn6()
{
    OnDigit(6);
}
void PinEntryDlg::OnBtn7()
{
    OnDigit(7);
}
void PinEntryDlg::OnBtn8()
{
    OnDigit(8);
}
void PinEntryDlg::OnBtn9()
{
    OnDigit(9);
}
