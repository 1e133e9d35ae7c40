#include "EngineRig.h"

#include "FinalOutput.h"
#include "HwApi.h"
#include "MemoryStore.h"
#include "PatchRig.h"
#include "RtThread.h"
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

namespace
{
const char* const cModels[] = {"Spot", "Par", "Dimmer"};
const int cFootprints[] = {9, 4, 1};
} // namespace

bool EngineRig::Start()
{
    const QString rows = QStringLiteral(
        "INSERT INTO version VALUES('test');\n"
        "INSERT INTO fixtures VALUES(1,'Acme','Spot'),(2,'Acme','Par'),(3,'Acme','Dimmer');\n"
        "INSERT INTO attributes (parent_id,name,channel,fine_chan,home,minval,maxval,virt_i) VALUES"
        "(1,'Intensity',1,-1,0,0,255,0),(1,'Red',2,-1,0,0,255,0),(1,'Green',3,-1,0,0,255,0),"
        "(1,'Blue',4,-1,0,0,255,0),(1,'Pan',5,6,128,0,255,0),(1,'Tilt',7,8,128,0,255,0),"
        "(1,'Gobo',9,-1,0,0,255,0),"
        "(2,'Intensity',1,-1,0,0,255,0),(2,'Red',2,-1,0,0,255,0),(2,'Green',3,-1,0,0,255,0),"
        "(2,'Blue',4,-1,0,0,255,0),"
        "(3,'Intensity',1,-1,0,0,255,0);\n");
    return PatchRig::StartWith(rows, QString());
}

void EngineRig::Stop()
{
    PatchRig::Stop();
}

EngineRig::EngineRig()
{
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
    gMemoryStore.Clear();
    PatchRig::Clear();
    gUndoStack.clear();
    gHwApi.ResetFaders();
}

void EngineRig::Reset()
{
    RtThread::GetInstance()->mPaused = true;
    gHwApi.ResetFaders();
    gMemoryStore.Init();
    gMemoryStore.Clear();
    PatchRig::Clear();
    gUndoStack.clear();
    // The playback master is up, as on a console ready to play.
    MoveFader(PlayMasterFader(), 65535);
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
    gMemoryStore.Load(show);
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

QString EngineRig::FramesText(int slotCount) const
{
    QString text;
    const int first = mTicks - mFrames.size() + 1;
    for (int i = 0; i < mFrames.size(); ++i) {
        text += QStringLiteral("tick %1:").arg(first + i);
        const QByteArray frame = mFrames.at(i).left(slotCount);
        for (char slot : frame)
            text += QStringLiteral(" %1").arg(uint(quint8(slot)), 2, 16, QLatin1Char('0'));
        text += QLatin1Char('\n');
    }
    return text;
}

bool EngineRig::MatchesGolden(const QString& path, int slotCount, QString* why) const
{
    const QString actual = FramesText(slotCount);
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
    QVERIFY(EngineRig::Start());
    mRig.reset(new EngineRig);
}

void EngineRigTest::cleanupTestCase()
{
    mRig.reset();
    EngineRig::Stop();
}
