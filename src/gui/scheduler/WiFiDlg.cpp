#include "WiFiDlg.h"

#include "GuiNavigator.h"
#include "Network.h"
#include "Platform.h"
#include "RemoteNode.h"
#include "SysSettings.h"
#include "TouchRows.h"
#include "VirtKbdField.h"
#include "ui_WiFiDlg.h"

#include <QButtonGroup>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace
{
constexpr int cNetworkRowHeight = 35;
const QString cScanProgram = QStringLiteral("iwlist");
const QStringList cScanArguments = {QStringLiteral("wlan0"), QStringLiteral("scan")};
const QString cLineSeparator = QStringLiteral(" = ");
// A scan line naming a network: ESSID:"name".
const QString cEssidMark = QStringLiteral("ESSID");
constexpr int cEssidPrefixLength = 7; // ESSID:"
} // namespace

const QString WiFiDlg::cAutomatic = QStringLiteral("<automatically selected>");

WiFiDlg::WiFiDlg(QWidget* parent)
    : VexaDlgBase(eWiFiPage, parent)
    , ui(new Ui_WiFiDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("WiFiDlg"));
    VirtKbdField::Attach({ui->edtSSID, ui->edtPassword, ui->edtStaticIp, ui->edtNetmask, ui->edtWAP_SSID,
                          ui->edtWAPPassword, ui->edtDhcpBase, ui->edtChannel});
    for (QWidget* field : {static_cast<QWidget*>(ui->edtWAP_SSID), static_cast<QWidget*>(ui->edtWAPPassword),
                           static_cast<QWidget*>(ui->edtDhcpBase), static_cast<QWidget*>(ui->edtChannel)})
        field->setEnabled(false);
    // The networks of a scan, dragged through: rows a little lower than a
    // button's, so that four whole ones show above the fields.
    TouchRows::SetDense(ui->lstSSIDs);
    ui->lblOptional->hide();
    ui->lblChannel->hide();
    ui->edtChannel->hide();
    connect(ui->radioWAP, SIGNAL(clicked()), this, SLOT(OnModeChange()));
    connect(ui->radioClient, SIGNAL(clicked()), this, SLOT(OnModeChange()));
    connect(ui->radioDisabled, SIGNAL(clicked()), this, SLOT(OnModeChange()));
    connect(ui->btnRefresh, SIGNAL(clicked()), this, SLOT(OnBtnRefresh()));
    connect(ui->btnApply, SIGNAL(clicked()), this, SLOT(OnBtnApply()));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(OnBtnClose()));
    connect(ui->lstSSIDs, SIGNAL(currentRowChanged(int)), this, SLOT(OnNetListSelChange(int)));
    for (QLineEdit* field : {ui->edtStaticIp, ui->edtNetmask, ui->edtDhcpBase})
        connect(field, SIGNAL(textChanged(QString)), this, SLOT(OnValidateIp(QString)));
}

WiFiDlg::~WiFiDlg()
{
    delete ui;
}

void WiFiDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    mRemote = connect(SysSettings::GetInstance(), &SysSettings::RemoteWiFiSettings, this, &WiFiDlg::OnRemoteSettings,
                      Qt::QueuedConnection);
    // Back from the box that refused the form, the operator's entries stay
    // for correction; back from Help or the undo history they stay too.
    if (!mKeepForm && !IsComingBack())
        LoadSettings(SysSettings::GetInstance()->WiFiSettings());
    mKeepForm = false;
}

void WiFiDlg::hideEvent(QHideEvent* event)
{
    disconnect(mRemote);
    VexaDlgBase::hideEvent(event);
}

void WiFiDlg::ShowAutomaticAccessPoint()
{
    ui->edtWAP_SSID->setText(cAutomatic);
    ui->edtWAPPassword->setEchoMode(QLineEdit::Normal);
    ui->edtWAPPassword->setText(cAutomatic);
}

void WiFiDlg::LoadSettings(const T_WiFiParams& settings)
{
    ShowAutomaticAccessPoint();
    for (QLineEdit* field : {ui->edtDhcpBase, ui->edtSSID, ui->edtPassword, ui->edtStaticIp, ui->edtNetmask})
        field->clear();
    ui->edtPassword->setPlaceholderText(QString());
    ui->edtChannel->setValue(ui->edtChannel->minimum());
    switch (settings.Mode) {
    case eWiFiOff:
        ui->radioDisabled->setChecked(true);
        break;
    case eWiFiAccessPoint:
        ui->radioWAP->setChecked(true);
        ui->edtWAP_SSID->setText(settings.Ssid);
        ui->edtWAPPassword->setEchoMode(QLineEdit::Password);
        ui->edtWAPPassword->setText(settings.Password);
        ui->edtDhcpBase->setText(settings.StaticIp);
        ui->edtChannel->setValue(settings.Channel);
        break;
    case eWiFiClient:
        ui->radioClient->setChecked(true);
        ui->edtSSID->setText(settings.Ssid);
        // The stored key stays out of the form; the field says one is set
        // and, left empty, keeps it.
        if (!settings.Password.isEmpty())
            ui->edtPassword->setPlaceholderText(tr("<password stored>"));
        ui->edtStaticIp->setText(settings.StaticIp);
        ui->edtNetmask->setText(settings.Netmask);
        break;
    default:
        break;
    }
    OnModeChange();
}

