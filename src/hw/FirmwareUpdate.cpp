#include "FirmwareUpdate.h"

#include "ConsoleSettingsFile.h"
#include "LogMsg.h"
#include "Paths.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

const char* const FirmwareUpdate::cPassPhraseKey = "FirmwarePassPhrase";
const char* const FirmwareUpdate::cPublicKeyKey = "FirmwarePublicKey";
const char* const FirmwareUpdate::cDefaultPassPhrase = "TebWarmuxOd";
const char* const FirmwareUpdate::cArchiveCopy = "firmware.zip";
const char* const FirmwareUpdate::cScriptName = "update_extract.sh";
const char* const FirmwareUpdate::cPassFile = "pass";

namespace
{
const int cVerifyTimeoutMs = 60000;

QString Setting(const char* key, const QString& fallback)
{
    const ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
    const QString value = settings.value(QStringLiteral("Settings/") + QLatin1String(key)).toString();
    return value.isEmpty() ? fallback : value;
}

// Unpacks the verified copy, deciphers the board images with the pass phrase
// kept in the folder, and runs the archive's own update. The script works
// only on fixed names inside its own folder. The pass phrase reaches the
// deciphering tool through its private file only, never on a command line
// (which every process can read), and the file goes as soon as the images
// are deciphered, or when the script ends early. The update takes the
// script's place (exec), so the exit code the console watches is the
// update's own; it finds its folder, where it writes progress.log, in
// TESSRA_UPDATE_DIR, and its output goes to update.log there.
const char* const cScript = "#!/bin/sh\n"
                            "cd \"$(dirname \"$0\")\" || exit 1\n"
                            "trap 'rm -f pass' EXIT\n"
                            "unzip firmware.zip || exit 1\n"
                            "mcrypt -d Kz4_FIRMWARE*.BIN.nc -f pass -q\n"
                            "mcrypt -d Pelvanor*.bin.nc     -f pass -q\n"
                            "rm -f pass\n"
                            "echo Extraction done.\n"
                            "TESSRA_UPDATE_DIR=\"$(pwd)\"\n"
                            "export TESSRA_UPDATE_DIR\n"
                            "exec ./update.sh >update.log 2>&1\n";
}

QString FirmwareUpdate::PassPhrase()
{
    return Setting(cPassPhraseKey, QString::fromLatin1(cDefaultPassPhrase));
}

QString FirmwareUpdate::PublicKeyPath()
{
    return Setting(cPublicKeyKey, DataPath() + QStringLiteral("firmware_key.pem"));
}

bool FirmwareUpdate::IsAcceptableName(const QString& fileName)
{
    static const QRegularExpression sAllowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return !fileName.startsWith(QLatin1Char('-')) && !fileName.startsWith(QLatin1Char('.')) &&
           sAllowed.match(fileName).hasMatch();
}

QString FirmwareUpdate::ScriptPath() const
{
    return mFolder.isEmpty() ? QString() : mFolder + QLatin1Char('/') + QLatin1String(cScriptName);
}

bool FirmwareUpdate::Refuse(const QString& reason, QString* why)
{
    if (why)
        *why = reason;
    LogMsg(reason);
    if (!mFolder.isEmpty())
        QDir(mFolder).removeRecursively();
    mFolder.clear();
    return false;
}

bool FirmwareUpdate::Prepare(const QString& archive, QString* why)
{
    mFolder.clear();
    const QFileInfo info(archive);
    const QString name = info.fileName();
    if (!IsAcceptableName(name)) {
        return Refuse(QStringLiteral("Firmware update refused: the file name \"%1\" may hold only letters, "
                                     "digits, \".\", \"_\" and \"-\".")
                          .arg(name),
                      why);
    }
    if (!info.isFile() || !info.isReadable())
        return Refuse(QStringLiteral("Firmware update refused: %1 cannot be read.").arg(name), why);
    const QString signature = info.absoluteFilePath() + QStringLiteral(".sig");
    if (!QFileInfo(signature).isFile())
        return Refuse(QStringLiteral("Firmware update refused: %1 is not signed (%2.sig is missing).").arg(name, name),
                      why);
    const QString key = PublicKeyPath();
    if (!QFileInfo(key).isFile())
        return Refuse(
            QStringLiteral("Firmware update refused: the key to check its signature is missing (%1).").arg(key), why);

    if (!MakeFolder(why))
        return false;
    // What is checked is the copy that will be unpacked, so the stick cannot
    // change the archive in between.
    const QString copy = mFolder + QLatin1Char('/') + QLatin1String(cArchiveCopy);
    if (!QFile::copy(info.absoluteFilePath(), copy))
        return Refuse(QStringLiteral("Firmware update failed: %1 could not be copied.").arg(name), why);
    if (!VerifySignature(copy, signature, key))
        return Refuse(QStringLiteral("Firmware update refused: the signature of %1 does not match.").arg(name), why);

    if (!WritePrivateFile(QLatin1String(cPassFile), PassPhrase().toUtf8(), false) ||
        !WritePrivateFile(QLatin1String(cScriptName), QByteArray(cScript), true))
        return Refuse(QStringLiteral("Firmware update failed: the update script could not be written."), why);
    LogMsg(QStringLiteral("Firmware update: %1 verified, unpacking in %2").arg(name, mFolder));
    return true;
}

bool FirmwareUpdate::Start(std::unique_ptr<QProcess>* process, QString* why)
{
    process->reset();
    if (mFolder.isEmpty())
        return false;
    Platform& platform = Platform::Get();
    process->reset(platform.StartWatched(E_HostAction::Firmware, QStringLiteral("/bin/sh"), {ScriptPath()}));
    if (!*process && platform.CarriesOutRequests())
        return Refuse(QStringLiteral("Firmware update failed: the update script did not start."), why);
    return true;
}

bool FirmwareUpdate::MakeFolder(QString* why)
{
    // A fresh folder of its own (made by mkdtemp, mode 0700) instead of a
    // fixed name in the shared temporary folder.
    QString temp = QDir::tempPath();
    if (temp.isEmpty())
        temp = QStringLiteral("/tmp");
    QTemporaryDir folder(temp + QStringLiteral("/tessra-update-XXXXXX"));
    if (!folder.isValid())
        return Refuse(QStringLiteral("Firmware update failed: no private folder could be made in %1.").arg(temp), why);
    folder.setAutoRemove(false);
    mFolder = folder.path();
    return true;
}

bool FirmwareUpdate::VerifySignature(const QString& file, const QString& signature, const QString& key)
{
    // Checking changes nothing on the machine, so it runs in every build.
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"),
                                              QStringLiteral("-verify"), key, QStringLiteral("-signature"),
                                              signature, file});
    if (!openssl.waitForStarted() || !openssl.waitForFinished(cVerifyTimeoutMs)) {
        openssl.kill();
        openssl.waitForFinished();
        LogMsg("Firmware update: the signature check did not run");
        return false;
    }
    const QByteArray output = openssl.readAll().trimmed();
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        LogMsg(QStringLiteral("Firmware update: signature check: %1").arg(QString::fromLocal8Bit(output)));
        return false;
    }
    return true;
}

bool FirmwareUpdate::WritePrivateFile(const QString& name, const QByteArray& contents, bool executable)
{
    QFile file(mFolder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    const bool written = file.setPermissions(permissions) && file.write(contents) == contents.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
