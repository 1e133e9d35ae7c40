/*
 * Runs the system settings page inside the test rig and checks both what its fields show and what
 * leaves it. Outgoing effects end in recorders: the host journal for machine changes, the frame's
 * Actions for reboot and the like, and a fake socket for datagrams. Answers to prompts are queued
 * on the operator before the page is told to act, and Answered then reports that they were used.
 * The page refreshes only when a test fires the manual timer, so a test can look at the page
 * before and after a refresh. The tests share one page, one Network and one SysSettings, which is
 * why init resets much of that state and many tests begin with StaticConsole.
 */
#include "FreshIni.h"
#include "HostJournal.h"
#include "ManualTimer.h"
#include "Network.h"
#include "ProtocolFakes.h"
#include "RemoteCodec.h"
#include "SetupRig.h"
#include "SliderHandle.h"
#include "SystemDlg.h"
#include "TestMain.h"
#include "TestNetwork.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>

#include <memory>

// The system settings page and the service page among the program's pages:
// the network fields in DHCP and static mode, Apply and its refusals, the
// backlight, the fixture-library import, the service access code on the
// real PIN page, another console's settings through the protocol, the debug
// console and the soft keys. The machine's changes are only recorded.
class SystemPageTest : public SetupPagesTest
{
    Q_OBJECT

    ManualRepeatingTimer* mRefresh = nullptr;
    // The two fakes are declared before mProtocol, which is opened on them: members are destroyed
    // in reverse order, so the protocol goes first even if cleanupTestCase did not close it.
    FakeStreamIo mIo;
    FakeRemoteHost mHost;
    std::unique_ptr<VexaProtocol> mProtocol;

    // Looked up anew at each call; the cast gives null if the page is not a SystemDlg, which
    // initTestCase checks once for the tests that follow.
    static SystemDlg* Page() { return qobject_cast<SystemDlg*>(gGuiNavigator.GetPage(eSystemPage)); }
    static QLineEdit* Field(const char* name) { return Named<QLineEdit>(eSystemPage, name); }
    static QRadioButton* Radio(const char* name) { return Named<QRadioButton>(eSystemPage, name); }
    static QPushButton* Button(const char* name) { return Named<QPushButton>(eSystemPage, name); }
    static QSlider* Backlight() { return Named<QSlider>(eSystemPage, "sldrBacklight"); }
    // Has to name the base class: this Open hides the base's one, and an unqualified call with a
    // page id would not compile. The same holds for Answered below.
    static bool Open() { return SetupPagesTest::Open(eSystemPage); }

    static T_NetParams Params(bool dhcp, const QString& address, const QString& netmask, const QString& name)
    {
        T_NetParams params;
        params.IsDhcp = dhcp;
        params.Address = address;
        params.Netmask = netmask;
        params.NetName = name;
        return params;
    }

    // The console on a static address, the journal emptied after it.
    static void StaticConsole()
    {
        Network::GetInstance()->Reconfigure(Params(false, "10.0.0.7", "255.255.255.0", "Stage"));
        // Cleared after Reconfigure, not before, so that a request recorded for the set-up is not
        // counted: the one request that apply expects can then only come from the page's Apply.
        HostJournal::Instance().Clear();
    }

    static int WiredNetworkRequests() { return HostJournal::Instance().Entries(E_HostAction::WiredNetwork).size(); }

    // Reads the level back from the settings file rather than from SysSettings, so it tells what
    // was saved and not what is merely in force. The slider's range is 10 to 100, so -1 can only
    // mean that no level was written.
    static int SavedBacklight()
    {
        FreshSettings ini(IniFilePath());
        return ini.value("Settings/Backlight", -1).toInt();
    }

