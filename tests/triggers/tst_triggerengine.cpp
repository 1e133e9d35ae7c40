/*
 * Sends real datagrams, TCP texts and contact changes to the trigger engine and checks which
 * triggers execute and what that does to memories, panic mode and live override. Each case starts
 * from init(), which empties the trigger list, loads a small show with memories 0, 12 and 102 and
 * sets a new spy on Executed; the spy's first argument is the trigger's index in the list. Fades
 * move only when the test ticks the rig, so their progress is counted in ticks and not in real
 * time. The engine, the undo stack and the live override are shared by all cases, which is why
 * cleanup() puts them back.
 */
#include "EngineRig.h"
#include "FakeWings.h"
#include "FinalOutput.h"
#include "LogMsg.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "MessageLog.h"
#include "Paths.h"
#include "Scene.h"
#include "SceneChangeRelay.h"
#include "TestMain.h"
#include "TestNetwork.h"
#include "TriggerTestUtil.h"
#include "Triggers.h"
#include "UndoStack.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUdpSocket>

#include <memory>
#include <vector>

using namespace TriggerTestUtil;
using namespace MemoryTestShows;

// The trigger engine on real sockets on loopback (the suite runs in a
// network namespace of its own): matching of UDP, TCP and OSC texts,
// executing and stopping, contact inputs and the Cue Change messages.
//
// Nothing is ever shown by waiting: a text that must do nothing is followed
// on the same port by a sentinel "PING", and the test waits for the
// sentinel's execution, which comes after whatever the text did.
class TriggerEngineTest : public EngineRigTest
{
    Q_OBJECT

    static constexpr WORD cPort = 9001;
    // The sentinel's own port is seldom the one used: "PING" is sent to the port under test, where
    // it matches as well, because a text is compared with the whole list whatever port it came in
    // on.
    static constexpr WORD cSentinelPort = 9002;

    // One engine serves every case, so whatever a case stores must be cleared again.
    Triggers* triggers = Triggers::GetInstance();
    QScopedPointer<QSignalSpy> executed;
    QUdpSocket sender;

    // A failed check ends only this helper, not the calling test, though the test is still marked
    // as failed. An empty datagram passes, since 0 bytes written equals its size.
    void Send(WORD port, const QByteArray& bytes)
    {
        QVERIFY(sender.writeDatagram(bytes, QHostAddress::LocalHost, port) == bytes.size());
    }

    // The indexes of the triggers executed until the sentinel's own.
    QList<int> ExecutedUntilSentinel(WORD port)
    {
        // Takes the last entry for the sentinel, so AddSentinel() must come after all the other
        // triggers have been stored.
        const int sentinel = triggers->Count() - 1;
        Send(port, "PING");
        // The macro contains a plain return, which would not compile in a function with a result,
        // hence the lambda around it. After a timeout the code below still runs.
        [&] { QTRY_VERIFY(!executed->isEmpty() && executed->last().at(0).toInt() == sentinel); }();
        QList<int> indexes;
        for (const QList<QVariant>& call : *executed)
            indexes << call.at(0).toInt();
        // Drops the sentinel's own index; the list can be empty here if the wait above timed out.
        if (!indexes.isEmpty())
            indexes.removeLast();
        // Lets a test call this again and get only what was executed since.
        executed->clear();
        return indexes;
    }

    // Storing it adds an undo step of its own, which a test that undoes must count. Its action
    // concerns the live override, one more reason for cleanup() to set that again.
    void AddSentinel()
    {
        QVERIFY(triggers->StoreTrigger(Record("Sentinel", eTriggerUdp, eActionLiveOverride, "PING", cSentinelPort)));
    }

    // Builds an OSC message without arguments: the address, padded with NULs to a multiple of
    // four, then an empty type tag string. At least one NUL is always added: 11 characters get 1
    // and become 12 bytes, while 12 characters get 4 and become 16. The tag string needs its
    // explicit length, as it would otherwise end at its first NUL.
    static QByteArray OscPacket(const QString& address)
    {
        QByteArray bytes = address.toLatin1();
        bytes.append(4 - bytes.size() % 4, '\0');
        return bytes + QByteArray(",\0\0\0", 4);
    }

