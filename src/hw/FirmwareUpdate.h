#pragma once

#include <QString>

#include <memory>

class QProcess;

// One firmware update from an archive on the USB stick, made safe to start:
// the archive's name is checked, the archive is copied into a fresh private
// folder (mode 0700), the copy is checked against the detached signature
// "<archive>.sig" with the public key named in the console settings, and
// only then is the unpack-and-update script written beside it. The archive's
// name never enters a script; the script is started through the platform
// layer and handed to the caller, who watches it: its exit code is the
// update's, and the update writes progress.log in the private folder.
class FirmwareUpdate
{
public:
    // Settings of group "Settings" in the console settings file.
    static const char* const cPassPhraseKey;   // "FirmwarePassPhrase"
    static const char* const cPublicKeyKey;    // "FirmwarePublicKey"
    static const char* const cDefaultPassPhrase;

    // The pass phrase of the enciphered images inside the archive.
    static QString PassPhrase();
    // The PEM file of the key that signs firmware archives; by default
    // "firmware_key.pem" in the data folder.
    static QString PublicKeyPath();
    // Letters, digits, ".", "_" and "-" only, and not an option or a hidden
    // name.
    static bool IsAcceptableName(const QString& fileName);

    // Checks the archive and sets up the private folder with the verified
    // copy and the script. False, with the reason in why, when the archive
    // is refused; nothing has been run then.
    bool Prepare(const QString& archive, QString* why = nullptr);
    // Starts the prepared script through the platform: *process gets the
    // running script (the caller owns it), or null where the platform only
    // records the start (the host build). False when it did not start; the
    // private folder, pass phrase included, is gone then.
    bool Start(std::unique_ptr<QProcess>* process, QString* why = nullptr);

    QString Folder() const { return mFolder; }
    QString ScriptPath() const;

    // Names inside the private folder.
    static const char* const cArchiveCopy;  // "firmware.zip"
    static const char* const cScriptName;   // "update_extract.sh"
    static const char* const cPassFile;     // "pass"

private:
    // Logs the reason, hands it to why and removes the private folder.
    bool Refuse(const QString& reason, QString* why);
    bool MakeFolder(QString* why);
    bool VerifySignature(const QString& file, const QString& signature, const QString& key);
    bool WritePrivateFile(const QString& name, const QByteArray& contents, bool executable);

    QString mFolder;
};
