#include "MsgBox.h"

#include "GuiNavigator.h"
#include "Types.h"
#include "ui_MsgBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

MsgBox::MsgBox(QWidget* parent)
    : VexaDlgBase(eMsgBoxPage, parent)
    , ui(new Ui_MsgBox)
{
    ui->setupUi(this);
    ui->btnCancel->hide();
    ui->btnYes->hide();
    ui->btnNo->hide();
    ui->lblIcon->hide();
    ui->lblIcon->clear();
    EnableTouch();
    connect(ui->btnNo, SIGNAL(clicked()), this, SLOT(OnNoBtn()));
    connect(ui->btnCancel, SIGNAL(clicked()), this, SLOT(OnCancelBtn()));
}

MsgBox::~MsgBox()
{
    CancelWait();
    delete ui;
}

int MsgBox::AskYesNoCancel(const QString& title, const QString& text)
{
    return Ask(title, text, true);
}

int MsgBox::AskYesNo(const QString& title, const QString& text)
{
    return Ask(title, text, false);
}

int MsgBox::Ask(const QString& title, const QString& text, bool withCancel)
{
    SetTexts(title, text);
    ui->btnCancel->setVisible(withCancel);
    ui->btnYes->show();
    ui->btnNo->show();
    ui->lblIcon->hide();

    QPointer<MsgBox> self(this);
    Wait();
    // Until the operator answers, the answer is the cancel answer: a wait
    // that ends any other way (the program quits) never reads as Yes or No.
    return self ? mAnswer : int(eMsgCancel);
}

void MsgBox::ShowInfo(const QString& title, const QString& text, const QString& icon)
{
    SetTexts(title, text);
    if (!icon.isEmpty()) {
        ui->lblIcon->setText(QStringLiteral("<img align='center' src='%1'/>").arg(icon));
        ui->lblIcon->show();
    } else {
        ui->lblIcon->clear();
        ui->lblIcon->hide();
    }
    const QString yesText = ui->btnYes->text();
    ui->btnYes->setText(QCoreApplication::translate("MsgBox", "&Ok"));
    ui->btnYes->show();
    ui->btnNo->hide();
    ui->btnCancel->hide();

    QPointer<MsgBox> self(this);
    Wait();
    if (self)
        ui->btnYes->setText(yesText);
}

void MsgBox::Wait()
{
    mAnswer = eMsgCancel;
    gGuiNavigator.GotoPage(eMsgBoxPage);
    show();

    QPointer<MsgBox> self(this);
    QEventLoop loop;
    mWaitLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self)
        mWaitLoop = nullptr;
}

bool MsgBox::IsWaiting() const
{
    return mWaitLoop != nullptr;
}

void MsgBox::EndWait(int answer)
{
    if (!mWaitLoop)
        return;
    mAnswer = answer;
    mWaitLoop->exit();
    mWaitLoop = nullptr;
}

bool MsgBox::IsWaitingMessage(const QString& title) const
{
    return IsWaiting() && IsInfoBox() && mTitle == title;
}

void MsgBox::UpdateText(const QString& text)
{
    ui->lblText->setText(text);
}

void MsgBox::SetTexts(const QString& title, const QString& text)
{
    mTitle = title;
    // A title is plain text, broken where it holds a line break; the text
    // is rich text, and whoever puts a name from a show, another console or
    // the network into it escapes that name.
    QString escaped = title.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    ui->lblTitle->setText(QStringLiteral("<h2>") + escaped + QStringLiteral("</h2>"));
    ui->lblText->setText(text);
}

bool MsgBox::IsInfoBox() const
{
    return ui->btnYes->text() == QCoreApplication::translate("MsgBox", "&Ok");
}

void MsgBox::Answer(int answer)
{
    const bool wasWaiting = IsWaiting();
    EndWait(answer);
    // One way back per answer: the Cancel button answers twice (reject, then
    // its own slot) and the second finds the page gone from the top.
    if (gGuiNavigator.CurrentPageId() == eMsgBoxPage)
        emit gGuiNavigator.GoBack();
    else if (wasWaiting && !gGuiNavigator.PageStack().contains(eMsgBoxPage))
        HideDlg(); // made visible without being pushed (the help page was on top)
}

void MsgBox::CancelWait()
{
    EndWait(eMsgCancel);
}

void MsgBox::accept()
{
    Answer(eMsgYesOk);
}

void MsgBox::reject()
{
    // NAV on an information box is its Ok; on a question it is Cancel.
    if (IsInfoBox())
        accept();
    else
        Answer(eMsgCancel);
}

void MsgBox::OnNoBtn()
{
    Answer(eMsgNo);
}

void MsgBox::OnCancelBtn()
{
    Answer(eMsgCancel);
}

void MsgBox::OnSoftBtn1()
{
    if (!ui->btnCancel->isHidden())
        ui->btnCancel->click();
}

void MsgBox::OnSoftBtn2()
{
    if (!ui->btnNo->isHidden())
        OnNoBtn();
}

void MsgBox::OnSoftBtn3()
{
    accept();
}
