#pragma once

#include "VexaDlgBase.h"

class Ui_LicenseDlg;

// The credits of the GUI toolkit: its name, the version the program was
// built with, its licence and where its sources are. Opened from the about
// page; Close, the right soft key and NAV go back. A link touched opens in
// the board's web browser; the host build only records the request.
class LicenseDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit LicenseDlg(QWidget* parent);
    ~LicenseDlg() override;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

public slots:
    void OnBtnClose();
    void OnLink(const QString& link);

protected:
    // Nothing of the dialog's own showing and hiding is wanted.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui_LicenseDlg* ui;
};
