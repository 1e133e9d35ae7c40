#include "Show.h"

#include "BoundedShowFile.h"
#include "ConsoleSettingsFile.h"
#include "EngineLocks.h"
#include "Failure.h"
#include "FileCopy.h"
#include "FileTransferClient.h"
#include "GuiNavigator.h"
#include "HwApi.h"
#include "KeepAside.h"
#include "LogMsg.h"
#include "MainFrame.h"
#include "Memory.h"
#include "MemoryStore.h"
#include "Merger.h"
#include "Network.h"
#include "PatchStore.h"
#include "PendingPatch.h"
#include "Paths.h"
#include "Platform.h"
#include "RemoteNode.h"
#include "RtThread.h"
#include "SafePath.h"
#include "Scene.h"
#include "Scheduler.h"
#include "Selection.h"
#include "ShowFileNames.h"
#include "ShowFileWriter.h"
#include "Streaming.h"
#include "SysSettings.h"
#include "TextUtils.h"
#include "Triggers.h"
#include "UndoDefaultFadeTime.h"
#include "UndoFlashLevel.h"
#include "UndoShowRecovery.h"
#include "UndoStack.h"
#include "VexaProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

#include <utility>

namespace {

const QString cShowExtension = QStringLiteral(".kvt");
const QString cPowerFailExtension = QStringLiteral(".sav");
const QString cBackupExtension = QStringLiteral(".bak");
const QString cRemoteSeparator = QStringLiteral(":::");
const QString cCardDevice = QStringLiteral("/dev/mmcblk0p1");

// The power-fail copy must be on the medium before the supply is gone, a
// normal save should not be lost to a power cut right after it, and an
// export not to the stick being pulled.
bool CopyToDisk(const QString& from, const QString& to, bool* readFailed = nullptr)
{
    QString why;
    if (!FileCopy::Copy(from, to, &why, readFailed)) {
        LogMsg(QStringLiteral("[Show] Copy failed: ") + why);
        return false;
    }
    // Under its own name too: the copy may have been written unnamed.
    QFile copy(to);
    if (!copy.open(QIODevice::ReadOnly))
        return false;
    return ::fsync(copy.handle()) == 0;
}

bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// What this run knows of the power-fail copies by their absolute paths:
// true for one it wrote or a load found whole, false for one a load found
// cut short. The power-fail save decides from this alone: it has no time to
// read a show file while the supply dies. Process-wide, as a copy outlives
// the Show that wrote or read it (GUI thread, as all of Show).
QHash<QString, bool>& KnownCopies()
{
    static QHash<QString, bool> sKnown;
    return sKnown;
}

void NoteCopy(const QString& copy, bool whole)
{
    KnownCopies().insert(QFileInfo(copy).absoluteFilePath(), whole);
}

void ForgetCopy(const QString& copy)
{
    KnownCopies().remove(QFileInfo(copy).absoluteFilePath());
}

// How many of the old show's cues go at once after a load (about a
// millisecond's work on the board).
const int cFreedCuesAtOnce = 16;

// Power-fail copies kept aside under one name: the newest few stay, so
// that cut after cut does not fill the card.
const int cKeptCopies = 3;

// What the operator has not been told yet of the kept copies, one line an
// event, in the settings file: a copy kept in a power failure is told of at
// the next load, which may be the next start. A line goes once a message
// has shown it; lines a show took and has not shown yet are in hand (GUI
// thread), so that no other load tells them a second time.
const QString cUntoldKey = QStringLiteral("Show/untold_kept_copies");
const QString cUntoldKept = QStringLiteral("kept\t");
const QString cUntoldRemoved = QStringLiteral("removed\t");

QStringList& UntoldInHand()
{
    static QStringList sInHand;
    return sInHand;
}

// The kept copies the settings file has had word of (told since, or still
// to tell), by their absolute paths, those still there. A copy kept in a
// power failure is noted only once the new copy is on the medium: a cut in
// between leaves one no line names, which the next load of its show finds
// missing here and tells as its note would have.
const QString cNotedKey = QStringLiteral("Show/noted_kept_copies");

// Adds lines to tell and, when given, a kept copy to the noted ones.
void NoteUntold(const QStringList& lines, const QString& kept = QString())
{
    if (lines.isEmpty() && kept.isEmpty())
        return;
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    if (!lines.isEmpty())
        settings.setValue(cUntoldKey, settings.value(cUntoldKey).toStringList() + lines);
    if (!kept.isEmpty()) {
        const QStringList was =
            settings.value(cNotedKey).toStringList() + QStringList{QFileInfo(kept).absoluteFilePath()};
        QStringList noted;
        for (const QString& path : was) {
            if (!noted.contains(path) && SafePath::KindOf(path) == SafePath::E_Kind::File)
                noted << path;
        }
        settings.setValue(cNotedKey, noted);
    }
    settings.sync();
}

void ForgetUntold(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    for (const QString& line : lines)
        UntoldInHand().removeOne(line);
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    QStringList left = settings.value(cUntoldKey).toStringList();
    for (const QString& line : lines)
        left.removeOne(line);
    if (left.isEmpty())
        settings.remove(cUntoldKey);
    else
        settings.setValue(cUntoldKey, left);
    settings.sync();
}

std::function<void(const QString&)>& FileStepHook()
{
    static std::function<void(const QString&)> sHook;
    return sHook;
}

std::function<void()>& StageHook()
{
    static std::function<void()> sHook;
    return sHook;
}

std::function<void()>& BuiltHook()
{
    static std::function<void()> sHook;
    return sHook;
}

std::function<void(const QString&)>& SliceHook()
{
    static std::function<void(const QString&)> sHook;
    return sHook;
}

int& SliceSteps()
{
    static int sSteps = 0;
    return sSteps;
}

// The longest stretch a load's build holds the GUI thread before it lets
// the event loop run: the show on stage's step animations, the surface's
// input and the peers wait no longer than this (a tick is 40 ms).
const qint64 cSliceNs = 10 * 1000 * 1000;

// Whether a slice of the build has had its time (or, in a test, its number
// of steps): then the event loop runs before the next step.
class SliceClock
{
public:
    SliceClock() { mTimer.start(); }

    bool Spent()
    {
        ++mSteps;
        return SliceSteps() > 0 ? mSteps >= SliceSteps() : mTimer.nsecsElapsed() >= cSliceNs;
    }

