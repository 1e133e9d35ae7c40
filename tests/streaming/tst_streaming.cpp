#include "ArtNetCodec.h"
#include "ArtNetPlugin.h"
#include "E131Codec.h"
#include "FakeStreamIo.h"
#include "FakeStreamingHost.h"
#include "LogMsg.h"
#include "MessageLog.h"
#include "Streaming.h"
#include "TestMain.h"
#include "UndoStack.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

// Streaming over fake sockets and a fake host: the validity rule, the
// toggles and setters with their undo steps, the show file, the tick output
// with its wing gating and panic fade, input routing and restarts.
class StreamingTest : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        FakeStreamIo io;
        FakeStreamingHost host;
        std::unique_ptr<Streaming> streaming;

        Rig() { streaming = std::make_unique<Streaming>(&host, &io); }

        // What the tick sent over Art-Net: the universes, in order.
        QList<quint16> ArtNetUniverses(QList<QByteArray>* data = nullptr) const
        {
            QList<quint16> universes;
            for (const auto& socket : io.LiveSockets()) {
                for (const auto& sent : socket->sent) {
                    quint16 opCode = 0;
                    quint16 universe = 0;
                    QByteArray payload;
                    if (ArtNetCodec::checkHeader(sent.data, &opCode) && opCode == ArtNetCodec::eOpDmx &&
                        ArtNetCodec::parseDmx(sent.data, &universe, &payload)) {
                        universes << universe;
                        if (data)
                            *data << payload;
                    }
                }
            }
            return universes;
        }
        QList<quint16> SacnUniverses(QList<QByteArray>* data = nullptr) const
        {
            QList<quint16> universes;
            for (const auto& socket : io.LiveSockets()) {
                for (const auto& sent : socket->sent) {
                    QByteArray payload;
                    quint16 universe = 0;
                    if (sent.port == E131Codec::cPort && E131Codec::readDmxData(sent.data, &payload, &universe)) {
                        universes << universe;
                        if (data)
                            *data << payload;
                    }
                }
            }
            return universes;
        }
        void ClearSent()
        {
            for (auto* socket : io.LiveSockets())
                socket->sent.clear();
        }
    };

    static QByteArray Frame(int size, char value)
    {
        QByteArray frame(size, value);
        for (int i = 0; i < size; i += 512)
            frame[i] = char(i / 512 + 1);  // slot 1 of each universe tells them apart
        return frame;
    }

    QTemporaryDir mDir;

    // The panic mix of one slot, a the share left of the fade.
    static quint8 Mix(quint8 left, bool panic, quint8 frame, quint8 look)
    {
        const float a = float(left) * 0.04f;
        const float f = frame;
        const float p = look;
        return quint8(int(panic ? a * f + (1.0f - a) * p : (1.0f - a) * f + a * p));
    }

    QString ShowPath(const QString& name) const { return mDir.filePath(name); }

