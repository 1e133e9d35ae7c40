#include "ToolsDlg.h"

#include "ElidedText.h"
#include "GuiNavigator.h"
#include "Paths.h"
#include "RepeatingTimer.h"
#include "ShowSeam.h"
#include "Types.h"
#include "ui_ToolsDlg.h"

#include <QFileInfo>
#include <QIcon>

namespace
{
// A button's picture, grey while the button is disabled when it has a
// grey variant.
void SetIcon(QPushButton* button, const QString& name, bool withDisabled)
{
    QIcon icon(QStringLiteral(":/images/") + name);
    if (withDisabled)
        icon.addFile(QStringLiteral(":/images/") + name + QStringLiteral("-disabled"), QSize(), QIcon::Disabled);
    button->setIcon(icon);
}
} // namespace

ToolsDlg::ToolsDlg(QWidget* parent)
    : VexaDlgBase(eToolsPage, parent)
    , ui(new Ui_ToolsDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ToolsDlg"));
    ui->lblShowFName->setText(QString());
    SetIcon(ui->btnNew, QStringLiteral("new-file"), false);
    SetIcon(ui->btnSave, QStringLiteral("save"), false);
    SetIcon(ui->btnImpShow, QStringLiteral("usb-import"), true);
    SetIcon(ui->btnLoad, QStringLiteral("open"), false);
    SetIcon(ui->btnSaveAs, QStringLiteral("save-as"), false);
    SetIcon(ui->btnExpShow, QStringLiteral("usb-export"), true);
    EnableTouch();

    const QList<QPair<QPushButton*, E_Action>> actions = {
        {ui->btnNew, eActionNewShow},    {ui->btnLoad, eActionLoad},         {ui->btnSave, eActionSaveHome},
        {ui->btnSaveAs, eActionSaveAs}, {ui->btnImpShow, eActionImport}, {ui->btnExpShow, eActionExport}};
    for (const auto& action : actions) {
        const int code = action.second;
        connect(action.first, &QPushButton::clicked, this, [this, code] { emit actionReq(code); });
    }
    connect(ui->btnSoftSave, &QPushButton::clicked, this, &ToolsDlg::OnBtnSave);
    connect(ui->btnSetup, &QPushButton::clicked, this, &ToolsDlg::OnBtnSetup);

    mPoll = new RepeatingTimer(cPollMs, this);
    connect(mPoll, &RepeatingTimer::Timeout, this, &ToolsDlg::OnPoll);
}

ToolsDlg::~ToolsDlg()
{
    delete ui;
}

void ToolsDlg::SetPollTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mPoll, timer, this, &ToolsDlg::OnPoll);
}

void ToolsDlg::OnBtnSave()
{
    emit actionReq(eActionSaveHome);
}

void ToolsDlg::OnBtnSetup()
{
    gGuiNavigator.GotoPage(eSetupPage);
}

void ToolsDlg::OnBtnSpare() {}

void ToolsDlg::OnSoftBtn1()
{
    OnBtnSetup();
}

void ToolsDlg::OnSoftBtn2()
{
    OnBtnSave();
}

void ToolsDlg::OnSoftBtn3()
{
    OnBtnSpare();
}

void ToolsDlg::showEvent(QShowEvent* event)
{
    // Start runs a running timer from now: one poll, however often shown.
    mPoll->Start();
    ShowName();
    // A new show starts from the default show when there is one.
    ui->lblNewShow->setText(QFileInfo::exists(DefaultShowPath()) ? tr("New Show") + tr(" + Default Patch")
                                                                 : tr("New Show"));
    OnPoll();
    VexaDlgBase::showEvent(event);
}

void ToolsDlg::hideEvent(QHideEvent* event)
{
    mPoll->Stop();
    VexaDlgBase::hideEvent(event);
}

void ToolsDlg::OnPoll()
{
    const bool stick = QFileInfo(UsbPath()).isDir();
    for (QWidget* widget : {static_cast<QWidget*>(ui->btnExpShow), static_cast<QWidget*>(ui->btnImpShow),
                            static_cast<QWidget*>(ui->lblImport), static_cast<QWidget*>(ui->lblExport)})
        widget->setEnabled(stick);
    ShowName();
}

void ToolsDlg::ShowName()
{
    // A long name keeps its start and its end, and the mark of unsaved
    // changes while the label holds it and an ellipsis. The name is measured
    // again only when it, its room or its font changed.
    QLabel* label = ui->lblShowFName;
    const QString name = ShowSeam::DisplayName();
    const int room = label->contentsRect().width();
    if (name == mNameFrom && room == mNameRoom && label->font() == mNameFont)
        return;
    mNameFrom = name;
    mNameRoom = room;
    mNameFont = label->font();
    label->setText(ElideKeepingEnd(name, label->fontMetrics(), room, QStringLiteral("*")));
}