    void Restart()
    {
        mSteps = 0;
        mTimer.restart();
    }

private:
    QElapsedTimer mTimer;
    int mSteps = 0;
};

// The event loop's turn inside a load, named by the step that waits. A
// loop already told to end (the program quits, by an event this very turn)
// is no turn of the load's.
void Resumed(QEventLoop& loop, bool* resumed, const QString& step)
{
    if (!loop.isRunning())
        return;
    *resumed = true;
    if (SliceHook())
        SliceHook()(step);
    loop.quit();
}

// Lets the event loop run what is due (input, timers, datagrams, a box)
// before the load goes on. False when the loop was told to end meanwhile
// (the program quits): the load then stops where it is.
bool LetEventsThrough(const QString& step)
{
    QEventLoop loop;
    bool resumed = false;
    QMetaObject::invokeMethod(
        &loop, [&] { Resumed(loop, &resumed, step); }, Qt::QueuedConnection);
    loop.exec();
    return resumed;
}

// Runs work on a thread of its own while the event loop runs here. False,
// and *stopped set, when the loop was told to end meanwhile (the work still
// ran to its end); nothing is started once *stopped is set.
template <typename Work>
bool RunAside(const QString& step, Work&& work, bool* stopped)
{
    if (*stopped)
        return false;
    QEventLoop loop;
    bool done = false;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(
            &loop, [&] { Resumed(loop, &done, step); }, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (!done)
        *stopped = true;
    return done;
}

void FileStep(const QString& step)
{
    if (FileStepHook())
        FileStepHook()(step);
}

const QString cStepCopyWritten = QStringLiteral("copy written");
const QString cStepCopyFlushed = QStringLiteral("copy flushed");
const QString cStepRenamed = QStringLiteral("renamed");
const QString cStepKeptAside = QStringLiteral("old copy kept aside");

} // namespace

struct Show::T_Patch
{
    PatchStore::T_Loaded loaded;
};

struct Show::T_Memories
{
    MemoryStore::T_Built built;
};

QStringList Show::PowerFailSteps()
{
    return {cStepCopyWritten, cStepCopyFlushed, cStepRenamed};
}

void Show::SetFileStepHookForTest(std::function<void(const QString&)> hook)
{
    FileStepHook() = std::move(hook);
}

void Show::SetStageHookForTest(std::function<void()> hook)
{
    StageHook() = std::move(hook);
}

void Show::SetBuiltHookForTest(std::function<void()> hook)
{
    BuiltHook() = std::move(hook);
}

void Show::SetSliceHookForTest(std::function<void(const QString&)> hook)
{
    SliceHook() = std::move(hook);
}

void Show::SetSliceStepsForTest(int steps)
{
    SliceSteps() = steps;
}

Show::Show(const QString& path, QObject* parent)
    : QObject(parent)
    , mShowPath(path)
{
    connect(&gUndoStack, &QUndoStack::cleanChanged, this, &Show::OnChanged);
    connect(&gHwApi, &HwApi::PowerFail, this, &Show::PanicSave, Qt::DirectConnection);
}

Show::~Show()
{
    // Not shown: the next load tells them.
    for (const QString& line : qAsConst(mUntoldTaken))
        UntoldInHand().removeOne(line);
    FreeRetiredMemories();
    // A show refused for a read error, or stopped half read, never was on
    // stage.
    if (!mReadFailed && !mStopped)
        gUndoStack.clear();
}

bool Show::Init(QString* why, const std::function<void()>& takeStage)
{
    if (mInitialised) {
        gGuiNavigator.Error(tr("Show Error"), tr("Show already initialised."));
        return Fail(why, tr("Show already initialised."));
    }
    // Off stage until it takes it: a power failure meanwhile is the show on
    // stage's to save, and a show refused never takes it.
    mOffStage = true;
    // Up to the swap the load lets the event loop run between its steps:
    // the show on stage plays on whole (its animations step, input and
    // edits reach it), and what runs then may end the program, or (never
    // in the console, whose window outlives its loop) delete this show.
    const QPointer<Show> self(this);
    // A remote show is fetched while the current one still plays: the
    // network may take many seconds, and receivers drop a silent source.
    const bool remote = !mShowPath.isEmpty() && IsRemotePath(mShowPath);
    const bool fetched = remote && FetchRemoteShow();
    if (!self)
        return false;
    // So is the file read, however long it is, on a thread of its own: the
    // tick pauses only while the components take what was read.
    T_Reading reading;
    const QString readPath = mShowPath.isEmpty() ? DefaultShowPath() : remote ? mFetchedPath : mShowPath;
    if (!remote || fetched)
        Read(readPath, &reading);
    if (!self)
        return false;
    if (reading.stopped)
        return Stop(why);
    if (!reading.unreadable.isEmpty())
        return RefuseUnreadable(reading.unreadable, why);
    // The busy label is painted before the pause: painting lets events
    // through, which must not hold the engine. And before the show on stage
    // is let go: what those events reach is the show on stage, whole, never
    // one that is half swapped.
    if (reading.settings) {
        gGuiNavigator.SetBusy(true);
        mBusyShown = true;
    }
    // The new patch is read before the pause too, aside, with the library's
    // answers (which may wait on a library another program holds), its
    // records checked against each other and never against the patch it
    // replaces: the pause only swaps it in. A load that ends before the
    // pause drops it with the reading; the stage never saw it.
    if (reading.settings)
        RunAside(
            QStringLiteral("patch"), [&reading] { ReadPatch(reading); }, &reading.stopped);
    if (!self)
        return false;
    if (reading.stopped)
        return Stop(why);
    // So are its memories, against that patch, a few cues at a time between
    // the events of the loop: the new show is whole when it takes the
    // stage, and its first tick runs every memory, effect and playback of
    // it; until then input meets the show on stage, whole.
    const QString unreadablePart = BuildMemoriesInSlices(reading, readPath);
    if (!self)
        return false;
    if (reading.stopped)
        return Stop(why);
    if (!unreadablePart.isEmpty()) {
        ClearBusyShown();
        return RefuseUnreadable(reading.file, why);
    }
    if (reading.memories && BuiltHook())
        BuiltHook()();
    // The old show's memories let go of the patch while the engine still
    // runs, a few at a time between events too: a patch change meanwhile
    // still reaches them (the store hands it on) until the pause takes
    // them out.
    SliceClock slice;
    while (gMemoryStore.StopFollowingPatchOfNext()) {
        if (!slice.Spent())
            continue;
        const bool resumed = LetEventsThrough(QStringLiteral("let go"));
        if (!self)
            return false;
        if (!resumed)
            return Stop(why);
        slice.Restart();
    }
    mOffStage = false;
    if (takeStage)
        takeStage();
    // From here to the swap no event runs: the memories recorded since the
    // last step let go now.
    gMemoryStore.StopFollowingPatch();
    RtThread* engine = RtThread::GetInstance();
    engine->mPaused = true;
    // A tick that had already begun runs to its end: no tick reads the
    // show while it is swapped.
    engine->WaitForTickEnd();
    // The old show is taken out inside the pause, its memories freed once
    // the engine runs again. Apply resumes the engine half-way, once the
    // new patch and memories (built beforehand, each taken whole in one
    // step) and the live scene are in.
    ClearComponents(reading.patch != nullptr);
    mPausedEngine = engine;
    gRemoteShowNode.clear();
    gRemoteShowFile.clear();

    if (mShowPath.isEmpty()) {
        Apply(DefaultShowPath(), reading);
        mInitialised = true;
        SysSettings::GetInstance()->SetLastShow(QString());
    } else {
        const bool loaded = remote ? fetched && LoadFetchedShow(reading) : Apply(mShowPath, reading);
        if (!loaded) {
            const QString reason = tr("Failed to load show ") + QFileInfo(mShowPath).fileName();
            LogMsg(QStringLiteral("[Show] ") + reason);
            Fail(why, reason);
            mShowPath.clear();
            // A load fails before the new show is swapped in, with the
            // engine still paused; should one fail later, the engine is
            // paused again for the clearing.
            if (!engine->mPaused) {
                engine->mPaused = true;
                engine->WaitForTickEnd();
            }
            ClearComponents();
        }
        // An unnamed show read back from its power-fail copy stays unnamed.
        if (SamePath(mShowPath, UnNamedShowPath()))
            mShowPath.clear();
        mInitialised = true;
        if (!loaded) {
            mPausedEngine = nullptr;
            ClearBusyShown();
            engine->mPaused = false;
            FreeRetiredMemories();
            return false;
        }
        if (!remote)
            SysSettings::GetInstance()->SetLastShow(mShowPath);
    }
    gSelection.SetMode(Selection::eModePatched);
    gSelection.Clear();
    mPausedEngine = nullptr;
    ClearBusyShown();
    engine->mPaused = false;
    FreeRetiredMemoriesLater();
    TakeUntoldCopies();
    // Told once the output runs again: the operator may take a while.
    if (!mWarnLater)
        TellLoadWarning();
    return true;
}

void Show::TellLoadWarning()
{
    if (!mLoadWarning.isEmpty())
        gGuiNavigator.Error(mLoadWarningTitle.isEmpty() ? tr("Show Load") : mLoadWarningTitle, mLoadWarning);
    ForgetUntold(std::exchange(mUntoldTaken, {}));
}

void Show::NoteUnnotedCopies() const
{
    if (IsRemotePath(mShowPath))
        return;
    const QString copy = mShowPath.isEmpty() ? UnNamedShowPath() : mShowPath + cPowerFailExtension;
    const QStringList noted = ConsoleSettingsFile(ConsoleSettingsFile::eRead).value(cNotedKey).toStringList();
    for (const QString& tag : {QStringLiteral("earlier"), QStringLiteral("incomplete")}) {
        for (const QString& kept : KeepAside::Kept(copy, tag)) {
            if (noted.contains(kept))
                continue;
            LogMsg(
                QStringLiteral("[Show] Power-fail copy kept as %1 was not noted; the operator is told now").arg(kept));
            NoteUntold({cUntoldKept + tag + QLatin1Char('\t') + kept}, kept);
        }
    }
}

void Show::TakeUntoldCopies()
{
    // A run cut off between keeping a copy aside and noting it.
    NoteUnnotedCopies();
    QStringList texts;
    const QStringList lines = ConsoleSettingsFile(ConsoleSettingsFile::eRead).value(cUntoldKey).toStringList();
    // Line by line: a name freed by a removal is taken again, so one line
    // may stand for two events.
    QStringList inHand = UntoldInHand();
    for (const QString& line : lines) {
        if (inHand.removeOne(line))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        const QString shown = ShownPath(parts.last()).toHtmlEscaped();
        if (line.startsWith(cUntoldRemoved))
            texts << tr("Only the newest %1 kept power-fail copies of a show stay; the oldest,<br/>%2<br/>was removed.")
                         .arg(cKeptCopies)
                         .arg(shown);
        else if (parts.size() == 3 && parts.at(1) == QLatin1String("earlier"))
            texts << tr("A power-fail copy this console had not read was in the way of the show's new one.<br/>"
                        "It is kept as<br/>%1")
                         .arg(shown);
        else
            texts << tr("The show's power-fail copy, cut short before, was in the way of a new one.<br/>"
                        "It is kept as<br/>%1")
                         .arg(shown);
        UntoldInHand() << line;
        mUntoldTaken << line;
    }
    if (texts.isEmpty())
        return;
    const QString told = texts.join(QStringLiteral("<br/><br/>"));
    mLoadWarning = mLoadWarning.isEmpty() ? told : mLoadWarning + QStringLiteral("<br/><br/>") + told;
}

bool Show::Stop(QString* why)
{
    const QString reason = tr("Failed to load show ") + QFileInfo(mShowPath).fileName();
    LogMsg(QStringLiteral("[Show] %1: the program is ending; the show on stage stays").arg(reason));
    mStopped = true;
    mInitialised = true;
    ClearBusyShown();
    return Fail(why, reason);
}

bool Show::RefuseUnreadable(const QString& file, QString* why)
{
    // Part of a show loaded as if whole would be saved over the whole file.
    const QString reason = tr("Failed to load show ") + QFileInfo(mShowPath).fileName();
    LogMsg(QStringLiteral("[Show] %1: a read of %2 failed; %3")
               .arg(reason, QDir::cleanPath(file),
                    mNothingOnStage ? QStringLiteral("a new show is started in its place")
                                    : QStringLiteral("the show on stage stays")));
    mReadFailed = true;
    mInitialised = true;
    mLoadWarningTitle = tr("Show Error");
    if (mNothingOnStage)
        mLoadWarning = tr("The show file<br/>%1<br/>could not be read: the storage reported a read error.<br/>"
                          "Nothing of it was loaded; the console has started with a new show.<br/>"
                          "The file is left as it is.")
                           .arg(QDir::cleanPath(file).toHtmlEscaped());
    else
        mLoadWarning = tr("The show file<br/>%1<br/>could not be read: the storage reported a read error.<br/>"
                          "Nothing of it was loaded; the show on stage stays.")
                           .arg(QDir::cleanPath(file).toHtmlEscaped());
    if (!mWarnLater)
        TellLoadWarning();
    return Fail(why, reason);
}

void Show::AddLoadWarning(const QString& title, const QString& text)
{
    if (text.isEmpty())
        return;
    mLoadWarningTitle = title;
    mLoadWarning = mLoadWarning.isEmpty() ? text : text + QStringLiteral("<br/><br/>") + mLoadWarning;
}

void Show::ReadPatch(T_Reading& reading)
{
    if (!reading.settings || reading.patch)
        return;
    reading.patch = std::make_unique<T_Patch>();
    PatchStore::Read(*reading.settings, &reading.patch->loaded);
}

QString Show::BuildMemoriesInSlices(T_Reading& reading, const QString& path)
{
    if (!reading.settings || reading.memories)
        return QString();
    std::unique_ptr<PendingPatch> patch;
    if (reading.patch)
        patch = std::make_unique<PendingPatch>(reading.patch->loaded);
    MemoryStore::Builder builder(*reading.settings, path, std::move(patch), std::exchange(reading.memoryParts, {}));
    SliceClock slice;
    while (!builder.Step()) {
        // A part parses whole in one go, aside.
        if (builder.WantsPart()) {
            if (!RunAside(
                    QStringLiteral("part"), [&builder] { builder.ReadPart(); }, &reading.stopped))
                return QString();
            slice.Restart();
            continue;
        }
        if (!slice.Spent())
            continue;
        if (!LetEventsThrough(QStringLiteral("build"))) {
            reading.stopped = true;
            return QString();
        }
        slice.Restart();
    }
    if (!builder.Unreadable().isEmpty())
        return builder.Unreadable();
    reading.memories = std::make_unique<T_Memories>();
    builder.TakeBuilt(&reading.memories->built);
    return QString();
}

void Show::BuildMemories(T_Reading& reading, const QString& path)
{
    if (!reading.settings || reading.memories)
        return;
    reading.memories = std::make_unique<T_Memories>();
    std::unique_ptr<PendingPatch> patch;
    if (reading.patch)
        patch = std::make_unique<PendingPatch>(reading.patch->loaded);
    gMemoryStore.BuildMemories(*reading.settings, path, std::move(patch), &reading.memories->built,
                               std::exchange(reading.memoryParts, {}));
}

void Show::ClearComponents(bool keepPatch)
{
    // The engine's order (EngineLocks.h): the memories' locks, then the
    // merger's; no tick sees the show half cleared.
    EngineLocks locks;
    locks.Store().List().Merger();
    // Nothing may point at the scenes that go now.
    gMerger.ClearOwners();
    Scheduler::GetInstance()->Clear();
    Triggers::GetInstance()->Clear();
    gSelection.Clear();
    gMemoryStore.Clear(&mRetiredMemories);
    gMemoryStore.Init();
    if (!keepPatch)
        gPatchStore.Reset();
    gUndoStack.clear();
}

void Show::FreeRetiredMemories()
{
    // Out of the store since the pause: freeing them takes neither the
    // store's lock nor the cue lists', under which a tick walks its memories
    // (Memory::Retire).
    qDeleteAll(std::exchange(mRetiredMemories, {}));
}

void Show::FreeRetiredMemoriesLater()
{
    if (mRetiredMemories.isEmpty())
        return;
    // Between the events of the loop, a few cues at a time: the operator's
    // first input on the new show waits for no more than that.
    QTimer::singleShot(0, this, [this] {
        int cues = 0;
        while (!mRetiredMemories.isEmpty() && cues < cFreedCuesAtOnce) {
            Memory* memory = mRetiredMemories.takeLast();
            cues += memory->CueCount();
            delete memory;
        }
        FreeRetiredMemoriesLater();
    });
}

void Show::ClearBusyShown()
{
    if (std::exchange(mBusyShown, false))
        gGuiNavigator.ClearBusy();
}

bool Show::IsWholeFile(const QString& path, bool* readFailed)
{
    if (readFailed)
        *readFailed = false;
    return IsShowFile(path) && ShowFileCheck::IsWhole(path, QFileInfo(path).size(), nullptr, readFailed);
}

bool Show::IsShowFile(const QString& path)
{
    // Never through a link, never a FIFO or a device: such a path is taken
    // as missing.
    return SafePath::KindOf(path) == SafePath::E_Kind::File;
}

QString Show::FileToLoad(const QString& path, QString* warning, QString* unreadable, bool* stopped)
{
    // A file that gives a read error is neither whole nor cut short: no
    // other version is chosen in its place, which the next save would write
    // over the show. Each is read through aside: a large show takes a while.
    const auto whole = [unreadable, stopped](const QString& file) {
        bool readFailed = false;
        bool isWhole = false;
        if (!RunAside(
                QStringLiteral("check"), [&] { isWhole = IsWholeFile(file, &readFailed); }, stopped))
            return false;
        if (readFailed && unreadable->isEmpty())
            *unreadable = file;
        return isWhole;
    };
    const QString copy = path + cPowerFailExtension;
    const QString backup = path + cBackupExtension;
    const bool showExists = IsShowFile(path);
    if (IsShowFile(copy)) {
        if (whole(copy)) {
            NoteCopy(copy, true);
            return copy;
        }
        if (!unreadable->isEmpty() || *stopped)
            return QString();
        NoteCopy(copy, false);
        // A copy cut short by the failing supply would replace the show with
        // part of it: the show (or its previous version) is the better choice.
        LogMsg(QStringLiteral("[Show] Power-fail copy %1 is incomplete; it is left alone.").arg(QDir::cleanPath(copy)));
        if (!showExists && !IsShowFile(backup)) {
            *warning = tr("The show's power-fail copy<br/>%1<br/>is incomplete and was loaded as far as it goes.<br/>"
                          "Check the show and save it.")
                           .arg(QDir::cleanPath(copy).toHtmlEscaped());
            return copy;
        }
    }
    if (showExists && whole(path))
        return path;
    if (!unreadable->isEmpty() || *stopped)
        return QString();
    // The show is gone (a save cut short between moving it aside and writing
    // the new one) or cut short itself: its previous version, when whole,
    // stands in for it until the next save.
    const bool backupWhole = whole(backup);
    if (!unreadable->isEmpty() || *stopped)
        return QString();
    if (backupWhole) {
        LogMsg(QStringLiteral("[Show] %1 is %2; loading its previous version %3")
                   .arg(QDir::cleanPath(path), showExists ? QStringLiteral("incomplete") : QStringLiteral("missing"),
                        QDir::cleanPath(backup)));
        *warning = tr("The show file<br/>%1<br/>is %2. Its previous version was loaded instead;<br/>"
                      "save the show to keep it.")
                       .arg(QDir::cleanPath(path).toHtmlEscaped(),
                            showExists ? tr("incomplete") : tr("missing"));
        return backup;
    }
    if (showExists) {
        LogMsg(QStringLiteral("[Show] %1 is incomplete and has no whole previous version").arg(QDir::cleanPath(path)));
        *warning = tr("The show file<br/>%1<br/>is incomplete and was loaded as far as it goes.<br/>"
                      "Check the show and save it.")
                       .arg(QDir::cleanPath(path).toHtmlEscaped());
        return path;
    }
    if (IsShowFile(backup)) {
        *warning = tr("The show file<br/>%1<br/>is missing and its previous version is incomplete;<br/>"
                      "it was loaded as far as it goes. Check the show and save it.")
                       .arg(QDir::cleanPath(path).toHtmlEscaped());
        return backup;
    }
    return path;
}

Show::T_Reading::~T_Reading()
{
    settings.reset();
    if (!bounded.isEmpty())
        QFile::remove(bounded);
    for (const QString& part : qAsConst(memoryParts))
        QFile::remove(part);
}

bool Show::Read(const QString& path, T_Reading* reading)
{
    reading->file =
        path.isEmpty() ? QString() : FileToLoad(path, &reading->warning, &reading->unreadable, &reading->stopped);
    if (reading->stopped)
        return false;
    // A power-fail copy cut short that the show (or its previous version)
    // stands in for goes aside now, under a name of its own: the next save
    // would remove it, the next power-fail copy replace it.
    const QString copy = path + cPowerFailExtension;
    if (!path.isEmpty() && reading->unreadable.isEmpty() && reading->file != copy &&
        KnownCopies().value(QFileInfo(copy).absoluteFilePath(), true) == false)
        reading->keptAside = KeepCopyAside(copy, QStringLiteral("incomplete"), false);
    if (reading->file.isEmpty() || !IsShowFile(reading->file))
        return false;
    // The copy the components read: no line or name longer than the
    // console can use, so a show of any size loads in bounded memory. Under
    // a name no earlier load used: QSettings would take a copy of the same
    // size written within one step of the file system's clock for the one
    // it parsed before (two loads in a row of shows of one size).
    reading->bounded = FreshTempFilePath(QStringLiteral("load.kvt"));
    // All of it file work, aside: the show on stage plays on meanwhile.
    QThread* const gui = QThread::currentThread();
    bool read = false;
    RunAside(
        QStringLiteral("read"),
        [reading, gui, &read] {
            QString why;
            bool readFailed = false;
            if (reading->bounded.isEmpty() ||
                !BoundedShowFile::Copy(reading->file, reading->bounded, &reading->cuts, &why, &readFailed)) {
                LogMsg(QStringLiteral("[Show] Cannot read %1: ").arg(QDir::cleanPath(reading->file)) + why);
                if (readFailed)
                    reading->unreadable = reading->file;
                return;
            }
            // A large show's memories parse to several times their text: read
            // a few at a time, they are never all parsed beside both shows'
            // memories.
            if (!MemoryStore::SplitMemories(reading->bounded, &reading->memoryParts, &why))
                LogMsg(QStringLiteral("[Show] %1 is read whole: ").arg(QFileInfo(reading->file).fileName()) + why);
            reading->settings = std::make_unique<QSettings>(reading->bounded, QSettings::IniFormat);
            // The first value read parses the whole file.
            reading->version = reading->settings->value(QStringLiteral("Version")).toString();
            reading->settings->moveToThread(gui);
            read = true;
        },
        &reading->stopped);
    return read && !reading->stopped;
}

bool Show::Load(const QString& path)
{
    T_Reading reading;
    Read(path, &reading);
    return Apply(path, reading);
}

bool Show::Apply(const QString& path, T_Reading& reading)
{
    if (!reading.settings) {
        gHwApi.ResetFaders();
        gMerger.ConnectLiveScene();
        return false;
    }
    const QString& file = reading.file;
    const QString& warning = reading.warning;
    QSettings& show = *reading.settings;
    // Init shows the busy label before it pauses the engine.
    const bool busyShown = std::exchange(mBusyShown, false);
    if (!busyShown)
        gGuiNavigator.SetBusy(true);
    LogMsg(QStringLiteral("[Show] Loading %1 (%2)").arg(QDir::cleanPath(file), LogQuote(reading.version, 40)));
    LogCuts(file, reading.cuts);
    // With the engine paused (Init): what the first frame of the new show
    // is made of, the patch and the live scene, and where it goes.
    const qint64 flash = show.value(QStringLiteral("FlashLevel"), 65535).toLongLong();
    // Applied by their commands without an undo step.
    UndoFlashLevel(WORD(quint64(flash) % 65536)).redo();
    UndoDefaultFadeTime(show.value(QStringLiteral("FadeTime"), 2000).toUInt()).redo();
    // The patch first: the live scene needs it to read its channels, and
    // the memories built against it follow it from here on.
    ReadPatch(reading);
    BuildMemories(reading, path);
    gPatchStore.Take(reading.patch->loaded);
    gMemoryStore.LoadLiveScene(show);
    gMemoryStore.EnterMemories(reading.memories->built);
    Network::GetInstance()->Load(show);
    Streaming::GetInstance()->Load(show);
    gMerger.ConnectLiveScene();
    // The engine runs the new show from here on, all of it.
    if (RtThread* engine = std::exchange(mPausedEngine, nullptr))
        engine->mPaused = false;
    if (StageHook())
        StageHook()();
    Triggers::GetInstance()->Load(show);
    gGuiNavigator.LoadGuiSettings(show);

    // A power-fail copy, the unnamed copy, the previous version standing in
    // for a show that is gone or cut short, or a file that is not whole: the
    // show counts as changed until it is saved. A whole copy goes now; every
    // file read stays until a save has written a whole show.
    const QString copy = path + cPowerFailExtension;
    const bool fromCopy = file == copy || SamePath(path, UnNamedShowPath());
    if (fromCopy || file != path || !warning.isEmpty())
        gUndoStack.push(new UndoShowRecovery);
    // The copy stays until the show is saved (or the operator gives it up):
    // a second cut before that must bring back the same show again.
    if (fromCopy)
        mRecoveryCopy = file;
    if (!warning.isEmpty())
        mLoadWarning = warning;
    // Told once, with the show's own word when it has one.
    if (!reading.keptAside.isEmpty()) {
        const QString kept =
            tr("The show's power-fail copy was incomplete and was not loaded.<br/>It is kept as<br/>%1")
                .arg(ShownPath(reading.keptAside).toHtmlEscaped());
        mLoadWarning = mLoadWarning.isEmpty() ? kept : mLoadWarning + QStringLiteral("<br/><br/>") + kept;
    }
    gGuiNavigator.ClearBusy();

    gHwApi.ResetFaders();
    Scheduler::GetInstance()->Load(show);
    return true;
}

void Show::LogCuts(const QString& file, const QStringList& cuts)
{
    // A crafted show may hold any number of overlong names: the first few
    // are named, the rest counted.
    const int cNamed = 10;
    for (int i = 0; i < cuts.size() && i < cNamed; ++i)
        LogMsg(QStringLiteral("[Show] %1: %2").arg(QFileInfo(file).fileName(), LogQuote(cuts.at(i))));
    if (cuts.size() > cNamed)
        LogMsg(QStringLiteral("[Show] %1: %2 more lines or names cut")
                   .arg(QFileInfo(file).fileName(), QString::number(cuts.size() - cNamed)));
}

bool Show::LoadRemoteShow()
{
    return FetchRemoteShow() && LoadFetchedShow();
}

bool Show::FetchRemoteShow()
{
    QString node, folder, file;
    if (!IsRemotePath(mShowPath) || !SplitRemotePath(mShowPath, node, folder, file))
        return false;
    const QString download = PrivateTempFilePath(QStringLiteral("ddd.ddd"));
    if (download.isEmpty())
        return false;
    gGuiNavigator.SetBusy(true);
    FileTransferClient* client = FileTransferClient::GetInstance();
    QString why;
    const bool received = client->Download(node, file, download, &why);
    if (received) {
        mFetchedPath = download;
        mFetchedNode = node;
        mFetchedFile = file;
    } else {
        LogMsg(QStringLiteral("[Show] Load Remote Error: ") + why);
        AddLoadWarning(tr("Remote Show Load"), (tr("Failed to load remote show ") + file).toHtmlEscaped());
        if (!mWarnLater)
            TellLoadWarning();
    }
    gGuiNavigator.ClearBusy();
    return received;
}

bool Show::LoadFetchedShow()
{
    T_Reading reading;
    Read(mFetchedPath, &reading);
    return LoadFetchedShow(reading);
}

bool Show::LoadFetchedShow(T_Reading& reading)
{
    if (mFetchedPath.isEmpty())
        return false;
    gRemoteShowNode = mFetchedNode;
    gRemoteShowFile = mFetchedFile;
    LogMsg(QStringLiteral("[Show] Remote show received. Loading."));
    Apply(std::exchange(mFetchedPath, QString()), reading);
    VexaProtocol::GetInstance()->RequestTime(mFetchedNode);
    return true;
}

qint64 Show::EndMarkerSize(qint64 provisionalLength)
{
    return ShowFileWriter::EndMarkerSize(provisionalLength);
}

bool Show::Save(QString& path)
{
    const bool powerFailCopy = path.endsWith(cPowerFailExtension);
    const bool showFile = path.endsWith(cShowExtension);
    if (!powerFailCopy && !showFile) {
        while (path.endsWith(QLatin1Char('.')))
            path.chop(1);
        path += cShowExtension;
    }

    // Refused before anything is written: a name whose backup or power-fail
    // copy does not fit the file system could not be saved safely.
    if (!ShowFileNameFits(path))
        return SaveFailed(tr("Show name too long to save to"), path);
    // A folder of that name is no show to replace: moved aside as the
    // previous version, it would be lost to the operator.
    if (QFileInfo(path).isDir())
        return SaveFailed(tr("Unable to save show file to"), path);
    // Inside the supply's hold-up time: written once, straight beside the
    // copy it replaces, with no temporary file to copy from.
    if (powerFailCopy) {
        ShowFileWriter show;
        WriteShowContent(show);
        show.SetEndMarker(QLatin1String(cEndGroup), QLatin1String(cEndKey));
        return ReplaceCopy(show, path);
    }

    // In the process's own folder, out of every other process's reach.
    const QString tempPath = PrivateTempFilePath(QStringLiteral("show.") + QStringLiteral("kvt"));
    if (tempPath.isEmpty())
        return SaveFailed(tr("Unable to save show file to"), path);
    // Every attempt starts from an empty temporary file and leaves none.
    QFile::remove(tempPath);
    const auto removeTemp = qScopeGuard([&tempPath] { QFile::remove(tempPath); });
    // A temporary file that did not come out whole must not replace the show.
    if (!WriteShowFile(tempPath))
        return SaveFailed(tr("Unable to save show file to"), path);

    const QString backup = path + cBackupExtension;
    // Without the show a backup is the only copy left by an earlier save
    // that was cut short: it stays until the new file is written.
    bool showExists = QFileInfo::exists(path);
    // A show cut short whose previous version is whole: the whole one stays
    // as the backup and the cut one goes.
    if (showExists && QFileInfo::exists(backup) && IsWholeFile(backup) && !IsWholeFile(path)) {
        if (!QFile::remove(path))
            return SaveFailed(tr("Unable to rename existing show file to"), path);
        showExists = false;
    }
    if (showExists && QFileInfo::exists(backup) && !QFile::remove(backup))
        return SaveFailed(tr("Unable to remove backup show file:"), path);
    if (showExists && !QFile::rename(path, backup))
        return SaveFailed(tr("Unable to rename existing show file to"), path);
    if (!CopyToDisk(tempPath, path)) {
        QFile::remove(path);
        QFile::rename(backup, path);
        return SaveFailed(tr("Unable to save show file to"), path);
    }

    LogMsg(QStringLiteral("[Show] Saving %1 successful.").arg(path));
    QFile::remove(backup);
    // A power-fail copy older than this save would win the next load.
    if (!powerFailCopy && QFile::remove(path + cPowerFailExtension))
        ForgetCopy(path + cPowerFailExtension);
    if (showFile && !SamePath(path, DefaultShowPath()) && !SamePath(path, RemoteShowTempPath()))
        gUndoStack.clear();
    return true;
}

bool Show::ReplaceCopy(ShowFileWriter& show, const QString& path)
{
    // Never a moment without a whole copy under the copy's name: the new
    // one is on the medium beside the old before it takes the name in one
    // step. Nothing reads the old one (a whole copy is replaced; one this
    // run does not know whole went aside before).
    QString staged;
    QString why;
    const auto write = [&show](QIODevice& file, QString* failure) {
        if (!show.WriteTo(file, failure))
            return false;
        FileStep(cStepCopyWritten);
        return true;
    };
    if (!FileCopy::StageWritten(write, path, &staged, &why)) {
        LogMsg(QStringLiteral("[Show] ") + why);
        return SaveFailed(tr("Unable to save show file to"), path);
    }
    FileStep(cStepCopyFlushed);
    if (!FileCopy::PutInPlace(staged, path, &why)) {
        LogMsg(QStringLiteral("[Show] ") + why);
        return SaveFailed(tr("Unable to save show file to"), path);
    }
    NoteCopy(path, true);
    FileStep(cStepRenamed);
    LogMsg(QStringLiteral("[Show] Saving %1 successful.").arg(path));
    return true;
}

QString Show::ShownPath(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute.startsWith(ShowsPath()))
        return QStringLiteral("SHOWS :: ") + absolute.mid(ShowsPath().size());
    if (absolute.startsWith(UsbPath()))
        return QStringLiteral("USB :: ") + absolute.mid(UsbPath().size());
    return absolute;
}