private slots:
    void init() { gUndoStack.clear(); }

    void Defaults()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        QVERIFY(s.ArtNet() != nullptr);
        QCOMPARE(s.GetArtNetOutUni(0), WORD(0));
        QCOMPARE(s.GetArtNetOutUni(2), WORD(2));
        QCOMPARE(s.GetArtNetOutUni(7), WORD(0));
        QCOMPARE(s.GetSacnOutUni(1), DWORD(0x64000002));
        QVERIFY(!s.IsArtNetOutActive() && !s.IsSacnOutActive() && !s.DmxOverride() && !s.IsLoaded());
    }

    void ValidityRule_data()
    {
        QTest::addColumn<bool>("wing1");
        QTest::addColumn<bool>("wing2");
        QTest::addColumn<bool>("inputActive");
        QTest::addColumn<QList<int>>("proposed");
        QTest::addColumn<bool>("valid");
        // The Art-Net input, when active, holds 10, 11, 12.
        using L = QList<int>;
        QTest::newRow("no wing, all equal") << false << false << false << L{5, 5, 5} << true;
        QTest::newRow("no wing, 1 = input 1") << false << false << true << L{10, 0, 0} << false;
        QTest::newRow("no wing, 1 = input 1, input off") << false << false << false << L{10, 0, 0} << true;
        QTest::newRow("no wing, 1 = input 2") << false << false << true << L{11, 0, 0} << true;
        QTest::newRow("no wing, 2 = input 1") << false << false << true << L{0, 10, 10} << true;
        QTest::newRow("wing 1, 2 = 1") << true << false << false << L{3, 3, 3} << false;
        QTest::newRow("wing 1, 2 = input 1") << true << false << true << L{0, 10, 0} << false;
        QTest::newRow("wing 1, 2 = input 2") << true << false << true << L{0, 11, 0} << false;
        QTest::newRow("wing 1, 2 = input 3") << true << false << true << L{0, 12, 0} << true;
        QTest::newRow("wing 1, 3 = 1") << true << false << false << L{0, 1, 0} << true;
        QTest::newRow("wing 2, 3 = 1") << false << true << false << L{0, 1, 0} << false;
        QTest::newRow("wing 2, 3 = 2") << false << true << false << L{0, 1, 1} << false;
        QTest::newRow("wing 2 only, 2 = 1") << false << true << false << L{0, 0, 1} << true;
        QTest::newRow("wing 2, 3 = input 3") << false << true << true << L{0, 1, 12} << false;
        QTest::newRow("both wings, distinct") << true << true << true << L{0, 1, 2} << true;
    }
    void ValidityRule()
    {
        QFETCH(bool, wing1);
        QFETCH(bool, wing2);
        QFETCH(bool, inputActive);
        QFETCH(QList<int>, proposed);
        QFETCH(bool, valid);
        Rig rig;
        if (inputActive) {
            rig.streaming->OnStartArtNetIn();
            QVERIFY(rig.streaming->IsArtNetInActive());
        }
        rig.host.wing1 = wing1;
        rig.host.wing2 = wing2;
        QCOMPARE(rig.streaming->ArtNetOutUniValid(WORD(proposed[0]), WORD(proposed[1]), WORD(proposed[2])), valid);
    }

    void SacnValidityComparesUniverseNumbers()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        rig.host.wing1 = true;
        s.OnStartSACNIn();  // 11, 12, 13
        QVERIFY(s.IsSacnInActive());
        QVERIFY(!s.SacnOutUniValid(0x6400000B, 0x64000001, 0x64000002));  // universe 11 whatever the priority
        QVERIFY(!s.SacnOutUniValid(0x0A000001, 0x0A00000C, 0));
        // Outputs among themselves compare whole: same universe, other priority.
        QVERIFY(s.SacnOutUniValid(0x64000001, 0x0A000001, 0));
        s.OnStartSACNOut();
        QVERIFY(s.IsSacnOutActive());
        QVERIFY(!s.SacnInUniValid(1, 20, 21));  // output 1 holds universe 1
    }

    void TogglesAndUndo()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        QSignalSpy changed(&s, &Streaming::ConfigChanged);
        s.ToggleArtNetOut();
        QVERIFY(s.IsArtNetOutActive());
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Start ArtNet output"));
        QVERIFY(changed.size() >= 1);
        s.ToggleSacnOut();
        QCOMPARE(gUndoStack.text(1), QStringLiteral("Start sACN output"));
        s.ToggleSacnOut();
        QCOMPARE(gUndoStack.text(2), QStringLiteral("Stop sACN output"));
        QVERIFY(!s.IsSacnOutActive());
        gUndoStack.undo();
        QVERIFY(s.IsSacnOutActive());
        gUndoStack.undo();
        gUndoStack.undo();
        QVERIFY(!s.IsSacnOutActive() && !s.IsArtNetOutActive());
        QVERIFY(s.ArtNet()->controller(0) == nullptr);  // the line's controller went with the output
    }

    void InputsExcludeEachOther()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        s.ToggleSacnIn();
        QVERIFY(s.IsSacnInActive());
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Start sACN Input"));

        s.ToggleArtNetIn();
        QCOMPARE(gUndoStack.count(), 2);
        QCOMPARE(gUndoStack.text(1), QStringLiteral("Start ArtNet Input"));
        QVERIFY(s.IsArtNetInActive());
        QVERIFY(!s.IsSacnInActive());
        gUndoStack.undo();
        QVERIFY(!s.IsArtNetInActive());
        QVERIFY(s.IsSacnInActive());
        gUndoStack.redo();
        QVERIFY(s.IsArtNetInActive() && !s.IsSacnInActive());

        // The override stops the active input in the same step.
        QSignalSpy handed(&s, &Streaming::DmxInOverrideEnable);
        s.SetDmxOverride(true);
        QCOMPARE(gUndoStack.text(gUndoStack.count() - 1), QStringLiteral("DMX Override start"));
        QVERIFY(s.DmxOverride() && !s.IsArtNetInActive());
        QCOMPARE(handed.last().at(0).toBool(), true);

        // Starting an input while the override is on switches it off, and
        // its undo switches the override on again.
        s.ToggleArtNetIn();
        QVERIFY(!s.DmxOverride() && s.IsArtNetInActive());
        QCOMPARE(handed.last().at(0).toBool(), false);
        gUndoStack.undo();
        QVERIFY(s.DmxOverride() && !s.IsArtNetInActive());
        QCOMPARE(handed.last().at(0).toBool(), true);

        // With the override off, an input start and its undo leave it off.
        gUndoStack.undo();  // the override's own step
        QVERIFY(!s.DmxOverride());
        const int before = gUndoStack.index();
        s.ToggleSacnIn();
        gUndoStack.undo();
        QCOMPARE(gUndoStack.index(), before);
        QVERIFY(!s.DmxOverride());
    }

    void UniverseSetters()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        s.SetSacnInUni(11, 12, 13);  // the current ones: nothing
        s.SetArtNetOutUni(0, 1, 2);
        QCOMPARE(gUndoStack.count(), 0);
        rig.host.wing1 = true;
        s.SetArtNetOutUni(4, 4, 4);  // invalid with wing 1
        QCOMPARE(gUndoStack.count(), 0);

        s.SetSacnInUni(0x64000014, 21, 22);
        QCOMPARE(gUndoStack.count(), 1);
        QCOMPARE(gUndoStack.text(0), QStringLiteral("Set sACN Input universes"));
        QCOMPARE(s.GetSacnInUni(0), DWORD(20));
        QCOMPARE(s.GetSacnInUni(2), DWORD(22));
        gUndoStack.undo();
        QCOMPARE(s.GetSacnInUni(0), DWORD(11));
        QCOMPARE(s.GetSacnInUni(1), DWORD(12));
        QCOMPARE(s.GetSacnInUni(2), DWORD(13));
        gUndoStack.redo();
        QCOMPARE(s.GetSacnInUni(1), DWORD(21));

        // A change of an active direction's universes restarts it on them.
        s.OnStartArtNetIn();
        s.SetArtNetInUni(30, 31, 32);
        QVERIFY(s.IsArtNetInActive());
        rig.io.LastSocket()->Deliver(ArtNetCodec().buildDmx(31, QByteArray(3, 'q')),
                                     QHostAddress(QStringLiteral("2.0.0.9")));
        QCOMPARE(rig.host.artNetData.size(), 1);
        QCOMPARE(rig.host.artNetData[0].first, 1);
    }

    void InputRouting()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        // Only an active input's data reach the final output.
        s.OnArtNetInData(12, QByteArray("abc"));
        s.OnSACNInData(11, QByteArray("xyz"), 100);
        QVERIFY(rig.host.artNetData.isEmpty() && rig.host.sacnData.isEmpty());
        s.OnStartArtNetIn();
        s.OnStartSACNIn();
        s.OnArtNetInData(12, QByteArray("abc"));
        s.OnArtNetInData(13, QByteArray("abc"));
        s.OnSACNInData(11, QByteArray("xyz"), 100);
        s.OnSACNInData(10, QByteArray("xyz"), 100);
        QCOMPARE(rig.host.artNetData.size(), 1);
        QCOMPARE(rig.host.artNetData[0].first, 2);
        QCOMPARE(rig.host.sacnData.size(), 1);
        QCOMPARE(rig.host.sacnData[0].first, 0);

        // End to end on the fake socket: a peer's sACN universe 12.
        rig.io.LastSocket()->Deliver(E131Codec(QByteArray(16, 'p')).buildDmxPacket(0x50000000 | 12, "levels"),
                                     QHostAddress(QStringLiteral("2.0.0.9")));
        QCOMPARE(rig.host.sacnData.size(), 2);
        QCOMPARE(rig.host.sacnData[1], qMakePair(1, QByteArray("levels")));
        // The same peer ends its stream: its universe's override ends.
        QByteArray ends = E131Codec(QByteArray(16, 'p')).buildDmxPacket(0x50000000 | 12, "levels");
        ends[E131Codec::eOptions] = char(E131Codec::cOptionTerminated);
        rig.io.LastSocket()->Deliver(ends, QHostAddress(QStringLiteral("2.0.0.9")));
        QCOMPARE(rig.host.sacnData.size(), 2);
        QCOMPARE(rig.host.sacnEnded, QList<int>{1});
    }

    // Another console owns sACN universe 11 and sends it every 40 ms; a
    // second host floods the universe with 10,000 packets a second that
    // claim slots they do not carry, for 10 s of the nodes' clock. In the
    // middle the owner ends its stream and starts again. Whatever the
    // flood's packets say (the owner's CID with its stream ended, a higher
    // priority, a new source in each), the override follows the owner
    // alone: each of its packets goes on, its one end ends the override
    // once, its first packet after it goes on at once, and the log gets no
    // more than the flooding host's budget.
    void MalformedSacnFloodChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("the owner's CID, stream ended") << "owner ends";
        QTest::newRow("one source above the owner") << "above";
        QTest::newRow("a new source in each") << "new";
    }

    void MalformedSacnFloodChangesNothing()
    {
        QFETCH(QString, kind);
        Rig rig;
        Streaming& s = *rig.streaming;
        s.OnStartSACNIn();
        FakeDatagramSocket* socket = rig.io.LastSocket();
        PeerLogScope::SetClock([&rig] { return rig.io.nowMs; });
        const auto realClock = qScopeGuard([] { PeerLogScope::SetClock({}); });
        const QHostAddress owner(QStringLiteral("2.0.0.7"));
        const QHostAddress flooder(QStringLiteral("2.0.0.66"));
        const QByteArray ownerCid(16, 'o');
        const QByteArray levels(3, char(100));
        const QByteArray ownerPacket = E131Codec(ownerCid).buildDmxPacket(0x64000000 | 11, levels);
        QByteArray ownerEnds = ownerPacket;
        ownerEnds[E131Codec::eOptions] = char(E131Codec::cOptionTerminated);
        QByteArray malformed = E131Codec(kind == "owner ends" ? ownerCid : QByteArray(16, 'm'))
                                   .buildDmxPacket((kind == "above" ? 0xC8000000 : 0x64000000) | 11, levels);
        malformed[E131Codec::eValueCount] = char(0x02);  // 515 slots more than it carries
        if (kind == "owner ends")
            malformed[E131Codec::eOptions] = char(E131Codec::cOptionTerminated);

        QFile log(LogFilePath());
        const qint64 logBefore = log.exists() ? log.size() : 0;
        const int cSteps = 250;
        const int cEndStep = 120;
        const int cFloodPerStep = 400;
        quint32 next = 0;
        for (int step = 0; step < cSteps; ++step) {
            rig.io.nowMs += 40;
            socket->Deliver(step == cEndStep ? ownerEnds : ownerPacket, owner);
            for (int i = 0; i < cFloodPerStep; ++i) {
                if (kind == "new") {
                    ++next;
                    std::memcpy(malformed.data() + 22, &next, sizeof(next));
                }
                socket->Deliver(malformed, flooder);
            }
        }

        QCOMPARE(rig.host.sacnEnded, QList<int>{0});
        QCOMPARE(rig.host.sacnData.size(), cSteps - 1);
        for (const auto& data : qAsConst(rig.host.sacnData))
            QCOMPARE(data, qMakePair(0, levels));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.seek(logBefore));
        const int lines = log.readAll().count('\n');
        const int windows = cSteps * 40 / PeerLogScope::cWindowMs + 1;
        QVERIFY2(lines <= windows * (PeerLogScope::cLinesPerWindow + 1),
                 qPrintable(QStringLiteral("%1 log lines in %2 windows").arg(lines).arg(windows)));
    }

    void TickSendsUniversesWithTheirWings()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        s.OnStartArtNetOut();
        s.OnStartSACNOut();
        rig.ClearSent();  // the first ArtPoll

        rig.host.frame = Frame(512, 7);
        rig.host.wing1 = rig.host.wing2 = true;
        s.OnRtTick();
        QCOMPARE(rig.ArtNetUniverses(), QList<quint16>{0});
        QCOMPARE(rig.SacnUniverses(), QList<quint16>{1});

        rig.ClearSent();
        rig.host.frame = Frame(1536, 7);
        rig.host.wing1 = rig.host.wing2 = false;
        s.OnRtTick();
        QCOMPARE(rig.ArtNetUniverses(), QList<quint16>{0});

        rig.ClearSent();
        rig.host.wing1 = true;
        QList<QByteArray> data;
        s.OnRtTick();
        QCOMPARE(rig.ArtNetUniverses(&data), (QList<quint16>{0, 1}));
        QCOMPARE(data[1].at(0), char(2));
        QCOMPARE(rig.SacnUniverses(), (QList<quint16>{1, 2}));

        rig.ClearSent();
        rig.host.wing2 = true;
        data.clear();
        s.OnRtTick();
        QCOMPARE(rig.SacnUniverses(&data), (QList<quint16>{1, 2, 3}));
        QCOMPARE(data[2].at(0), char(3));
        QCOMPARE(data[2].size(), 512);

        // Universe 3 equal to 1 or 2, or 2 equal to 1, is never sent. The
        // new universes are set directly: the validity test refuses them.
        rig.host.wing1 = rig.host.wing2 = false;
        s.OnArtNetOutUni(5, 6, 6);
        s.OnSACNOutUni(0x64000001, 0x64000001, 0x64000001);
        rig.host.wing1 = rig.host.wing2 = true;
        QVERIFY(s.IsArtNetOutActive() && s.IsSacnOutActive());
        rig.ClearSent();
        s.OnRtTick();
        QCOMPARE(rig.ArtNetUniverses(), (QList<quint16>{5, 6}));
        QCOMPARE(rig.SacnUniverses(), (QList<quint16>{1}));
    }

    // Each universe's sequence number runs on across a restart of the
    // output (its node deleted and made anew), as at start-up, when the
    // outputs restart after their first packets: a receiver drops packets
    // whose sequence went back by a few.
    void SequenceRunsOnAcrossARestart_data()
    {
        QTest::addColumn<bool>("sacn");
        QTest::newRow("Art-Net") << false;
        QTest::newRow("sACN") << true;
    }
    void SequenceRunsOnAcrossARestart()
    {
        QFETCH(bool, sacn);
        Rig rig;
        Streaming& s = *rig.streaming;
        // The sequence byte of every DMX packet sent since the last call.
        const auto takeSequences = [&rig, sacn]() {
            QList<int> sequences;
            for (const auto& socket : rig.io.LiveSockets()) {
                for (const auto& sent : socket->sent) {
                    quint16 opCode = 0;
                    if (sacn && sent.port == E131Codec::cPort && E131Codec::isDmxPacket(sent.data))
                        sequences << quint8(sent.data.at(E131Codec::eSequence));
                    else if (!sacn && ArtNetCodec::checkHeader(sent.data, &opCode) && opCode == ArtNetCodec::eOpDmx)
                        sequences << quint8(sent.data.at(ArtNetCodec::cHeaderSize));
                }
            }
            rig.ClearSent();
            return sequences;
        };
        const auto tick = [&](int count) {
            QList<int> sequences;
            for (int i = 0; i < count; ++i) {
                s.OnRtTick();
                sequences << takeSequences();
            }
            return sequences;
        };
        rig.host.frame = Frame(512, 7);
        sacn ? s.OnStartSACNOut() : s.OnStartArtNetOut();
        takeSequences();
        QList<int> expected;
        for (int n = 1; n <= 17; ++n)
            expected << n;
        QCOMPARE(tick(17), expected);

        sacn ? s.RestartSACN() : s.RestartArtNet();
        QVERIFY(sacn ? s.IsSacnOutActive() : s.IsArtNetOutActive());
        QCOMPARE(tick(3), (QList<int>{18, 19, 20}));

        // Stopped and started again by hand, and across the wrap (255 is
        // followed by 1).
        QCOMPARE(tick(235).last(), 255);
        sacn ? s.OnStopSACNOut() : s.OnStopArtNetOut();
        sacn ? s.OnStartSACNOut() : s.OnStartArtNetOut();
        takeSequences();
        QCOMPARE(tick(2), (QList<int>{1, 2}));
    }

    void PanicFade()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        rig.host.frame = QByteArray(512, char(200));
        rig.host.snapshot = QByteArray(256, char(100));

        // Without an output the count does not move.
        s.OnSetPanicMode(true);
        QCOMPARE(s.PanicFade(), quint8(25));
        s.OnRtTick();
        s.OnRtTick();
        QCOMPARE(s.PanicFade(), quint8(25));

        s.OnStartSACNOut();
        rig.ClearSent();
        QList<QByteArray> data;
        s.OnRtTick();  // 24 left: 0.96 of the frame, 0.04 of the look
        QCOMPARE(s.PanicFade(), quint8(24));
        rig.SacnUniverses(&data);
        QCOMPARE(quint8(data[0].at(0)), Mix(24, true, 200, 100));
        QCOMPARE(quint8(data[0].at(300)), quint8(200));  // beyond the snapshot
        for (int i = 0; i < 10; ++i)
            s.OnRtTick();

        // Panic off mid-fade: the count starts at 25 again and the first
        // tick weighs the snapshot with 0.96.
        s.OnSetPanicMode(false);
        QCOMPARE(s.PanicFade(), quint8(25));
        rig.ClearSent();
        data.clear();
        s.OnRtTick();
        rig.SacnUniverses(&data);
        QCOMPARE(quint8(data[0].at(0)), Mix(24, false, 200, 100));

        // Panic on with an empty snapshot: after the fade universe 1 goes out
        // empty and the others not at all.
        rig.host.snapshot.clear();
        rig.host.frame = QByteArray(1536, char(9));
        rig.host.wing1 = rig.host.wing2 = true;
        s.OnSetPanicMode(true);
        for (int i = 0; i < 25; ++i)
            s.OnRtTick();
        rig.ClearSent();
        data.clear();
        s.OnRtTick();
        QCOMPARE(rig.SacnUniverses(&data), QList<quint16>{1});
        QVERIFY(data[0].isEmpty());
    }

    void LoadDefaultsAndLegacyKeys()
    {
        {
            QSettings empty(ShowPath(QStringLiteral("empty.kvt")), QSettings::IniFormat);
            Rig rig;
            Streaming& s = *rig.streaming;
            s.Load(empty);
            QVERIFY(s.IsLoaded());
            QCOMPARE(s.GetArtNetOutUni(2), WORD(2));
            QCOMPARE(s.GetArtNetInUni(0), WORD(10));
            QCOMPARE(s.GetSacnOutUni(0), DWORD(0x64000001));
            QCOMPARE(s.GetSacnInUni(0), DWORD(10));
            QCOMPARE(s.GetSacnInUni(2), DWORD(12));
            QVERIFY(!s.ArtNetOutEnabled() && !s.ArtNetInEnabled() && !s.SacnOutEnabled() && !s.SacnInEnabled());
            QVERIFY(!s.DmxOverride());
            QCOMPARE(gUndoStack.count(), 0);
        }
        const QString path = ShowPath(QStringLiteral("legacy.kvt"));
        {
            QSettings file(path, QSettings::IniFormat);
            file.beginGroup(QStringLiteral("Network"));
            file.setValue(QStringLiteral("ArtNet"), true);
            file.setValue(QStringLiteral("ArtNetOut"), false);
            file.setValue(QStringLiteral("sACN"), true);
            file.setValue(QStringLiteral("sACNOutUni1"), 0x64000000u);
            file.setValue(QStringLiteral("sACNInUni2"), 0x6400002Au);
            file.setValue(QStringLiteral("DmxOverrideEnable"), true);
            file.endGroup();
        }
        QSettings file(path, QSettings::IniFormat);
        Rig rig;
        Streaming& s = *rig.streaming;
        QSignalSpy handed(&s, &Streaming::DmxInOverrideEnable);
        s.Load(file);
        QVERIFY(!s.ArtNetOutEnabled());  // "ArtNetOut" wins over "ArtNet"
        QVERIFY(s.SacnOutEnabled());     // "sACN" alone counts
        QCOMPARE(s.GetSacnOutUni(0), DWORD(0x64000001));
        QCOMPARE(s.GetSacnInUni(1), DWORD(0x2A));
        QVERIFY(s.DmxOverride());
        QCOMPARE(handed.size(), 1);
        QCOMPARE(gUndoStack.count(), 0);
        // The loaded show's output runs at once, not only after a restart.
        QVERIFY(s.SacnOutLine() >= 0);
        QVERIFY(s.IsSacnOutActive());
    }

    static void WriteNetwork(const QString& path, bool artNetOut, bool artNetIn, bool sacnOut, bool sacnIn)
    {
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Network"));
        file.setValue(QStringLiteral("ArtNetOut"), artNetOut);
        file.setValue(QStringLiteral("ArtNetIn"), artNetIn);
        file.setValue(QStringLiteral("sACNOut"), sacnOut);
        file.setValue(QStringLiteral("sACNIn"), sacnIn);
        file.setValue(QStringLiteral("ArtNetInUni1"), artNetIn ? 40 : 10);
        file.endGroup();
    }

    // Every load leaves the lines as the loaded show says: what it enables
    // runs, sends and receives; what it does not is closed, and its input no
    // longer reaches the final output.
    void EveryLoadSetsTheLines_data()
    {
        QTest::addColumn<QList<bool>>("first");
        QTest::addColumn<QList<bool>>("second");
        const QList<bool> all{true, true, true, true};
        const QList<bool> none{false, false, false, false};
        const QList<bool> outputs{true, false, true, false};
        const QList<bool> inputs{false, true, false, true};
        QTest::newRow("nothing, then everything") << none << all;
        QTest::newRow("everything, then nothing") << all << none;
        QTest::newRow("outputs, then inputs") << outputs << inputs;
        QTest::newRow("inputs, then outputs") << inputs << outputs;
        QTest::newRow("everything twice") << all << all;
    }

    void EveryLoadSetsTheLines()
    {
        QFETCH(QList<bool>, first);
        QFETCH(QList<bool>, second);
        Rig rig;
        Streaming& s = *rig.streaming;
        for (const QList<bool>& show : {first, second}) {
            const QString path = ShowPath(QStringLiteral("lines.kvt"));
            QFile::remove(path);
            WriteNetwork(path, show[0], show[1], show[2], show[3]);
            QSettings file(path, QSettings::IniFormat);
            s.Load(file);
        }
        QCOMPARE(s.IsArtNetOutActive(), second[0]);
        QCOMPARE(s.IsArtNetInActive(), second[1]);
        QCOMPARE(s.IsSacnOutActive(), second[2]);
        QCOMPARE(s.IsSacnInActive(), second[3]);
        QCOMPARE(s.ArtNetOutLine() >= 0, second[0]);
        QCOMPARE(s.SacnOutLine() >= 0, second[2]);

        rig.ClearSent();
        rig.host.frame = Frame(512, 9);
        s.OnRtTick();
        QCOMPARE(rig.ArtNetUniverses(), second[0] ? QList<quint16>{0} : QList<quint16>());
        QCOMPARE(rig.SacnUniverses(), second[2] ? QList<quint16>{1} : QList<quint16>());

        // A peer sends on both shows' input universes: only the loaded
        // show's active input is let through.
        const QHostAddress peer(QStringLiteral("2.0.0.9"));
        for (auto* socket : rig.io.LiveSockets()) {
            for (quint16 universe : {quint16(10), quint16(40)})
                socket->Deliver(ArtNetCodec().buildDmx(universe, QByteArray(3, 'a')), peer);
            socket->Deliver(E131Codec(QByteArray(16, 'p')).buildDmxPacket(0x64000000 | 10, "levels"), peer);
        }
        QCOMPARE(rig.host.artNetData.isEmpty(), !second[1]);
        QCOMPARE(rig.host.sacnData.isEmpty(), !second[3]);
        // Straight from the plugins: an inactive direction's data stays out.
        rig.host.artNetData.clear();
        rig.host.sacnData.clear();
        s.OnArtNetInData(40, QByteArray("abc"));
        s.OnSACNInData(10, QByteArray("xyz"), 100);
        QCOMPARE(rig.host.artNetData.size(), second[1] ? 1 : 0);
        QCOMPARE(rig.host.sacnData.size(), second[3] ? 1 : 0);
    }

    // A show whose input universe is also its output universe: the output
    // runs, the input stays off, and the log and the page's text say why.
    // Other universes take the reason away; a load whose universes differ
    // starts the input.
    void ClashingInputSaysWhy_data()
    {
        QTest::addColumn<bool>("artNet");
        QTest::newRow("Art-Net") << true;
        QTest::newRow("sACN") << false;
    }

    void ClashingInputSaysWhy()
    {
        QFETCH(bool, artNet);
        Rig rig;
        Streaming& s = *rig.streaming;
        const QString path = ShowPath(QStringLiteral("clash.kvt"));
        QFile::remove(path);
        WriteNetwork(path, artNet, artNet, !artNet, !artNet);
        {
            QSettings file(path, QSettings::IniFormat);
            file.setValue(QStringLiteral("Network/ArtNetInUni1"), 0); // Art-Net output 1 is 0
            file.setValue(QStringLiteral("Network/sACNInUni1"), 1);   // sACN output 1 is 1
        }
        const auto inputActive = [&] { return artNet ? s.IsArtNetInActive() : s.IsSacnInActive(); };
        const auto refusal = [&] { return artNet ? s.ArtNetInRefusal() : s.SacnInRefusal(); };
        const QString protocol = artNet ? QStringLiteral("[ArtNet]") : QStringLiteral("[sACN]");
        MessageLog log;
        QSignalSpy changed(&s, &Streaming::ConfigChanged);
        {
            QSettings file(path, QSettings::IniFormat);
            s.Load(file);
        }
        QVERIFY(artNet ? s.IsArtNetOutActive() : s.IsSacnOutActive());
        QVERIFY(!inputActive());
        QCOMPARE(refusal(), QStringLiteral("universe 1 is also output universe 1"));
        QCOMPARE(log.Count(protocol + QStringLiteral(" Input not started: universe 1 is also output universe 1.")), 1);
        QVERIFY(!changed.isEmpty());

        // The operator gives the input other universes: no reason is left
        // for the off button, which starts it now.
        if (artNet)
            s.OnArtNetInUni(10, 11, 12);
        else
            s.OnSACNInUni(10, 11, 12);
        QVERIFY(refusal().isEmpty());
        if (artNet)
            s.OnStartArtNetIn();
        else
            s.OnStartSACNIn();
        QVERIFY(inputActive());

        // Output universe 2 is the input's universe 2: that counts once a
        // wing has come, at the next restart.
        if (artNet)
            s.OnArtNetOutUni(0, 11, 2);
        else
            s.OnSACNOutUni(0x64000001, 0x6400000B, 0x64000003);
        QVERIFY(inputActive());
        rig.host.wing1 = true;
        if (artNet)
            s.RestartArtNet();
        else
            s.RestartSACN();
        QVERIFY(!inputActive());
        QCOMPARE(refusal(), QStringLiteral("universe 2 is also output universe 2"));
    }

    // An output the next show keeps on goes on through the load on the same
    // line: no gap in the packets.
    void OutputKeptThroughALoadKeepsItsLine()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        const QString path = ShowPath(QStringLiteral("keep.kvt"));
        WriteNetwork(path, true, false, true, false);
        QSettings file(path, QSettings::IniFormat);
        s.Load(file);
        auto* artNet = s.ArtNet()->controller(uint(s.ArtNetOutLine()));
        QVERIFY(artNet);
        const int sockets = rig.io.LiveSockets().size();
        s.Load(file);
        QCOMPARE(s.ArtNet()->controller(uint(s.ArtNetOutLine())), artNet);
        QCOMPARE(rig.io.LiveSockets().size(), sockets);
    }

    void SaveWritesActiveState()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        rig.host.address = QStringLiteral("10.1.1.1");  // on no interface
        MessageLog log;
        s.OnStartArtNetOut();
        s.OnStartArtNetOut();
        QVERIFY(s.ArtNetOutEnabled() && s.ArtNetFailed() && !s.IsArtNetOutActive());
        QCOMPARE(log.Count(QStringLiteral("[ArtNet] Unable to open output on 10.1.1.1")), 1);
        s.OnStartArtNetIn();  // enabled, but the protocol has failed
        QVERIFY(!s.IsArtNetInActive());
        rig.host.address = QStringLiteral("2.0.0.1");
        s.OnStartSACNOut();
        s.OnSACNOutUni(0x32000101, 0x64000002, 0x64000003);

        const QString path = ShowPath(QStringLiteral("saved.kvt"));
        {
            QSettings file(path, QSettings::IniFormat);
            SettingsShowWriter fileWriter(file);
            s.Save(fileWriter);
        }
        QSettings file(path, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("Network"));
        QCOMPARE(file.value(QStringLiteral("ArtNetOut")).toBool(), false);
        QCOMPARE(file.value(QStringLiteral("ArtNetIn")).toBool(), false);
        QCOMPARE(file.value(QStringLiteral("sACNOut")).toBool(), true);
        QCOMPARE(file.value(QStringLiteral("sACNOutUni1")).toUInt(), 0x32000101u);
        QCOMPARE(file.value(QStringLiteral("ArtNetOutUni3")).toInt(), 2);
        QVERIFY(!file.contains(QStringLiteral("ArtNet")));
        QVERIFY(!file.contains(QStringLiteral("sACN")));

        file.endGroup();

        // Loaded again, the settings come back; the failed output as off.
        Rig other;
        other.streaming->Load(file);
        QCOMPARE(other.streaming->GetSacnOutUni(0), DWORD(0x32000101));
        QVERIFY(other.streaming->SacnOutEnabled());
        QVERIFY(!other.streaming->ArtNetOutEnabled());
    }

    void RestartWaitsForTheShowAndDropsInvalidDirections()
    {
        Rig rig;
        Streaming& s = *rig.streaming;
        s.Restart();
        FakeIntervalTimer* retry = rig.io.LastTimer();
        QVERIFY(retry && retry->active);
        QCOMPARE(retry->intervalMs, 1000);
        retry->Fire();
        QVERIFY(retry->active);  // still not loaded: again in a second

        QSettings empty(ShowPath(QStringLiteral("restart.kvt")), QSettings::IniFormat);
        s.Load(empty);
        s.OnArtNetOutUni(3, 3, 3);
        s.OnStartArtNetOut();
        QVERIFY(s.IsArtNetOutActive());
        rig.host.wing1 = true;  // 3, 3 no longer pass with wing 1
        MessageLog log;
        retry->Fire();
        QVERIFY(!retry->active);
        QCOMPARE(log.Count(QStringLiteral("[Streaming] Restart")), 1);
        QVERIFY(!s.ArtNetOutEnabled());
        QCOMPARE(log.Count(QStringLiteral("[ArtNet]")), 0);
    }
};

TESSRA_TEST_MAIN(StreamingTest)
#include "tst_streaming.moc"
