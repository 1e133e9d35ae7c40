/*
 * Drives the console's firmware update from end to end, with archives, keys and signatures made on
 * the spot by openssl and the signing tool. One set of tests hands gHwApi.UpdateFirmware() an
 * archive and then looks at the reason it gives, the journal of recorded requests, the update
 * folders in the temporary directory and whether the boards are suspended. Another set swaps in a
 * platform that really starts programs or never does, or runs the recorded command by hand, to
 * follow the generated script to its end. Settings, journal, platform and boards are shared by the
 * whole process, so init() and cleanup() put part of that state back around each test and the
 * tests undo the rest themselves.
 */
#include "FirmwareUpdate.h"
#include "FreshIni.h"
#include "HostJournal.h"
#include "HostPlatform.h"
#include "HwApi.h"
#include "OrvDevice.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

// The firmware update: only a signed archive with a harmless name is
// unpacked, in a private folder of its own, and its script is started
// through the platform layer (recorded in the host build).
class FirmwareTest : public QObject
{
    Q_OBJECT

private:
    // Nothing empties this folder between tests. A test therefore uses archive names of its own,
    // or removes its subfolder before filling it.
    QString mDir;
    std::unique_ptr<QProcess> mProcess;  // what an update handed on

    // A platform that carries requests out, on which programs never start.
    class NoStartPlatform : public HostPlatform
    {
    public:
        // No process together with CarriesOutRequests() being true is what
        // updateThatDoesNotStartGivesTheBoardsBack() expects to be reported as a failure. A
        // missing process alone is no failure: signedArchiveStartsTheUpdate() expects success
        // without one.
        QProcess* StartWatched(E_HostAction, const QString&, const QStringList&) override { return nullptr; }
        bool CarriesOutRequests() const override { return true; }
    };

    // A platform that starts the programs it is asked to, as the board's
    // does, with the deciphering tool on the way noted.
    class RunningPlatform : public HostPlatform
    {
    public:
        QProcess* StartWatched(E_HostAction, const QString& program, const QStringList& arguments) override
        {
            // On success the process passes to the caller, and in these tests it ends up in
            // mProcess. On failure it is deleted here, so null is all the caller gets.
            auto* process = new QProcess;
            process->setProcessEnvironment(environment);
            process->start(program, arguments);
            // start() returns before it is known whether the program runs, so a program that
            // cannot be started shows only after this wait.
            if (process->waitForStarted())
                return process;
            delete process;
            return nullptr;
        }
        bool CarriesOutRequests() const override { return true; }

        // Given to each process before it starts. Left alone, it is the environment of the test
        // program itself.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    };

    // Runs a program to its end; its output, or a failure note.
    static bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        // True only for a program that started, ended by itself within 60 seconds and returned 0.
        // The exit status is checked before the code because the code means nothing after a crash.
        // Error output is merged into the normal output, and it is handed over on failure too, so
        // that callers can print the cause.
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool finished = process.waitForFinished(60000);
        if (output)
            *output = process.readAll();
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    static bool SignTool(const QStringList& arguments)
    {
        QByteArray output;
        const bool ok = Run(SIGN_FIRMWARE_TOOL, arguments, &output);
        if (!ok)
            qWarning("sign-firmware.sh: %s", output.constData());
        return ok;
    }

