#include "Animation.h"
#include "ArtNetCodec.h"
#include "EngineLocks.h"
#include "EngineRig.h"
#include "FakeStreamIo.h"
#include "FakeStreamingHost.h"
#include "FileTransferClient.h"
#include "FileTransferServer.h"
#include "FixtureLibrary.h"
#include "HwApi.h"
#include "LineReader.h"
#include "LogMsg.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "MemoryTestShows.h"
#include "PatchStore.h"
#include "Paths.h"
#include "RtThread.h"
#include "Scene.h"
#include "SceneEffect.h"
#include "Scheduler.h"
#include "ShowFileCheck.h"
#include "ShowFiles.h"
#include "SteppedClock.h"
#include "Streaming.h"
#include "TestMain.h"
#include "TriggerRecord.h"
#include "Triggers.h"
#include "UndoStack.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>

#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>
#include <QUndoCommand>
#include <algorithm>
#include <functional>
#include <thread>

namespace
{
// The network output as the console feeds it: the engine's final frame and
// the triggers' evacuation look.
class EngineStreamingHost : public FakeStreamingHost
{
public:
    explicit EngineStreamingHost(std::function<QByteArray()> frame)
        : mFrame(std::move(frame))
    {
    }
    QByteArray FinalFrame() const override { return mFrame(); }
    QByteArray PanicSnapshot() const override { return Triggers::GetInstance()->PanicDmx(); }

private:
    std::function<QByteArray()> mFrame;
};

// Slot 1 of the last Art-Net universe the output sent; -1 when none.
int LastArtNetSlot1(const FakeStreamIo& io)
{
    int slot = -1;
    for (const auto& socket : io.LiveSockets()) {
        for (const auto& sent : socket->sent) {
            quint16 opCode = 0;
            quint16 universe = 0;
            QByteArray data;
            if (ArtNetCodec::checkHeader(sent.data, &opCode) && opCode == ArtNetCodec::eOpDmx &&
                ArtNetCodec::parseDmx(sent.data, &universe, &data) && !data.isEmpty())
                slot = quint8(data.at(0));
        }
    }
    return slot;
}

QByteArray ReadLogFile()
{
    QFile file(LogFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The show on stage as QSettings wrote it before the one-pass writer: the
// components' calls, synced, then the end marker in two more syncs.
QByteArray ShowWrittenByQSettings()
{
    const QString path = QDir::tempPath() + QStringLiteral("/qsettings.kvt");
    QFile::remove(path);
    {
        QSettings show(path, QSettings::IniFormat);
        SettingsShowWriter writer(show);
        Show::WriteShowContent(writer);
        show.sync();
        const QString endKey = QLatin1String(Show::cEndGroup) + QLatin1Char('/') + QLatin1String(Show::cEndKey);
        show.setValue(endKey, QStringLiteral("0"));
        show.sync();
        show.setValue(endKey, QString::number(Show::EndMarkerSize(QFileInfo(path).size())));
        show.sync();
    }
    return ReadAll(path);
}

// Where two files part, for the message of a failed comparison.
QString Difference(const QByteArray& ours, const QByteArray& theirs)
{
    int at = 0;
    while (at < ours.size() && at < theirs.size() && ours.at(at) == theirs.at(at))
        ++at;
    return QStringLiteral("%1 and %2 bytes, parting at %3: ours \"%4\", theirs \"%5\"")
        .arg(ours.size())
        .arg(theirs.size())
        .arg(at)
        .arg(QString::fromUtf8(ours.mid(at - 40 < 0 ? 0 : at - 40, 80)))
        .arg(QString::fromUtf8(theirs.mid(at - 40 < 0 ? 0 : at - 40, 80)));
}

// Texts with what a show file has to escape or quote.
const char* const cOddTexts[] = {"a=b; c, \"quoted\" back\\slash", "  blanks  ", "Bühne € \xf0\x9f\x8e\xad",
                                 "two\nlines\ttab", "@at", "1é2F"};
} // namespace

// A populated show (patch, a cue list, a chase, a step animation, a pan/tilt
// shape, the live scene, the streaming settings) saved and loaded again is
// the same show: saved once more it gives the same file byte for byte, and
// played the same way it gives the same DMX frames, tick for tick, as the
// show did before it was saved.
class ShowRoundTripTest : public EngineRigTest
{
    Q_OBJECT

    // The memories and the live scene, as the show file holds them.
    static QString Memories()
    {
        return QStringLiteral("[LiveScene]\nChannel3_Level=40000\n"
                              "[Memory0]\nName=Looks\nIsChase=false\nNumScenes=2\n"
                              "[Memory0-Cue0]\nName=Open\nFadeIn=0\nFadeOut=0\nLinkTime=0\n"
                              "Channel1_Level=65535\nChannel2_Level=30000\nChannel2_Colour=4294901760\n"
                              "[Memory0-Cue1]\nName=Blue\nFadeIn=1000\nFadeOut=1000\nLinkTime=0\n"
                              "Channel2_Level=65535\nChannel2_Colour=4278190335\n"
                              "[Memory1]\nName=Chase\nIsChase=true\nChaseBpm=240\nXfade=50\nDirection=0\nNumScenes=3\n"
                              "[Memory1-Cue0]\nChannel2_Level=65535\nChannel3_Level=0\n"
                              "[Memory1-Cue1]\nChannel1_Level=65535\nChannel1_Colour=4278190335\nChannel2_Level=0\n"
                              "Channel2_Colour=4294901760\nChannel3_Level=65535\n"
                              "[Memory1-Cue2]\nChannel2_Level=20000\nChannel3_Level=20000\n");
    }

    // Faders to 0 (a loaded show's playbacks wait for that), then the
    // masters, both playbacks and live fader 3 up; the frames of 60 ticks.
    QList<QByteArray> Play()
    {
        for (int fader : {EngineRig::PlayMasterFader(), EngineRig::LiveMasterFader(), EngineRig::PlayFader(0),
                          EngineRig::PlayFader(1), EngineRig::LiveFader(2)})
            mRig->MoveFader(fader, 0);
        mRig->Tick(1);
        mRig->ClearRecords();
        for (int fader : {EngineRig::PlayMasterFader(), EngineRig::LiveMasterFader(), EngineRig::PlayFader(0),
                          EngineRig::PlayFader(1), EngineRig::LiveFader(2)})
            mRig->MoveFader(fader, 65535);
        mRig->Tick(60);
        return mRig->Frames();
    }

    static void SetStreaming(WORD artNet, DWORD sacn, bool enabled)
    {
        Streaming* streaming = Streaming::GetInstance();
        streaming->SetArtNetOutUni(artNet, WORD(artNet + 1), WORD(artNet + 2));
        streaming->SetSacnOutUni(sacn, sacn + 1, sacn + 2);
        streaming->SetDmxOverride(enabled);
        // The settings travel to the streaming thread's side queued.
        QCoreApplication::processEvents();
    }

    static QStringList WithoutRunningFlags(const QByteArray& file)
    {
        static const QRegularExpression running(QStringLiteral("^(Animation|Shape)\\d+_Active="));
        QStringList lines = QString::fromUtf8(file).split(QLatin1Char('\n'));
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString& line) { return running.match(line).hasMatch(); }),
                    lines.end());
        // The marker counts the whole file, flags included.
        return lines.filter(QRegularExpression(QStringLiteral("^(?!Size=)")));
    }

