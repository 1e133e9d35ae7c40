#pragma once

#include "VexaDlgBase.h"

class Ui_TriggerDlg;
struct T_Trigger;

// The show's remote triggers in a table: add, remove and edit them. Adding
// and editing go to the trigger editor, which stores the record and comes
// back here; a removal asks first and is one undo step. Contact and Evac
// triggers stay in the show but are not listed.
class TriggerDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit TriggerDlg(QWidget* parent = nullptr);
    ~TriggerDlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    enum E_Column
    {
        eColName,
        eColType,
        eColFormat,
        eColAction,
        eColParameters,
        eColActive,
        eColumnCount
    };

    // The texts of a listed trigger's cells, in column order.
    static QStringList RowTexts(const T_Trigger& trigger);

public slots:
    void Populate();
    void OnBtnAdd();
    void OnBtnRemove();
    void OnBtnEdit();
    void OnRowChange();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The trigger index a row's Name cell carries; -1 for no row.
    int TriggerIndex(int row) const;

    Ui_TriggerDlg* ui;
    // The row selected when the list is next rebuilt: after Add the new
    // trigger's, after Edit the edited one's, after Remove the one above.
    int mRowToSelect = 0;
};
