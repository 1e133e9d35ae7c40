#include "EngineRig.h"

#include "FinalOutput.h"
#include "FixtureCtrl.h"
#include "HwApi.h"
#include "MemoryStore.h"
#include "Merger.h"
#include "MergerLink.h"
#include "PatchRig.h"
#include "PlaybackLink.h"
#include "RtThread.h"
#include "Scene.h"
#include "SceneChangeRelay.h"
#include "UndoStack.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMutexLocker>
#include <QSettings>
#include <QTemporaryFile>
#include <QTest>
#include <QVector>

namespace
{
const char* const cModels[] = {"Spot", "Par", "Dimmer"};
const int cFootprints[] = {9, 4, 1};
// The masters, the 48 live faders and the 30 playback faders.
const int cFaderIds = HwApi::cNumFaderIds;
} // namespace

bool EngineRig::Start(const QString& moreRows)
{
    const QString rows = QStringLiteral(
        "INSERT INTO version VALUES('test');\n"
        "INSERT INTO fixtures VALUES(1,'Acme','Spot'),(2,'Acme','Par'),(3,'Acme','Dimmer');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(1,'Intensity',1,-1,0,0,255,0),(1,'Red',2,-1,0,0,255,0),(1,'Green',3,-1,0,0,255,0),"
        "(1,'Blue',4,-1,0,0,255,0),(1,'Pan',5,6,32768,0,65535,0),(1,'Tilt',7,8,32768,0,65535,0),"
        "(1,'Gobo',9,-1,0,0,255,0),"
        "(2,'Intensity',1,-1,0,0,255,0),(2,'Red',2,-1,0,0,255,0),(2,'Green',3,-1,0,0,255,0),"
        "(2,'Blue',4,-1,0,0,255,0),"
        "(3,'Intensity',1,-1,0,0,255,0);\n");
    return PatchRig::StartWith(rows + moreRows, QString());
}

QString EngineRig::HeadRows()
{
    return QStringLiteral(
        "INSERT INTO fixtures VALUES(4,'Acme','Head');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(4,'Intensity',1,-1,0,-1,-1,0),(4,'Pan',2,3,32768,-1,-1,0),(4,'Tilt',4,5,32768,-1,-1,0),"
        "(4,'Red',6,-1,0,0,255,0),(4,'Green',7,-1,0,0,255,0),(4,'Blue',8,-1,0,0,255,0),"
        "(4,'White',9,-1,0,0,255,0),(4,'Colour Wheel',10,-1,0,-1,-1,0),(4,'Gobo',11,-1,0,-1,-1,0),"
        "(4,'Gobo Rotation',12,-1,128,-1,-1,0),(4,'Prism',13,-1,0,-1,-1,0),(4,'Zoom',14,15,32768,-1,-1,0),"
        "(4,'Focus',16,-1,128,-1,-1,0),(4,'Iris',17,-1,255,-1,-1,0),(4,'Frost',18,-1,0,-1,-1,0),"
        "(4,'Shutter',19,-1,255,-1,-1,0),(4,'Speed',20,-1,0,-1,-1,0),(4,'Control',21,-1,0,-1,-1,0),"
        "(4,'Effects',22,-1,0,-1,-1,0);\n");
}

bool EngineRig::PatchHead(int channel, int startSlot)
{
    return PatchRig::Patch(channel, QStringLiteral("Head"), startSlot, startSlot + cHeadSlots - 1);
}

void EngineRig::Stop()
{
    PatchRig::Stop();
}

EngineRig::EngineRig()
{
    // The merger as the application wires it.
    PlaybackLink::Install(&gMerger);
    MergerLink::Install(&gMerger);
    gMemoryStore.SetOutputScene(gMerger.OutputScene());
    mRecorder = QObject::connect(SceneChangeRelay::GetInstance(), &SceneChangeRelay::SceneChange,
                                 [this](WORD memNum, WORD cue, WORD level, DWORD fadeMs) {
                                     // Reported from the engine thread too, where a test runs one.
                                     QMutexLocker lock(&mChangesMutex);
                                     mChanges.append({mTicks, memNum, cue, level, fadeMs});
                                 });
    Reset();
}

EngineRig::~EngineRig()
{
    QObject::disconnect(mRecorder);
    RtThread::GetInstance()->mPaused = true;
    gMerger.ClearOwners();
    gMemoryStore.Clear();
    PatchRig::Clear();
    gUndoStack.clear();
    gHwApi.ResetFaders();
    gMemoryStore.SetOutputScene(nullptr);
    MergerLink::Install(nullptr);
    PlaybackLink::Install(nullptr);
}

