#include "FakeStreamIo.h"
#include "LogMsg.h"
#include "Network.h"
#include "Paths.h"
#include "RemoteCodec.h"
#include "RemoteNode.h"
#include "SetupRig.h"
#include "SysSettings.h"
#include "SystemDlg.h"
#include "TestMain.h"
#include "VexaProtocol.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QUdpSocket>

#include <memory>

// Settings answers over real UDP sockets on loopback: this console's
// protocol on its port, the console whose show is open at 127.0.0.2 and a
// third host at 127.0.0.3, each on a socket of its own on the protocol's
// port (the test program's own network namespace holds only loopback, where
// every 127.x address is this machine's, and a datagram goes to the socket
// bound to its address). The system page shows another console's settings
// only from that console; any other host's answer is handled as with this
// console's own show open. The protocol's timers (quiet time, answer window)
// run when the test says.
class SettingsAnswersTest : public SetupPagesTest
{
    Q_OBJECT

    // Real sockets, timers of the test's own, and no interface but
    // loopback.
    class LoopbackIo : public FakeStreamIo
    {
    public:
        DatagramSocket* CreateSocket(QObject* parent) override { return StreamIo::System()->CreateSocket(parent); }
    };

    const QHostAddress cOpenShowConsole{QStringLiteral("127.0.0.2")};
    const QHostAddress cThirdHost{QStringLiteral("127.0.0.3")};

    LoopbackIo mIo;
    std::unique_ptr<VexaProtocol> mProtocol;
    QUdpSocket mOpenShow;
    QUdpSocket mThird;

    static SystemDlg* Page() { return qobject_cast<SystemDlg*>(gGuiNavigator.GetPage(eSystemPage)); }
    static QLineEdit* Field(const char* name) { return Named<QLineEdit>(eSystemPage, name); }

    static T_NetParams Settings(const QString& address, const QString& name)
    {
        T_NetParams params;
        params.Address = address;
        params.Netmask = QStringLiteral("255.255.0.0");
        params.NetName = name;
        return params;
    }

    static QByteArray Answer(const T_NetParams& params)
    {
        return RemoteCodec::JoinDatagram({"Tessra", "Network", "Resp", RemoteCodec::NetworkPayload(params)});
    }

    // How many datagrams of a peer the protocol has taken in (its traffic
    // log line is written as it takes one, and the datagram is through by
    // the time the event loop runs again).
    static int Handled(const QHostAddress& peer)
    {
        QFile log(LogFilePath());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return log.readAll().count("[VexaProtocol] Rx: " + peer.toString().toLatin1() + " - ");
    }

    // A datagram from a peer's socket to this console's protocol, and the
    // protocol through with it.
    static void Send(QUdpSocket& from, const QByteArray& datagram)
    {
        const int before = Handled(from.localAddress());
        QCOMPARE(from.writeDatagram(datagram, QHostAddress::LocalHost, RemoteCodec::cPort), qint64(datagram.size()));
        QTRY_VERIFY(Handled(from.localAddress()) > before);
        // What the page is told arrives queued.
        QVERIFY(WaitIdle());
        QCoreApplication::processEvents();
    }

    // The next datagram that reached a peer; empty when none is there (the
    // console sends on the test's thread, so what it sent is there already).
    static QByteArray Received(QUdpSocket& peer)
    {
        if (!peer.hasPendingDatagrams())
            return QByteArray();
        QByteArray datagram(int(peer.pendingDatagramSize()), '\0');
        peer.readDatagram(datagram.data(), datagram.size());
        return datagram;
    }