void Show::WriteShowContent(ShowWriter& show)
{
    show.setValue(QStringLiteral("Version"), QStringLiteral("v%1").arg(SysSettings::cBuildNumber));
    show.setValue(QStringLiteral("FlashLevel"), int(Scene::GetFlashLevel()));
    show.setValue(QStringLiteral("FadeTime"), qlonglong(Scene::GetDefaultFadeTime()));
    gPatchStore.Save(show);
    gMemoryStore.Save(show);
    Streaming::GetInstance()->Save(show);
    gGuiNavigator.SaveGuiSettings(show);
    Scheduler::GetInstance()->Save(show);
    Triggers::GetInstance()->Save(show);
}

bool Show::WriteShowFile(const QString& tempPath)
{
    ShowFileWriter show;
    WriteShowContent(show);
    show.SetEndMarker(QLatin1String(cEndGroup), QLatin1String(cEndKey));
    QFile file(tempPath);
    QString why;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !show.WriteTo(file, &why) || !file.flush()) {
        LogMsg(QStringLiteral("[Show] ") + (why.isEmpty() ? file.errorString() : why));
        return false;
    }
    return true;
}

bool Show::SaveFailed(const QString& reason, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString shown = ShownPath(path);
    LogMsg(QStringLiteral("[Show] ") + reason + QLatin1Char(' ') + absolute);
    gGuiNavigator.ClearBusy();
    if (!mPanicSaving)
        gGuiNavigator.Error(tr("Save Error"), QStringLiteral("<br/>%1<br/>%2").arg(reason, shown.toHtmlEscaped()));
    return false;
}