    // Puts an update file on the pretended stick, making the folder first. The file is closed, and
    // its data flushed, when the function returns. A failed QVERIFY leaves only this helper; the
    // calling test is marked failed but runs on.
    static void WriteUpdate(const QString& name, const QByteArray& data)
    {
        QDir().mkpath(PartnerUsbPath());
        QFile file(PartnerUsbPath() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    // The bytes of the imported update waiting to be installed. A missing file and an empty one
    // both give an empty array, so the tests write distinct, non-empty contents to tell the
    // updates apart.
    static QByteArray Pending()
    {
        QFile file(FixtureUpdatePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool Answered() const { return PageTestBase::Answered(*mOperator); }

private slots:
    void initTestCase()
    {
        StartRig();
        QVERIFY(Page());
        // Takes the place of the page's own refresh timer, with the same interval. The pointer is
        // kept here so that tests can call Fire, and nothing in this class deletes it.
        mRefresh = new ManualRepeatingTimer(SystemDlg::cRefreshMs);
        Page()->SetRefreshTimer(mRefresh);
        OpenProtocol(mIo, mHost, mProtocol);
        // The page gets a plain pointer while mProtocol stays the owner, so the page has to be
        // told before the protocol goes.
        Page()->SetProtocol(mProtocol.get());
    }

    // The reverse of the set-up: the page lets go of the protocol before it is closed, or it would
    // be left with a dangling pointer, and the rig stops last because Page() still needs the
    // navigator.
    void cleanupTestCase()
    {
        Page()->SetProtocol(nullptr);
        CloseProtocol(mProtocol);
        StopRig();
    }

    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see one another's files, journal entries or actions. Network's parameters are not reset
    // here; tests that depend on them call StaticConsole.
    void init()
    {
        NewOperator();
        HostJournal::Instance().Clear();
        QDir(UsbPath()).removeRecursively();
        QFile::remove(FixtureUpdatePath());
        // With the file gone, SavedBacklight gives -1 until something saves a level.
        QFile::remove(IniFilePath());
        SysSettings::GetInstance()->SetBacklight(100);
        mFrame->Actions.clear();
        // Some tests clear this themselves at their end, but a failed check returns early and
        // would leave the remote console set for the next test.
        gRemoteShowNode.clear();
    }

    void cleanup() { DropOperator(); }

    // Entered on DHCP: the static fields disabled with the form's values,
    // the lease fields following the lease at each refresh.
    void dhcpEntry()
    {
        Network::GetInstance()->Reconfigure(Params(true, "", "", "Stage"));
        QVERIFY(Open());
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        QVERIFY(Radio("radioDhcp")->isChecked());
        for (const char* name : {"editAddressS", "editNetmaskS"})
            QVERIFY(!Field(name)->isEnabled());
        // Reconfigure was given no address or netmask, so these two values come from the form
        // itself and not from Network.
        QCOMPARE(Field("editAddressS")->text(), QStringLiteral("2.0.0.1"));
        QCOMPARE(Field("editNetmaskS")->text(), QStringLiteral("255.0.0.0"));
        QCOMPARE(Field("edtNetName")->text(), QStringLiteral("Stage"));
        QVERIFY(!Button("btnTime")->isEnabled());
        QVERIFY(Button("btnTime")->text().isEmpty());
        QVERIFY(!Button("btnReload")->isVisible());
        QVERIFY(!Button("btnWiFi")->isVisible());
        QVERIFY(Field("editAddressD")->text().isEmpty());
        QVERIFY(Field("editNetmaskD")->text().isEmpty());

        // The checks above need no interface and have run by now; QSKIP returns from the function,
        // so the lease part and the StaticConsole at its end are left out.
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("the lease needs the suite's own network namespace for an eth0");
        TestNetwork net;
        QSignalSpy lease(Network::GetInstance(), &Network::IpAddressChange);
        // The prefix length is what the netmask field is checked against later: 16 leading one
        // bits make 255.255.0.0.
        QVERIFY(net.AddInterface("eth0", "10.77.0.20/16"));
        // The network's own poll finds the lease; the page shows it at its
        // next refresh.
        QVERIFY(lease.wait(TestWaits::cHangMs));
        // Network already knows the lease here, yet the field is still empty: the page picks it up
        // at a refresh and not from the signal.
        QVERIFY(Field("editAddressD")->text().isEmpty());
        QCOMPARE(mRefresh->Fire(), 1);
        QCOMPARE(Field("editAddressD")->text(), QStringLiteral("10.77.0.20"));
        QCOMPARE(Field("editNetmaskD")->text(), QStringLiteral("255.255.0.0"));
        // DHCP applied again forgets the lease until the next one.
        Network::GetInstance()->Reconfigure(Params(true, "", "", "Stage"));
        QCOMPARE(mRefresh->Fire(), 1);
        QVERIFY(Field("editAddressD")->text().isEmpty());
        // Leaves the shared Network on the static address, so the DHCP setting does not carry over
        // into the next test.
        StaticConsole();
    }

    void staticEntry()
    {
        StaticConsole();
        QVERIFY(Open());
        FormGeometry::Verify(Page(), QRect(0, 0, 800, 480));
        QVERIFY(Radio("radioStatic")->isChecked());
        for (const char* name : {"editAddressS", "editNetmaskS"})
            QVERIFY(Field(name)->isEnabled());
        QCOMPARE(Field("editAddressS")->text(), QStringLiteral("10.0.0.7"));
        QCOMPARE(Field("editNetmaskS")->text(), QStringLiteral("255.255.255.0"));
        QVERIFY(Field("editAddressD")->text().isEmpty());
        // In static mode a refresh must leave the lease fields empty, although the console does
        // have an address.
        QCOMPARE(mRefresh->Fire(), 1);
        QVERIFY(Field("editAddressD")->text().isEmpty());
        // The radio buttons only enable the fields.
        Radio("radioDhcp")->click();
        QVERIFY(!Field("editAddressS")->isEnabled());
        QVERIFY(!Network::GetInstance()->Params().IsDhcp);
        QCOMPARE(WiredNetworkRequests(), 0);
    }

    // Each row spoils one value and keeps the other two valid, so the box title shows which check
    // refused it.
    void applyRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("netmask");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        const QString ip = QStringLiteral("Invalid Static IP Address or Netmask");
        const QString net = QStringLiteral("Invalid Network Name");
        QTest::newRow("address out of range") << "192.168.1.300" << "255.255.255.0" << "Stage" << ip;
        QTest::newRow("empty netmask") << "192.168.1.30" << "" << "Stage" << ip;
        QTest::newRow("empty address") << "" << "255.255.255.0" << "Stage" << ip;
        // The protocol puts ::: between the parts of a datagram, as in the request checked in
        // remoteSettings, so a name holding it would be split into two parts.
        QTest::newRow("separator in the name") << "192.168.1.30" << "255.255.255.0" << "St:::age" << net;
        // Settings travel as one key per line, so a line break would end the NetName line after
        // "St" and leave "age" as a line of its own.
        QTest::newRow("line break in the name") << "192.168.1.30" << "255.255.255.0" << "St\nage" << net;
    }

    // Refused: the box, nothing applied, the typed values still there when
    // the page comes back.
    void applyRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, netmask);
        QFETCH(QString, name);
        QFETCH(QString, title);
        StaticConsole();
        QVERIFY(Open());
        Field("editAddressS")->setText(address);
        Field("editNetmaskS")->setText(netmask);
        Field("edtNetName")->setText(name);
        // Queued before Apply, so that the answer is ready when the box comes up.
        mOperator->Key(OperatorAnswers::eYes);
        Page()->OnNetApply();
        QVERIFY(Answered());
        QCOMPARE(mOperator->Asked(), QStringList{title});
        // The text is compared for the address refusals; for the name refusals the title alone is
        // checked.
        if (title.startsWith("Invalid Static"))
            QCOMPARE(LastBoxText(), QStringLiteral("Changes have not been applied.<p>Static IP address and netmask "
                                                   "must be in<br>nnn.nnn.nnn.nnn format, and each number must<br>"
                                                   "be in [0-255] range."));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSystemPage);
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.0.0.7"));
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Stage"));
        // StaticConsole emptied the journal, so zero means that the refused Apply asked nothing of
        // the machine.
        QCOMPARE(WiredNetworkRequests(), 0);
        QCOMPARE(Field("editAddressS")->text(), address);
        QCOMPARE(Field("editNetmaskS")->text(), netmask);
        QCOMPARE(Field("edtNetName")->text(), name);
    }

