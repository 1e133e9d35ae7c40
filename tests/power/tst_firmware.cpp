#include "FirmwareUpdate.h"
#include "HostJournal.h"
#include "HwApi.h"
#include "OrvDevice.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

// The firmware update: only a signed archive with a harmless name is
// unpacked, in a private folder of its own, and its script is started
// through the platform layer (recorded in the host build).
class FirmwareTest : public QObject
{
    Q_OBJECT

private:
    QString mDir;

    static bool Openssl(const QStringList& arguments)
    {
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start("openssl", arguments);
        return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
               openssl.exitCode() == 0;
    }

    static void Write(const QString& path, const QByteArray& contents)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void SetSetting(const char* key, const QString& value)
    {
        QSettings settings(IniFilePath(), QSettings::IniFormat);
        if (value.isEmpty())
            settings.remove(QString("Settings/") + key);
        else
            settings.setValue(QString("Settings/") + key, value);
    }

    static QStringList UpdateFolders()
    {
        return QDir(QDir::tempPath()).entryList({"tessra-update-*"}, QDir::Dirs);
    }

    // An archive beside the stick's other files, signed as asked.
    QString MakeArchive(const QString& name, const QString& signing)
    {
        const QString archive = mDir + "/" + name;
        Write(archive, QByteArray("PK\x03\x04 an update for ") + name.toUtf8());
        if (signing == "good" || signing == "tampered")
            Openssl({"dgst", "-sha256", "-sign", mDir + "/key.pem", "-out", archive + ".sig", archive});
        else if (signing == "other key")
            Openssl({"dgst", "-sha256", "-sign", mDir + "/other.pem", "-out", archive + ".sig", archive});
        else if (signing == "garbage")
            Write(archive + ".sig", "not a signature");
        if (signing == "tampered")
            Write(archive, QByteArray("PK\x03\x04 something else"));
        return archive;
    }

private slots:
    void initTestCase()
    {
        mDir = QDir::tempPath() + "/stick";
        QVERIFY(QDir().mkpath(mDir));
        QVERIFY(Openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", mDir + "/key.pem"}));
        QVERIFY(Openssl({"ec", "-in", mDir + "/key.pem", "-pubout", "-out", mDir + "/key.pub.pem"}));
        QVERIFY(Openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", mDir + "/other.pem"}));
    }

    void init()
    {
        HostJournal::Instance().Clear();
        SetSetting(FirmwareUpdate::cPublicKeyKey, mDir + "/key.pub.pem");
        SetSetting(FirmwareUpdate::cPassPhraseKey, QString());
    }

    void cleanup() { gHwApi.Resume(); }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("signing");
        QTest::addColumn<QString>("message");
        const QString badName = "may hold only letters, digits";
        QTest::newRow("blank in the name") << "fw update.zip" << "good" << badName;
        QTest::newRow("quote in the name") << "fw';reboot;'.zip" << "good" << badName;
        QTest::newRow("command in the name") << "$(reboot).zip" << "good" << badName;
        QTest::newRow("option as name") << "-rf.zip" << "good" << badName;
        QTest::newRow("missing archive") << "absent.zip" << "none" << "cannot be read";
        QTest::newRow("unsigned") << "fw-1.0.zip" << "none" << "fw-1.0.zip is not signed (fw-1.0.zip.sig is missing)";
        QTest::newRow("signed with another key") << "fw-1.1.zip" << "other key" << "signature of fw-1.1.zip does not match";
        QTest::newRow("changed after signing") << "fw-1.2.zip" << "tampered" << "signature of fw-1.2.zip does not match";
        QTest::newRow("signature of garbage") << "fw-1.3.zip" << "garbage" << "does not match";
    }

    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, signing);
        QFETCH(QString, message);
        const QString archive = name == "absent.zip" ? mDir + "/absent.zip" : MakeArchive(name, signing);
        QVERIFY(!gHwApi.UpdateFirmware(archive));
        QVERIFY2(gHwApi.FirmwareError().startsWith("Firmware update refused: "), qPrintable(gHwApi.FirmwareError()));
        QVERIFY2(gHwApi.FirmwareError().contains(message), qPrintable(gHwApi.FirmwareError()));
        // Nothing ran, nothing was left behind, the boards keep running.
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QVERIFY(UpdateFolders().isEmpty());
        QVERIFY(!gKz4.mSuspended);
    }

    void missingKeyRefuses()
    {
        const QString archive = MakeArchive("fw-2.0.zip", "good");
        SetSetting(FirmwareUpdate::cPublicKeyKey, QString());  // the default: no key installed
        QCOMPARE(FirmwareUpdate::PublicKeyPath(), DataPath() + "firmware_key.pem");
        QVERIFY(!gHwApi.UpdateFirmware(archive));
        QVERIFY(gHwApi.FirmwareError().contains("the key to check its signature is missing"));
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
    }

    void signedArchiveStartsTheUpdate_data()
    {
        QTest::addColumn<QString>("passPhrase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default pass phrase") << QString() << FirmwareUpdate::cDefaultPassPhrase;
        QTest::newRow("pass phrase from the settings") << "Other-Phrase" << "Other-Phrase";
    }

    void signedArchiveStartsTheUpdate()
    {
        QFETCH(QString, passPhrase);
        QFETCH(QString, expected);
        SetSetting(FirmwareUpdate::cPassPhraseKey, passPhrase);
        const QString archive = MakeArchive("Valmora_3.5.12900.img", "good");
        QVERIFY2(gHwApi.UpdateFirmware(archive), qPrintable(gHwApi.FirmwareError()));
        QVERIFY(gHwApi.FirmwareError().isEmpty());
        QVERIFY(gKz4.mSuspended);  // the boards rest while the update runs

        const QString folder = gHwApi.FirmwareFolder();
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(folder.startsWith(QDir::tempPath() + "/tessra-update-"));
        QCOMPARE(QFileInfo(folder).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(Read(folder + "/firmware.zip"), Read(archive));
        QCOMPARE(Read(folder + "/pass"), expected.toUtf8());
        QCOMPARE(QFileInfo(folder + "/pass").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());

        const QList<T_HostRequest> entries = HostJournal::Instance().Entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].action, E_HostAction::Firmware);
        QCOMPARE(entries[0].program, QStringLiteral("/bin/sh"));
        QCOMPARE(entries[0].arguments, QStringList{folder + "/update_extract.sh"});
        const QString script = QString::fromUtf8(Read(folder + "/update_extract.sh"));
        QVERIFY(script.startsWith("#!/bin/sh\n"));
        QVERIFY(script.contains("unzip firmware.zip"));
        QVERIFY(script.contains("./update.sh | tee update.log"));
        QVERIFY(!script.contains("Valmora"));
        QVERIFY(!script.contains(expected));
        QVERIFY(QFileInfo(folder + "/update_extract.sh").isExecutable());

        // A second update gets a fresh folder of its own.
        gHwApi.Resume();
        QVERIFY(gHwApi.UpdateFirmware(archive));
        QVERIFY(gHwApi.FirmwareFolder() != folder);
        QDir(folder).removeRecursively();
        QDir(gHwApi.FirmwareFolder()).removeRecursively();
    }

    void acceptableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Valmora_3.5.12900.img" << true;
        QTest::newRow("dash") << "fw-1.zip" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hidden") << ".update.zip" << false;
        QTest::newRow("newline") << "fw\n.zip" << false;
        QTest::newRow("umlaut") << QString::fromUtf8("f\xc3\xbcr.zip") << false;
        QTest::newRow("star") << "fw*.zip" << false;
    }

    void acceptableNames()
    {
        QFETCH(QString, name);
        QTEST(FirmwareUpdate::IsAcceptableName(name), "accepted");
    }
};

TESSRA_TEST_MAIN(FirmwareTest)
#include "tst_firmware.moc"
