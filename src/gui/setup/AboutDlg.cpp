/*
 * Shows the versions, revisions and ids of the software, the surface and the connected wings.
 * Being shown drives the work: showEvent fills the software labels and then calls
 * PopulateHardware, which hands Fill a set of four labels and a board's record, once for the
 * surface and once for each wing present. FormatVersion and FormatId turn the raw words into text.
 * The soft keys go to the same handlers as the buttons, and closing goes back through the
 * navigator. The timer id is -1 while no timer runs, and hideEvent returns it to that.
 */
#include "AboutDlg.h"

#include "FileTransferClient.h"
#include "FixtureLibrary.h"
#include "GuiNavigator.h"
#include "OrvDevice.h"
#include "Paths.h"
#include "RemoteNode.h"
#include "SysSettings.h"
#include "WingCtrl.h"
#include "ui_AboutDlg.h"

#include <QFileDialog>
#include <QHostAddress>
#include <QStandardPaths>

const char* const AboutDlg::cUpdateAddress = "www.example.com/valmora";

namespace
{
// The first version word that needs more than its two low bytes. 0xFFFF still prints in the short
// form, as 255.ff, while 0x10000 prints in the long one, as 0.1.0.00.
constexpr DWORD cShortVersionLimit = 0x10000;
// A wing board counts its hardware revisions from 0; the page shows them
// counted as the surface counts, from 1.
constexpr int cWingRevisionOffset = 1;
constexpr int cPanelTimerMs = 1000;
// The one log file another console's transfer server hands out.
const char* const cRemoteLogFile = "/tmp/Tessra.log";

// One column of board information.
struct T_Column
{
    QLabel* firmware;
    QLabel* boot;
    QLabel* revision;
    QLabel* id;
};

// Writes one board's values into its column of labels. The offset goes into the revision alone: a
// wing's stored 0 reads as 1, while the surface passes an offset of 0 and shows its number as
// stored.
void Fill(const T_Column& column, const OrvDevice::T_BoardInfo& info, int revisionOffset)
{
    column.firmware->setText(AboutDlg::FormatVersion(info.fwVersion));
    column.boot->setText(AboutDlg::FormatVersion(info.bootVersion));
    column.revision->setText(QString::number(int(info.hwRevision) + revisionOffset));
    column.id->setText(AboutDlg::FormatId(info.serialNumber));
}
} // namespace

AboutDlg::AboutDlg(QWidget* parent)
    : VexaDlgBase(eAboutPage, parent)
    , ui(new Ui_AboutDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("AboutDlg"));
    ui->btnLogFile->setEnabled(false);
    ui->lblSwUpdate->setText(
        QStringLiteral("<p align=\"center\">%1<span style=\" font-weight:600; color:#ff8080;\">%2</span></p>")
            .arg(tr("Check for software updates at "), QLatin1String(cUpdateAddress)));
    EnableTouch();
    connect(ui->btnClose, &QPushButton::clicked, this, &AboutDlg::OnBtnClose);
    connect(ui->btnLicense, &QPushButton::clicked, this, &AboutDlg::OnBtnLicense);
}

AboutDlg::~AboutDlg()
{
    delete ui;
}

QString AboutDlg::FormatVersion(DWORD version)
{
    const QString low = QStringLiteral("%1.%2").arg((version >> 8) & 0xFF).arg(version & 0xFF, 2, 16, QLatin1Char('0'));
    if (version < cShortVersionLimit)
        return low;
    return QStringLiteral("%1.%2.").arg(version >> 24).arg((version >> 16) & 0xFF) + low;
}

QString AboutDlg::FormatId(DWORD id)
{
    return QStringLiteral("0x") + QString::number(id, 16).toUpper();
}

void AboutDlg::OnSoftBtn1()
{
    OnBtnLicense();
}

void AboutDlg::OnSoftBtn2()
{
}

void AboutDlg::OnSoftBtn3()
{
    OnBtnClose();
}

void AboutDlg::OnBtnClose()
{
    emit gGuiNavigator.GoBack();
}

void AboutDlg::OnBtnLicense()
{
    gGuiNavigator.GotoPage(eLicensePage);
}