    // A firmware archive as a maker builds it: the surface's and the
    // processor board's images enciphered with the pass phrase, and the
    // update script, which notes what it found.
    QString MakeRealArchive(const QString& name, const QString& passPhrase,
                            const QByteArray& update = "#!/bin/sh\necho installing\n"
                                                       "cat Kz4_FIRMWARE_2.1.BIN Pelvanor_3.5.bin > installed\n")
    {
        // Returns an empty string when a tool fails, which callers must check before signing. The
        // build folder is emptied first, so that enciphered images of an earlier build cannot pass
        // for new ones.
        const QString work = mDir + "/build-" + name;
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        Write(work + "/phrase", passPhrase.toUtf8());
        Write(work + "/Kz4_FIRMWARE_2.1.BIN", "surface image");
        Write(work + "/Pelvanor_3.5.bin", "processor image");
        Write(work + "/update.sh", update);
        // zip records the Unix permissions and unzip restores them; without the execute bit the
        // "exec ./update.sh" of the unpacking script would fail.
        QFile::setPermissions(work + "/update.sh",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // mcrypt writes its result beside the source with ".nc" added, and only those files and
        // the script are packed. The plain names that update.sh reads thus exist in the update
        // folder only if deciphering worked.
        for (const QString image : {"Kz4_FIRMWARE_2.1.BIN", "Pelvanor_3.5.bin"}) {
            if (!Run("mcrypt", {"-q", "-f", work + "/phrase", work + "/" + image}))
                return QString();
        }
        // The name needs an extension: zip adds ".zip" to a name without a dot, and the path
        // returned here would then name no file.
        const QString archive = mDir + "/" + name;
        // zip adds to an archive that already exists instead of replacing it, so an older one has
        // to go first.
        QFile::remove(archive);
        QByteArray output;
        if (!Run("zip",
                 {"-j", archive, work + "/Kz4_FIRMWARE_2.1.BIN.nc", work + "/Pelvanor_3.5.bin.nc", work + "/update.sh"},
                 &output)) {
            qWarning("zip: %s", output.constData());
            return QString();
        }
        return archive;
    }

    static bool Openssl(const QStringList& arguments) { return Run("openssl", arguments); }

    static void Write(const QString& path, const QByteArray& contents)
    {
        // A failing QVERIFY leaves only this helper. The test is marked as failed, but its caller
        // carries on with the next statement. The file is closed on return, so programs started
        // afterwards see the whole contents.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    static QByteArray Read(const QString& path)
    {
        // A file that cannot be opened reads as empty. A check that some text is absent therefore
        // proves nothing by itself about a file that may be missing.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void SetSetting(const char* key, const QString& value)
    {
        // An empty value removes the key instead of storing an empty text, so the code under test
        // falls back to its default.
        FreshSettings settings(IniFilePath());
        if (value.isEmpty())
            settings.remove(QString("Settings/") + key);
        else
            settings.setValue(QString("Settings/") + key, value);
    }

    static QStringList UpdateFolders()
    {
        // Looks through the whole temporary directory, not just the folder of the current test. A
        // test whose update starts must remove its folder, or later checks for leftovers will find
        // it.
        return QDir(QDir::tempPath()).entryList({"tessra-update-*"}, QDir::Dirs);
    }

    // An archive beside the stick's other files, signed as asked.
    QString MakeArchive(const QString& name, const QString& signing)
    {
        const QString archive = mDir + "/" + name;
        // The contents only begin like a zip file and cannot be unpacked, which is enough wherever
        // the update is refused or merely recorded. The blank after \x04 matters: the hex escape
        // would otherwise swallow the "a" that follows.
        Write(archive, QByteArray("PK\x03\x04 an update for ") + name.toUtf8());
        if (signing == "good" || signing == "tampered")
            Openssl({"dgst", "-sha256", "-sign", mDir + "/key.pem", "-out", archive + ".sig", archive});
        else if (signing == "other key")
            Openssl({"dgst", "-sha256", "-sign", mDir + "/other.pem", "-out", archive + ".sig", archive});
        else if (signing == "garbage")
            Write(archive + ".sig", "not a signature");
        // Overwriting comes after signing, so the signature is well formed and made with the right
        // key but belongs to other contents. With "none" no signature is written and none is
        // removed either, so such a row needs a name that no signed row uses.
        if (signing == "tampered")
            Write(archive, QByteArray("PK\x03\x04 something else"));
        return archive;
    }

private slots:
    void initTestCase()
    {
        mDir = QDir::tempPath() + "/stick";
        QVERIFY(QDir().mkpath(mDir));
        // Two unrelated key pairs on the same curve. Only the first has its public half exported,
        // as the key the console checks with; the second exists to make signatures that must not
        // match.
        QVERIFY(Openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", mDir + "/key.pem"}));
        QVERIFY(Openssl({"ec", "-in", mDir + "/key.pem", "-pubout", "-out", mDir + "/key.pub.pem"}));
        QVERIFY(Openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", mDir + "/other.pem"}));
    }

    void init()
    {
        // Tests count the journal's entries from zero. The empty pass phrase below removes the
        // setting, so a phrase set by one test does not reach the next.
        HostJournal::Instance().Clear();
        SetSetting(FirmwareUpdate::cPublicKeyKey, mDir + "/key.pub.pem");
        SetSetting(FirmwareUpdate::cPassPhraseKey, QString());
    }

    void cleanup()
    {
        // Runs after a failed test as well, so boards left suspended by a test that stopped
        // halfway do not spoil the next one's check. Deleting the process also kills it if it
        // still runs.
        gHwApi.Resume();
        mProcess.reset();
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("signing");
        QTest::addColumn<QString>("message");
        const QString badName = "may hold only letters, digits";
        // The badly named archives exist and are correctly signed, so the name alone can cause the
        // refusal. They can be made at all because openssl gets full paths as separate arguments,
        // with no shell to interpret quotes or a leading dash.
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
        // MakeArchive() would create the file, so the row about a missing archive has to go round
        // it.
        const QString archive = name == "absent.zip" ? mDir + "/absent.zip" : MakeArchive(name, signing);
        QString why;
        QVERIFY(!gHwApi.UpdateFirmware(archive, &mProcess, &why));
        QVERIFY2(why.startsWith("Firmware update refused: "), qPrintable(why));
        QVERIFY2(why.contains(message), qPrintable(why));
        // Nothing ran, nothing was left behind, the boards keep running.
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QVERIFY(UpdateFolders().isEmpty());
        QVERIFY(!gKz4.mSuspended);
    }

    void missingKeyRefuses()
    {
        // The archive is correctly signed, which leaves the absent key as the only reason to
        // refuse. No file may exist at the default key path here. toolSignedUpdateRuns() copies
        // one there and leaves it, and Qt Test runs the slots in the order of declaration, so this
        // test must stay above that one.
        const QString archive = MakeArchive("fw-2.0.zip", "good");
        SetSetting(FirmwareUpdate::cPublicKeyKey, QString());  // the default: no key installed
        QCOMPARE(FirmwareUpdate::PublicKeyPath(), DataPath() + "firmware_key.pem");
        QString why;
        QVERIFY(!gHwApi.UpdateFirmware(archive, &mProcess, &why));
        QVERIFY(why.contains("the key to check its signature is missing"));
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
        QString why;
        QVERIFY2(gHwApi.UpdateFirmware(archive, &mProcess, &why), qPrintable(why));
        QVERIFY(why.isEmpty());
        QVERIFY(gKz4.mSuspended);  // the boards rest while the update runs

        const QString folder = gHwApi.FirmwareFolder();
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(folder.startsWith(QDir::tempPath() + "/tessra-update-"));
        // Qt keeps one hex digit each for owner, current user, group and others, with read 4,
        // write 2 and execute 1. The expected value is 0x7700: full rights for the owner, who is
        // also the current user, and none for group or others.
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
        QVERIFY(script.contains("exec ./update.sh >update.log 2>&1\n"));
        QVERIFY(!mProcess);  // the host build runs nothing
        // The archive is copied under the fixed name firmware.zip and the pass phrase lies in a
        // file, so neither text becomes part of a script that a shell interprets.
        QVERIFY(!script.contains("Valmora"));
        QVERIFY(!script.contains(expected));
        QVERIFY(QFileInfo(folder + "/update_extract.sh").isExecutable());

        // A second update gets a fresh folder of its own.
        gHwApi.Resume();
        QVERIFY(gHwApi.UpdateFirmware(archive, &mProcess));
        QVERIFY(gHwApi.FirmwareFolder() != folder);
        // FirmwareFolder() names only the latest folder, so the first one is removed through the
        // path kept from before the second update.
        QDir(folder).removeRecursively();
        QDir(gHwApi.FirmwareFolder()).removeRecursively();
    }

    // The whole road of an update: the maker makes a key pair and signs the
    // archive with the tool, the console holds the public key where it looks
    // by default, the update starts through the platform, and the started
    // script deciphers the images with the pass phrase handed over in its
    // private file alone.
    void toolSignedUpdateRuns()
    {
        // Checked up front so that a missing tool is named in the failure instead of surfacing as
        // a broken archive later.
        for (const char* tool : {"zip", "unzip", "mcrypt"})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
        const QString keys = mDir + "/maker";
        QDir(keys).removeRecursively();
        QVERIFY(SignTool({"keygen", keys}));
        // The mask covers the digits for group and others, so the private key must be out of reach
        // for both.
        QCOMPARE(QFileInfo(keys + "/firmware_sign.pem").permissions() & 0x0077, QFileDevice::Permissions());
        SetSetting(FirmwareUpdate::cPublicKeyKey, QString());
        // QFile::copy() does not overwrite, so a key left at the default path would make the copy
        // fail.
        QFile::remove(FirmwareUpdate::PublicKeyPath());
        QVERIFY(QFile::copy(keys + "/firmware_key.pem", FirmwareUpdate::PublicKeyPath()));
        const QString passPhrase = "Maker-Phrase-7";
        SetSetting(FirmwareUpdate::cPassPhraseKey, passPhrase);
        const QString archive = MakeRealArchive("valmora_v3.05.img", passPhrase);
        QVERIFY(!archive.isEmpty());
        QVERIFY(SignTool({"sign", keys + "/firmware_sign.pem", archive}));
        QVERIFY(SignTool({"verify", keys + "/firmware_key.pem", archive}));

        QString why;
        QVERIFY2(gHwApi.UpdateFirmware(archive, &mProcess, &why), qPrintable(why));
        const QString folder = gHwApi.FirmwareFolder();
        const QList<T_HostRequest> entries = HostJournal::Instance().Entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].action, E_HostAction::Firmware);

        // Run what the board would start, with every command line of the
        // deciphering tool noted on the way.
        const QString tools = mDir + "/tools";
        QDir().mkpath(tools);
        Write(tools + "/mcrypt", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$MCRYPT_LOG\"\nexec " +
                                     QStandardPaths::findExecutable("mcrypt").toUtf8() + " \"$@\"\n");
        QFile::setPermissions(tools + "/mcrypt", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", tools + ":" + environment.value("PATH"));
        environment.insert("MCRYPT_LOG", mDir + "/mcrypt.log");
        QFile::remove(mDir + "/mcrypt.log");
        QByteArray output;
        QVERIFY2(Run(entries[0].program, entries[0].arguments, &output, environment), output.constData());

        // update.sh joins the two deciphered images in the order surface, processor. Neither ends
        // in a line break, so "surface image" and "processor image" run together.
        QCOMPARE(Read(folder + "/installed"), QByteArray("surface imageprocessor image"));
        QVERIFY(Read(folder + "/update.log").contains("installing"));
        const QByteArray commandLines = Read(mDir + "/mcrypt.log");
        // One line for each of the two images. The count also proves that the log was written,
        // without which the search for the pass phrase below would pass on an empty text.
        QCOMPARE(commandLines.count('\n'), 2);
        QVERIFY(!commandLines.contains(passPhrase.toUtf8()));
        QVERIFY(!output.contains(passPhrase.toUtf8()));
        QVERIFY(!QFile::exists(folder + "/pass"));
        QDir(folder).removeRecursively();
    }

    // On a platform that runs it, the update is handed on as a running
    // process whose end is the update's own: its exit code, a normal exit,
    // and the progress it wrote in the folder named to it.
    void startedUpdateEndsWithItsOwnExitCode()
    {
        const QString keys = mDir + "/exit";
        QDir(keys).removeRecursively();
        QVERIFY(SignTool({"keygen", keys}));
        SetSetting(FirmwareUpdate::cPublicKeyKey, keys + "/firmware_key.pem");
        SetSetting(FirmwareUpdate::cPassPhraseKey, QString());
        // The script ends with 2 so that its own code can be told from plain success. The archive
        // has to be a real one here, since the started script unpacks and deciphers it before
        // update.sh gets its turn.
        const QString archive =
            MakeRealArchive("valmora_v3.07.img", FirmwareUpdate::cDefaultPassPhrase,
                            "#!/bin/sh\necho half way\necho 50 > \"$TESSRA_UPDATE_DIR/progress.log\"\nexit 2\n");
        QVERIFY(!archive.isEmpty());
        QVERIFY(SignTool({"sign", keys + "/firmware_sign.pem", archive}));
        RunningPlatform platform;
        Platform::SetInstance(&platform);
        QString why;
        const bool started = gHwApi.UpdateFirmware(archive, &mProcess, &why);
        // Taken back before the first check: a failing QVERIFY returns at once, and the global
        // pointer would then outlive the local platform. The update is already running by now and
        // no longer needs it.
        Platform::SetInstance(nullptr);
        QVERIFY2(started, qPrintable(why));
        QVERIFY(mProcess);
        QVERIFY(mProcess->waitForFinished(60000));
        QCOMPARE(mProcess->exitStatus(), QProcess::NormalExit);
        QCOMPARE(mProcess->exitCode(), 2);
        const QString folder = gHwApi.FirmwareFolder();
        QCOMPARE(Read(folder + "/progress.log"), QByteArray("50\n"));
        QCOMPARE(Read(folder + "/update.log"), QByteArray("half way\n"));
        QVERIFY(!QFile::exists(folder + "/pass"));
        QDir(folder).removeRecursively();
    }

    void archiveOfAnotherMakerIsRefused()
    {
        const QString ours = mDir + "/ours", theirs = mDir + "/theirs";
        QDir(ours).removeRecursively();
        QDir(theirs).removeRecursively();
        QVERIFY(SignTool({"keygen", ours}));
        QVERIFY(SignTool({"keygen", theirs}));
        SetSetting(FirmwareUpdate::cPublicKeyKey, ours + "/firmware_key.pem");
        const QString archive = mDir + "/valmora_v3.06.img";
        // Plain text will do as contents, because the refusal has to come before anything is
        // unpacked. The signature itself is genuine, only made with the other maker's key.
        Write(archive, "PK\x03\x04 an update from elsewhere");
        QVERIFY(SignTool({"sign", theirs + "/firmware_sign.pem", archive}));
        QVERIFY(!SignTool({"verify", ours + "/firmware_key.pem", archive}));

        QString why;
        QVERIFY(!gHwApi.UpdateFirmware(archive, &mProcess, &why));
        QVERIFY2(why.contains("does not match"), qPrintable(why));
        QVERIFY(HostJournal::Instance().Entries().isEmpty());
        QVERIFY(UpdateFolders().isEmpty());
        QVERIFY(!gKz4.mSuspended);
    }

    // The tool refuses to make a key pair over an existing one: a maker who
    // lost the old private key would lock out every console in the field.
    void toolNeverReplacesAKey()
    {
        const QString keys = mDir + "/once";
        QDir(keys).removeRecursively();
        QVERIFY(SignTool({"keygen", keys}));
        const QByteArray key = Read(keys + "/firmware_sign.pem");
        // Calls Run() directly, since SignTool() would log a warning for a failure that is wanted
        // here.
        QVERIFY(!Run(SIGN_FIRMWARE_TOOL, {"keygen", keys}));
        QCOMPARE(Read(keys + "/firmware_sign.pem"), key);
    }

    // An update whose script does not start leaves nothing behind, pass
    // phrase included, and gives the boards back.
    void updateThatDoesNotStartGivesTheBoardsBack()
    {
        // Signed with the key that init() installs, so the update passes its checks and fails only
        // when the script is to be started.
        const QString archive = MakeArchive("fw-3.0.zip", "good");
        NoStartPlatform platform;
        Platform::SetInstance(&platform);
        QString why;
        const bool started = gHwApi.UpdateFirmware(archive, &mProcess, &why);
        Platform::SetInstance(nullptr);
        QVERIFY(!started);
        QVERIFY2(why.contains("did not start"), qPrintable(why));
        QVERIFY(!gKz4.mSuspended);
        QVERIFY(UpdateFolders().isEmpty());
        QVERIFY(gHwApi.FirmwareFolder().isEmpty());
    }

    void acceptableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Valmora_3.5.12900.img" << true;
        // A dash is accepted inside a name, while "-rf.zip" in refused_data() shows that it may
        // not come first. Dots follow the same pattern, with "Valmora_3.5.12900.img" accepted and
        // ".update.zip" not.
        QTest::newRow("dash") << "fw-1.zip" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hidden") << ".update.zip" << false;
        QTest::newRow("newline") << "fw\n.zip" << false;
        // The two bytes decode to a single letter, so being a letter is not enough to be accepted.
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