bool Show::SaveRemoteShow(const QString& remotePath)
{
    QString node, folder, file;
    if (!IsRemotePath(remotePath) || !SplitRemotePath(remotePath, node, folder, file))
        return false;
    QString staging = RemoteShowTempPath();
    // Sending a stale staging file would report an old show as saved.
    if (staging.isEmpty() || !Save(staging))
        return false;
    gGuiNavigator.SetBusy(true);
    FileTransferClient* client = FileTransferClient::GetInstance();
    QString why;
    const bool sent = client->Upload(node, file, staging, &why);
    if (sent) {
        gRemoteShowNode = node;
        gRemoteShowFile = file.mid(1);
        gUndoStack.clear();
    } else {
        LogMsg(QStringLiteral("[Show] Save Remote Error: ") + why);
        if (!mPanicSaving)
            gGuiNavigator.Error(tr("Remote Show Save"),
                                (tr("Failed to save remote show ") + folder + QLatin1Char(':') + file).toHtmlEscaped());
    }
    gGuiNavigator.ClearBusy();
    return sent;
}

bool Show::SaveAs(const QString& path)
{
    QString written = path;
    bool saved = false;
    const bool wasUnnamed = mShowPath.isEmpty();
    if (IsRemotePath(path)) {
        saved = SaveRemoteShow(path);
    } else {
        saved = Save(written);
        if (saved) {
            gRemoteShowNode.clear();
            gRemoteShowFile.clear();
        }
    }
    // The show is known by the file that was written, extension included,
    // so that the next save or reload finds it.
    if (saved && !path.endsWith(cPowerFailExtension) && !SamePath(written, DefaultShowPath())) {
        mShowPath = written;
        // The unnamed show's power-fail copy is older than the show now.
        if (wasUnnamed)
            QFile::remove(UnNamedShowPath());
        // So is the copy the show was recovered from, whatever its name.
        DiscardRecoveryCopy();
    }
    return saved;
}