void AboutDlg::OnBtnLog()
{
    const QString node = gRemoteShowNode;
    QHostAddress address;
    // Parsing accepts a literal IP address only and looks up no host name, so an empty node or a
    // plain name ends here, before the operator is asked for a file.
    if (node.isEmpty() || !address.setAddress(node))
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Without a download folder the proposal is the bare file name, with no leading slash that
    // would place it at the root.
    const QString proposed = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("Tessra.log");
    const QString target = QFileDialog::getSaveFileName(this, ProductName() + tr(" Editor - Select the save location"),
                                                        proposed, tr("Log Files (*.log);;All Files (*.*)"));
    if (target.isEmpty())
        return;
    if (FileTransferClient::GetInstance()->Download(node, QLatin1String(cRemoteLogFile), target))
        gGuiNavigator.Info(tr("Log File Download"), tr("Completed successfully."));
    else
        gGuiNavigator.Error(tr("Log File Download"), tr("Failed."));
}

void AboutDlg::PopulateTessraVexa()
{
    ui->stkHwInfo->setCurrentWidget(ui->pgTarvo);
    const SysInfoRecord record = SysSettings::GetInstance()->ModelInfo();
    ui->lblTarvoRpiModel->setText(record.RPiModel);
    ui->lblVexaAppVer->setText(record.TessraVexaVer);
    ui->lblVexaDbVer->setText(record.TessraVexaDbVer);
    ui->lblTarvoEthIp->setText(record.EthIp);
    ui->lblTarvoWlanIp->setText(record.WlanIp);
    // An application version of 0 stands for a record without board data; its four labels are
    // emptied so that no values of an earlier fill remain.
    if (record.AppVer != 0) {
        ui->lblTarvoAppVer->setText(FormatVersion(record.AppVer));
        ui->lblTarvoBootVer->setText(FormatVersion(record.BootVer));
        ui->lblTarvoHwRev->setText(QString::number(record.HwRev));
        ui->lblTarvoRdmId->setText(FormatId(record.RdmId));
    } else {
        ui->lblTarvoAppVer->clear();
        ui->lblTarvoBootVer->clear();
        ui->lblTarvoHwRev->clear();
        ui->lblTarvoRdmId->clear();
    }
    if (ui->lblVexaDbVer->text() != ui->lblDbVersion->text() && mTimerId == -1)
        mTimerId = startTimer(cPanelTimerMs);
}

void AboutDlg::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event);
}

void AboutDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    ui->lblTitle->setText(ProductName());
    ui->lblDbVersion->setStyleSheet(QStringLiteral("color:white"));
    ui->lblVexaDbVer->setStyleSheet(QStringLiteral("color:white"));
    ui->lblSwVer->setText(SysSettings::VersionString());
    ui->lblDbVersion->setText(FixtureLibrary::GetVersion());
    ui->lblBuildNum->setText(SysSettings::BuildString());
    const QString model = SysSettings::BoardModel();
    // Caption and value are shown or hidden together, so an unknown model leaves no caption
    // standing alone.
    ui->lblRPiModelTxt->setVisible(!model.isEmpty());
    ui->lblRPiModel->setVisible(!model.isEmpty());
    if (!model.isEmpty())
        ui->lblRPiModel->setText(model);
    PopulateHardware();
}

void AboutDlg::hideEvent(QHideEvent* event)
{
    // The check lets the page be hidden when no timer was started, and resetting the id lets a
    // later one start.
    if (mTimerId != -1) {
        killTimer(mTimerId);
        mTimerId = -1;
    }
    VexaDlgBase::hideEvent(event);
}

void AboutDlg::PopulateHardware()
{
    ui->stkHwInfo->setCurrentWidget(ui->pgWings);
    // Both frames are hidden before the slots are looked at, so a wing unplugged since the last
    // showing does not keep its old values on the page.
    ui->frmWing1->hide();
    ui->frmWing2->hide();
    Fill({ui->lblFirmwareVer, ui->lblBootVer, ui->lblHwRev, ui->lblRdmId}, gKz4.BoardInfo(), 0);
    WingCtrl* wings = WingCtrl::GetInstance();
    const struct
    {
        int slot;
        QFrame* frame;
        T_Column column;
    } wingColumns[] = {
        {WingCtrl::eWingSlot1, ui->frmWing1,
         {ui->lblWing1FirmwareVer, ui->lblWing1BootVer, ui->lblWing1HwRev, ui->lblWing1RdmId}},
        {WingCtrl::eWingSlot2, ui->frmWing2,
         {ui->lblWing2FirmwareVer, ui->lblWing2BootVer, ui->lblWing2HwRev, ui->lblWing2RdmId}},
    };
    for (const auto& wing : wingColumns) {
        OrvDevice* device = wings->GetWing(wing.slot);
        // A slot needs both a reported connection and a device object; the pointer is not used
        // before this test.
        if (!wings->IsConnected(wing.slot) || !device)
            continue;
        wing.frame->show();
        Fill(wing.column, device->BoardInfo(), cWingRevisionOffset);
    }
}
