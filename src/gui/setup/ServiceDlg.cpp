/*
 * Builds the service page and makes each press of its three buttons emit actionReq with that
 * button's action code.
 */
#include "ServiceDlg.h"

#include "Types.h"
#include "ui_ServiceDlg.h"

#include <QPair>

ServiceDlg::ServiceDlg(QWidget* parent)
    : VexaDlgBase(eServicePage, parent)
    , ui(new Ui_ServiceDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ServiceDlg"));
    EnableTouch();
    const QList<QPair<QPushButton*, E_Action>> actions = {
        {ui->btnRestart, eActionQuit}, {ui->btnReset, eActionReboot}, {ui->btnTestApp, eActionStartTestProgram}};
    for (const auto& action : actions) {
        // Copied by value into the lambda, because action is gone when the loop ends.
        const int code = action.second;
        connect(action.first, &QPushButton::clicked, this, [this, code] { emit actionReq(code); });
    }
}

ServiceDlg::~ServiceDlg()
{
    delete ui;
}
