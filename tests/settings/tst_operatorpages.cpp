#include "ConsoleSettingsFile.h"
#include "ProtocolFakes.h"
#include "RemoteCodec.h"
#include "SchedPagesRig.h"
#include "TestMain.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>

#include <memory>

// Another console's Wi-Fi and time answers against the operator's Apply on
// the Wi-Fi and time pages: an answer that waits for the console's quiet
// time never undoes what the operator applied meanwhile on this console,
// and Wi-Fi settings the operator sends to another console leave a waiting
// answer for this one alone. The protocol runs on fake sockets with the
// quiet time on a timer the test runs out; the machine's changes are only
// recorded.
class OperatorPagesTest : public SchedPagesTest
{
    Q_OBJECT

    FakeStreamIo mIo;
    FakeRemoteHost mHost;
    std::unique_ptr<VexaProtocol> mProtocol;

    template <typename T = QWidget>
    static T* WiFiField(const char* name)
    {
        return Child<T>(WiFi(), name);
    }

    void Answer(const QString& command, const QString& payload, const QString& peer)
    {
        mIo.LastSocket()->Deliver(RemoteCodec::JoinDatagram({"Tessra", command, "Resp", payload}), QHostAddress(peer));
        QVERIFY(WaitIdle());
    }

    // Ends the running quiet times of the settings answers.
    void EndQuietTimes() { mIo.FireRunning(VexaProtocol::cSettingsQuietMs); }

    static int Requests(E_HostAction action) { return HostJournal::Instance().Entries(action).size(); }
    static const T_WiFiParams& StoredWiFi() { return SysSettings::GetInstance()->StoredWiFi(); }

    // The operator chooses a client network on the Wi-Fi page and applies.
    void OperatorAppliesClient(const QString& ssid)
    {
        QVERIFY(Open(eWiFiPage));
        WiFiField<QRadioButton>("radioClient")->click();
        WiFiField<QLineEdit>("edtSSID")->setText(ssid);
        WiFiField<QLineEdit>("edtPassword")->setText(QStringLiteral("long enough"));
        WiFi()->OnSoftBtn1();
        QVERIFY(WaitIdle());
        QVERIFY(gGuiNavigator.CurrentPageId() != eWiFiPage);
    }

private slots:
    void initTestCase()
    {
        StartRig();
        OpenProtocol(mIo, mHost, mProtocol);
        VexaProtocol::SetTrafficLog(false);
    }

    void cleanupTestCase()
    {
        CloseProtocol(mProtocol);
        StopRig();
    }

    void init()
    {
        ResetRig();
        EndQuietTimes();
        EndQuietTimes();
        // A case's answers are not taken for repeats of the case before's.
        mIo.FireRunning(VexaProtocol::cAnswerWindowMs);
        T_WiFiParams off;
        QVERIFY(SysSettings::GetInstance()->ApplyWiFi(off, false));
        T_TimeSettings time;
        time.TimeZone = QStringLiteral("10");
        Scheduler::GetInstance()->SetTimeSettings(time);
        SysSettings::GetInstance()->SaveTime();
        HostJournal::Instance().Clear();
    }

    void cleanup() { gRemoteShowNode.clear(); }

    // A peer's Wi-Fi answer takes effect, the next waits; the operator
    // applies a client network on the page. At the quiet time's end the
    // operator's network stays, in force and in wlan.conf.
    void wifiOperatorOutranksTheWaitingAnswer()
    {
        Answer("WiFi", "Mode = 1\n", "2.0.0.21");
        QCOMPARE(StoredWiFi().Mode, int(eWiFiAccessPoint));
        Answer("WiFi", "Mode = 2\nSSID = Peer\nPassword = peerpass1\n", "2.0.0.22");
        QCOMPARE(StoredWiFi().Mode, int(eWiFiAccessPoint));
        OperatorAppliesClient(QStringLiteral("House"));
        QCOMPARE(StoredWiFi().Ssid, QStringLiteral("House"));
        const int starts = Requests(E_HostAction::WiFi);

        EndQuietTimes();
        QCOMPARE(StoredWiFi().Mode, int(eWiFiClient));
        QCOMPARE(StoredWiFi().Ssid, QStringLiteral("House"));
        QVERIFY(ReadFile(SysSettings::WlanConfPath()).contains("House"));
        QVERIFY(!ReadFile(SysSettings::WlanConfPath()).contains("Peer"));
        QCOMPARE(Requests(E_HostAction::WiFi), starts);
    }

    // Settings the operator sends to the console whose show is open change
    // nothing here: an answer for this console that waits still takes
    // effect when the quiet time ends.
    void wifiSentToAnotherConsoleLeavesTheAnswerWaiting()
    {
        Answer("WiFi", "Mode = 1\n", "2.0.0.21");
        Answer("WiFi", "Mode = 2\nSSID = Peer\nPassword = peerpass1\n", "2.0.0.22");
        gRemoteShowNode = QStringLiteral("2.0.0.9");
        QSignalSpy sent(SysSettings::GetInstance(), &SysSettings::SendWiFiToNode);
        OperatorAppliesClient(QStringLiteral("Remote"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(StoredWiFi().Mode, int(eWiFiAccessPoint));

        EndQuietTimes();
        QCOMPARE(StoredWiFi().Mode, int(eWiFiClient));
        QCOMPARE(StoredWiFi().Ssid, QStringLiteral("Peer"));
    }

    // The same for the time settings on the time page: the operator's zone
    // stays in the console clock and in the settings file.
    void timeOperatorOutranksTheWaitingAnswer()
    {
        Answer("Time", "TimeZone = 1\n", "2.0.0.21");
        QCOMPARE(Scheduler::GetInstance()->TimeSettings().TimeZone, QStringLiteral("1"));
        Answer("Time", "TimeZone = 2\n", "2.0.0.22");
        QVERIFY(Open(eTimePage));
        Child<QLineEdit>(Time(), "edtTimeZone")->setText(QStringLiteral("-3"));
        OperatorAnswers answers;
        Time()->OnSoftBtn3();
        QVERIFY(Answered(answers));
        QCOMPARE(Scheduler::GetInstance()->TimeSettings().TimeZone, QStringLiteral("-3"));

        EndQuietTimes();
        QCOMPARE(Scheduler::GetInstance()->TimeSettings().TimeZone, QStringLiteral("-3"));
        const ConsoleSettingsFile file(ConsoleSettingsFile::eRead);
        QCOMPARE(file.value("Time/TimeZone").toString(), QStringLiteral("-3"));
    }
};

TESSRA_TEST_MAIN(OperatorPagesTest)
#include "tst_operatorpages.moc"