private slots:
    void cleanup()
    {
        Scheduler::GetInstance()->Clear();
        Triggers::GetInstance()->Clear();
        gUndoStack.clear();
    }

    void init()
    {
        mRig->Reset();
        QDir(ShowsPath()).removeRecursively();
        QVERIFY(QDir().mkpath(ShowsPath()));
    }

protected:
    QString MoreLibraryRows() const override { return EngineRig::HeadRows(); }

private:

    // The rig's show saved by the console as name in the shows folder; empty
    // when the save fails.
    static QString SaveRigShow(const QString& name)
    {
        QString path = ShowsPath() + name;
        Show writer{QString()};
        return writer.Save(path) ? path : QString();
    }

    // A small show in the rig: memory 7, whose one cue lights a dimmer.
    bool LoadSmallShow()
    {
        mRig->Reset();
        return mRig->Patch(0, EngineRig::eDimmer, 0) &&
               mRig->LoadShow(MemoryTestShows::MemoryGroup(7, 1) + MemoryTestShows::CueGroup(7, 0, 0, 0, {{1, 65535}}));
    }

    // The show of populatedShowComesBackWhole.
    void Populate()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 9));
        QVERIFY(mRig->Patch(2, EngineRig::eDimmer, 13));
        QVERIFY(mRig->LoadShow(Memories()));
        Memory* looks = gMemoryStore.GetMemory(0);
        Memory* chase = gMemoryStore.GetMemory(1);
        QVERIFY(looks && chase);
        T_ShapeParams shape;
        shape.Type = T_ShapeParams::eEllipse;
        shape.Speed = 1600;
        shape.ExtX = 20;
        shape.ExtY = 10;
        shape.Active = true;
        shape.channels = QByteArray(1, char(0));
        looks->GetScene(0)->AddShape(shape);
        // A cue's effects are loaded stopped; a colour animation stopped
        // before its first step gives the cue back its own colours, so the
        // cue reads the same after a load.
        T_AnimateParams animation;
        animation.Type = T_AnimateParams::eColour;
        animation.Speed = 1;  // no step falls due while the test runs
        animation.channels = QByteArray("\x00\x01", 2);
        chase->GetScene(1)->AddAnimation(animation);
        SetStreaming(0x11, 0x64000007, true);
    }

    // Every kind of text the operator gives a show: in names of memories,
    // cues and scheduled events; and the triggers' evacuation look.
    void PopulateTexts()
    {
        Populate();
        int n = 0;
        for (const char* text : cOddTexts) {
            const QString name = QString::fromUtf8(text);
            if (n < 2)
                gMemoryStore.GetMemory(WORD(n))->SetName(name);
            gMemoryStore.GetMemory(1)->GetScene(n % 3)->SetName(name);
            T_SchedEvent event;
            event.Name = name;
            event.Active = false;
            Scheduler::GetInstance()->StoreEvent(event);
            ++n;
        }
        QByteArray panic(512, '\0');
        for (int slot = 0; slot < panic.size(); ++slot)
            panic[slot] = char(slot * 7);
        Triggers::GetInstance()->StorePanicDmx(panic);
    }

    // The largest show the transfer takes, as the console writes it (about
    // 31 MB): 25 heads of 20 attributes among the 48 fixtures, 1,173 cues
    // over 157 memories, every channel in every cue.
    void PopulateHeads()
    {
        int slot = 0;
        for (int ch = 0; ch < 48; ++ch) {
            if (ch < 25) {
                // None across the end of a universe.
                if (slot % 512 + EngineRig::cHeadSlots > 512)
                    slot += 512 - slot % 512;
                QVERIFY(mRig->PatchHead(ch, slot));
                slot += EngineRig::cHeadSlots;
            } else {
                QVERIFY(mRig->Patch(ch, ch < 37 ? EngineRig::eRgbPar : EngineRig::eDimmer, slot));
                slot += ch < 37 ? 4 : 1;
            }
        }
        QString ini;
        for (int m = 0; m < 157; ++m) {
            const int cues = 1173 / 157 + (m < 1173 % 157 ? 1 : 0);
            ini += QStringLiteral("[Memory%1]\nName=Look %1\nIsChase=false\nNumScenes=%2\n").arg(m).arg(cues);
            for (int c = 0; c < cues; ++c) {
                ini += QStringLiteral("[Memory%1-Cue%2]\nName=Cue %2\nFadeIn=1000\n").arg(m).arg(c);
                for (int ch = 1; ch <= 48; ++ch)
                    ini += QStringLiteral("Channel%1_Level=%2\n").arg(ch).arg(100 + (m * 977 + c * 131 + ch * 17) % 65400);
            }
        }
        QVERIFY(mRig->LoadShow(ini));
    }