void EngineRig::Reset()
{
    RtThread::GetInstance()->mPaused = true;
    // A rest the case before left ends.
    RtThread::GetInstance()->Wake();
    gHwApi.ResetFaders();
    gMerger.SetTestFrame(QByteArray());
    gMerger.SetDmxSlotsQuery([] { return FinalOutput::cFrameSlots; });
    gMerger.OnWingOff(0);
    gMerger.OnWingOff(1);
    gMerger.ClearOwners();
    gMemoryStore.Init();
    gMemoryStore.Clear();
    // Every case starts from the live scene as the program starts it: dark,
    // at full master. A show loaded by the case before moved the faders it
    // knew nothing of to 0, the live master among them, and the live scene
    // would keep that master: every live level the next case set would
    // read 0 at the output.
    Scene* live = GetLiveScene();
    live->StartFade(65535, 0);
    for (int ch = 0; ch < Merger::cNumChannels; ++ch) {
        if (FixtureCtrl* fixture = live->GetFixture(BYTE(ch)))
            fixture->SetLevel(0, 0);
    }
    PatchRig::Clear();
    gUndoStack.clear();
    // The playback master is up, as on a console ready to play.
    MoveFader(PlayMasterFader(), 65535);
    gMerger.ConnectLiveScene();
    RtThread::GetInstance()->mPaused = false;
    FinalOutput::GetInstance()->Reset();
    ClearRecords();
    mTicks = 0;
}

bool EngineRig::Patch(int channel, E_Fixture type, int startSlot)
{
    return PatchRig::Patch(channel, QLatin1String(cModels[type]), startSlot, startSlot + cFootprints[type] - 1);
}

bool EngineRig::LoadShow(const QString& ini)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/rigshow-XXXXXX.kvt"));
    if (!file.open() || file.write(ini.toUtf8()) < 0 || !file.flush())
        return false;
    QSettings show(file.fileName(), QSettings::IniFormat);
    if (show.status() != QSettings::NoError)
        return false;
    gMerger.ClearOwners();
    gMemoryStore.Load(show);
    // As the show loader ends: the faders are forgotten and the merger
    // starts the show; then the board reports where every fader stands.
    QVector<int> positions;
    for (int id = 0; id < cFaderIds; ++id)
        positions.append(gHwApi.GetFaderPos(id));
    gHwApi.ResetFaders();
    gMerger.ConnectLiveScene();
    for (int id = 0; id < cFaderIds; ++id)
        MoveFader(id, positions.at(id));
    return true;
}

void EngineRig::MoveFader(int faderId, int level)
{
    gHwApi.OnFaderMove(faderId, qBound(0, level, 65535) * 4095 / 65535);
}

bool EngineRig::Tick(int n)
{
    for (int i = 0; i < n; ++i) {
        ++mTicks;
        if (!RtThread::GetInstance()->Tick())
            return false;
        // What the tick queued for the GUI thread arrives before the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        mFrames.append(Frame());
    }
    return true;
}

QByteArray EngineRig::Frame() const
{
    return FinalOutput::GetInstance()->GetDmx();
}

void EngineRig::ClearRecords()
{
    QMutexLocker lock(&mChangesMutex);
    mFrames.clear();
    mChanges.clear();
}

QString EngineRig::FramesText(int slotCount, int firstSlot) const
{
    return FramesText(mFrames, mTicks - mFrames.size() + 1, slotCount, firstSlot);
}

QString EngineRig::FramesText(const QList<QByteArray>& frames, int firstTick, int slotCount, int firstSlot)
{
    QString text;
    for (int i = 0; i < frames.size(); ++i) {
        text += QStringLiteral("tick %1:").arg(firstTick + i);
        const QByteArray frame = frames.at(i).mid(firstSlot, slotCount);
        for (char slot : frame)
            text += QStringLiteral(" %1").arg(uint(quint8(slot)), 2, 16, QLatin1Char('0'));
        text += QLatin1Char('\n');
    }
    return text;
}

bool EngineRig::MatchesGolden(const QString& path, int slotCount, QString* why) const
{
    return MatchesGolden(path, 0, slotCount, why);
}

bool EngineRig::MatchesGolden(const QString& path, int firstSlot, int slotCount, QString* why) const
{
    return MatchesGolden(path, mFrames, mTicks - mFrames.size() + 1, firstSlot, slotCount, why);
}

bool EngineRig::MatchesGolden(const QString& path, const QList<QByteArray>& frames, int firstTick, int firstSlot,
                              int slotCount, QString* why)
{
    const QString actual = FramesText(frames, firstTick, slotCount, firstSlot);
    QFile golden(path);
    if (golden.open(QIODevice::ReadOnly) && QString::fromUtf8(golden.readAll()) == actual) {
        QFile::remove(path + QStringLiteral(".actual"));
        return true;
    }
    QFile out(path + QStringLiteral(".actual"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(actual.toUtf8());
    if (why) {
        *why = golden.exists() ? QStringLiteral("frames differ from %1; the actual frames are in %1.actual").arg(path)
                               : QStringLiteral("no golden file %1; the actual frames are in %1.actual").arg(path);
    }
    return false;
}

void EngineRigTest::initTestCase()
{
    QVERIFY(EngineRig::Start(MoreLibraryRows()));
    mRig.reset(new EngineRig);
}

void EngineRigTest::cleanupTestCase()
{
    mRig.reset();
    EngineRig::Stop();
}