    // Apply hands Network what the page holds: on DHCP no address.
    void apply_data()
    {
        QTest::addColumn<bool>("dhcp");
        QTest::addColumn<T_NetParams>("applied");
        // The address and netmask are expected empty although the test fills both fields for this
        // row too.
        QTest::newRow("DHCP") << true << Params(true, "", "", "Balcony");
        QTest::newRow("static") << false << Params(false, "192.168.1.30", "255.255.0.0", "Balcony");
    }

    void apply()
    {
        QFETCH(bool, dhcp);
        QFETCH(T_NetParams, applied);
        StaticConsole();
        QVERIFY(Open());
        (dhcp ? Radio("radioDhcp") : Radio("radioStatic"))->click();
        // setText works on disabled fields as well, so in the DHCP row the static fields hold
        // values that Apply has to leave out.
        Field("editAddressS")->setText("192.168.1.30");
        Field("editNetmaskS")->setText("255.255.0.0");
        Field("edtNetName")->setText("Balcony");
        Page()->OnNetApply();
        const T_NetParams& params = Network::GetInstance()->Params();
        QCOMPARE(params.IsDhcp, applied.IsDhcp);
        QCOMPARE(params.Address, applied.Address);
        QCOMPARE(params.Netmask, applied.Netmask);
        QCOMPARE(params.NetName, applied.NetName);
        QCOMPARE(WiredNetworkRequests(), 1);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSystemPage);
        StaticConsole();
    }

    // The backlight slider takes a finger: its strip and its handle are a
    // finger high, and a touch on the handle leaves the level where it is.
    void backlightSliderForAFinger()
    {
        QVERIFY(Open());
        QVERIFY(Backlight()->height() >= VexaDlgBase::cFingerSize);
        const QRect handle = SliderHandle(Backlight());
        QVERIFY2(handle.height() >= VexaDlgBase::cFingerSize, qPrintable(QString::number(handle.height())));
        const int level = Backlight()->value();
        // The touch lands on the middle of the handle, across and down. A touch beside the handle
        // could move the slider, and the unchanged level would then prove nothing.
        Tap(Backlight(), QPoint(handle.left() + handle.width() / 2, Backlight()->height() / 2));
        QCOMPARE(Backlight()->value(), level);
        GoHome();
    }

    // Applied live, within 10..100; written when the page hides only after
    // a move.
    void backlight()
    {
        QVERIFY(Open());
        QCOMPARE(Backlight()->minimum(), 10);
        QCOMPARE(Backlight()->maximum(), 100);
        // Shown and hidden without a move, so the file that init removed must still hold no level.
        GoHome();
        QCOMPARE(SavedBacklight(), -1);
        QVERIFY(Open());
        Backlight()->setValue(40);
        QCOMPARE(int(SysSettings::GetInstance()->Backlight()), 40);
        // Below the minimum: the slider bounds 5 to 10, and 10 is what gets applied and, once the
        // page hides, saved.
        Backlight()->setValue(5);
        QCOMPARE(int(SysSettings::GetInstance()->Backlight()), 10);
        GoHome();
        QCOMPARE(SavedBacklight(), 10);
    }

    void bestLibraryUpdate_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("best");
        QTest::newRow("plain and v2") << QStringList{"fixturesUpdate.dbe", "fixturesUpdate_v2.dbe"}
                                      << "fixturesUpdate_v2.dbe";
        // Versions are compared as numbers. Compared as text, v9 would win, since '9' sorts after
        // '1'. The better file comes first in this row and last in the one above, so its place in
        // the list does not decide.
        QTest::newRow("v9 and v10") << QStringList{"fixturesUpdate_v10.dbe", "fixturesUpdate_v9.dbe"}
                                    << "fixturesUpdate_v10.dbe";
        QTest::newRow("plain only") << QStringList{"fixturesUpdate.dbe"} << "fixturesUpdate.dbe";
        // A name with _v but no number after it is no candidate, and with no candidate the result
        // is empty.
        QTest::newRow("no number") << QStringList{"fixturesUpdate_vX.dbe"} << "";
    }

    void bestLibraryUpdate()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, best);
        QCOMPARE(SystemDlg::BestLibraryUpdate(names), best);
    }

    // The import copies the best update from the stick; Yes reboots (7), No
    // does nothing more; a copy that fails keeps the pending update.
    void importLibrary()
    {
        QVERIFY(Open());
        // init removed the stick's folder, so there is nothing to import yet; the files written
        // next show only at the refresh.
        QVERIFY(!Button("btnImpLib")->isEnabled());
        WriteUpdate("fixturesUpdate.dbe", "plain");
        WriteUpdate("fixturesUpdate_v9.dbe", "nine");
        WriteUpdate("fixturesUpdate_v10.dbe", "ten");
        QCOMPARE(mRefresh->Fire(), 1);
        QVERIFY(Button("btnImpLib")->isEnabled());
        mOperator->Key(OperatorAnswers::eNo);
        Page()->OnImportLib();
        QVERIFY(Answered());
        QCOMPARE(mOperator->Asked(), QStringList{"Fixture Library Import"});
        // The copy is in place even though the answer was No: that answer holds back the reboot,
        // not the import. Of plain, v9 and v10 the contents are those of v10.
        QCOMPARE(Pending(), QByteArray("ten"));
        QCOMPARE(mFrame->Actions, QList<int>());
        mOperator->Key(OperatorAnswers::eYes);
        Page()->OnImportLib();
        QVERIFY(Answered());
        QCOMPARE(mFrame->Actions, QList<int>{eActionReboot});

        // A folder where the copy goes: the error, the pending update kept.
        WriteUpdate("fixturesUpdate_v11.dbe", "eleven");
        // The copy is written under the .part name first. A folder there cannot be opened as a
        // file, and as it holds another folder it cannot be removed as an empty one either, so the
        // copy has to fail.
        QVERIFY(QDir().mkpath(FixtureUpdatePath() + ".part/in-the-way"));
        mOperator->Key(OperatorAnswers::eYes);
        Page()->OnImportLib();
        QVERIFY(Answered());
        QCOMPARE(mOperator->Asked().last(), QStringLiteral("Fixture Library Import"));
        QCOMPARE(LastBoxText(), QStringLiteral("Importing of the fixture library was not successful."));
        QCOMPARE(Pending(), QByteArray("ten"));
        // Still the single reboot from the earlier Yes; the failed import adds none, although Yes
        // was queued again.
        QCOMPARE(mFrame->Actions, QList<int>{eActionReboot});
        // init removes the pending update but not this folder, which would block the copy in a
        // later import.
        QVERIFY(QDir(FixtureUpdatePath() + ".part").removeRecursively());

        // The stick pulled: the next refresh disables the import.
        QVERIFY(QDir(UsbPath()).removeRecursively());
        QCOMPARE(mRefresh->Fire(), 1);
        QVERIFY(!Button("btnImpLib")->isEnabled());
    }

    void serviceAccess_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("right") << "9043" << QStringList{"Unlock"};
        QTest::newRow("one digit more") << "90431" << QStringList{"Unlock", "Service Access"};
        QTest::newRow("wrong") << "1234" << QStringList{"Unlock", "Service Access"};
        QTest::newRow("NAV") << "" << QStringList{"Unlock"};
    }

    // Only the whole code opens the service page, above the PIN page.
    void serviceAccess()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, asked);
        // The right code and NAV both meet a single prompt, so the count alone does not tell them
        // apart. Right: one prompt and a code, true. NAV: one prompt and no code, false. Wrong:
        // two prompts, false.
        const bool opens = asked.size() == 1 && !code.isEmpty();
        QVERIFY(Open());
        if (code.isEmpty())
            mOperator->Key(OperatorAnswers::eNav);
        else
            mOperator->Pin(code);
        // A refused code brings up a box of its own, which needs one more answer.
        if (asked.size() > 1)
            mOperator->Key(OperatorAnswers::eYes);
        Page()->OnBtnService();
        QVERIFY(Answered());
        QCOMPARE(mOperator->Asked(), asked);
        if (asked.size() > 1)
            QCOMPARE(LastBoxText(), QStringLiteral("Incorrect PIN entered."));
        if (!opens) {
            QCOMPARE(gGuiNavigator.CurrentPageId(), eSystemPage);
            return;
        }
        // The PIN page stays in the stack beneath the service page, which is why going back has to
        // pass over it.
        QCOMPARE(gGuiNavigator.PageStack().mid(gGuiNavigator.PageStack().size() - 3),
                 (QVector<E_PageId>{eSystemPage, ePinEntryPage, eServicePage}));
        FormGeometry::Verify(gGuiNavigator.GetPage(eServicePage), QRect(0, 0, 800, 480));
        // The buttons send their actions once each; the soft keys nothing.
        for (const char* name : {"btnRestart", "btnReset", "btnTestApp"})
            Tap(Named<QPushButton>(eServicePage, name), QPoint(48, 48));
        for (BYTE key = 0; key < 3; ++key)
            gGuiNavigator.OnSoftButton(key);
        // Exactly three actions, in the order of the taps: a button that sent twice, or a soft key
        // that sent something, would lengthen the list.
        QCOMPARE(mFrame->Actions, (QList<int>{eActionQuit, eActionReboot, eActionStartTestProgram}));
        QCOMPARE(gGuiNavigator.CurrentPageId(), eServicePage);
        // Back skips the PIN page.
        gGuiNavigator.OnNavBtn();
        mDblPress->Expire();
        QVERIFY(WaitIdle());
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSystemPage);
    }

    // Another console's answer, asked for by Reload while its show is
    // open, only fills the fields, line by line as its keys say.
    void remoteSettings_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("dhcp");
        QTest::addColumn<QString>("addressS");
        QTest::addColumn<QString>("addressD");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("backlight");
        // The expected address is that of the line with blanks around the equals sign, 10.0.0.9.
        QTest::newRow("static, blanks around the equals sign only")
            << "IsDhcp = false\nAddress=10.0.0.5\nAddress = 10.0.0.9\nNetmask = 255.0.0.0\nNetName = Balcony\n"
            << false << "10.0.0.9" << "" << "Balcony" << 100;
        // Only the lower-case word switches to DHCP, so the address goes to the static field and
        // the lease field stays empty.
        QTest::newRow("TRUE is not true") << "IsDhcp = TRUE\nAddress = 10.0.0.5\nNetName = Pit\n" << false
                                          << "10.0.0.5" << "" << "Pit" << 100;
        QTest::newRow("DHCP: the lease fields")
            << "IsDhcp = true\nAddress = 10.0.0.5\nNetmask = 255.0.0.0\nNetName = Pit\n" << true << "10.0.0.7"
            << "10.0.0.5" << "Pit" << 100;
        // The level 5 is shown as 10, the slider's minimum. The unknown key is passed over and the
        // name after it is still read. With no IsDhcp or Address line, the mode and the static
        // address stay as they were.
        QTest::newRow("backlight, bounded, not applied") << "Backlight = 5\nBogus = 1\nNetName = Pit\n" << false
                                                         << "10.0.0.7" << "" << "Pit" << 10;
    }

    void remoteSettings()
    {
        QFETCH(QString, payload);
        QFETCH(bool, dhcp);
        QFETCH(QString, addressS);
        QFETCH(QString, addressD);
        QFETCH(QString, name);
        QFETCH(int, backlight);
        StaticConsole();
        QVERIFY(Open());
        gRemoteShowNode = QStringLiteral("2.0.0.9");
        // Emptied so that the count of one below covers the Reload request and nothing sent
        // earlier.
        mIo.LastSocket()->sent.clear();
        Page()->OnBtnReload();
        QCOMPARE(mIo.LastSocket()->sent.size(), 1);
        QCOMPARE(mIo.LastSocket()->sent.first().data, QByteArray("Tessra:::Network:::Req"));
        QCOMPARE(mIo.LastSocket()->sent.first().to, QHostAddress("2.0.0.9"));

        mIo.LastSocket()->Deliver(QStringLiteral("Tessra:::Network:::Resp:::%1").arg(payload).toUtf8(),
                                  QHostAddress("2.0.0.9"));
        // Waits on the name because each payload ends with one that differs from Stage: once it
        // shows, the answer has been taken in and the checks below need no wait of their own.
        QTRY_COMPARE(Field("edtNetName")->text(), name);
        QCOMPARE(Radio("radioDhcp")->isChecked(), dhcp);
        QCOMPARE(Field("editAddressS")->text(), addressS);
        QCOMPARE(Field("editAddressD")->text(), addressD);
        QCOMPARE(Backlight()->value(), backlight);
        // Nothing applied.
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.0.0.7"));
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Stage"));
        // The answer moves the slider, to 10 in the backlight row, but the level in force must
        // stay at 100.
        QCOMPARE(int(SysSettings::GetInstance()->Backlight()), 100);
        QCOMPARE(WiredNetworkRequests(), 0);

        // Apply sends what the page shows to the console whose show is
        // open; this console keeps its own address and name.
        mIo.LastSocket()->sent.clear();
        Button("btnApply")->click();
        // On DHCP the address and netmask go out empty, as they do when applied locally. The
        // netmask is read from the field because two of the payloads carry no Netmask line.
        const T_NetParams sent = dhcp ? Params(true, "", "", name)
                                      : Params(false, addressS, Field("editNetmaskS")->text(), name);
        QCOMPARE(mIo.LastSocket()->sent.size(), 1);
        QCOMPARE(mIo.LastSocket()->sent.first().to, QHostAddress("2.0.0.9"));
        // The settings go out as the same kind of message, Resp, that the other console's answer
        // used.
        QCOMPARE(mIo.LastSocket()->sent.first().data,
                 RemoteCodec::JoinDatagram({"Tessra", "Network", "Resp", RemoteCodec::NetworkPayload(sent)}));
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.0.0.7"));
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Stage"));
        QVERIFY(!Network::GetInstance()->Params().IsDhcp);
        QCOMPARE(WiredNetworkRequests(), 0);
        // The other console's address must not find its way into this console's settings file.
        QVERIFY(SettingsFile().indexOf("2.0.0.9") < 0);
        gRemoteShowNode.clear();
    }

    void remoteApplyRefused_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("no answer yet: the page holds this console's settings") << false;
        QTest::newRow("answered, then the show no longer open") << true;
    }

    // The form holds the settings of another console than the one whose
    // show is open: Apply says so and changes nothing, here or there.
    void remoteApplyRefused()
    {
        QFETCH(bool, answered);
        StaticConsole();
        QVERIFY(Open());
        gRemoteShowNode = QStringLiteral("2.0.0.9");
        if (answered) {
            // No Reload is pressed here: an answer from the console whose show is open fills the
            // form by itself.
            mIo.LastSocket()->Deliver(
                "Tessra:::Network:::Resp:::IsDhcp = false\nAddress = 10.77.0.2\nNetmask = 255.255.0.0\n"
                "NetName = Other\n",
                QHostAddress("2.0.0.9"));
            QTRY_COMPARE(Field("edtNetName")->text(), QStringLiteral("Other"));
            // Cleared only after the form holds the other console's values, so the form and the
            // open show no longer belong together.
            gRemoteShowNode.clear();
        }
        // Emptied right before Apply, so that an empty list afterwards means that Apply sent
        // nothing.
        mIo.LastSocket()->sent.clear();
        mOperator->Key(OperatorAnswers::eYes);
        Button("btnApply")->click();
        QVERIFY(Answered());
        QCOMPARE(mOperator->Asked(), QStringList{"Network Settings"});
        QVERIFY(mIo.LastSocket()->sent.isEmpty());
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.0.0.7"));
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Stage"));
        QCOMPARE(WiredNetworkRequests(), 0);
        // The form as it was, for the operator to read.
        QCOMPARE(Field("edtNetName")->text(), answered ? QStringLiteral("Other") : QStringLiteral("Stage"));
        gRemoteShowNode.clear();
    }

    // The network name takes no more than other consoles carry of it:
    // typing beyond it adds nothing, and the longest name is applied whole.
    void netNameLimit()
    {
        StaticConsole();
        QVERIFY(Open());
        QLineEdit* name = Field("edtNetName");
        // Key events need keyboard focus, and a widget has it only in the active window.
        // Activation may take a moment, hence the retrying check before setFocus.
        QApplication::setActiveWindow(mFrame);
        QTRY_VERIFY(mFrame->isActiveWindow());
        name->setFocus(Qt::MouseFocusReason);
        QVERIFY(name->hasFocus());
        // With the old name selected, the first key replaces it; otherwise "Stage" would use up
        // part of the limit.
        name->selectAll();
        // 63 characters more than fit, so the field has to drop the surplus while its first
        // cMaxNetNameLength characters stay.
        const QString typed(T_NetParams::cMaxNetNameLength + 63, QLatin1Char('n'));
        QTest::keyClicks(name, typed);
        QCOMPARE(name->text(), typed.left(T_NetParams::cMaxNetNameLength));
        Page()->OnNetApply();
        QCOMPARE(Network::GetInstance()->Params().NetName, typed.left(T_NetParams::cMaxNetNameLength));
        StaticConsole();
    }

    // Ctrl+Alt+Shift+Backspace while the page is shown: recorded, nothing
    // started; on another page nothing.
    void debugConsole()
    {
        QVERIFY(Open());
        QTest::keyClick(mFrame, Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        const QList<T_HostRequest> started = HostJournal::Instance().Entries(E_HostAction::StartProgram);
        QCOMPARE(started.size(), 1);
        // The arguments are joined with blanks, so the check does not depend on how the command is
        // split into arguments.
        QVERIFY(started.first().arguments.join(' ').contains("getty -L tty8"));
        GoHome();
        QTest::keyClick(mFrame, Qt::Key_Backspace, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        // The journal is not cleared in between, so the count of 1 is still the first press, and
        // the second one, on another page, added nothing.
        QCOMPARE(HostJournal::Instance().Entries(E_HostAction::StartProgram).size(), 1);
    }

    // Soft key 1 nothing, 2 asks for About (page 13), 3 sends action 8.
    void softKeys()
    {
        QVERIFY(Open());
        QSignalSpy asked(&gGuiNavigator, &GuiNavigator::ShowPage);
        // OnSoftButton counts from zero: 0 is soft key 1 and 2 is soft key 3.
        gGuiNavigator.OnSoftButton(0);
        QVERIFY(WaitIdle());
        QCOMPARE(asked.size(), 0);
        QCOMPARE(gGuiNavigator.CurrentPageId(), eSystemPage);
        QCOMPARE(mFrame->Actions, QList<int>());
        gGuiNavigator.OnSoftButton(2);
        QCOMPARE(mFrame->Actions, QList<int>{eActionFirmwareUpdate});
        // Pressed last, because it leads away from the page whose other keys are being tested.
        gGuiNavigator.OnSoftButton(1);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().value<E_PageId>(), eAboutPage);
        QVERIFY(WaitIdle());
    }
};

// The class has Q_OBJECT in a .cpp file, so its generated meta-object code is included right
// after; without it the program would not link, and Qt Test finds the test slots through that
// code.
TESSRA_TEST_MAIN(SystemPageTest)
#include "tst_systempage.moc"