void Show::DiscardRecoveryCopy()
{
    if (mRecoveryCopy.isEmpty())
        return;
    LogMsg(QStringLiteral("[Show] Power-fail copy %1 no longer needed").arg(QDir::cleanPath(mRecoveryCopy)));
    QFile::remove(mRecoveryCopy);
    ForgetCopy(mRecoveryCopy);
    mRecoveryCopy.clear();
}

bool Show::Export(const QString& destination, bool* readFailed)
{
    if (readFailed)
        *readFailed = false;
    // Reported as written only once the copy is on the stick, which the
    // operator may pull right after.
    const QString full = FileName(true);
    if (!IsRemotePath(full))
        return CopyToDisk(full, destination, readFailed);

    // In the process's own folder, which a later start removes should this
    // run be cut off.
    const QString folder = PrivateTempFolder();
    if (folder.isEmpty())
        return false;
    QTemporaryFile temp(folder + QStringLiteral("/export-XXXXXX"));
    if (!temp.open())
        return false;
    const QString node = gRemoteShowNode;
    const QString file = gRemoteShowFile;
    const QString local = temp.fileName() + cShowExtension;
    const bool saved = SaveAs(temp.fileName());
    const bool copied = saved && CopyToDisk(local, destination, readFailed);
    QFile::remove(local);
    // Still the other console's show: later saves and its settings pages
    // must keep addressing that console.
    mShowPath = full;
    gRemoteShowNode = node;
    gRemoteShowFile = file;
    return saved && copied;
}