void WiFiDlg::OnModeChange()
{
    if (ui->radioDisabled->isChecked())
        ui->stkPages->setCurrentIndex(ePageDisabled);
    else if (ui->radioWAP->isChecked())
        ui->stkPages->setCurrentIndex(ePageAccessPoint);
    else if (ui->radioClient->isChecked())
        ui->stkPages->setCurrentIndex(ePageClient);
}

QStringList WiFiDlg::ScannedNetworks(const QByteArray& output)
{
    QStringList names;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(cEssidMark) || line.size() <= cEssidPrefixLength)
            continue;
        // Names are data: kept as the scan wrote them, never interpreted.
        const QString name = line.mid(cEssidPrefixLength).chopped(1);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

void WiFiDlg::OnBtnRefresh()
{
    ui->lstSSIDs->Clear();
    QByteArray output;
    {
        gGuiNavigator.SetBusy(true);
        const auto idle = qScopeGuard([] { gGuiNavigator.SetBusy(false); });
        // The program gets its arguments as a list and its output comes
        // straight back: no shell, no script, no file in between.
        Platform::Get().ExecuteOutput(E_HostAction::WiFi, cScanProgram, cScanArguments, &output);
    }
    for (const QString& name : ScannedNetworks(output)) {
        auto* item = new QListWidgetItem(name, ui->lstSSIDs);
        item->setSizeHint(QSize(0, cNetworkRowHeight));
    }
}

void WiFiDlg::OnNetListSelChange(int row)
{
    if (const QListWidgetItem* item = row >= 0 ? ui->lstSSIDs->item(row) : nullptr)
        ui->edtSSID->setText(item->text());
}

void WiFiDlg::OnValidateIp(QString text)
{
    auto* field = qobject_cast<QLineEdit*>(sender());
    if (!field || text.isEmpty())
        return;
    const QSignalBlocker blocker(field);
    field->setStyleSheet(Network::IsValidIp(text) ? QStringLiteral("color:white") : QStringLiteral("color:crimson"));
}

T_WiFiParams WiFiDlg::FormRecord() const
{
    T_WiFiParams record;
    if (ui->radioWAP->isChecked()) {
        // The console chooses the access point's name, password, address
        // and channel itself.
        record.Mode = eWiFiAccessPoint;
    } else if (ui->radioClient->isChecked()) {
        record.Mode = eWiFiClient;
        record.Ssid = ui->edtSSID->text();
        record.Password = ui->edtPassword->text();
        record.StaticIp = ui->edtStaticIp->text();
        record.Netmask = ui->edtNetmask->text();
        // The stored key belongs to the stored network: it is kept for that
        // network only, since a key for another name would never connect.
        const T_WiFiParams& stored = SysSettings::GetInstance()->StoredWiFi();
        if (record.Password.isEmpty() && stored.Mode == eWiFiClient && stored.Ssid == record.Ssid)
            record.Password = stored.Password;
    } else {
        record.Mode = eWiFiOff;
    }
    return record;
}

void WiFiDlg::OnBtnApply()
{
    T_WiFiParams record = FormRecord();
    if (record.Mode != eWiFiAccessPoint)
        ShowAutomaticAccessPoint();
    SysSettings* settings = SysSettings::GetInstance();
    if (!settings->ApplyWiFi(record, true)) {
        mKeepForm = true;
        gGuiNavigator.Error(tr("WiFi Settings Error"), tr("Incorrect WiFi settings entered."));
        return;
    }
    // With another console's show open they went to that console.
    if (gRemoteShowNode.isEmpty())
        settings->NoteOperatorChange(SysSettings::eWiFiSettings);
    emit gGuiNavigator.GoBack();
}

void WiFiDlg::OnBtnClose()
{
    emit gGuiNavigator.GoBack();
}

void WiFiDlg::OnRemoteSettings(QStringList settings)
{
    // What the lines leave out of the mode and channel stays as this
    // console has it.
    const T_WiFiParams& stored = SysSettings::GetInstance()->StoredWiFi();
    T_WiFiParams record;
    record.Mode = stored.Mode;
    record.Channel = stored.Channel;
    for (const QString& line : qAsConst(settings)) {
        const QStringList parts = line.split(cLineSeparator);
        if (parts.size() != 2)
            continue;
        const QString& key = parts.at(0);
        const QString& value = parts.at(1);
        if (key == QLatin1String("Mode"))
            record.Mode = value.toInt();
        else if (key == QLatin1String("SSID"))
            record.Ssid = value;
        else if (key == QLatin1String("Password"))
            record.Password = value;
        else if (key == QLatin1String("StaticIp"))
            record.StaticIp = value;
        else if (key == QLatin1String("Netmask"))
            record.Netmask = value;
        else if (key == QLatin1String("Channel"))
            record.Channel = BYTE(value.toInt());
    }
    LoadSettings(record);
}

void WiFiDlg::OnSoftBtn1()
{
    OnBtnApply();
}

void WiFiDlg::OnSoftBtn2() {}

void WiFiDlg::OnSoftBtn3()
{
    OnBtnClose();
}
