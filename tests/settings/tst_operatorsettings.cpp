#include "FreshIni.h"
#include "HostJournal.h"
#include "Network.h"
#include "ProtocolFakes.h"
#include "RemoteCodec.h"
#include "SetupRig.h"
#include "SystemDlg.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

// Another console's settings answers against the operator's own settings on
// the real system settings page: an answer that waits for the console's
// quiet time never undoes what the operator applied meanwhile, and an
// answer is applied or shown as the show open when it arrived says. The
// protocol runs on fake sockets with the quiet time on a timer the test
// runs out; the machine's changes are only recorded.
class OperatorSettingsTest : public SetupPagesTest
{
    Q_OBJECT

    ManualRepeatingTimer* mRefresh = nullptr;
    FakeStreamIo mIo;
    FakeRemoteHost mHost;
    std::unique_ptr<VexaProtocol> mProtocol;

    static SystemDlg* Page() { return qobject_cast<SystemDlg*>(gGuiNavigator.GetPage(eSystemPage)); }
    static QLineEdit* Field(const char* name) { return Named<QLineEdit>(eSystemPage, name); }

    static T_NetParams Desk()
    {
        T_NetParams params;
        params.Address = QStringLiteral("10.0.0.7");
        params.Netmask = QStringLiteral("255.255.255.0");
        params.NetName = QStringLiteral("Stage");
        return params;
    }

    static T_NetParams With(const QString& key, const QString& value)
    {
        T_NetParams params = Desk();
        if (key == QLatin1String("Netmask"))
            params.Netmask = value;
        else
            params.NetName = value;
        return params;
    }

    static QString Held(const QString& key)
    {
        const T_NetParams& params = Network::GetInstance()->Params();
        return key == QLatin1String("Netmask") ? params.Netmask : params.NetName;
    }

    static QString InFile(const QString& key)
    {
        FreshSettings ini(IniFilePath());
        return ini.value(QStringLiteral("Settings/") + key).toString();
    }

    static int WiredNetworkRequests() { return HostJournal::Instance().Entries(E_HostAction::WiredNetwork).size(); }

    // A peer's network answer, as the protocol receives it.
    void Answer(const T_NetParams& params, const QString& peer)
    {
        mIo.LastSocket()->Deliver(
            RemoteCodec::JoinDatagram({"Tessra", "Network", "Resp", RemoteCodec::NetworkPayload(params)}),
            QHostAddress(peer));
        // What the page is told arrives before the operator's next touch.
        QVERIFY(WaitIdle());
    }

    // Ends the running quiet times of the settings answers.
    void EndQuietTimes() { mIo.FireRunning(VexaProtocol::cSettingsQuietMs); }

    // The operator types value into the page's field of key and taps Apply.
    void OperatorApplies(const QString& key, const QString& value)
    {
        QLineEdit* field = Field(key == QLatin1String("Netmask") ? "editNetmaskS" : "edtNetName");
        field->setText(value);
        QPushButton* apply = Named<QPushButton>(eSystemPage, "btnApply");
        Tap(apply, apply->rect().center());
        QVERIFY(WaitIdle());
    }

private slots:
    void initTestCase()
    {
        StartRig();
        QVERIFY(Page());
        mRefresh = new ManualRepeatingTimer(SystemDlg::cRefreshMs);
        Page()->SetRefreshTimer(mRefresh);
        OpenProtocol(mIo, mHost, mProtocol);
        Page()->SetProtocol(mProtocol.get());
        VexaProtocol::SetTrafficLog(false);
    }

    void cleanupTestCase()
    {
        Page()->SetProtocol(nullptr);
        CloseProtocol(mProtocol);
        StopRig();
    }

    void init()
    {
        NewOperator();
        gRemoteShowNode.clear();
        QFile::remove(IniFilePath());
        // No quiet time left running by the case before.
        EndQuietTimes();
        EndQuietTimes();
        // A case's answers are not taken for repeats of the case before's.
        mIo.FireRunning(VexaProtocol::cAnswerWindowMs);
        Network::GetInstance()->Reconfigure(Desk());
        HostJournal::Instance().Clear();
    }

    void cleanup()
    {
        gRemoteShowNode.clear();
        DropOperator();
    }