void Show::PanicSave()
{
    // One save per failure: only the show on stage writes, whichever way it
    // got there; one being read beside it has nothing to save yet.
    if (mOffStage)
        return;
    // The copy first: the supply's hold-up time is all it has, and nothing
    // else waits before it is on the medium. The boards go dark with the
    // next refresh, the one below.
    mPanicSaving = true;
    gHwApi.mAllLedsOff = true;
    SaveRecoveryCopy();

    gHwApi.timerEvent(nullptr);
    if (MainFrame* frame = MainFrame::GetInstance())
        frame->UpdateState();
    Platform::Get().Execute(E_HostAction::Mount, QStringLiteral("umount"), {cCardDevice});

    gHwApi.mAllLedsOff = false;
    gHwApi.timerEvent(nullptr);
    mPanicSaving = false;
}

void Show::SaveRecoveryCopy()
{
    if (!IsChanged())
        return;
    const bool wasPanicSaving = mPanicSaving;
    mPanicSaving = true;
    const QString copy = mShowPath.isEmpty() ? UnNamedShowPath() : mShowPath + cPowerFailExtension;
    // Nothing waits before the new copy is on the medium: a copy in its way
    // only moves aside, and the settings file, whose lock another process
    // may hold for as long as it likes, is written once the copy is there.
    QString tag;
    const QString aside = KeepIncompleteCopy(copy, &tag);
    SaveAs(copy);
    if (!aside.isEmpty())
        BoundKeptCopies(copy, tag, aside, true);
    if (mShowPath.isEmpty())
        SysSettings::GetInstance()->SetLastShow(UnNamedShowPath());
    mPanicSaving = wasPanicSaving;
}

