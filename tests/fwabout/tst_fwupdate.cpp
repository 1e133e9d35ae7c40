#include "FirmwareUpdate.h"
#include "FormGeometry.h"
#include "FreshIni.h"
#include "FwUpdateDlg.h"
#include "HostJournal.h"
#include "HostPlatform.h"
#include "HwApi.h"
#include "OrvDevice.h"
#include "PageTestBase.h"
#include "Paths.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

// The firmware update page over signed archives: the update that HwApi
// starts is a harmless script of the test platform, which writes the
// progress file and ends when and how the test says; the page's polls run
// by hand.
class FwUpdateTest : public PageTestBase
{
    Q_OBJECT

    // Starts, in place of the archive's update, a script in the update's
    // private folder that writes the progress file and waits for a line on
    // its input; the board's platform would start the real one.
    class UpdatePlatform : public HostPlatform
    {
    public:
        QProcess* StartWatched(E_HostAction action, const QString& program, const QStringList& arguments) override
        {
            Q_UNUSED(action);
            Q_UNUSED(program);
            ++Starts;
            auto* process = new QProcess;
            process->setWorkingDirectory(QFileInfo(arguments.value(0)).path());
            process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Script});
            if (!process->waitForStarted()) {
                delete process;
                return nullptr;
            }
            Update = process;
            return process;
        }
        bool CarriesOutRequests() const override { return true; }

        QString Script;
        int Starts = 0;
        QPointer<QProcess> Update;
    };

    // The stand-in's first step: its progress line, whole once the file is
    // there (written aside, then renamed into place).
    static inline const QString cWriteProgress = QStringLiteral(
        "echo 'Writing the surface firmware <b>1/2</b>' > progress.part; mv progress.part progress.log; ");

    UpdatePlatform mPlatform;
    ManualRepeatingTimer* mPoll = nullptr;
    QString mStick;

    static FwUpdateDlg* Page() { return qobject_cast<FwUpdateDlg*>(gGuiNavigator.GetPage(eFwUpdatePage)); }
    static QProgressBar* Bar() { return Child<QProgressBar>(Page(), "progressBar"); }
    static QPushButton* Restart() { return Child<QPushButton>(Page(), "btnRestart"); }
    static QLabel* Label(const char* name) { return Child<QLabel>(Page(), name); }
    static QString Status() { return Label("lblStatus")->text(); }
    static bool Red() { return Bar()->styleSheet().contains(QLatin1String("#FF0000")); }
    static int Reboots() { return HostJournal::Instance().Entries(E_HostAction::Reboot).size(); }

    static bool Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForFinished(TestWaits::cHangMs) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // An archive on the stick, signed with the console's key unless told.
    QString Archive(const QString& name, bool sign = true)
    {
        const QString path = mStick + "/" + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write("PK\x03\x04 an update");
        file.close();
        QFile::remove(path + ".sig");
        if (sign && !Run("openssl", {"dgst", "-sha256", "-sign", mStick + "/key.pem", "-out", path + ".sig", path}))
            return QString();
        return path;
    }

    // The operator confirmed the image: the page opens over Home.
    static bool Open(const QString& archive)
    {
        FwUpdateDlg::SetFile(archive);
        gGuiNavigator.GotoPage(eFwUpdatePage);
        return WaitIdle() && gGuiNavigator.CurrentPageId() == eFwUpdatePage;
    }

    // The running update is told to go on to its end, which the page sees
    // at its next poll.
    bool EndUpdate()
    {
        if (!mPlatform.Update)
            return false;
        QSignalSpy finished(mPlatform.Update.data(), SIGNAL(finished(int, QProcess::ExitStatus)));
        mPlatform.Update->write("go\n");
        return finished.wait(TestWaits::cHangMs);
    }

    // Polls until the bar runs on past 99 after the update has ended.
    void RunOn()
    {
        for (int value = 27; value <= 97; value += 7) {
            mPoll->Fire();
            QCOMPARE(Bar()->value(), value);
            QVERIFY(!Page()->CanGoBack());
        }
        mPoll->Fire();
    }

    static QStringList UpdateFolders() { return QDir(QDir::tempPath()).entryList({"tessra-update-*"}, QDir::Dirs); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ExitStatus>();
        mStick = QDir::tempPath() + "/stick";
        QVERIFY(QDir().mkpath(mStick));
        QVERIFY(Run("openssl", {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", mStick + "/key.pem"}));
        QVERIFY(Run("openssl", {"ec", "-in", mStick + "/key.pem", "-pubout", "-out", mStick + "/key.pub.pem"}));
        FreshSettings settings(IniFilePath());
        settings.setValue(QString("Settings/") + FirmwareUpdate::cPublicKeyKey, mStick + "/key.pub.pem");
        settings.sync();

        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        StartPages();
        mPoll = new ManualRepeatingTimer(FwUpdateDlg::cPollMs);
        Page()->SetPollTimer(mPoll);
        // Before any update the page may be left.
        QVERIFY(Page()->CanGoBack());
    }

    void cleanupTestCase()
    {
        Platform::SetInstance(nullptr);
        StopPages();
    }

    void init()
    {
        Platform::SetInstance(&mPlatform);
        mPlatform.Starts = 0;
        mPlatform.Script = cWriteProgress + "read go; exit 0";
        HostJournal::Instance().Clear();
        gHwApi.Resume();
        mDblPress->Expire(); // a NAV of the last test is long past
        GoHome();
    }

    void cleanup()
    {
        // A test that failed half way leaves no update running.
        if (mPlatform.Update) {
            mPlatform.Update->write("go\n");
            mPlatform.Update->waitForFinished(TestWaits::cHangMs);
        }
        while (mPoll->IsActive())
            mPoll->Fire();
        if (gGuiNavigator.CurrentPageId() == eFwUpdatePage) {
            emit gHwApi.NavBtnDown();
            mDblPress->Expire();
            QVERIFY(WaitIdle());
        }
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QVERIFY(UpdateFolders().isEmpty());
    }

    // The bar follows the polls, runs on by 7 after the end and shows how
    // the update ended; the boards are given back, the folder removed.
    void endings_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("red");
        QTest::newRow("exit 0") << "exit 0"
                                << "Firmware update successful. Restart system to activate new firmware" << false;
        QTest::newRow("exit 2") << "exit 2" << "Firmware update failed:  Error code 2" << true;
        QTest::newRow("crashed") << "kill -KILL $$" << "Firmware update failed: Update process crashed." << true;
    }

    void endings()
    {
        QFETCH(QString, ending);
        QFETCH(QString, status);
        QFETCH(bool, red);
        mPlatform.Script = cWriteProgress + "read go; " + ending;
        QVERIFY(Open(Archive("valmora_v3.12.img")));
        QCOMPARE(mPlatform.Starts, 1);
        QVERIFY(gKz4.mSuspended);
        QCOMPARE(Label("lblInfo")->text(), QStringLiteral("Updating firmware with: valmora_v3.12.img"));
        QCOMPARE(Bar()->value(), 0);
        QVERIFY(!Restart()->isVisible());
        QVERIFY(Label("lblWarning")->isVisible());
        QVERIFY(mPoll->IsActive());
        const QString folder = gHwApi.FirmwareFolder();
        // The stand-in update runs in its own time: the polls start once its
        // progress file is there, as the board's first lines are by then.
        QTRY_VERIFY(QFileInfo::exists(folder + "/progress.log"));
        for (int poll = 1; poll <= 20; ++poll) {
            mPoll->Fire();
            QCOMPARE(Bar()->value(), poll);
        }
        // The archive's progress text, shown as it is.
        QCOMPARE(Status(), QStringLiteral("Writing the surface firmware <b>1/2</b>\n"));
        QCOMPARE(Label("lblStatus")->textFormat(), Qt::PlainText);
        QVERIFY(!Page()->CanGoBack());

        QVERIFY(EndUpdate());
        RunOn();
        QCOMPARE(Bar()->value(), 100);
        QCOMPARE(Status(), status);
        QCOMPARE(Red(), red);
        QVERIFY(Restart()->isVisible());
        QVERIFY(!Label("lblWarning")->isVisible());
        QVERIFY(Page()->CanGoBack());
        QVERIFY(!mPoll->IsActive());
        QVERIFY(!gKz4.mSuspended);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!mPlatform.Update);
    }

    // The host build only records the start: no process, nothing to watch.
    void noProcess()
    {
        Platform::SetInstance(nullptr);
        QVERIFY(Open(Archive("valmora_v3.12.img")));
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Firmware).size(), 1);
        QCOMPARE(Status(), QStringLiteral("Firmware update failed: Unable to start update process."));
        QVERIFY(Red());
        QCOMPARE(Bar()->value(), 100);
        QVERIFY(!Restart()->isVisible());
        QVERIFY(!mPoll->IsActive());
        QVERIFY(Page()->CanGoBack());
        QVERIFY(!gKz4.mSuspended); // nothing runs: the keys work on
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
    }

    // Still running after 99 polls the bar waits at 99; the 121st poll
    // gives up, ends the update and lets the operator leave.
    void timeOut()
    {
        QVERIFY(Open(Archive("valmora_v3.12.img")));
        QPointer<QProcess> update = mPlatform.Update;
        mPoll->Fire(99);
        QCOMPARE(Bar()->value(), 99);
        mPoll->Fire(21);
        QCOMPARE(Bar()->value(), 99);
        QVERIFY(Page()->IsUpdating());
        QVERIFY(gKz4.mSuspended);
        mPoll->Fire();
        QCOMPARE(Status(), QStringLiteral("Firmware update failed: Update process is taking too long."));
        QVERIFY(Red());
        QVERIFY(!Restart()->isVisible());
        QVERIFY(!update);
        QVERIFY(!gKz4.mSuspended);
        QVERIFY(!mPoll->IsActive());
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // An archive gone before the page is asked for keeps the page shut,
    // without a word; one gone between the check and the show is told.
    void archiveGone()
    {
        const QString archive = Archive("valmora_v3.12.img");
        QVERIFY(QFile::remove(archive));
        FwUpdateDlg::SetFile(archive);
        gGuiNavigator.GotoPage(eFwUpdatePage);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
        QCOMPARE(mPlatform.Starts, 0);

        QVERIFY(!Archive("valmora_v3.12.img").isEmpty());
        QVERIFY(Page()->CanShow());
        QVERIFY(QFile::remove(archive));
        Page()->ShowDlg();
        QCOMPARE(Status(), QStringLiteral("Firmware update failed: Selected file (%1) does not exist").arg(archive));
        QVERIFY(Red());
        QVERIFY(!Restart()->isVisible());
        QVERIFY(Page()->CanGoBack());
        QCOMPARE(mPlatform.Starts, 0);
        Page()->HideDlg();
    }

    // An archive without its signature is refused and nothing runs.
    void unsignedRefused()
    {
        QVERIFY(Open(Archive("valmora_v3.13.img", false)));
        QCOMPARE(mPlatform.Starts, 0);
        QCOMPARE(Status(), QStringLiteral("Firmware update refused: valmora_v3.13.img is not signed "
                                          "(valmora_v3.13.img.sig is missing)."));
        QVERIFY(Red());
        QVERIFY(!Restart()->isVisible());
        QVERIFY(Page()->CanGoBack());
        QVERIFY(!gKz4.mSuspended);
    }

    // Each showing after an ended update starts a new one from scratch.
    void showingAgainStartsAnew()
    {
        mPlatform.Script = "read go; exit 2";
        QVERIFY(Open(Archive("valmora_v3.12.img")));
        QVERIFY(EndUpdate());
        mPoll->Fire(30);
        QVERIFY(Red());
        emit gHwApi.NavBtnDown();
        mDblPress->Expire();
        QVERIFY(WaitIdle());

        mPlatform.Script = "read go; exit 0";
        QVERIFY(Open(FwUpdateDlg::File()));
        QCOMPARE(mPlatform.Starts, 2);
        QCOMPARE(Bar()->value(), 0);
        QVERIFY(Bar()->styleSheet().contains(QLatin1String("yellow")));
        QVERIFY(!Restart()->isVisible());
        QVERIFY(Page()->IsUpdating());
        QVERIFY(EndUpdate());
        mPoll->Fire(30);
        QCOMPARE(Status(), QStringLiteral("Firmware update successful. Restart system to activate new firmware"));
    }

    // While the update runs NAV, a double NAV and soft key 3 do nothing;
    // afterwards NAV leaves and soft key 3 restarts (recorded, no reboot).
    void leaving()
    {
        QVERIFY(Open(Archive("valmora_v3.12.img")));
        mPoll->Fire(3);
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFwUpdatePage);
        mDblPress->Expire();
        gGuiNavigator.OnSoftButton(0);
        gGuiNavigator.OnSoftButton(1);
        gGuiNavigator.OnSoftButton(2);
        QCOMPARE(Reboots(), 0);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFwUpdatePage);

        QVERIFY(EndUpdate());
        mPoll->Fire(30);
        QVERIFY(Restart()->isVisible());
        gGuiNavigator.OnSoftButton(0);
        gGuiNavigator.OnSoftButton(1);
        QCOMPARE(Reboots(), 0);
        gGuiNavigator.OnSoftButton(2);
        QCOMPARE(Reboots(), 1);
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::Reboot).first().script, QStringLiteral("reboot -f\n"));
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHomePage);
    }

    // The help page over a running update: back on the page the same
    // update is watched again, never started a second time.
    void helpDuringTheUpdate()
    {
        QVERIFY(Open(Archive("valmora_v3.12.img")));
        mPoll->Fire(5);
        gGuiNavigator.ShowHelp(eFwUpdatePage);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHelpPage);
        QVERIFY(!mPoll->IsActive());
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        mDblPress->Expire();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFwUpdatePage);
        QCOMPARE(mPlatform.Starts, 1);
        QVERIFY(mPoll->IsActive());
        mPoll->Fire();
        QCOMPARE(Bar()->value(), 6);
    }

    void helpAfterTheEnd_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("status");
        QTest::newRow("success") << "exit 0"
                                 << "Firmware update successful. Restart system to activate new firmware";
        QTest::newRow("failure") << "exit 2"
                                 << "Firmware update failed:  Error code 2";
    }

    // The help page over an ended update: back on the page the end is shown
    // as it was, and nothing is started again; only a new choice of the
    // image starts another update.
    void helpAfterTheEnd()
    {
        QFETCH(QString, ending);
        QFETCH(QString, status);
        mPlatform.Script = "read go; " + ending;
        QVERIFY(Open(Archive("valmora_v3.12.img")));
        QVERIFY(EndUpdate());
        mPoll->Fire(30);
        QCOMPARE(Status(), status);
        gGuiNavigator.ShowHelp(eFwUpdatePage);
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eHelpPage);
        emit gHwApi.NavBtnDown();
        QVERIFY(WaitIdle());
        mDblPress->Expire();
        QCOMPARE(gGuiNavigator.CurrentPageId(), eFwUpdatePage);
        QCOMPARE(mPlatform.Starts, 1);
        QVERIFY(!Page()->IsUpdating());
        QVERIFY(Page()->CanGoBack());
        QCOMPARE(Status(), status);
        QCOMPARE(Bar()->value(), 100);
        QVERIFY(Restart()->isVisible());
        QVERIFY(!mPoll->IsActive());
        QVERIFY(!gKz4.mSuspended);
    }
};

TESSRA_TEST_MAIN(FwUpdateTest)
#include "tst_fwupdate.moc"
