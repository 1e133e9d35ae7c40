#include "ArtNetCodec.h"
#include "EngineRig.h"
#include "FakeStreamIo.h"
#include "FakeStreamingHost.h"
#include "FinalOutput.h"
#include "MemoryTestShows.h"
#include "Paths.h"
#include "RtThread.h"
#include "Show.h"
#include "Streaming.h"
#include "TestMain.h"
#include "TriggerRecord.h"
#include "Triggers.h"

#include <QDir>
#include <QMutex>

namespace
{
// The network output as the console feeds it: the final output's frame and
// the triggers' evacuation look.
class ConsoleLikeHost : public FakeStreamingHost
{
public:
    QByteArray FinalFrame() const override { return FinalOutput::GetInstance()->GetDmx(); }
    QByteArray PanicSnapshot() const override { return Triggers::GetInstance()->PanicDmx(); }
};
} // namespace

// What the network carries across a show load: the engine ticks as the
// console's does (the network output on the tick's own signal), and every
// Art-Net packet from the load on is compared with a golden file.
class LoadOutputTest : public EngineRigTest
{
    Q_OBJECT

    static QString Golden(const char* name) { return QStringLiteral(TESSRA_GOLDEN_DIR "/%1.frames").arg(name); }

    // Universe 1 of every Art-Net packet sent since the last call, in order.
    static QList<QByteArray> TakeArtNet(FakeStreamIo& io)
    {
        QList<QByteArray> frames;
        for (FakeDatagramSocket* socket : io.LiveSockets()) {
            for (const auto& sent : socket->sent) {
                quint16 opCode = 0;
                quint16 universe = 0;
                QByteArray data;
                if (ArtNetCodec::checkHeader(sent.data, &opCode) && opCode == ArtNetCodec::eOpDmx &&
                    ArtNetCodec::parseDmx(sent.data, &universe, &data) && universe == 0)
                    frames << data;
            }
            socket->sent.clear();
        }
        return frames;
    }

private slots:
    void init()
    {
        mRig->Reset();
        QDir(ShowsPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
    }

    // A show loaded while an evacuation runs: the evacuation had covered the
    // old show's full look on the network, and the load ends it. No packet
    // after the load carries that look: the first one already is the new
    // show's (dark: it has no cue on the raised playback), and the new
    // show's live fader comes through after it.
    void loadDuringAnEvacuation()
    {
        for (int ch = 0; ch < 4; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        const QString plain = ShowsPath() + QStringLiteral("plain.kvt");
        {
            QString written = plain;
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }

        FakeStreamIo io;
        ConsoleLikeHost host;
        Streaming streaming(&host, &io);
        connect(Triggers::GetInstance(), &Triggers::SetPanicMode, &streaming, &Streaming::OnSetPanicMode);
        connect(RtThread::GetInstance(), &RtThread::RtTick, &streaming, &Streaming::OnRtTick, Qt::DirectConnection);
        streaming.OnStartArtNetOut();
        QVERIFY(streaming.IsArtNetOutActive());

        // The old show's cue at full, then its evacuation look.
        QVERIFY(
            mRig->LoadShow(MemoryTestShows::MemoryGroup(0, 1) +
                           MemoryTestShows::CueGroup(0, 0, 0, 0, {{1, 65535}, {2, 65535}, {3, 65535}, {4, 65535}})));
        mRig->MoveFader(EngineRig::PlayFader(0), 65535);
        QVERIFY(mRig->Tick(2));
        Triggers* triggers = Triggers::GetInstance();
        triggers->StorePanicDmx(QByteArray(512, char(0x4D)));
        T_Trigger evac;
        evac.Name = QStringLiteral("Evac");
        evac.Type = eTriggerContact;
        evac.GpiMode = eGpiLatch;
        evac.Action = eActionEvac;
        QVERIFY(triggers->StoreTrigger(evac));
        triggers->Execute(0);
        QVERIFY(mRig->Tick(Streaming::cPanicFadeTicks + 2));
        const QList<QByteArray> evacuated = TakeArtNet(io);
        QVERIFY(!evacuated.isEmpty());
        QCOMPARE(quint8(evacuated.last().at(0)), quint8(0x4D));
        QCOMPARE(quint8(FinalOutput::GetInstance()->GetDmx().at(0)), quint8(255));

        Show next(plain);
        QVERIFY(next.Init());
        QList<QByteArray> sent;
        const int firstTick = mRig->TickCount() + 1;
        for (int tick = 0; tick < 6; ++tick) {
            if (tick == 3) {
                // The operator brings up live fader 1 of the new show.
                for (int fader : {EngineRig::LiveMasterFader(), EngineRig::LiveFader(0)})
                    mRig->MoveFader(fader, 0);
                for (int fader : {EngineRig::LiveMasterFader(), EngineRig::LiveFader(0)})
                    mRig->MoveFader(fader, 65535);
            }
            QVERIFY(mRig->Tick(1));
            const QList<QByteArray> packets = TakeArtNet(io);
            QCOMPARE(packets.size(), 1);
            sent << packets.first();
        }
        QString why;
        QVERIFY2(EngineRig::MatchesGolden(Golden("load_during_evacuation"), sent, firstTick, 0, 4, &why),
                 qPrintable(why));
        disconnect(RtThread::GetInstance(), &RtThread::RtTick, &streaming, nullptr);
    }

    // A show loaded while the engine thread runs and the old show plays:
    // what the network would send on every tick (the final frame as the
    // tick signal finds it) is the old show's whole frame until the load,
    // then never again; every frame is whole, the old show's or the new
    // show's (its patch moved the dimmers to slots 101-104, where its
    // memory comes up once the operator raises the fader).
    void loadUnderTheRunningEngine()
    {
        const QString next = ShowsPath() + QStringLiteral("next.kvt");
        QString newShow;
        for (int m = 0; m < 40; ++m) {
            newShow += MemoryTestShows::MemoryGroup(m, 3);
            for (int c = 0; c < 3; ++c)
                newShow += MemoryTestShows::CueGroup(m, c, 0, 0, {{1, 65535}, {2, 65535}, {3, 65535}, {4, 65535}});
        }
        for (int ch = 0; ch < 4; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, 100 + ch));
        QVERIFY(mRig->LoadShow(newShow));
        {
            QString written = next;
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }
        mRig->Reset();
        const QString playing = ShowsPath() + QStringLiteral("playing.kvt");
        for (int ch = 0; ch < 4; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(
            mRig->LoadShow(MemoryTestShows::MemoryGroup(0, 1) +
                           MemoryTestShows::CueGroup(0, 0, 0, 0, {{1, 65535}, {2, 65535}, {3, 65535}, {4, 65535}})));
        {
            QString written = playing;
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }
        mRig->Reset();

        RtThread* engine = RtThread::GetInstance();
        QMutex sentMutex;
        QList<QByteArray> sent;
        const auto connection = connect(
            engine, &RtThread::RtTick, this,
            [&]() {
                const QByteArray frame = FinalOutput::GetInstance()->GetDmx();
                QMutexLocker lock(&sentMutex);
                sent << frame;
            },
            Qt::DirectConnection);
        const auto sentCopy = [&]() {
            QMutexLocker lock(&sentMutex);
            return sent;
        };
        engine->SetOutputQuery([] { return true; });
        engine->Start();
        {
            Show old(playing);
            QVERIFY(old.Init());
        }
        // As a board reports them after a load: the playback fader takes its
        // memory once it has been at 0.
        for (int fader : {EngineRig::PlayMasterFader(), EngineRig::PlayFader(0)}) {
            mRig->MoveFader(fader, 0);
            mRig->MoveFader(fader, 65535);
        }
        QByteArray oldFrame(FinalOutput::cFrameSlots, '\0');
        oldFrame.replace(0, 4, QByteArray(4, char(255)));
        QTRY_COMPARE(sentCopy().isEmpty() ? QByteArray() : sentCopy().last(), oldFrame);

        {
            Show loaded(next);
            QVERIFY(loaded.Init());
        }
        const int loadedAt = sentCopy().size();
        QTRY_VERIFY(sentCopy().size() >= loadedAt + 3);
        for (int fader : {EngineRig::PlayMasterFader(), EngineRig::PlayFader(0)}) {
            mRig->MoveFader(fader, 0);
            mRig->MoveFader(fader, 65535);
        }
        QByteArray newFrame(FinalOutput::cFrameSlots, '\0');
        newFrame.replace(100, 4, QByteArray(4, char(255)));
        QTRY_COMPARE(sentCopy().last(), newFrame);
        engine->Stop();
        engine->SetOutputQuery(nullptr);
        disconnect(connection);

        // From the old show's full look on, which the cue fades into.
        const QList<QByteArray> frames = sentCopy();
        const int first = frames.indexOf(oldFrame);
        QVERIFY(first >= 0);
        bool newShowSeen = false;
        for (int i = first; i < frames.size(); ++i) {
            const QByteArray& frame = frames.at(i);
            const bool old = frame == oldFrame;
            // The new show's: dark but for its four dimmers, all at one level.
            QByteArray dark = frame;
            const QByteArray dimmers = dark.mid(100, 4);
            dark.replace(100, 4, QByteArray(4, '\0'));
            const bool isNew =
                dark == QByteArray(FinalOutput::cFrameSlots, '\0') && dimmers == QByteArray(4, dimmers.at(0));
            QVERIFY2(old || isNew, qPrintable(QStringLiteral("frame %1 is neither show's").arg(i)));
            QVERIFY2(!(old && newShowSeen), qPrintable(QStringLiteral("frame %1 is the old show's again").arg(i)));
            newShowSeen = newShowSeen || isNew;
        }
        QVERIFY(newShowSeen);
    }
};

TESSRA_TEST_MAIN(LoadOutputTest)
#include "tst_loadoutput.moc"
