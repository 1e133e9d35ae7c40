#pragma once

#include "VexaDlgBase.h"

class Ui_RecordDlg;

// The question of a recording onto a memory that holds one cue: overwrite
// that cue, or add a second one and make the memory a cue list. What Add and
// Overwrite do, and which memory they act on, belongs to the memory store's
// record operations (RecordPageActions), which also run them without this
// page whenever no question is needed; the page only asks and answers.
// Soft key 1 adds, soft key 2 overwrites, soft key 3 does nothing.
class RecordDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit RecordDlg(QWidget* parent);
    ~RecordDlg() override;

    // The question for the memory the record operations hold, its name shown
    // as it is (a name is the operator's text, never markup).
    static QString QuestionText();

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void ForgetShow() override;

public slots:
    void OnBtnOverwrite(bool doGui);
    void OnBtnOverwrite();
    void OnBtnAdd();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui_RecordDlg* ui;
};