private slots:
    void populatedShowComesBackWhole()
    {
        Populate();
        if (QTest::currentTestFailed())
            return;

        const QString first = ShowsPath() + "full.kvt";
        QString written = first;
        {
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }
        const QByteArray saved = ReadAll(first);
        for (const char* group : {"[Patch]", "[LiveScene]", "[Memory0-Cue1]", "[Memory1-Cue2]", "[Network]"})
            QVERIFY2(saved.contains(group), group);
        QVERIFY(saved.contains("Shape0_Type="));
        QVERIFY(saved.contains("Animation0_Type="));
        const QList<QByteArray> before = Play();
        QVERIFY(before.last() != QByteArray(before.last().size(), '\0'));

        // Everything else in between, so the load has to bring it all back.
        SetStreaming(0, 0, false);
        Show reader(first);
        QVERIFY(reader.Init());
        QVERIFY(!reader.IsChanged());
        QCOMPARE(Streaming::GetInstance()->GetArtNetOutUni(0), WORD(0x11));
        QCOMPARE(Streaming::GetInstance()->GetSacnOutUni(2), DWORD(0x64000009));
        QVERIFY(Streaming::GetInstance()->DmxOverride());
        QCOMPARE(gMemoryStore.GetMemory(0)->GetScene(0)->ShapeCount(), 1);
        QCOMPARE(gMemoryStore.GetMemory(1)->GetScene(1)->AnimationCount(), 1);

        // Saved again, the file is the same but for the effects' running
        // flags: a cue's effects are loaded stopped and start with its
        // master, whatever the flag says.
        QString again = ShowsPath() + "again.kvt";
        QVERIFY(reader.Save(again));
        QCOMPARE(WithoutRunningFlags(ReadAll(again)), WithoutRunningFlags(saved));

        const QList<QByteArray> after = Play();
        QCOMPARE(after.size(), before.size());
        for (int tick = 0; tick < before.size(); ++tick)
            QVERIFY2(after.at(tick) == before.at(tick), qPrintable(QStringLiteral("tick %1 differs").arg(tick)));
    }

    // The show file is written in one pass as QSettings wrote it, byte for
    // byte: by a save and by the power-fail copy. Loaded again, it gives
    // the same show: saved again, the same file.
    void writtenAsQSettingsWroteIt_data()
    {
        QTest::addColumn<int>("show");
        QTest::newRow("empty show") << 0;
        QTest::newRow("populated show") << 1;
        QTest::newRow("texts of every kind") << 2;
        QTest::newRow("largest show with heads") << 3;
    }

    void writtenAsQSettingsWroteIt()
    {
        QFETCH(int, show);
        if (show == 1)
            Populate();
        else if (show == 2)
            PopulateTexts();
        else if (show == 3)
            PopulateHeads();
        if (QTest::currentTestFailed())
            return;
        const QByteArray theirs = ShowWrittenByQSettings();
        if (show == 3)
            QVERIFY2(theirs.size() > 30000000, qPrintable(QString::number(theirs.size())));

        const QString path = ShowsPath() + "written.kvt";
        QString written = path;
        {
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }
        const QByteArray saved = ReadAll(path);
        QVERIFY2(saved == theirs, qPrintable(Difference(saved, theirs)));
        QString why;
        QVERIFY2(ShowFileCheck::IsWholeData(saved, &why), qPrintable(why));
        {
            // Loaded, the effects stand still: what QSettings writes of the
            // show now.
            Show onStage(path);
            QVERIFY(onStage.Init());
            const QByteArray loaded = ShowWrittenByQSettings();
            MakeChanged();
            onStage.PanicSave();
            const QByteArray copy = ReadAll(path + ".sav");
            QVERIFY2(copy == loaded, qPrintable(Difference(copy, loaded)));
        }
        QFile::remove(path + ".sav");

        Show reader(path);
        QVERIFY(reader.Init());
        QString again = ShowsPath() + "again.kvt";
        QVERIFY(reader.Save(again));
        QCOMPARE(WithoutRunningFlags(ReadAll(again)), WithoutRunningFlags(theirs));
    }

    // The largest show another console sends (under the transfer's bound as
    // it was, 8 MiB: the head attributes at their home values are not in
    // it), saved here as the console writes it (every head attribute, some
    // 30 MB), travels back to that console and is fetched from it again
    // whole. Real sockets on loopback; the clients' time-outs never fire.
    void largestReceivedShowTravelsBackWhole()
    {
        PopulateHeads();
        if (QTest::currentTestFailed())
            return;
        const QByteArray written = ReadAll(SaveRigShow("written.kvt"));
        QByteArray sent;
        sent.reserve(written.size() / 3);
        for (int at = 0; at < written.size();) {
            const int end = written.indexOf('\n', at);
            const int next = end < 0 ? written.size() : end + 1;
            const QByteArray line = written.mid(at, next - at);
            if (!line.contains("_attr_"))
                sent += line;
            at = next;
        }
        sent.truncate(sent.indexOf("[ZZ_FileEnd]"));
        sent += "[ZZ_FileEnd]\nSize=0\n";
        sent.replace("Size=0\n", "Size=" + QByteArray::number(Show::EndMarkerSize(sent.size())) + "\n");
        QVERIFY2(sent.size() < 8 * 1024 * 1024, qPrintable(QString::number(sent.size())));
        const QString sentPath = QDir::tempPath() + "/sent.kvt";
        WriteText(sentPath, sent);
        mRig->Reset();

        FakeStreamIo io;
        const auto room = [](const QString&) { return qint64(1) << 40; };
        FileTransferServer here(0);
        FileTransferServer other(0);
        for (FileTransferServer* server : {&here, &other}) {
            QVERIFY(server->IsListening());
            server->SetSelfQuery([](const QHostAddress&) { return false; });
            server->SetFreeSpaceQuery(room);
        }
        QString why;
        FileTransferClient otherConsole(&io, here.Port());
        QVERIFY2(otherConsole.Upload(QStringLiteral("127.0.0.1"), "gig.kvt", sentPath, &why), qPrintable(why));
        QString show = ShowsPath() + "gig.kvt";
        QCOMPARE(ReadAll(show), sent);
        {
            Show onStage(show);
            QVERIFY(onStage.Init());
            QVERIFY(onStage.Save(show));
        }
        const QByteArray saved = ReadAll(show);
        QVERIFY2(saved.size() > 30000000, qPrintable(QString::number(saved.size())));
        QCOMPARE(saved, written);

        FileTransferClient thisConsole(&io, other.Port());
        QVERIFY2(thisConsole.Upload(QStringLiteral("127.0.0.1"), "back.kvt", show, &why), qPrintable(why));
        QCOMPARE(ReadAll(ShowsPath() + "back.kvt"), saved);
        const QString fetched = QDir::tempPath() + "/fetched.kvt";
        QVERIFY2(thisConsole.Download(QStringLiteral("127.0.0.1"), "back.kvt", fetched, &why), qPrintable(why));
        QCOMPARE(ReadAll(fetched), saved);
    }

    // A load asks the fixture library for its patch while the show on stage
    // still plays: inside the pause the new patch is only swapped in. The
    // show's records are checked against each other, never against the
    // patch they replace (other types on the same channels and addresses).
    void patchIsReadBeforeTheEnginePauses()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eSpot, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eRgbPar, 9));
        QVERIFY(mRig->Patch(2, EngineRig::eDimmer, 13));
        const QString path = ShowsPath() + "patched.kvt";
        QString written = path;
        {
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }
        mRig->Reset();
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(2, EngineRig::eSpot, 12));
        QVERIFY(mRig->Patch(5, EngineRig::eRgbPar, 100));

        QList<bool> pausedWhenAsked;
        QObject context;
        const auto asked = [&pausedWhenAsked] { pausedWhenAsked << bool(RtThread::GetInstance()->mPaused); };
        connect(&gFixtureLibrary, &FixtureLibrary::ReqId, &context, asked, Qt::DirectConnection);
        connect(&gFixtureLibrary, &FixtureLibrary::ReqAttribsBlock, &context, asked, Qt::DirectConnection);
        Show reader(path);
        QVERIFY(reader.Init());
        QVERIFY(pausedWhenAsked.size() >= 3);
        QVERIFY2(!pausedWhenAsked.contains(true),
                 qPrintable(QStringLiteral("%1 of %2 library requests inside the pause")
                                .arg(pausedWhenAsked.count(true))
                                .arg(pausedWhenAsked.size())));
        QCOMPARE(gPatchStore.GetFixtureId(0), 1);
        QCOMPARE(gPatchStore.GetFixtureId(1), 2);
        QCOMPARE(gPatchStore.GetFixtureId(2), 3);
        QVERIFY(!gPatchStore.IsPatched(5));
        QVERIFY(gPatchStore.GetLoadReport().isEmpty());
        QCOMPARE(gPatchStore.GetAttributes(0).size(), 7);
        QCOMPARE(gPatchStore.GetStartList(2), QList<WORD>{13});
    }

    // A large show is whole the moment it takes the stage: with the engine
    // running again and before the load goes on, every memory of the new
    // show is there on its page, a fader raised and a GO pressed act at once
    // on the memory they name (memory 1, whose second cue lights channel 2
    // and moves a spot in an ellipse), and the spot's shape steps from the
    // first ticks.
    void largeShowIsWholeAsItTakesTheStage()
    {
        for (int ch = 0; ch < 4; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(mRig->Patch(4, EngineRig::eSpot, 20));
        const int cMemories = 150;
        QString ini;
        for (int m = 0; m < cMemories; ++m) {
            if (m == 1)
                continue;
            ini += MemoryTestShows::MemoryGroup(m, 6);
            for (int c = 0; c < 6; ++c)
                ini += MemoryTestShows::CueGroup(m, c, 0, 0, {{1, 65535}, {3, 20000 + m}, {4, 30000 + c}});
        }
        // Memory 1 on playback 2: cue 0 lights channel 1, cue 1 channel 2
        // and the spot on channel 5.
        ini += MemoryTestShows::MemoryGroup(1, 2) + MemoryTestShows::CueGroup(1, 0, 0, 0, {{1, 65535}}) +
               MemoryTestShows::CueGroup(1, 1, 0, 0, {{2, 65535}, {5, 65535}});
        QVERIFY(mRig->LoadShow(ini));
        T_ShapeParams shape;
        shape.Type = T_ShapeParams::eEllipse;
        shape.Speed = 800;
        shape.ExtX = 30;
        shape.ExtY = 30;
        shape.Active = true;
        shape.channels = QByteArray(1, char(4));
        gMemoryStore.GetMemory(1)->GetScene(1)->AddShape(shape);
        const QString large = SaveRigShow("large.kvt");
        QVERIFY(!large.isEmpty());
        // On stage meanwhile: a small show of other memories.
        QVERIFY(LoadSmallShow());
        const QString small = SaveRigShow("small.kvt");
        QVERIFY(!small.isEmpty());
        {
            Show onStage(small);
            QVERIFY(onStage.Init());
        }

        const int cPan = 24;
        int memoriesOnStage = -1;
        QList<QByteArray> frames;
        Show::SetStageHookForTest([&] {
            memoriesOnStage = gMemoryStore.Numbers().size();
            // As the board reports them: a fader takes its memory once it
            // has been at 0.
            for (int fader : {EngineRig::PlayMasterFader(), EngineRig::PlayFader(1)})
                mRig->MoveFader(fader, 0);
            for (int fader : {EngineRig::PlayMasterFader(), EngineRig::PlayFader(1)})
                mRig->MoveFader(fader, 65535);
            emit gHwApi.PlayBtnDown(1);
            emit gHwApi.PlayBtnUp(1);
            mRig->ClearRecords();
            mRig->Tick(4);
            frames = mRig->Frames();
        });
        // Its memories are read from parts of the load's copy, each gone
        // once read: never all of them parsed at once beside both shows.
        bool readInParts = false;
        Show::SetBuiltHookForTest([&] {
            // The load's copy, named afresh for this load, and no part left.
            const QDir folder(PrivateTempFolder());
            const QStringList copies = folder.entryList({QStringLiteral("load-*.kvt")}, QDir::Files);
            const QStringList left = folder.entryList({QStringLiteral("load-*.kvt.*")}, QDir::Files);
            readInParts =
                copies.size() == 1 && left.isEmpty() && !ReadAll(folder.filePath(copies.first())).contains("[Memory");
        });
        const auto endHook = qScopeGuard([] {
            Show::SetStageHookForTest({});
            Show::SetBuiltHookForTest({});
        });
        {
            Show next(large);
            QVERIFY(next.Init());
        }
        QVERIFY(readInParts);
        QCOMPARE(memoriesOnStage, cMemories);
        QCOMPARE(frames.size(), 4);
        QList<int> pans;
        for (const QByteArray& frame : qAsConst(frames)) {
            QCOMPARE(quint8(frame.at(0)), quint8(0));
            QCOMPARE(quint8(frame.at(1)), quint8(255));
            QCOMPARE(quint8(frame.at(20)), quint8(255));
            pans << quint8(frame.at(cPan));
        }
        for (int i = 1; i < pans.size(); ++i)
            QVERIFY2(pans.at(i) != pans.at(i - 1), qPrintable(QStringLiteral("pan by tick: %1").arg(
                                                         [&pans] {
                                                             QStringList text;
                                                             for (int pan : pans)
                                                                 text << QString::number(pan);
                                                             return text.join(QLatin1Char(' '));
                                                         }())));
    }

    // A show of 99 memories of 6 cues over 48 channels (over 512 KiB: its
    // memories are read from two parts of the load's copy, memory 0 in the
    // first, memory 99 in the second), and the show on stage beside it:
    // memory 6, whose one cue lights dimmers 1-3 and runs an intensity
    // animation over them, raised on playback 7 and playing, and memory 8.
    // Faders as a board reports them.
    void LargeShowBesideAPlayingOne(QString* large)
    {
        for (int ch = 0; ch < 48; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(mRig->LoadShow(MemoriesOfTwoParts(6)));
        *large = SaveRigShow("large.kvt");
        QVERIFY(!large->isEmpty());
        mRig->Reset();
        for (int ch = 0; ch < 4; ++ch)
            QVERIFY(mRig->Patch(ch, EngineRig::eDimmer, ch));
        QVERIFY(mRig->LoadShow(MemoryTestShows::MemoryGroup(6, 1) +
                               MemoryTestShows::CueGroup(6, 0, 0, 0, {{1, 65535}, {2, 30000}, {3, 10000}}) +
                               MemoryTestShows::MemoryGroup(8, 1) +
                               MemoryTestShows::CueGroup(8, 0, 0, 0, {{4, 65535}})));
        T_AnimateParams intensity;
        intensity.Type = T_AnimateParams::eIntensity;
        // Its own timer never comes due in a run: the test brings its turns.
        intensity.Speed = Animation::cMinSpeed;
        intensity.FadeTime = 0;
        intensity.Active = true;
        intensity.channels = QByteArray("\x00\x01\x02", 3);
        gMemoryStore.GetMemory(6)->GetScene(0)->AddAnimation(intensity);
        gUndoStack.clear();
        const QString small = SaveRigShow("small.kvt");
        QVERIFY(!small.isEmpty());
        {
            Show onStage(small);
            QVERIFY(onStage.Init());
        }
        BoardReports({{EngineRig::PlayMasterFader(), 65535},
                      {EngineRig::PlayFader(6), 0},
                      {EngineRig::PlayFader(6), 65535},
                      {EngineRig::PlayFader(8), 0},
                      {EngineRig::PlayFader(8), 65535}});
        QCoreApplication::processEvents();
        QCOMPARE(int(gMemoryStore.GetMemory(6)->GetLevel()), 65535);
        // Its fades done: from here on its output moves with its steps alone.
        QVERIFY(mRig->Tick(60));
        QCOMPARE(quint8(mRig->Frames().last().at(3)), quint8(255));
        QVERIFY(mRig->Frames().last().at(0) != 0);
        QVERIFY(gMemoryStore.GetMemory(6)->GetScene(0)->AnimationAt(0)->IsRunning());
    }

    // Faders reported from a thread of their own, through HwApi's handler,
    // as a board's are: what they queue is all there once it is joined.
    static void BoardReports(const QList<QPair<int, int>>& faders)
    {
        std::thread board([faders] {
            for (const auto& fader : faders)
                gHwApi.OnFaderMove(fader.first, fader.second * 4095 / 65535);
        });
        board.join();
    }

    // While a large show is read and built, the show on stage plays whole
    // between the load's steps: its step animation steps each time its
    // timer's turn comes (the event loop delivers it), the engine's ticks
    // (the test's clock) carry it, and a fader moved on the surface reaches
    // its memory at once; none of the new show's memories is on stage
    // before the swap, and all of them are after it.
    void showOnStagePlaysWhileTheNextIsBuilt()
    {
        QString large;
        LargeShowBesideAPlayingOne(&large);
        if (QTest::currentTestFailed())
            return;
        Memory* playing = gMemoryStore.GetMemory(6);
        Animation* animation = playing->GetScene(0)->AnimationAt(0);
        int turns = 0;
        QStringList wrong;
        QList<QByteArray> dimmers;
        int levelAfterInput = -1;
        Show::SetSliceStepsForTest(1);
        Show::SetSliceHookForTest([&](const QString& step) {
            if (step != QLatin1String("build"))
                return;
            ++turns;
            if (!gMemoryStore.Exists(6) || gMemoryStore.Exists(0) || gMemoryStore.Exists(99))
                wrong << QStringLiteral("turn %1: not the show on stage alone").arg(turns);
            if (!mRig->Tick(1))
                wrong << QStringLiteral("turn %1: no tick").arg(turns);
            dimmers << mRig->Frames().last().left(3);
            // Its step timer's turn: delivered by the event loop, at the
            // build's next step at the latest.
            QMetaObject::invokeMethod(animation, &Animation::TimerEvent, Qt::QueuedConnection);
            if (turns == 5)
                BoardReports({{EngineRig::PlayFader(6), 32768}});
            if (turns == 6)
                levelAfterInput = playing->GetLevel();
        });
        const auto endHooks = qScopeGuard([] {
            Show::SetSliceHookForTest({});
            Show::SetSliceStepsForTest(0);
        });
        {
            Show next(large);
            QVERIFY(next.Init());
        }
        QVERIFY2(turns > 600, qPrintable(QString::number(turns)));
        QCOMPARE(wrong.mid(0, 3), QStringList());
        QCOMPARE(levelAfterInput, 32759);
        // One step a turn: each tick shows the dimmers moved on by one.
        for (int i = 2; i < dimmers.size(); ++i)
            QVERIFY2(dimmers.at(i) != dimmers.at(i - 1),
                     qPrintable(QStringLiteral("turn %1: %2 %3")
                                    .arg(i + 1)
                                    .arg(QString::fromLatin1(dimmers.at(i - 1).toHex()),
                                         QString::fromLatin1(dimmers.at(i).toHex()))));
        QVERIFY(gMemoryStore.Exists(0) && gMemoryStore.Exists(99) && !gMemoryStore.Exists(6));
    }

    // A load stopped between its steps leaves the show on stage as it was,
    // playing, its engine running, nothing of the new show kept (no memory,
    // no part file, no copy): a read error in a part of the new show read
    // later (a failing card: refused and told once), or the program
    // beginning to end (nothing told) while the memories are built or while
    // the old ones let go of the patch.
    void loadStoppedBetweenStepsLeavesTheShowOnStage_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("read error in the second part") << "read error";
        QTest::newRow("program ends during the build") << "end build";
        QTest::newRow("program ends while the old show lets go") << "end let go";
    }

    void loadStoppedBetweenStepsLeavesTheShowOnStage()
    {
        QFETCH(QString, stop);
        QString large;
        LargeShowBesideAPlayingOne(&large);
        if (QTest::currentTestFailed())
            return;
        Memory* playing = gMemoryStore.GetMemory(6);
        gUndoStack.push(new QUndoCommand(QStringLiteral("Edit")));
        if (stop == "read error")
            LineReader::InjectReadErrorForTest(QStringLiteral("-1"), 1000);
        const auto healed = qScopeGuard([] { LineReader::InjectReadErrorForTest(QString(), -1); });
        int turns = 0;
        Show::SetSliceStepsForTest(1);
        // The program is asked to end as it is on the console: by an event
        // the loop runs between two of the load's steps.
        Show::SetSliceHookForTest([&](const QString& step) {
            if ((stop == "end build" && step == QLatin1String("build") && ++turns == 50) ||
                (stop == "end let go" && step == QLatin1String("let go") && ++turns == 1))
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
        const auto endHooks = qScopeGuard([] {
            Show::SetSliceHookForTest({});
            Show::SetSliceStepsForTest(0);
        });
        QFile::remove(LogFilePath());
        {
            Show next(large);
            next.SetWarnLater(true);
            QVERIFY(!next.Init());
            QCOMPARE(next.ReadFailed(), stop == "read error");
            QCOMPARE(next.Stopped(), stop != "read error");
            if (stop == "read error") {
                QCOMPARE(next.LoadWarningTitle(), QStringLiteral("Show Error"));
                QVERIFY2(next.LoadWarning().contains("Nothing of it was loaded; the show on stage stays"),
                         qPrintable(next.LoadWarning()));
            } else {
                QCOMPARE(next.LoadWarning(), QString());
            }
        }
        // The program's loop, told to end, ends (so that the test's next
        // loops run), without telling its end to the engine.
        if (stop != "read error") {
            const QSignalBlocker quiet(qApp);
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            QCoreApplication::exec();
        }
        QCOMPARE(gMemoryStore.Numbers(), (QList<WORD>{6, 8}));
        QCOMPARE(gMemoryStore.GetMemory(6), playing);
        QCOMPARE(int(playing->GetLevel()), 65535);
        QVERIFY(!RtThread::GetInstance()->mPaused);
        QCOMPARE(gUndoStack.count(), 1);
        const QDir temp = QFileInfo(PrivateTempFilePath(QStringLiteral("load.kvt"))).dir();
        QCOMPARE(temp.entryList({QStringLiteral("load.kvt*")}, QDir::Files), QStringList());
        mRig->ClearRecords();
        QVERIFY(mRig->Tick(1));
        QCOMPARE(quint8(mRig->Frames().last().at(0)), quint8(255));
    }

    // What a start-on-load event or a trigger plays stays playing when the
    // surface's first report after a reset (the load's, or the surface
    // connecting again) finds the faders where they stood: a fader at 0
    // that nobody moved sets nothing to 0, whether its report comes before
    // or after the event fires. A fader that moves takes its memory over at
    // once, and one that stands raised through a load plays the memory of
    // the page after its device's page. The reports come as a board's do:
    // from a thread of their own, through HwApi's handler, queued to the
    // memory store.
    void playedMemoryOutlivesTheFirstReportAfterAReset_data()
    {
        QTest::addColumn<QString>("player");   // event (start-on-load) or trigger
        QTest::addColumn<bool>("reportFirst"); // the surface reports before the memory is played
        QTest::addColumn<int>("before");       // playback 2's fader before the reset
        QTest::addColumn<int>("after");        // and as the surface reports it after
        QTest::addColumn<int>("played");       // memory 1's level at the end
        QTest::addColumn<int>("nextPage");     // memory 11's level at the end
        QTest::newRow("event, faders unchanged, reported after it") << "event" << false << 0 << 0 << 65535 << 0;
        QTest::newRow("event, faders unchanged, reported before it") << "event" << true << 0 << 0 << 65535 << 0;
        QTest::newRow("event, fader raised after it") << "event" << false << 0 << 32768 << 32759 << 0;
        QTest::newRow("event, fader standing raised") << "event" << false << 32768 << 32768 << 65535 << 32759;
        QTest::newRow("trigger, faders unchanged at a reconnect") << "trigger" << false << 0 << 0 << 65535 << 0;
        QTest::newRow("trigger, fader raised at a reconnect") << "trigger" << false << 0 << 32768 << 32759 << 0;
    }

    void playedMemoryOutlivesTheFirstReportAfterAReset()
    {
        QFETCH(QString, player);
        QFETCH(bool, reportFirst);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, played);
        QFETCH(int, nextPage);
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QVERIFY(mRig->Patch(1, EngineRig::eDimmer, 1));
        QVERIFY(
            mRig->LoadShow(MemoryTestShows::MemoryGroup(1, 1) + MemoryTestShows::CueGroup(1, 0, 0, 0, {{1, 65535}}) +
                           MemoryTestShows::MemoryGroup(11, 1) + MemoryTestShows::CueGroup(11, 0, 0, 0, {{2, 65535}})));
        SteppedClock clock(QDateTime(QDate(2024, 6, 5), QTime(12, 0), Qt::UTC));
        Scheduler::GetInstance()->SetClock(&clock);
        const auto realClock = qScopeGuard([] { Scheduler::GetInstance()->SetClock(nullptr); });
        T_SchedEvent event;
        event.Name = QStringLiteral("OnLoad");
        event.Memory = 1;
        event.Level = 100;
        event.StartOnLoad = true;
        Scheduler::GetInstance()->StoreEvent(event);
        const QString path = SaveRigShow("onload.kvt");
        QVERIFY(!path.isEmpty());
        Scheduler::GetInstance()->Clear();

        // Every fader of the surface, as one of its messages carries them.
        const auto surfaceReports = [](int playback2) {
            std::thread board([playback2] {
                for (int id = 0; id < 36; ++id) {
                    const int fader = id < 26 ? id : EngineRig::PlayFader(id - 26);
                    const int level = fader == EngineRig::PlayFader(1)        ? playback2
                                      : fader == EngineRig::PlayMasterFader() ? 65535
                                                                              : 0;
                    gHwApi.OnFaderMove(fader, level * 4095 / 65535);
                }
            });
            board.join();
            // What the board's thread queued is all there now.
            QCoreApplication::processEvents();
        };
        surfaceReports(before);
        if (player == "event") {
            Show show(path);
            QVERIFY(show.Init());
            if (reportFirst)
                surfaceReports(after);
            clock.Advance(0);
            QCOMPARE(int(gMemoryStore.GetMemory(1)->GetLevel()), 65535);
            if (!reportFirst)
                surfaceReports(after);
        } else {
            {
                Show show(path);
                QVERIFY(show.Init());
            }
            Scheduler::GetInstance()->Clear();
            T_Trigger contact;
            contact.Name = QStringLiteral("Doors");
            contact.Type = eTriggerContact;
            contact.Action = eActionPlayMemory;
            contact.GpiMode = eGpiToggle;
            contact.Memory = 1;
            contact.Scene = 0;
            QVERIFY(Triggers::GetInstance()->StoreTrigger(contact));
            Triggers::GetInstance()->Execute(Triggers::GetInstance()->Count() - 1);
            QCOMPARE(int(gMemoryStore.GetMemory(1)->GetLevel()), 65535);
            // The surface connects again.
            gHwApi.ResetFaders();
            surfaceReports(after);
        }
        QCOMPARE(int(gMemoryStore.GetMemory(1)->GetLevel()), played);
        QCOMPARE(int(gMemoryStore.GetMemory(11)->GetLevel()), nextPage);
        // And on the wire, where the fader at rest gave its slot back: what
        // was played before takes its channels then, as it would have had
        // the report come first. (A slot whose fader has not been at 0
        // since the load stays taken: a memory raised there waits for it.)
        if (after == 0) {
            mRig->ClearRecords();
            QVERIFY(mRig->Tick(1));
            QCOMPARE(quint8(mRig->Frames().last().at(0)), quint8(255));
        }
    }

    // The old show's memories are freed once the new show plays, while the
    // engine ticks: a tick holds the cue lists' lock as it walks its
    // memories, and freeing the old ones must not wait for it, nor hold it
    // memory after memory, or a large show's freeing keeps the tick waiting
    // to its end. A thread stands in for the tick and holds the lock while
    // the old memories go, by the event loop after the load or with the
    // load itself when it ends first.
    void oldShowIsFreedWhileATickHoldsTheCueLists_data()
    {
        QTest::addColumn<bool>("loadEndsFirst");
        QTest::newRow("freed by the event loop after the load") << false;
        QTest::newRow("freed as the load ends") << true;
    }

    void oldShowIsFreedWhileATickHoldsTheCueLists()
    {
        QFETCH(bool, loadEndsFirst);
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QString ini;
        for (int m = 0; m < 6; ++m) {
            ini += MemoryTestShows::MemoryGroup(m, 4);
            for (int c = 0; c < 4; ++c)
                ini += MemoryTestShows::CueGroup(m, c, 0, 0, {{1, 1000 * (m + 1) + c}});
        }
        QVERIFY(mRig->LoadShow(ini));
        const QString old = SaveRigShow("old.kvt");
        QVERIFY(!old.isEmpty());
        QVERIFY(LoadSmallShow());
        const QString next = SaveRigShow("next.kvt");
        QVERIFY(!next.isEmpty());
        {
            Show onStage(old);
            QVERIFY(onStage.Init());
        }
        QList<QPointer<Memory>> oldMemories;
        for (WORD number : gMemoryStore.Numbers())
            oldMemories << gMemoryStore.GetMemory(number);
        QCOMPARE(oldMemories.size(), 6);
        const auto allFreed = [&oldMemories] {
            return std::all_of(oldMemories.begin(), oldMemories.end(),
                               [](const QPointer<Memory>& memory) { return memory.isNull(); });
        };

        auto loading = std::make_unique<Show>(next);
        QVERIFY(loading->Init());
        QVERIFY(!allFreed());
        QSemaphore held;
        QSemaphore freed;
        bool freedMeanwhile = false;
        std::thread tick([&] {
            EngineLocks locks;
            locks.List();
            held.release();
            freedMeanwhile = freed.tryAcquire(1, TestWaits::cHangMs);
        });
        held.acquire();
        if (loadEndsFirst)
            loading.reset();
        QTRY_VERIFY(allFreed());
        freed.release();
        tick.join();
        QVERIFY2(freedMeanwhile, "the old show's memories waited for the tick's lock");
        QCOMPARE(gMemoryStore.Numbers(), QList<WORD>{7});
    }

    // A show holding names and lines of any length (a peer's, or a file
    // edited by hand) loads with each name cut to what the screens use and
    // each line to what a whole show holds; the log says which, and the
    // rest of the show is as it was.
    void overlongNamesAndLinesAreCutWhenRead()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        const QString longName = QString(200000, QLatin1Char('L'));
        const QString longCue = QStringLiteral("Act, one, ") + QString(50000, QChar(0xE9));
        QVERIFY(mRig->LoadShow(QStringLiteral("[Memory0]\nName=Looks\nIsChase=false\nNumScenes=1\n"
                                              "[Memory0-Cue0]\nName=Open\nFadeIn=700\nChannel1_Level=65535\n")));
        gMemoryStore.GetMemory(0)->SetName(longName);
        gMemoryStore.GetMemory(0)->GetScene(0)->SetName(longCue);
        const QString big = ShowsPath() + "big.kvt";
        {
            QString written = big;
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }
        // A line longer than any the console writes, in a whole file.
        QByteArray file = ReadAll(big);
        file.truncate(file.indexOf("[ZZ_FileEnd]"));
        file += "[Junk]\nLine=" + QByteArray(200000, 'j') + "\n\n[ZZ_FileEnd]\nSize=0\n";
        file.replace("Size=0\n", "Size=" + QByteArray::number(Show::EndMarkerSize(file.size())) + "\n");
        WriteText(big, file);
        QVERIFY(!Show::IsSuspectFile(big, file.size()));

        QFile::remove(LogFilePath());
        Show reader(big);
        QVERIFY(reader.Init());
        const Memory* looks = gMemoryStore.GetMemory(0);
        QVERIFY(looks);
        QCOMPARE(looks->Name(), longName.left(255));
        QCOMPARE(looks->GetScene(0)->Name(), longCue.left(255));
        QCOMPARE(looks->GetScene(0)->FadeIn(), DWORD(700));
        const QByteArray log = ReadLogFile();
        QVERIFY2(log.contains("[Show] big.kvt: Memory0/Name cut to 255 characters"), log.constData());
        QVERIFY(log.contains("[Show] big.kvt: Memory0-Cue0/Name cut to 255 characters"));
        QVERIFY(log.contains("(Junk/Line) cut to 65536 bytes"));
    }

    // Names and folders are no patterns: a show named with "%1" and its
    // like is logged under its own name, and a temporary folder whose path
    // holds them still takes the load's parts (the memories are not read
    // whole, the peak of a whole read stays away).
    void percentsInNamesAndFoldersAreText()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QString ini;
        for (int m = 0; m < 12; ++m)
            ini += MemoryTestShows::MemoryGroup(m, 1) + MemoryTestShows::CueGroup(m, 0, 0, 0, {{1, 1000 * (m + 1)}});
        QVERIFY(mRig->LoadShow(ini));
        for (WORD m = 0; m < 12; ++m)
            gMemoryStore.GetMemory(m)->SetName(QString(300, QLatin1Char('n')));
        const QString show = SaveRigShow("cut %1%2.kvt");
        QVERIFY(!show.isEmpty());
        const QString folder = QDir::tempPath() + QStringLiteral("/temp %1 %2 %3");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray temp = qgetenv("TMPDIR");
        const auto restore = qScopeGuard([temp] { qputenv("TMPDIR", temp); });
        qputenv("TMPDIR", QFile::encodeName(folder));
        QCOMPARE(QDir::tempPath(), folder);

        mRig->Reset();
        QFile::remove(LogFilePath());
        {
            Show reader(show);
            QVERIFY(reader.Init());
        }
        QCOMPARE(gMemoryStore.Numbers().size(), 12);
        const QByteArray log = ReadLogFile();
        QVERIFY2(log.contains("[Show] cut %1%2.kvt: 2 more lines or names cut"), log.constData());
        QVERIFY2(!log.contains("is read whole"), log.constData());
    }

    // A show the load cannot split, or whose parts cannot be written, is read
    // whole, as before there were parts: every memory is there, the log says
    // so once, and nothing of the load is left in the temporary folder.
    void showsNotSplitAreReadWhole_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("blockRest");
        QTest::addColumn<QByteArray>("logged");
        QTest::addColumn<QList<WORD>>("numbers");
        // A top-level key makes memory 9, which has no section of its own.
        QTest::newRow("a top-level key into a memory") << QByteArray("Memory9\\NumScenes=0\n") << false
                                                        << QByteArray("a top-level key") << QList<WORD>{0, 1, 2, 3, 9};
        QTest::newRow("a byte-order mark") << QByteArray("\xef\xbb\xbf") << false << QByteArray("a byte-order mark")
                                           << QList<WORD>{0, 1, 2, 3};
        QTest::newRow("the rest cannot be written")
            << QByteArray() << true << QByteArray("cannot write") << QList<WORD>{0, 1, 2, 3};
    }

    void showsNotSplitAreReadWhole()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, blockRest);
        QFETCH(QByteArray, logged);
        QFETCH(QList<WORD>, numbers);
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        QString ini;
        for (int m = 0; m < 4; ++m)
            ini += MemoryTestShows::MemoryGroup(m, 2) + MemoryTestShows::CueGroup(m, 0, 0, 0, {{1, 1000 * (m + 1)}}) +
                   MemoryTestShows::CueGroup(m, 1, 0, 0, {{1, 2000 * (m + 1)}});
        QVERIFY(mRig->LoadShow(ini));
        const QString crafted = SaveRigShow("crafted.kvt");
        QVERIFY(!crafted.isEmpty());
        QByteArray file = head + ReadAll(crafted);
        file.truncate(file.indexOf("[ZZ_FileEnd]"));
        file += "[ZZ_FileEnd]\nSize=0\n";
        file.replace("Size=0\n", "Size=" + QByteArray::number(Show::EndMarkerSize(file.size())) + "\n");
        WriteText(crafted, file);
        QVERIFY(!Show::IsSuspectFile(crafted, file.size()));
        // Each load copies the show under a name of its own: the next one.
        const QString probe = QFileInfo(FreshTempFilePath(QStringLiteral("load.kvt"))).fileName();
        const int used = probe.mid(5, probe.indexOf(QLatin1Char('.')) - 5).toInt();
        QVERIFY2(used > 0, qPrintable(probe));
        const QString rest = PrivateTempFilePath(QStringLiteral("load-%1.kvt.rest").arg(used + 1));
        if (blockRest)
            QVERIFY(QDir().mkpath(rest));
        const auto unblock = qScopeGuard([rest] { QDir(rest).removeRecursively(); });

        mRig->Reset();
        QFile::remove(LogFilePath());
        {
            Show reader(crafted);
            QVERIFY(reader.Init());
        }
        QCOMPARE(gMemoryStore.Numbers(), numbers);
        for (WORD m = 0; m < 4; ++m)
            QCOMPARE(gMemoryStore.GetMemory(m)->CueCount(), 2);
        const QByteArray log = ReadLogFile();
        QCOMPARE(log.count("crafted.kvt is read whole: "), 1);
        QVERIFY2(log.contains(logged), log.constData());
        QStringList left = QDir(QFileInfo(rest).path()).entryList({QStringLiteral("load-*")}, QDir::AllEntries);
        left.removeAll(QFileInfo(rest).fileName());
        QCOMPARE(left, QStringList());
    }

    // An evacuation of one show does not outlive it: the next show, loaded
    // without Evac triggers of its own, sends what its controls make.
    void evacuationEndsWithItsShow()
    {
        QVERIFY(mRig->Patch(0, EngineRig::eDimmer, 0));
        const QString plain = ShowsPath() + "plain.kvt";
        {
            QString written = plain;
            Show writer{QString()};
            QVERIFY(writer.Save(written));
        }

        FakeStreamIo io;
        EngineStreamingHost host([this] { return mRig->Frame(); });
        Streaming streaming(&host, &io);
        connect(Triggers::GetInstance(), &Triggers::SetPanicMode, &streaming, &Streaming::OnSetPanicMode);
        streaming.OnStartArtNetOut();
        QVERIFY(streaming.IsArtNetOutActive());
        const auto send = [&](int ticks) {
            for (int i = 0; i < ticks; ++i) {
                mRig->Tick(1);
                streaming.OnRtTick();
            }
        };

        Triggers* triggers = Triggers::GetInstance();
        triggers->StorePanicDmx(QByteArray(512, char(77)));
        T_Trigger evac;
        evac.Name = QStringLiteral("Evac");
        evac.Type = eTriggerContact;
        evac.GpiMode = eGpiLatch;
        evac.Action = eActionEvac;
        QVERIFY(triggers->StoreTrigger(evac));
        triggers->Execute(0);
        send(Streaming::cPanicFadeTicks + 1);
        QCOMPARE(LastArtNetSlot1(io), 77);

        Show next(plain);
        QVERIFY(next.Init());
        QCOMPARE(triggers->Count(), 0);
        for (int fader : {EngineRig::LiveMasterFader(), EngineRig::LiveFader(0)})
            mRig->MoveFader(fader, 0);
        send(1);
        for (int fader : {EngineRig::LiveMasterFader(), EngineRig::LiveFader(0)})
            mRig->MoveFader(fader, 65535);
        send(Streaming::cPanicFadeTicks + 1);
        QCOMPARE(quint8(mRig->Frame().at(0)), quint8(255));
        QCOMPARE(LastArtNetSlot1(io), 255);
        QVERIFY(ReadLogFile().contains("[Streaming] Disabling panic mode."));
    }
};

TESSRA_TEST_MAIN(ShowRoundTripTest)
#include "tst_showroundtrip.moc"
