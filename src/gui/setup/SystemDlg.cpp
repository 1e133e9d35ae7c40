/*
 * Shows the console's network, backlight and library-update state and hands what the operator
 * changes to Network, SysSettings or, while another console's show is open, to that console. Each
 * show event may refill the form through Reload, then starts a timer whose OnRefresh keeps the
 * lease fields and the import button current until the page is hidden. mRefreshAll carries one bit
 * from a slot to the next show event: a slot that opens a box or sub-page clears it first, so the
 * typed values are kept once. mShownNode names the console whose settings the form holds, and
 * OnNetApply refuses to act unless it equals gRemoteShowNode. mChanged collects changes that
 * hideEvent saves in one go.
 */
#include "SystemDlg.h"

#include "GuiNavigator.h"
#include "LogMsg.h"
#include "NetParams.h"
#include "Network.h"
#include "Paths.h"
#include "PinEntryDlg.h"
#include "Platform.h"
#include "RemoteCodec.h"
#include "RemoteNode.h"
#include "RepeatingTimer.h"
#include "SysSettings.h"
#include "Types.h"
#include "VexaProtocol.h"
#include "VirtKbd.h"
#include "VirtKbdField.h"
#include "ui_SystemDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalBlocker>

namespace
{
// Name and suffix make up the plain file name and the search pattern; the regular expression in
// UpdateVersion spells out the same parts, so all of them have to change together.
const QString cUpdateName = QStringLiteral("fixturesUpdate");
const QString cUpdateSuffix = QStringLiteral(".dbe");
const QString cRemoteSeparator = QStringLiteral(":::");

// The version of a versioned update name, -1 for the plain one or a name
// whose version is no number.
int UpdateVersion(const QString& name)
{
    // Anchored at both ends and built once, on first use. "fixturesUpdate_v12.dbe" gives 12;
    // "fixturesUpdate_v.dbe" and "fixturesUpdate_v2.dbe.bak" give -1.
    static const QRegularExpression cVersion(QStringLiteral("^fixturesUpdate_v([0-9]+)\\.dbe$"));
    const QRegularExpressionMatch match = cVersion.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
} // namespace

SystemDlg::SystemDlg(QWidget* parent)
    : VexaDlgBase(eSystemPage, parent)
    , ui(new Ui_SystemDlg)
{
    // Creates the widgets, so it has to run before anything below touches ui.
    ui->setupUi(this);
    setObjectName(QStringLiteral("SystemDlg"));
    ui->btnLanguage->setIcon(QIcon(QStringLiteral(":/images/language")));
    ui->btnImpLib->setIcon(QIcon(QStringLiteral(":/images/import-fixtures")));
    ui->btnWiFi->setIcon(QIcon(QStringLiteral(":/images/wifi")));
    ui->btnService->setIcon(QIcon(QStringLiteral(":/images/settings")));
    ui->btnWiFi->hide();
    ui->lblWiFi->hide();
    ui->stkNetwork->setCurrentIndex(0);
    EnableTouch();

    // The radio buttons are connected by clicked, which setChecked does not emit. Code that sets
    // them must call SetStaticEnabled itself, as Reload does.
    connect(ui->radioDhcp, &QRadioButton::clicked, this, &SystemDlg::OnDhcpChange);
    connect(ui->radioStatic, &QRadioButton::clicked, this, &SystemDlg::OnDhcpChange);
    connect(ui->btnApply, &QPushButton::clicked, this, &SystemDlg::OnNetApply);
    connect(ui->btnAbout, &QPushButton::clicked, this, &SystemDlg::OnBtnAbout);
    connect(ui->btnFwUpdate, &QPushButton::clicked, this, &SystemDlg::OnBtnFirmware);
    connect(ui->sldrBacklight, &QSlider::valueChanged, this, &SystemDlg::OnBacklight);
    connect(ui->btnService, &QPushButton::clicked, this, &SystemDlg::OnBtnService);
    connect(ui->btnImpLib, &QPushButton::clicked, this, &SystemDlg::OnImportLib);
    connect(ui->btnLanguage, &QPushButton::clicked, this, &SystemDlg::OnBtnLanguage);
    connect(ui->btnReload, &QPushButton::clicked, this, &SystemDlg::OnBtnReload);
    // A keyboard's combination; a window shortcut of this page, so only
    // while the page is on screen.
    mDebugConsole = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Shift+Backspace")), this);
    connect(mDebugConsole, &QShortcut::activated, this, &SystemDlg::OnDebugConsole);

    mRefresh = new RepeatingTimer(cRefreshMs, this);
    connect(mRefresh, &RepeatingTimer::Timeout, this, &SystemDlg::OnRefresh);
    VirtKbdField::Attach({ui->editAddressS, ui->editNetmaskS, ui->edtNetName});
    ui->edtNetName->setMaxLength(T_NetParams::cMaxNetNameLength);
}

SystemDlg::~SystemDlg()
{
    // The handle may be empty or already disconnected, as after hideEvent; disconnecting it again
    // has no effect.
    disconnect(mRemoteSettings);
    delete ui;
}

void SystemDlg::SetRefreshTimer(RepeatingTimer* timer)
{
    RepeatingTimer::Replace(mRefresh, timer, this, &SystemDlg::OnRefresh);
}

void SystemDlg::SetProtocol(VexaProtocol* protocol)
{
    mProtocol = protocol;
}

void SystemDlg::SetStaticEnabled(bool enabled)
{
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // labels and edit fields.
    for (QWidget* widget : {static_cast<QWidget*>(ui->lblAddressS), static_cast<QWidget*>(ui->lblNetmaskS),
                            static_cast<QWidget*>(ui->editAddressS), static_cast<QWidget*>(ui->editNetmaskS)})
        widget->setEnabled(enabled);
}

// Fills the form from this console's own settings and drops whatever was typed. Only showEvent
// calls it, when no slot has asked for the entries to be kept.
void SystemDlg::Reload()
{
    mChanged = false;
    // The form now holds this console's values. If another console's show is open, Apply is
    // refused from here until OnRemoteSettings has filled the form.
    mShownNode.clear();
    {
        // Without the blocker setValue would run OnBacklight, which marks the settings as changed
        // and writes the value straight back.
        const QSignalBlocker blocker(ui->sldrBacklight);
        ui->sldrBacklight->setValue(SysSettings::GetInstance()->Backlight());
    }
    ui->btnWiFi->setEnabled(false);
    ui->lblWiFi->setEnabled(false);
    ui->lineOptional->hide();
    ui->lblInstruction->hide();
    ui->btnReload->hide();
    ui->btnTime->setEnabled(false);
    ui->btnTime->setText(QString());
    ui->btnService->setEnabled(true);
    ui->grpBacklight->setEnabled(true);
    ui->stkNetwork->setCurrentIndex(0);
    const T_NetParams& params = Network::GetInstance()->Params();
    ui->radioDhcp->setChecked(params.IsDhcp);
    ui->radioStatic->setChecked(!params.IsDhcp);
    // In DHCP mode the static fields keep the last static values.
    if (!params.IsDhcp) {
        ui->editAddressS->setText(params.Address);
        ui->editNetmaskS->setText(params.Netmask);
    }
    // Emptied in both modes; with DHCP the OnRefresh call later in showEvent fills them again.
    ui->editAddressD->clear();
    ui->editNetmaskD->clear();
    ui->edtNetName->setText(params.NetName);
    SetStaticEnabled(!params.IsDhcp);
    ui->btnApply->setEnabled(true);
}

void SystemDlg::showEvent(QShowEvent* event)
{
    // Dropping the old connection first keeps a second show event without a hide between from
    // delivering each answer twice.
    disconnect(mRemoteSettings);
    // Queued, so the slot runs from the event loop and not inside the emitting call. An answer
    // emitted during this show event is therefore applied after Reload and not overwritten by it.
    mRemoteSettings = connect(SysSettings::GetInstance(), &SysSettings::RemoteNetSettings, this,
                              &SystemDlg::OnRemoteSettings, Qt::QueuedConnection);
    if (mRefreshAll && !IsComingBack())
        Reload();
    // The flag holds for one show only; the next one reloads unless a slot clears it again.
    mRefreshAll = true;
    mRefresh->Start();
    // Called at once so the page does not show stale fields for the first 1000 ms.
    OnRefresh();
    VexaDlgBase::showEvent(event);
}

void SystemDlg::hideEvent(QHideEvent* event)
{
    disconnect(mRemoteSettings);
    mRefresh->Stop();
    // Saving waits for the page to hide, so dragging the slider does not write the settings at
    // each step. The flag stays set until Reload clears it.
    if (mChanged)
        SysSettings::GetInstance()->SaveSettings();
    VexaDlgBase::hideEvent(event);
}

QString SystemDlg::BestLibraryUpdate(const QStringList& names)
{
    QString best;
    // Starts below the plain name's -1, so that name can win when it stands alone. For the plain
    // name, _v2 and _v10 the best version goes from -2 to -1, 2 and 10.
    int bestVersion = -2;
    for (const QString& name : names) {
        const bool plain = name == cUpdateName + cUpdateSuffix;
        const int version = UpdateVersion(name);
        // UpdateVersion gives -1 both for the plain name and for unusable ones; the exact
        // comparison tells them apart.
        if (!plain && version < 0)
            continue;
        // Versions are compared as numbers, so 10 beats 2 whatever order the names come in. Of
        // equal versions, such as _v2 and _v02, the first listed stays.
        if (version > bestVersion) {
            best = name;
            bestVersion = version;
        }
    }
    return best;
}

QString SystemDlg::LibraryUpdateOnStick()
{
    // The stick's directory is tested first; without it the partner directory is not searched.
    if (!QFileInfo(UsbPath()).isDir())
        return QString();
    const QDir partner(PartnerUsbPath());
    // The wildcard is wider than the accepted names: "fixturesUpdate_vNew.dbe" is listed here and
    // dropped by BestLibraryUpdate.
    const QStringList names = partner.entryList({cUpdateName + cUpdateSuffix, cUpdateName + QStringLiteral("_v*") +
                                                 cUpdateSuffix},
                                                QDir::Files);
    const QString best = BestLibraryUpdate(names);
    return best.isEmpty() ? QString() : partner.filePath(best);
}

void SystemDlg::OnRefresh()
{
    // Only the DHCP fields are rewritten on the timer, since a lease can change while the page is
    // open. The static fields are left alone, so typing is not overwritten.
    if (ui->radioDhcp->isChecked()) {
        const T_NetParams& params = Network::GetInstance()->Params();
        ui->editAddressD->setText(params.Address);
        ui->editNetmaskD->setText(params.Netmask);
    }
    const bool update = !LibraryUpdateOnStick().isEmpty();
    ui->btnImpLib->setEnabled(update);
    ui->lblFxtImport->setEnabled(update);
}

void SystemDlg::OnDhcpChange()
{
    SetStaticEnabled(!ui->radioDhcp->isChecked());
}

// Collects the form into fresh parameters and checks the addresses, then the name, then whose
// settings are shown. Only when all three pass do the values leave the page, either to the other
// console or to this one's Network, never to both.
void SystemDlg::OnNetApply()
{
    T_NetParams params;
    params.IsDhcp = ui->radioDhcp->isChecked();
    params.NetName = ui->edtNetName->text();
    if (!params.IsDhcp) {
        params.Address = ui->editAddressS->text();
        params.Netmask = ui->editNetmaskS->text();
    }
    const bool addressesOk = params.IsDhcp || (!params.Address.isEmpty() && !params.Netmask.isEmpty() &&
                                               Network::IsValidIp(params.Address) &&
                                               Network::IsValidIp(params.Netmask));
    if (!addressesOk || !Network::ValidateNetParams(params)) {
        // Cleared before the box opens, so a show event that follows it does not run Reload and
        // wipe the entries the operator has to correct. The other refusals below do the same.
        mRefreshAll = false;
        gGuiNavigator.Error(tr("Invalid Static IP Address or Netmask"),
                            tr("Changes have not been applied.<p>Static IP address and netmask must be in<br>"
                               "nnn.nnn.nnn.nnn format, and each number must<br>be in [0-255] range."));
        return;
    }
    // The name is a field of remote show paths and of protocol messages.
    if (params.NetName.contains(cRemoteSeparator) || params.NetName.contains(QLatin1Char('\n')) ||
        params.NetName.contains(QLatin1Char('\r'))) {
        mRefreshAll = false;
        gGuiNavigator.Error(tr("Invalid Network Name"),
                            tr("Changes have not been applied.<p>The network name may not hold \":::\" or a line "
                               "break."));
        return;
    }
    if (mShownNode != gRemoteShowNode) {
        // The form holds another console's settings than those of the
        // console whose show is open (this one's, before that console has
        // answered, or those of a console whose show is no longer open):
        // applied anywhere they could take a console's address twice.
        mRefreshAll = false;
        gGuiNavigator.Error(tr("Network Settings"),
                            tr("Changes have not been applied.<p>The page does not show the network settings of "
                               "the console<br>whose show is open."));
        return;
    }
    if (!gRemoteShowNode.isEmpty()) {
        // The page shows the settings of the console whose show is open:
        // they go to that console, which checks them before it takes them.
        // This console's own network stays as it is.
        VirtKbd::Hide();
        VexaProtocol* protocol = mProtocol ? mProtocol : VexaProtocol::GetInstance();
        protocol->SendNetwork(gRemoteShowNode, RemoteCodec::NetworkPayload(params));
        return;
    }
    if (!params.IsDhcp) {
        // A static address replaces the lease, so the old lease values are not left on display.
        ui->editAddressD->clear();
        ui->editNetmaskD->clear();
        VirtKbd::Hide();
    }
    SysSettings::GetInstance()->NoteOperatorChange(SysSettings::eNetworkSettings);
    Network::GetInstance()->Reconfigure(params);
}

void SystemDlg::OnNetChange()
{
    mChanged = true;
}

void SystemDlg::OnBtnAbout()
{
    mRefreshAll = false;
    gGuiNavigator.GotoPage(eAboutPage);
}

void SystemDlg::OnBtnFirmware()
{
    mRefreshAll = false;
    emit actionReq(eActionFirmwareUpdate);
}

void SystemDlg::OnBacklight(int percent)
{
    // The new level takes effect at each slider step; the flag leaves the saving to hideEvent.
    mChanged = true;
    SysSettings::GetInstance()->SetBacklight(BYTE(percent));
}

void SystemDlg::OnBtnService()
{
    if (!gPinEntryDlg)
        return;
    mRefreshAll = false;
    // The PIN page has to be current before GetPin asks for the code, whose result decides below
    // between the service page and the way back.
    gGuiNavigator.GotoPage(ePinEntryPage);
    const QString code = gPinEntryDlg->GetPin(false);
    if (!code.isEmpty() && SysSettings::CheckServiceCode(code)) {
        // Above the PIN page: going back from the service page skips it.
        gGuiNavigator.GotoPage(eServicePage);
        return;
    }
    emit gGuiNavigator.GoBack();
    // An empty code means none was entered: the page goes back without a message. Only a code that
    // was entered and failed the check is reported.
    if (!code.isEmpty())
        gGuiNavigator.Error(tr("Service Access"), tr("Incorrect PIN entered."));
}

void SystemDlg::OnImportLib()
{
    const QString source = LibraryUpdateOnStick();
    // Looked up afresh, because the stick may have been pulled since the last refresh enabled the
    // button.
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    const QString destination = FixtureUpdatePath();
    // Copied beside the pending update and renamed over it: a copy that
    // fails keeps the update that was pending.
    const QString part = destination + QStringLiteral(".part");
    gGuiNavigator.SetBusy(true);
    // QFile::copy does not overwrite, so a part file left by an earlier attempt would make this
    // copy fail.
    QFile::remove(part);
    bool copied = QFile::copy(source, part);
    if (copied) {
        // QFile::rename refuses an existing target, so the pending update goes first, and only
        // once the new copy is complete.
        QFile::remove(destination);
        copied = QFile::rename(part, destination);
    }
    if (!copied)
        QFile::remove(part);
    // The busy state ends before either box below asks for the operator's attention.
    gGuiNavigator.ClearBusy();
    mRefreshAll = false;
    if (!copied) {
        gGuiNavigator.Error(tr("Fixture Library Import"), tr("Importing of the fixture library was not successful."));
        return;
    }
    if (gGuiNavigator.Question(tr("Fixture Library Import"),
                               tr("Import successful.<br>The new fixture library will activate after next "
                                  "reboot.<br>Do you want to reboot now?")) == eMsgYesOk)
        emit actionReq(eActionReboot);
}

void SystemDlg::OnBtnLanguage()
{
    mRefreshAll = false;
    gGuiNavigator.GotoPage(eLanguagePage);
}

void SystemDlg::OnDebugConsole()
{
    // The shortcut already needs the page on screen; this also covers a direct call of the slot.
    if (!isVisible())
        return;
    LogMsg(QStringLiteral("[Debug] Starting debug console"));
    // Switching Num Lock off and then on leaves it on at tty8 whatever its state was before.
    const QString script = QStringLiteral("setsid sh -c 'exec /sbin/getty -L tty8 0 vt100 & <> /dev/tty8 >&0 2>&1'\n"
                                          "setleds -num < /dev/tty8\n"
                                          "setleds +num < /dev/tty8\n");
    // The getty goes on running on tty8 after the script has ended.
    Platform::Get().StartDetached(E_HostAction::StartProgram, QStringLiteral("/bin/bash"),
                                  {QStringLiteral("-c"), script});
}

void SystemDlg::OnRemoteSettings(QStringList settings)
{
    // Answers are this console's own settings while its own show is open.
    mShownNode = gRemoteShowNode;
    for (const QString& line : qAsConst(settings)) {
        const QStringList parts = line.split(QStringLiteral(" = "));
        if (parts.size() != 2)
            continue;
        const QString& key = parts.at(0);
        const QString& value = parts.at(1);
        if (key == QLatin1String("NetName")) {
            ui->edtNetName->setText(value);
        } else if (key == QLatin1String("Backlight")) {
            // The slider shows the announced level without running OnBacklight, which would set
            // this console's own backlight to it.
            const QSignalBlocker blocker(ui->sldrBacklight);
            ui->sldrBacklight->setValue(value.toInt());
        } else if (key == QLatin1String("IsDhcp")) {
            // The address and netmask branches pick their field by the radio button checked at
            // that moment, so the IsDhcp line has to come before those lines in the list.
            if (value == QLatin1String("true"))
                ui->radioDhcp->setChecked(true);
            else
                ui->radioStatic->setChecked(true);
        } else if (key == QLatin1String("Address")) {
            (ui->radioDhcp->isChecked() ? ui->editAddressD : ui->editAddressS)->setText(value);
        } else if (key == QLatin1String("Netmask")) {
            (ui->radioDhcp->isChecked() ? ui->editNetmaskD : ui->editNetmaskS)->setText(value);
        }
    }
}

void SystemDlg::OnBtnReload()
{
    if (gRemoteShowNode.isEmpty())
        return;
    VexaProtocol* protocol = mProtocol ? mProtocol : VexaProtocol::GetInstance();
    // Only sends the request; the form keeps its values until OnRemoteSettings receives settings.
    protocol->RequestNetwork(gRemoteShowNode);
}

void SystemDlg::OnBtnTime() {}

void SystemDlg::OnBtnWiFi()
{
    mRefreshAll = false;
    gGuiNavigator.GotoPage(eWiFiPage);
}

void SystemDlg::OnSoftBtn1()
{
    OnBtnTime();
}

// Going through the button's own slot also clears mRefreshAll, so typed values survive the trip to
// the other page just as with the on-screen button.
void SystemDlg::OnSoftBtn2()
{
    OnBtnAbout();
}

void SystemDlg::OnSoftBtn3()
{
    OnBtnFirmware();
}