    // Numbers count from 0 with ten memories to a page, so 102 is memory 3 on page 11. Only 0, 12
    // and 102 are in the show that init() loads.
    Memory* Mem(int number) { return gMemoryStore.GetMemory(WORD(number)); }

    // Tests the condition before each tick and once more at the end, so a condition met by the
    // last allowed tick still counts. The callback runs repeatedly and should only look, not
    // change anything.
    bool TickUntil(int maxTicks, const std::function<bool()>& done)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            mRig->Tick();
        return done();
    }

private slots:
    // Qt Test runs this before every case and every data row. The relay connection is made as a
    // unique one because it outlives the case; otherwise each further run would add another and
    // every cue change would be passed on several times.
    void init()
    {
        // The budget of lines other hosts cause starts afresh for each case.
        PeerLogScope::SetClock({});
        // As the program wires it.
        QObject::connect(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange, triggers,
                         &Triggers::RelaySceneChange, Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection));
        WingCtrlTest::SetConnected(0, true);
        WingCtrlTest::SetConnected(1, false);
        mRig->Reset();
        triggers->Clear();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        // Memories 0 and 12 get one cue each and memory 102 gets two, the second with times of
        // 2000 ms. The cue change test expects exactly these cues and this time.
        QVERIFY(mRig->LoadShow(MemoryGroup(0, 1) + CueGroup(0, 0, 0, 0, {{1, 65535}}) + MemoryGroup(12, 1) +
                               CueGroup(12, 0, 0, 0, {{2, 65535}}) + MemoryGroup(102, 2) +
                               CueGroup(102, 0, 0, 0, {{2, 40000}}) + CueGroup(102, 1, 2000, 2000, {{2, 65535}})));
        // Set up last, so that it holds only what the case itself executes.
        executed.reset(new QSignalSpy(triggers, &Triggers::Executed));
    }

    void cleanup()
    {
        // Storing a trigger leaves an undo step, and a step left over would act on the next case's
        // list.
        gUndoStack.clear();
        triggers->Clear();
        // Both the sentinel and the toggle test can leave it changed.
        FinalOutput::GetInstance()->SetLiveOverride(true);
    }

    // --- Network texts ------------------------------------------------------

    void udpTexts_data()
    {
        // The expected numbers are list indexes as udpTexts() stores them: 0 is the contact, 1
        // "GO", 2 the TCP trigger's "TCPGO".
        QTest::addColumn<QList<QByteArray>>("datagrams");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("GO") << QList<QByteArray>{"GO"} << QList<int>{1};
        // The comparison is exact: neither another case nor a trailing blank or line end is
        // forgiven in this row and the next two.
        QTest::newRow("go") << QList<QByteArray>{"go"} << QList<int>{};
        QTest::newRow("GO blank") << QList<QByteArray>{"GO "} << QList<int>{};
        QTest::newRow("GO CR LF") << QList<QByteArray>{"GO\r\n"} << QList<int>{};
        // The text ends at the first NUL, so what follows is ignored and "GO" remains.
        QTest::newRow("GO NUL junk") << QList<QByteArray>{QByteArray("GO\0junk", 7)} << QList<int>{1};
        // Each datagram is a text of its own, so the trigger executes twice.
        QTest::newRow("two datagrams") << QList<QByteArray>{"GO", "GO"} << QList<int>{1, 1};
        // An empty text must not match the contact trigger, whose message is empty too. The row
        // after this one comes to the same, as its text ends before the first letter.
        QTest::newRow("empty") << QList<QByteArray>{""} << QList<int>{};
        QTest::newRow("NUL first") << QList<QByteArray>{QByteArray("\0GO", 3)} << QList<int>{};
        // The text belongs to a TCP trigger on port 9003 but arrives by UDP on cPort, and still
        // executes it: neither type nor port takes part in the match.
        QTest::newRow("other port's text") << QList<QByteArray>{"TCPGO"} << QList<int>{2};
    }

    void udpTexts()
    {
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(QList<int>, expected);
        // A Contact trigger with its empty message comes first in the list.
        QVERIFY(triggers->StoreTrigger(Contact("Contact", eActionAllCuesOff, 0, eGpiOn)));
        QVERIFY(triggers->StoreTrigger(Record("Go", eTriggerUdp, eActionAllCuesOff, "GO", cPort)));
        QVERIFY(triggers->StoreTrigger(Record("Tcp", eTriggerTcp, eActionAllCuesOff, "TCPGO", 9003)));
        AddSentinel();
        for (const QByteArray& datagram : datagrams)
            Send(cPort, datagram);
        // Datagrams to one loopback port are read in the order sent, so everything the row sends
        // is dealt with before the sentinel.
        QCOMPARE(ExecutedUntilSentinel(cPort), expected);
    }

    void inactiveMatchPassedOver()
    {
        // First in the list and with a matching text, this one would win at index 0 if it were
        // active.
        T_Trigger off = Record("Off", eTriggerUdp, eActionAllCuesOff, "GO", 9004);
        off.Active = false;
        QVERIFY(triggers->StoreTrigger(off));
        QVERIFY(triggers->StoreTrigger(Record("Go", eTriggerUdp, eActionAllCuesOff, "GO", cPort)));
        QVERIFY(triggers->StoreTrigger(Record("Same", eTriggerUdp, eActionAllCuesOff, "GO", 9005)));
        AddSentinel();
        // On either port the first active entry in the list acts.
        Send(cPort, "GO");
        QCOMPARE(ExecutedUntilSentinel(cPort), QList<int>{1});
        // This port was opened for "Same" at index 2, yet "Go" at index 1 is expected, since list
        // order decides.
        Send(9005, "GO");
        QCOMPARE(ExecutedUntilSentinel(9005), QList<int>{1});
    }

    void tcpText()
    {
        QVERIFY(triggers->StoreTrigger(Record("Go", eTriggerTcp, eActionAllCuesOff, "GO", 9006)));
        // The second round shows that the port accepts a new client after the first has left.
        for (int round = 0; round < 2; ++round) {
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, 9006);
            QVERIFY(client.waitForConnected(TestWaits::cHangMs));
            client.write("GO");
            // The client neither ends the text with anything nor closes first: the text acts as
            // soon as it arrives.
            QTRY_COMPARE(executed->count(), round + 1);
            QCOMPARE(executed->last().at(1).toString(), QStringLiteral("127.0.0.1")); // never as an IPv6-mapped address
            client.disconnectFromHost();
        }
    }

    // Idle connections do not pile up: beyond the bound the longest idle
    // one goes, the refusal is logged once, and the port keeps answering.
    void tcpConnectionsAreBounded()
    {
        QVERIFY(triggers->StoreTrigger(Record("Go", eTriggerTcp, eActionAllCuesOff, "GO", 9007)));
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // Returns the result instead of checking it, so that QVERIFY in the loops below ends the
        // test itself and not just the lambda.
        const auto openOne = [&clients] {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, 9007);
            // The system completes the connection even if the engine has not accepted it yet, so
            // this alone does not mean that the engine counts it.
            const bool up = clients.back()->waitForConnected(TestWaits::cHangMs);
            // The console accepts it before the next one comes.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            return up;
        };
        for (int i = 0; i < Triggers::cMaxTcpConnections; ++i)
            QVERIFY(openOne());
        // The first one sends: it is no longer the longest idle.
        clients.front()->write("GO");
        QTRY_COMPARE(executed->count(), 1);
        // Eight more than the bound push out eight others. Client 0 has just sent, so the longest
        // idle ones are clients 1 to 8.
        const int extra = 8;
        for (int i = 0; i < extra; ++i)
            QVERIFY(openOne());
        const auto connected = [&clients](int i) {
            return clients.at(size_t(i))->state() == QAbstractSocket::ConnectedState;
        };
        // The client's socket learns of the closing only through events, so this is waited for and
        // not read once.
        for (int i = 1; i <= extra; ++i)
            QTRY_VERIFY(!connected(i));
        // Client 0 was saved by its message, and from client 9 on nobody was idle long enough to
        // go.
        QVERIFY(connected(0));
        for (int i = extra + 1; i < int(clients.size()); ++i)
            QVERIFY(connected(i));
        clients.back()->write("GO");
        QTRY_COMPARE(executed->count(), 2);
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Eight connections went over the bound but one line is expected. The whole log file is
        // counted, so no other case run before this one may go over the bound.
        QCOMPARE(log.readAll().count(QStringLiteral("holds %1 connections").arg(Triggers::cMaxTcpConnections).toLatin1()),
                 1);
    }

    // --- OSC PlayMemory ---------------------------------------------------------

    void oscPlayMemory()
    {
        // The trigger holds only the start of the address; the parts behind it are read as values.
        QVERIFY(triggers->StoreTrigger(Record("Osc", eTriggerOsc, eActionPlayMemory, "/PlayMemory", 9000)));
        // Memory 0 runs at full level as a bystander, to show that the first message leaves it
        // alone.
        Mem(0)->FadeLevelTo(65535, 0);
        // Page 11 and memory 3 give (11 - 1) * 10 + (3 - 1) = 102, and cue 2 is scene 1.
        Send(9000, OscPacket("/PlayMemory/Page=11/Memory=3/Cue=2/Level=50/Fade=3000"));
        QTRY_COMPARE(executed->count(), 1);
        // The values from the message are written into the stored trigger itself, where they can
        // be read back.
        const T_Trigger t = triggers->GetTrigger(0);
        QCOMPARE((QList<int>{t.Memory, t.Scene, t.Level, int(t.FadeTime), t.AllCuesOff}),
                 (QList<int>{102, 1, 50, 3000, 0}));
        QCOMPARE(Mem(102)->RunningCues(), QList<WORD>{1});
        mRig->Tick(2);
        // Two ticks into the fade the level must lie strictly between start and target, so it
        // neither jumps nor stands still. The target is 50 percent: 65535 * 50 / 100 = 32767.
        QVERIFY(Mem(102)->GetLevel() > 0 && Mem(102)->GetLevel() < 32767);
        QVERIFY(TickUntil(200, [&] { return Mem(102)->GetLevel() == 32767; }));
        // Keeps the fade from ending too early: 3000 * 8 / 10 / 40 - 1 = 59 ticks at least.
        QVERIFY(mRig->TickCount() >= 3000 * 8 / 10 / 40 - 1);
        // The message did not ask for the other cues to go off.
        QCOMPARE(int(Mem(0)->GetLevel()), 65535);

        // With all other cues off every memory fades out first.
        Mem(12)->FadeLevelTo(65535, 0);
        // Page 1, memory 1, cue 1 is memory 0, scene 0. Memories 12 and 102 are both up at this
        // point and must go down.
        Send(9000, OscPacket("/PlayMemory/Page=1/Memory=1/Cue=1/Level=100/Fade=0/AllOtherCuesOff"));
        QTRY_COMPARE(executed->count(), 2);
        QVERIFY(triggers->GetTrigger(0).AllCuesOff);
        QVERIFY(TickUntil(100, [&] { return Mem(12)->GetLevel() == 0 && Mem(102)->GetLevel() == 0; }));
        QCOMPARE(int(Mem(0)->GetLevel()), 65535);
    }

    void badOscMessage_data()
    {
        QTest::addColumn<QString>("address");
        // The places are page, cue, level and fade time. Each row puts one of them just outside
        // its range, or below zero, and keeps the others inside.
        const QString base = "/PlayMemory/Page=%1/Memory=3/Cue=%2/Level=%3/Fade=%4";
        QTest::newRow("page 31") << base.arg("31", "1", "50", "0");
        QTest::newRow("cue 0") << base.arg("1", "0", "50", "0");
        QTest::newRow("cue 257") << base.arg("1", "257", "50", "0");
        QTest::newRow("level 101") << base.arg("1", "1", "101", "0");
        QTest::newRow("level -5") << base.arg("1", "1", "-5", "0");
        // One millisecond more than 30 minutes.
        QTest::newRow("fade 1800001") << base.arg("1", "1", "50", "1800001");
    }

    void badOscMessage()
    {
        QFETCH(QString, address);
        // This copy keeps the values from before the message, to compare with at the end.
        T_Trigger osc = Record("Osc", eTriggerOsc, eActionPlayMemory, "/PlayMemory", 9000);
        QVERIFY(triggers->StoreTrigger(osc));
        AddSentinel();
        // Both warnings must be announced before the message is sent; the test also fails if one
        // of them never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("OSC PlayMemory message received"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Bad OSC message"));
        Send(9000, OscPacket(address));
        QCOMPARE(ExecutedUntilSentinel(9000), QList<int>{});
        osc.Id = triggers->GetTrigger(0).Id;
        const T_Trigger after = triggers->GetTrigger(0);
        // A good message writes its values into the trigger, so a rejected one must not have left
        // even some of them there.
        QCOMPARE((QList<int>{after.Memory, after.Scene, after.Level, int(after.FadeTime)}),
                 (QList<int>{osc.Memory, osc.Scene, osc.Level, int(osc.FadeTime)}));
    }

    // A flood of bad messages writes no more than the budget of lines that
    // other hosts may cause, to the log and the debug output alike.
    void badMessageFloodStaysWithinTheLogBudget()
    {
        qint64 now = 0;
        // The clock stands still, so all hundred messages fall into one window and share one
        // budget.
        PeerLogScope::SetClock([&now] { return now; });
        // The clock refers to the local variable now, so it must be taken away on every way out,
        // including a failed check that returns early.
        const auto restore = qScopeGuard([] { PeerLogScope::SetClock({}); });
        QVERIFY(triggers->StoreTrigger(Record("Osc", eTriggerOsc, eActionPlayMemory, "/PlayMemory", 9000)));
        AddSentinel();
        // The count below covers the whole file, so lines from earlier cases must be gone.
        QFile::remove(LogFilePath());
        MessageLog messages;
        const QByteArray bad = OscPacket("/PlayMemory/Page=31/Memory=3/Cue=1/Level=50/Fade=0");
        for (int i = 0; i < 100; ++i)
            Send(9000, bad);
        // Also makes sure that the whole flood has been dealt with before the lines are counted.
        QCOMPARE(ExecutedUntilSentinel(9000), QList<int>{});
        QFile log(LogFilePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Each bad message is told in two lines.
        QCOMPARE(log.readAll().count("Bad OSC message"), PeerLogScope::cLinesPerWindow / 2);
        // Here both lines of a message count, whereas the log check looked for only one of the
        // two.
        QCOMPARE(messages.Count(QStringLiteral("[Triggers]")), PeerLogScope::cLinesPerWindow);
    }

    void longFadeAndNineParts()
    {
        QVERIFY(triggers->StoreTrigger(Record("Osc", eTriggerOsc, eActionPlayMemory, "/PlayMemory", 9000)));
        // Split at the slashes this gives nine parts, counting the empty one before the first
        // slash.
        Send(9000, OscPacket("/PlayMemory/Page=1/Memory=1/Cue=1/Level=100/Fade=70000/AllOtherCuesOff/more"));
        QTRY_COMPARE(executed->count(), 1);
        // With a further part behind it, AllOtherCuesOff is not taken as set.
        QVERIFY(!triggers->GetTrigger(0).AllCuesOff);
        // 70000 does not fit in 16 bits; cut down to them it would be 70000 - 65536 = 4464.
        QCOMPARE(triggers->GetTrigger(0).FadeTime, DWORD(70000));
        // 70000 * 8 / 10 / 40 - 50 = 1350 ticks, after which the fade must still be running. At
        // most 100 more may bring it to the end, so it is held to a narrow span.
        mRig->Tick(70000 * 8 / 10 / 40 - 50);
        QVERIFY(Mem(0)->GetLevel() > 0 && Mem(0)->GetLevel() < 65535);
        QVERIFY(TickUntil(100, [&] { return Mem(0)->GetLevel() == 65535; }));
    }

    // --- Contact inputs ---------------------------------------------------------

    void evacContacts()
    {
        triggers->StorePanicDmx(QByteArray(512, char(7)));
        // Input 0 switches panic on and input 2 switches it off. The one invert flag applies to
        // both, so on either input false is the value that acts.
        T_Trigger evac = Contact("Evac", eActionEvac, 0, eGpiOn, true);
        evac.PanicOffInput = 2;
        QVERIFY(triggers->StoreTrigger(evac));
        QSignalSpy panic(triggers, &Triggers::SetPanicMode);
        triggers->OnTarvoGpio(0, true); // inverted: opened
        QCOMPARE(panic.count(), 0);
        triggers->OnTarvoGpio(0, false); // closed
        QCOMPARE(panic.count(), 1);
        QCOMPARE(panic.last().at(0).toBool(), true);
        triggers->OnTarvoGpio(2, true); // the off contact, inverted too: opened
        // The count is still 1, as opening the off contact must not end the panic.
        QCOMPARE(panic.count(), 1);
        triggers->OnTarvoGpio(2, false);
        QCOMPARE(panic.count(), 2);
        QCOMPARE(panic.last().at(0).toBool(), false);
    }

    void latchInverted()
    {
        // With the latch mode one edge executes and the other stops; the invert flag swaps which
        // is which.
        T_Trigger play = Contact("Play", eActionPlayMemory, 1, eGpiLatch, true);
        play.Memory = 0;
        QVERIFY(triggers->StoreTrigger(play));
        triggers->OnTarvoGpio(1, false); // opens: executes
        // Read without a tick in between, since no fade time was set and the level changes at
        // once.
        QCOMPARE(int(Mem(0)->GetLevel()), 65535);
        triggers->OnTarvoGpio(1, true); // closes: stops
        QCOMPARE(int(Mem(0)->GetLevel()), 0);
        // Stopping is not reported through Executed, so only the first change counts.
        QCOMPARE(executed->count(), 1);
    }

    void togglePlayingMemory()
    {
        T_Trigger play = Contact("Play", eActionPlayMemory, 2, eGpiToggle);
        play.Memory = 0;
        play.FadeTime = 2000;
        QVERIFY(triggers->StoreTrigger(play));
        // The memory already runs before the contact is used, so the first closing has to stop it,
        // not start it.
        Mem(0)->FadeLevelTo(65535, 0);
        triggers->OnTarvoGpio(2, true);
        // Five ticks of 40 ms are 200 ms of the 2000 ms fade, so the level must be somewhere on
        // its way.
        mRig->Tick(5);
        QVERIFY(Mem(0)->GetLevel() < 65535 && Mem(0)->GetLevel() > 0); // fading out over its time
        QVERIFY(TickUntil(100, [&] { return Mem(0)->GetLevel() == 0; }));
        triggers->OnTarvoGpio(2, false); // opening does nothing
        // Closing the contact has only stopped the memory so far, and that emits no Executed.
        QCOMPARE(executed->count(), 0);
        triggers->OnTarvoGpio(2, true);
        QCOMPARE(executed->count(), 1);
        QVERIFY(TickUntil(100, [&] { return Mem(0)->GetLevel() == 65535; }));
    }

    void toggleLiveOverride()
    {
        QVERIFY(triggers->StoreTrigger(Contact("Override", eActionLiveOverride, 0, eGpiToggle)));
        FinalOutput* output = FinalOutput::GetInstance();
        // A toggle depends on the state it finds, so the test sets a known one.
        output->SetLiveOverride(true);
        triggers->OnTarvoGpio(0, true);
        QVERIFY(!output->LiveOverride());
        triggers->OnTarvoGpio(0, false);
        QVERIFY(!output->LiveOverride());
        triggers->OnTarvoGpio(0, true);
        QVERIFY(output->LiveOverride());
    }

    // --- Cue Change --------------------------------------------------------------

    // A cue's fade posts nothing to the GUI thread while no UDP trigger could
    // send it; once one is set up, every change is passed on.
    void cueChangesPassOnlyToUdpTriggers()
    {
        // Watches the engine's own signal, which RelaySceneChange() emits only when a UDP trigger
        // is there to use the change.
        QSignalSpy passed(triggers, &Triggers::SceneChange);
        emit SceneChangeRelay::GetInstance()->SceneChange(0, 0, 65535, 0);
        // A contact trigger alone must not open the way for cue changes.
        QVERIFY(triggers->StoreTrigger(Contact("Override", eActionLiveOverride, 0, eGpiToggle)));
        emit SceneChangeRelay::GetInstance()->SceneChange(0, 0, 0, 0);
        QCOMPARE(passed.count(), 0);
        T_Trigger cue = Record("Cues", eTriggerUdp, eActionCueChange, "C::$n", 7001);
        cue.IpAddress = "127.0.0.2";
        QVERIFY(triggers->StoreTrigger(cue));
        emit SceneChangeRelay::GetInstance()->SceneChange(0, 0, 65535, 2000);
        QCOMPARE(passed.count(), 1);
        // Passing on must stop again with the last UDP trigger, so the count stays at 1.
        triggers->Clear();
        emit SceneChangeRelay::GetInstance()->SceneChange(0, 0, 0, 0);
        QCOMPARE(passed.count(), 1);
    }

    void cueChangeMessages()
    {
        QUdpSocket listener;
        // Bound before the trigger is stored, because storing it already sends messages.
        QVERIFY(listener.bind(QHostAddress("127.0.0.2"), 7000,
                              QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        // $n is the show's name, here "Unknown", $p, $m and $c are page, memory and cue counted
        // from 1, $l is the level in percent and $t the time in milliseconds.
        T_Trigger cue = Record("Cues", eTriggerUdp, eActionCueChange, "C::$n::$p:$m:$c::l=$l%::t=$tms", 7000);
        cue.IpAddress = "127.0.0.2";
        QVERIFY(triggers->StoreTrigger(cue));

        QStringList expected;
        // Storing the trigger reports every cue of the show once, in memory order and with time 0.
        // Memory 102 appears as page 102 / 10 + 1 = 11 and memory 102 % 10 + 1 = 3.
        for (int number : {0, 12, 102}) {
            for (int i = 0; i < Mem(number)->CueCount(); ++i)
                expected << QStringLiteral("C::Unknown::%1:%2:%3::l=%4%::t=0ms")
                                .arg(number / 10 + 1)
                                .arg(number % 10 + 1)
                                .arg(i + 1)
                                .arg(Mem(number)->GetScene(i)->GetMasterLevel() * 100 / 65535);
        }
        QStringList received;
        // Collects whatever has arrived until there are at least count messages. With a count of 0
        // it only empties the socket once.
        const auto receive = [&](int count) {
            QTRY_VERIFY(([&] {
                while (listener.hasPendingDatagrams())
                    received << QString::fromLatin1(listener.receiveDatagram().data());
                return received.size() >= count;
            }()));
        };
        receive(expected.size());
        QCOMPARE(received, expected);

        // A cue that fades in reports its start (with its time) and its end
        // (time 0), as the scenes report them; the live memory reports
        // nothing.
        Mem(102)->FadeLevelTo(65535, 0);
        // Bringing the memory up may cause messages too. They are let through and thrown away
        // here, so that the comparison covers only the cue change that follows.
        mRig->Tick(10);
        QCoreApplication::processEvents();
        receive(0);
        received.clear();
        // The rig's record and the received list must start from the same moment, as they are
        // compared entry by entry.
        mRig->ClearRecords();
        // 300 is the live memory's number; if this were sent, the received list would have one
        // message too many.
        emit triggers->SceneChange(300, 0, 65535, 0);
        Mem(102)->GoToCue(1);
        // 100 ticks of 40 ms make 4000 ms, enough for the 2000 ms fade to end and report it.
        mRig->Tick(100);
        QStringList fade;
        for (const EngineRig::T_SceneChange& change : mRig->SceneChanges()) {
            // The expected messages are built from what the scenes really reported, which leaves
            // the test free of a fixed number of reports. The checks after the loop make sure that
            // start and end are among them.
            if (change.memNum < 300)
                fade << QStringLiteral("C::Unknown::%1:%2:%3::l=%4%::t=%5ms")
                            .arg(change.memNum / 10 + 1)
                            .arg(change.memNum % 10 + 1)
                            .arg(change.cue + 1)
                            .arg(change.level * 100 / 65535)
                            .arg(change.fadeMs);
        }
        QVERIFY2(fade.size() >= 2, qPrintable(fade.join(" | ")));
        QVERIFY2(!fade.filter(QRegularExpression("t=[1-9][0-9]*ms$")).isEmpty(), qPrintable(fade.join(" | ")));
        QVERIFY(fade.contains("C::Unknown::11:3:2::l=100%::t=2000ms"));
        QVERIFY(fade.contains("C::Unknown::11:3:2::l=100%::t=0ms"));
        receive(fade.size());
        QCOMPARE(received, fade);
    }

    void multicastJoinedOnEth0()
    {
        if (!TestNetwork::IsPrivateNamespace())
            QSKIP("needs the suite's own network namespace");
        TestNetwork network;
        // The group is expected on an interface of exactly this name, so one is made inside the
        // private namespace.
        QVERIFY(network.AddInterface("eth0", "10.77.0.1/24"));
        T_Trigger cue = Record("Group", eTriggerUdp, eActionCueChange, "$c", 7002);
        cue.IpAddress = "239.1.2.3";
        QVERIFY(triggers->StoreTrigger(cue));
        // Asks the system for the groups joined on the interface, so the check does not rest on
        // the engine's own word.
        const auto groups = [] {
            QProcess ip;
            ip.start("ip", {"maddr", "show", "dev", "eth0"});
            ip.waitForFinished(TestWaits::cHangMs);
            return QString::fromLatin1(ip.readAllStandardOutput());
        };
        QVERIFY2(groups().contains("239.1.2.3"), qPrintable(groups()));
        // Undoing the storing takes the trigger away, and the group must be left with it.
        gUndoStack.undo();
        QVERIFY(!groups().contains("239.1.2.3"));
    }

    // --- Endpoints follow the list ----------------------------------------------

    void udpTurnedTcpFreesPort()
    {
        QVERIFY(triggers->StoreTrigger(Record("Go", eTriggerUdp, eActionAllCuesOff, "GO", 9010)));
        QUdpSocket probe;
        // A bind that refuses to share fails while the engine holds the port, which makes the
        // probe a test of whether it is open.
        QVERIFY(!probe.bind(QHostAddress::AnyIPv4, 9010, QAbstractSocket::DontShareAddress));
        // The copy brings its Id along, so storing it changes this entry instead of adding a
        // second one.
        T_Trigger tcp = triggers->GetTrigger(0);
        tcp.Type = eTriggerTcp;
        tcp.Port = 9011;
        QVERIFY(triggers->StoreTrigger(tcp));
        // Asked straight after storing, without running events, so the old port must be given up
        // within StoreTrigger().
        QVERIFY(probe.bind(QHostAddress::AnyIPv4, 9010, QAbstractSocket::DontShareAddress));
        probe.close();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, 9011);
        QVERIFY(client.waitForConnected(TestWaits::cHangMs));
        client.write("GO");
        QTRY_COMPARE(executed->count(), 1);
    }

    void undoOfAddClosesPort()
    {
        QVERIFY(triggers->StoreTrigger(Record("Go", eTriggerUdp, eActionAllCuesOff, "GO", 9012)));
        AddSentinel();
        // Steps come off in reverse order, so the sentinel goes first and then the trigger under
        // test.
        gUndoStack.undo(); // the sentinel
        gUndoStack.undo();
        QCOMPARE(triggers->Count(), 0);
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::AnyIPv4, 9012, QAbstractSocket::DontShareAddress));
        // The probe must let go of the port before the redo, or the engine could not open it
        // again.
        probe.close();
        // Redo puts them back in the first order, which leaves the sentinel last, as
        // ExecutedUntilSentinel() needs.
        gUndoStack.redo();
        gUndoStack.redo();
        Send(9012, "GO");
        QCOMPARE(ExecutedUntilSentinel(9012), QList<int>{0});
    }
};

TESSRA_TEST_MAIN(TriggerEngineTest)
#include "tst_triggerengine.moc"
