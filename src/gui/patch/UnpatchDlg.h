#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

#include <QList>

class QPushButton;
class Ui_UnpatchDlg;

// Removes some of the fixtures of one multi-patched channel: one row per
// fixture (its DMX range and a "Select" toggle), and Apply removes the
// toggled ones as one undo step, leaving the others patched. The channel is
// the one selection read when the page is shown; each showing lists only
// the fixtures of that moment.
class UnpatchDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit UnpatchDlg(QWidget* parent);
    ~UnpatchDlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn3() override;

public slots:
    void OnBtnApply();
    void OnBtnCancel();
    void OnBtnSelectAll();
    void OnBtnClearAll();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QList<QPushButton*> SelectButtons() const;
    void RemoveRows();

    Ui_UnpatchDlg* ui;
    BYTE mChannel = 0;
    // The grid row that keeps the fixture rows at the top.
    int mStretchRow = -1;
};