    void operatorChangeOutranksTheWaitingAnswer_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("restarts");
        // The answers' own restarts of eth0 and the operator's Apply.
        QTest::newRow("netmask") << "Netmask"
                                 << "255.255.0.0"
                                 << "255.255.255.128"
                                 << "255.255.255.0" << 2;
        QTest::newRow("network name") << "NetName"
                                      << "Pit"
                                      << "Balcony"
                                      << "Booth" << 1;
    }

    // A peer's answer takes effect and starts the quiet time, the next one
    // waits; the operator applies a value of the same setting on the page.
    // The quiet time ends: the operator's value stays in force and in the
    // settings file, and eth0 restarts no more.
    void operatorChangeOutranksTheWaitingAnswer()
    {
        QFETCH(QString, key);
        QFETCH(QString, first);
        QFETCH(QString, waiting);
        QFETCH(QString, typed);
        QFETCH(int, restarts);
        QVERIFY(Open(eSystemPage));

        Answer(With(key, first), QStringLiteral("2.0.0.21"));
        QCOMPARE(Held(key), first);
        Answer(With(key, waiting), QStringLiteral("2.0.0.22"));
        QCOMPARE(Held(key), first);

        OperatorApplies(key, typed);
        QCOMPARE(Held(key), typed);
        QCOMPARE(InFile(key), typed);
        QCOMPARE(WiredNetworkRequests(), restarts);

        EndQuietTimes();
        QVERIFY(WaitIdle());
        QCOMPARE(Held(key), typed);
        QCOMPARE(InFile(key), typed);
        QCOMPARE(WiredNetworkRequests(), restarts);
        QCOMPARE(Field(key == QLatin1String("Netmask") ? "editNetmaskS" : "edtNetName")->text(), typed);

        // Nothing waits any more: the quiet time ends, the next answer takes
        // effect at once.
        EndQuietTimes();
        Answer(With(key, waiting), QStringLiteral("2.0.0.23"));
        QCOMPARE(Held(key), waiting);
    }

    // An answer that comes after the operator's change is the newest word:
    // it still takes effect when the quiet time ends; and the operator's
    // Apply leaves the answers of other kinds waiting.
    void laterAnswerStillTakesEffect()
    {
        QVERIFY(Open(eSystemPage));
        Answer(With("Netmask", "255.255.0.0"), QStringLiteral("2.0.0.21"));
        Answer(With("Netmask", "255.255.255.128"), QStringLiteral("2.0.0.22"));
        OperatorApplies("Netmask", "255.255.255.0");
        Answer(With("Netmask", "255.255.255.192"), QStringLiteral("2.0.0.24"));
        QCOMPARE(Held("Netmask"), QStringLiteral("255.255.255.0"));

        EndQuietTimes();
        QCOMPARE(Held("Netmask"), QStringLiteral("255.255.255.192"));
        QCOMPARE(InFile("Netmask"), QStringLiteral("255.255.255.192"));

        // A time answer waits behind one that took effect; the network Apply
        // does not drop it.
        SysSettings::GetInstance()->SetTimeKeeper(nullptr);
        QSignalSpy time(SysSettings::GetInstance(), &SysSettings::RemoteTimeSettings);
        ClearLog();
        mIo.LastSocket()->Deliver(RemoteCodec::JoinDatagram({"Tessra", "Time", "Resp", "TimeZone = 1\n"}),
                                  QHostAddress(QStringLiteral("2.0.0.25")));
        mIo.LastSocket()->Deliver(RemoteCodec::JoinDatagram({"Tessra", "Time", "Resp", "TimeZone = 2\n"}),
                                  QHostAddress(QStringLiteral("2.0.0.25")));
        QCOMPARE(ReadLog().count("[SysSettings] Remote time settings refused"), 1);
        OperatorApplies("NetName", "Booth");
        EndQuietTimes();
        QCOMPARE(ReadLog().count("[SysSettings] Remote time settings refused"), 2);
    }

    void decidedWhenTheAnswerArrives_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("waiting");
        QTest::newRow("netmask") << "Netmask"
                                 << "255.255.255.128";
        QTest::newRow("network name") << "NetName"
                                      << "Balcony";
    }

    // An answer that arrives while this console's own show is open is this
    // console's to apply, whatever show opens before its quiet time ends:
    // then it is applied here and not shown as the other console's
    // settings; one that arrives while the other console's show is open is
    // only shown, at once.
    void decidedWhenTheAnswerArrives()
    {
        QFETCH(QString, key);
        QFETCH(QString, waiting);
        QVERIFY(Open(eSystemPage));
        QSignalSpy shown(SysSettings::GetInstance(), &SysSettings::RemoteNetSettings);
        Answer(With(key, key == QLatin1String("Netmask") ? QStringLiteral("255.255.0.0") : QStringLiteral("Pit")),
               QStringLiteral("2.0.0.21"));
        Answer(With(key, waiting), QStringLiteral("2.0.0.22"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(WaitIdle());

        // The other console's show opens; the page shows its settings.
        gRemoteShowNode = QStringLiteral("2.0.0.9");
        T_NetParams remote = Desk();
        remote.Address = QStringLiteral("10.0.0.9");
        remote.NetName = QStringLiteral("Remote");
        Answer(remote, QStringLiteral("2.0.0.9"));
        QCOMPARE(shown.size(), 2);
        QTRY_COMPARE(Field("edtNetName")->text(), QStringLiteral("Remote"));
        QCOMPARE(Field("editAddressS")->text(), QStringLiteral("10.0.0.9"));
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.0.0.7"));

        EndQuietTimes();
        QVERIFY(WaitIdle());
        QCOMPARE(Held(key), waiting);
        QCOMPARE(InFile(key), waiting);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(Field("edtNetName")->text(), QStringLiteral("Remote"));
        QCOMPARE(Field("editAddressS")->text(), QStringLiteral("10.0.0.9"));
        QCOMPARE(Field("editNetmaskS")->text(), QStringLiteral("255.255.255.0"));
    }
};

TESSRA_TEST_MAIN(OperatorSettingsTest)
#include "tst_operatorsettings.moc"
