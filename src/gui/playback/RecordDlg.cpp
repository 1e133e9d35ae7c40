/*
 * Asks the overwrite-or-add question and hands either answer, from touch button or soft key, to
 * the RecordPageActions singleton. The dialog keeps no memory number of its own: the text, built
 * again at each showing, and the answers both rely on the number stored there.
 */
#include "RecordDlg.h"

#include "Memory.h"
#include "MemoryStore.h"
#include "RecordPageActions.h"
#include "ui_RecordDlg.h"

RecordDlg::RecordDlg(QWidget* parent)
    : VexaDlgBase(eRecordPage, parent)
    , ui(new Ui_RecordDlg)
{
    ui->setupUi(this);
    EnableTouch();
    // The signature strings pick the overload without an argument, which then passes doGui as
    // true.
    connect(ui->btnOverwrite, SIGNAL(clicked()), this, SLOT(OnBtnOverwrite()));
    connect(ui->btnAdd, SIGNAL(clicked()), this, SLOT(OnBtnAdd()));
}

RecordDlg::~RecordDlg()
{
    delete ui;
}

QString RecordDlg::QuestionText()
{
    const WORD number = RecordPageActions::Instance().StoredMemory();
    // From cLiveMemory up the number is not looked up in the store; the plain title stands in for
    // the question.
    if (number >= Memory::cLiveMemory)
        return tr("Record Memory");
    const Memory* memory = gMemoryStore.GetMemory(number);
    const QString name = memory ? memory->DisplayName(false) : Memory::Label(number);
    return tr("<center>This memory (%1) already has a cue recorded.</center><br>Would you like to overwrite the cue or "
              "add a new cue to create a cue list?")
        .arg(name.toHtmlEscaped());
}

void RecordDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    ui->lblQuestion->setText(QuestionText());
}

void RecordDlg::ForgetShow()
{
    // Add or Overwrite would record onto the next show's memory of that
    // number.
    RecordPageActions::Instance().Forget();
}

void RecordDlg::OnSoftBtn1()
{
    OnBtnAdd();
}

void RecordDlg::OnSoftBtn2()
{
    OnBtnOverwrite(true);
}

void RecordDlg::OnBtnOverwrite(bool doGui)
{
    RecordPageActions::Instance().OnBtnOverwrite(doGui);
}

void RecordDlg::OnBtnOverwrite()
{
    OnBtnOverwrite(true);
}

void RecordDlg::OnBtnAdd()
{
    RecordPageActions::Instance().OnBtnAdd();
}
