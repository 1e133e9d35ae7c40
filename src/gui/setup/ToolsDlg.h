#pragma once

#include "VexaDlgBase.h"

#include <QFont>
#include <QString>

class RepeatingTimer;
class Ui_ToolsDlg;

// The page of show-file actions: new, load, import, save, save as and
// export, each sent to the top-level window as an action (actionReq), which
// does the file work and reports its errors. While shown it polls every
// 500 ms for the USB stick (Import and Export need it) and for the name of
// the current show.
class ToolsDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit ToolsDlg(QWidget* parent = nullptr);
    ~ToolsDlg() override;

    // Puts timer (of cPollMs) in place of the poll's own.
    void SetPollTimer(RepeatingTimer* timer);

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    static constexpr int cPollMs = 500;

public slots:
    void OnBtnSave();
    void OnBtnSetup();
    void OnBtnSpare();
    void OnPoll();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The show's name as the label has room for it.
    void ShowName();

    Ui_ToolsDlg* ui;
    RepeatingTimer* mPoll = nullptr;
    // The name the label shows was cut from, for that room and font.
    QString mNameFrom;
    int mNameRoom = -1;
    QFont mNameFont;
};