QString Show::KeepIncompleteCopy(const QString& copy, QString* tag) const
{
    // Decided from what this run knows, reading nothing: the copy this show
    // came from, and one this run wrote or a load found whole, are replaced
    // whole by whole. Any other (one a load found cut short and could not
    // move aside, one this run never looked at) may still hold what the
    // operator needs, and the new copy must not go over it.
    if (SamePath(copy, mRecoveryCopy) || !IsShowFile(copy))
        return QString();
    const auto known = KnownCopies().constFind(QFileInfo(copy).absoluteFilePath());
    if (known != KnownCopies().constEnd() && known.value())
        return QString();
    *tag = known != KnownCopies().constEnd() ? QStringLiteral("incomplete") : QStringLiteral("earlier");
    const QString aside = MoveCopyAside(copy, *tag);
    FileStep(cStepKeptAside);
    return aside;
}

QString Show::KeepCopyAside(const QString& copy, const QString& tag, bool tellKept)
{
    const QString aside = MoveCopyAside(copy, tag);
    if (!aside.isEmpty())
        BoundKeptCopies(copy, tag, aside, tellKept);
    return aside;
}

QString Show::MoveCopyAside(const QString& copy, const QString& tag)
{
    QString why;
    const QString aside = KeepAside::Move(copy, tag, {}, nullptr, &why);
    if (aside.isEmpty()) {
        LogMsg(QStringLiteral("[Show] Power-fail copy %1 could not be kept aside: %2").arg(QDir::cleanPath(copy), why));
        return QString();
    }
    ForgetCopy(copy);
    LogMsg(QStringLiteral("[Show] Power-fail copy %1 (%2) kept as %3").arg(QDir::cleanPath(copy), tag, aside));
    return aside;
}

