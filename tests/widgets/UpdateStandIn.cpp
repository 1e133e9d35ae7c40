/*
 * Makes a small archive, signs it with a newly generated key and lets the console's update page
 * run it as a short shell script. Run puts the public key's path in the settings and the script in
 * mScript, then installs this object as the platform and opens the page. Opening the page leads to
 * StartWatched, which launches mScript, so the script must be composed before the navigation.
 */
#include "UpdateStandIn.h"
#include "FreshIni.h"

#include "FirmwareUpdate.h"
#include "FwUpdateDlg.h"
#include "GuiNavigator.h"
#include "Paths.h"
#include "RepeatingTimer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace
{
const int cFastPollMs = 50;

// Blocks for up to 60 seconds. A program that cannot be started, a timeout, a crash and a nonzero
// exit code all give false.
bool Openssl(const QStringList& arguments)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}
} // namespace

bool UpdateStandIn::Run(int seconds, int exitCode, QString* why)
{
    const QString keys = QDir::tempPath() + QStringLiteral("/update-keys");
    const QString stick = PartnerUsbPath();
    const QString archive = stick + QStringLiteral("/valmora_v3.12.img");
    QDir().mkpath(keys);
    QDir().mkpath(stick);
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("PK\x03\x04 a stand-in update") <= 0) {
        *why = QStringLiteral("cannot write ") + archive;
        return false;
    }
    // Closing flushes the buffered bytes, so that openssl signs the complete archive.
    file.close();
    // Each command needs the file of the one before: private key, its public half, then the
    // signature beside the archive. The first failure skips the rest.
    if (!Openssl({QStringLiteral("ecparam"), QStringLiteral("-name"), QStringLiteral("prime256v1"),
                  QStringLiteral("-genkey"), QStringLiteral("-noout"), QStringLiteral("-out"), keys + "/sign.pem"}) ||
        !Openssl({QStringLiteral("ec"), QStringLiteral("-in"), keys + "/sign.pem", QStringLiteral("-pubout"),
                  QStringLiteral("-out"), keys + "/key.pem"}) ||
        !Openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), keys + "/sign.pem",
                  QStringLiteral("-out"), archive + ".sig", archive})) {
        *why = QStringLiteral("openssl could not sign the stand-in update");
        return false;
    }
    FreshSettings settings(IniFilePath());
    settings.setValue(QStringLiteral("Settings/") + QLatin1String(FirmwareUpdate::cPublicKeyKey), keys + "/key.pem");
    settings.sync();

    // With seconds 3 and exitCode 1 it writes the first line, sleeps 3 seconds, writes the second
    // and exits with 1. Each echo overwrites progress.log, so the file holds one line at a time.
    mScript = QStringLiteral("echo 'Writing the surface firmware (step 2 of 3)' > progress.log; sleep %1; "
                             "echo 'Firmware written.' > progress.log; exit %2")
                  .arg(seconds)
                  .arg(exitCode);
    Platform::SetInstance(this);
    if (auto* page = qobject_cast<FwUpdateDlg*>(gGuiNavigator.GetPage(eFwUpdatePage)))
        page->SetPollTimer(new RepeatingTimer(cFastPollMs));
    FwUpdateDlg::SetFile(archive);
    gGuiNavigator.GotoPage(eFwUpdatePage);
    // The update has started (the page starts it as it comes on screen).
    // The built-in platform comes back at once: the device threads wait on
    // its port table, and the console's shutdown wakes them through it.
    Platform::SetInstance(nullptr);
    // A false from here leaves why untouched, so the caller supplies its own text.
    return gGuiNavigator.CurrentPageId() == eFwUpdatePage;
}

QProcess* UpdateStandIn::StartWatched(E_HostAction action, const QString& program, const QStringList& arguments)
{
    Q_UNUSED(action);
    Q_UNUSED(program);
    auto* process = new QProcess;
    // The script's relative progress.log lands in the folder of the first argument.
    process->setWorkingDirectory(QFileInfo(arguments.value(0)).path());
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), mScript});
    // The process has no parent: a started one passes to the caller, a failed one is deleted here.
    if (process->waitForStarted())
        return process;
    delete process;
    return nullptr;
}
