#pragma once

#include "VexaDlgBase.h"

class Ui_ServiceDlg;

// The service page, reached only with the service access code: ends the
// program (6), reboots (7) or hands over to the hardware test program (10),
// each an action of the window (actionReq). Its soft keys do nothing.
class ServiceDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit ServiceDlg(QWidget* parent = nullptr);
    ~ServiceDlg() override;

private:
    Ui_ServiceDlg* ui;
};