void Show::BoundKeptCopies(const QString& copy, const QString& tag, const QString& aside, bool tellKept)
{
    // The newest few of that name stay, in the order their names give: a
    // copy's own times may tie (whole seconds), its name never.
    QStringList kept = KeepAside::Kept(copy, tag);
    // A copy kept in a power failure is told of at the next load; one kept
    // by a load, by that load itself. A copy removed is a show gone: the
    // operator hears of each.
    QStringList untold;
    if (tellKept)
        untold << cUntoldKept + tag + QLatin1Char('\t') + aside;
    while (kept.size() > cKeptCopies) {
        const QString oldest = kept.takeFirst();
        if (oldest != aside && SafePath::KindOf(oldest) == SafePath::E_Kind::File && QFile::remove(oldest)) {
            LogMsg(QStringLiteral("[Show] Older kept power-fail copy %1 removed").arg(oldest));
            untold << cUntoldRemoved + oldest;
        }
    }
    NoteUntold(untold, aside);
}

QString Show::FileName(bool full) const
{
    if (full || !IsRemotePath(mShowPath))
        return mShowPath;
    QString node, folder, file;
    if (!SplitRemotePath(mShowPath, node, folder, file))
        return mShowPath;
    if (file.startsWith(QLatin1Char('/')) && file.count(QLatin1Char('/')) == 1)
        file.remove(0, 1);
    return cRemoteSeparator + folder + cRemoteSeparator + file;
}

bool Show::IsChanged() const
{
    return gUndoStack.index() > 0;
}

void Show::OnChanged()
{
    emit ShowChanged(IsChanged());
}

bool Show::IsRemotePath(const QString& path)
{
    return path.startsWith(cRemoteSeparator);
}

QString Show::UnNamedShowPath()
{
    return ShowsPath() + QStringLiteral("UnNamedShow.sav");
}

bool Show::SplitRemotePath(const QString& path, QString& node, QString& folder, QString& file)
{
    const QStringList parts = path.split(cRemoteSeparator, Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        // Remote paths also arrive from other consoles: a malformed one is
        // refused, never a reason to stop the console.
        LogMsg(QStringLiteral("[Show] Malformed remote show path ") + path);
        return false;
    }
    node = parts.at(1);
    folder = parts.at(2);
    file = parts.at(3);
    return true;
}

bool Show::IsSuspectFile(const QString& path, qint64 fileLength)
{
    return !ShowFileCheck::IsWhole(path, fileLength);
}