    static bool Bind(QUdpSocket& socket, const QHostAddress& address)
    {
        return socket.bind(address, RemoteCodec::cPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    }

private slots:
    void initTestCase()
    {
        StartRig();
        Page()->SetRefreshTimer(new ManualRepeatingTimer(SystemDlg::cRefreshMs));
        mIo.entries.clear();
        mProtocol.reset(new VexaProtocol(&mIo));
        mProtocol->Start();
        VexaProtocol::SetTrafficLog(true);
        Page()->SetProtocol(mProtocol.get());
        QVERIFY2(Bind(mOpenShow, cOpenShowConsole), qPrintable(mOpenShow.errorString()));
        QVERIFY2(Bind(mThird, cThirdHost), qPrintable(mThird.errorString()));
    }

    void cleanupTestCase()
    {
        Page()->SetProtocol(nullptr);
        mProtocol.reset();
        gRemoteShowNode.clear();
        StopRig();
    }

    void init()
    {
        NewOperator();
        gRemoteShowNode.clear();
        // No quiet time or answer window left over from the case before.
        mIo.FireRunning(VexaProtocol::cSettingsQuietMs);
        mIo.FireRunning(VexaProtocol::cSettingsQuietMs);
        mIo.FireRunning(VexaProtocol::cAnswerWindowMs);
        Network::GetInstance()->Reconfigure(Settings(QStringLiteral("10.77.0.1"), QStringLiteral("Desk")));
        while (Received(mOpenShow).size() > 0 || Received(mThird).size() > 0) {
        }
    }

    void cleanup()
    {
        gRemoteShowNode.clear();
        DropOperator();
    }

    // The console whose show is open answers Reload: the page shows its
    // settings. Then a third host's answer comes: this console takes it as
    // its own (as with its own show open) and the page goes on showing the
    // open show's console's. Apply sends those back to that console alone.
    void thirdHostAfterTheOpenShowsConsole()
    {
        QVERIFY(Open(eSystemPage));
        gRemoteShowNode = cOpenShowConsole.toString();
        Page()->OnBtnReload();
        QCOMPARE(Received(mOpenShow), QByteArray("Tessra:::Network:::Req"));
        const T_NetParams other = Settings(QStringLiteral("10.77.0.2"), QStringLiteral("Balcony"));
        Send(mOpenShow, Answer(other));
        QCOMPARE(Field("edtNetName")->text(), QStringLiteral("Balcony"));
        QCOMPARE(Field("editAddressS")->text(), QStringLiteral("10.77.0.2"));

        Send(mThird, Answer(Settings(QStringLiteral("10.77.0.3"), QStringLiteral("Intruder"))));
        QCOMPARE(Field("edtNetName")->text(), QStringLiteral("Balcony"));
        QCOMPARE(Field("editAddressS")->text(), QStringLiteral("10.77.0.2"));
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Intruder"));
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.77.0.3"));

        Named<QPushButton>(eSystemPage, "btnApply")->click();
        QCOMPARE(Received(mOpenShow), Answer(other));
        QCOMPARE(Received(mOpenShow), QByteArray());
        QCOMPARE(Received(mThird), QByteArray());
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Intruder"));
    }

    // A third host answers before the console whose show is open has: the
    // page goes on showing this console's settings, and Apply says that it
    // does not show the open show's console's and sends nothing.
    void thirdHostBeforeTheOpenShowsConsole()
    {
        QVERIFY(Open(eSystemPage));
        gRemoteShowNode = cOpenShowConsole.toString();
        Send(mThird, Answer(Settings(QStringLiteral("10.77.0.3"), QStringLiteral("Intruder"))));
        QCOMPARE(Field("edtNetName")->text(), QStringLiteral("Desk"));
        QCOMPARE(Field("editAddressS")->text(), QStringLiteral("10.77.0.1"));
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Intruder"));

        mOperator->Key(OperatorAnswers::eYes);
        Named<QPushButton>(eSystemPage, "btnApply")->click();
        QVERIFY(Answered(*mOperator));
        QCOMPARE(mOperator->Asked(), QStringList{"Network Settings"});
        QCOMPARE(Received(mOpenShow), QByteArray());
        QCOMPARE(Received(mThird), QByteArray());
    }

    // With this console's own show open, any host's answer is this
    // console's: applied, and shown on the page as this console's.
    void anyHostWithoutARemoteShow()
    {
        QVERIFY(Open(eSystemPage));
        Send(mThird, Answer(Settings(QStringLiteral("10.77.0.3"), QStringLiteral("Booth"))));
        QCOMPARE(Field("edtNetName")->text(), QStringLiteral("Booth"));
        QCOMPARE(Network::GetInstance()->Params().NetName, QStringLiteral("Booth"));
        QCOMPARE(Network::GetInstance()->Params().Address, QStringLiteral("10.77.0.3"));
        QCOMPARE(Received(mOpenShow), QByteArray());
    }
};

TESSRA_TEST_MAIN(SettingsAnswersTest)
#include "tst_settingsanswers.moc"
