#pragma once

#include "ShowFileCheck.h"

#include <QObject>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The show that is loaded: everything the operator builds, kept as one INI
// file. Each component writes and reads its own groups; the show file adds
// the version, the flash level, the default fade time and an end marker
// holding the file's exact length, so that a cut file can be told from a
// whole one. Saves go through a temporary file and a ".bak" copy of the old
// show; a power failure leaves a ".sav" copy that the next load prefers.
// The top-level window owns one Show per loaded show. GUI thread only.
class Memory;
class RtThread;
class ShowFileWriter;
class ShowWriter;

class Show : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* cEndGroup = ShowFileCheck::cEndGroup;
    static constexpr const char* cEndKey = ShowFileCheck::cEndKey;
    // Files from this build on carry the end marker.
    static const int cFirstBuildWithEndMarker = ShowFileCheck::cFirstBuildWithEndMarker;

    // path: a local show file, a remote show path or "" for a new show.
    explicit Show(const QString& path, QObject* parent = nullptr);
    ~Show() override;

    // Once per show: reads the file (the default show for a new one), then
    // pauses the engine tick, clears every component, loads what was read
    // and lets the tick run again. False, with the reason in why, when the
    // show was already initialised or its file could not be loaded (the
    // show is then empty and unnamed), or when its file gave a read error
    // (ReadFailed: nothing was touched). takeStage, when given, runs once
    // the file has been read and the load goes ahead, before anything of
    // the show on stage is touched: the window lets the old show go there.
    bool Init(QString* why = nullptr, const std::function<void()>& takeStage = {});
    // Reads a local file (or its power-fail copy) into every component;
    // false when neither exists.
    bool Load(const QString& path);
    // Fetches the remote show of the show path and loads it.
    bool LoadRemoteShow();
    // Writes a show file; a path without ".kvt" or ".sav" gets ".kvt".
    bool Save(QString& path);
    bool SaveRemoteShow(const QString& remotePath);
    // Saves to path and makes it the show's path on success.
    bool SaveAs(const QString& path);
    // Copies the show file to destination (a USB export); readFailed, when
    // given, tells whether the failure was the reading of the show.
    bool Export(const QString& destination, bool* readFailed = nullptr);

    // The show path; with full false, a remote show is named by its folder
    // and file only.
    QString FileName(bool full) const;
    bool IsChanged() const;
    bool IsInitialised() const { return mInitialised; }
    QString LoadWarning() const { return mLoadWarning; }
    // Init tells the operator what the load warned of (a cut file, a
    // previous version read instead) in a message that waits for an answer;
    // with later set it leaves that to the caller, who calls TellLoadWarning
    // once the screen can be touched (the console's start-up) or once the
    // load has ended (the window's loads). A remote show that could not be
    // fetched is told the same way.
    void SetWarnLater(bool later) { mWarnLater = later; }
    void TellLoadWarning();
    // Init failed on a read error: nothing of the new show was taken, the
    // show that was on stage still is. Such a show goes without touching
    // the undo stack, which is still the show on stage's.
    bool ReadFailed() const { return mReadFailed; }
    // Init stopped before the swap because the program is ending: nothing
    // of the new show was taken, and such a show goes as one refused.
    bool Stopped() const { return mStopped; }
    // No show is on stage yet (the start-up): a file that gives a read error
    // is replaced by a new show, and the message says so.
    void SetNothingOnStage(bool nothing) { mNothingOnStage = nothing; }
    QString LoadWarningTitle() const { return mLoadWarningTitle; }
    // Puts a message before what the load itself must tell (the show that
    // could not be read, for the new show started in its place).
    void AddLoadWarning(const QString& title, const QString& text);

    static bool IsRemotePath(const QString& path);
    // Where a show without a name leaves its power-fail copy.
    static QString UnNamedShowPath();
    // The end-marker value for a file that is provisionalLength bytes long
    // while the marker reads "0": the marker's own digits included.
    static qint64 EndMarkerSize(qint64 provisionalLength);
    // The import check of a file of fileLength bytes: true when it has no
    // version, or when its end marker (or, before the marker existed, its
    // network and rig-view keys) says it is not whole.
    static bool IsSuspectFile(const QString& path, qint64 fileLength);

    // A changed show written as its power-fail copy (an unnamed one as
    // "UnNamedShow.sav", then recorded as the last show), which the next
    // load takes up; failures are only logged. Nothing for an unchanged show.
    void SaveRecoveryCopy();
    // The power-fail copy this show was read from, kept until the show is
    // saved: removed when the operator gives the recovered show up.
    void DiscardRecoveryCopy();

    // What the show file holds but its end marker: the general keys, then
    // every component's groups, in the order the components write them.
    static void WriteShowContent(ShowWriter& show);

    // The file steps of a power-fail copy's save, in their order; a cut
    // after any of them leaves a whole copy (the old or the new one).
    static QStringList PowerFailSteps();
    // Test seam: hook runs after each file step of a save (the names of
    // PowerFailSteps, and "old copy kept aside"); an empty hook ends it.
    static void SetFileStepHookForTest(std::function<void(const QString&)> hook);
    // Test seam: hook runs once the engine runs again with the new show on
    // stage, before the load goes on; an empty hook ends it.
    static void SetStageHookForTest(std::function<void()> hook);
    // Test seam: hook runs once the new show's memories are built, before
    // the show on stage is let go; an empty hook ends it.
    static void SetBuiltHookForTest(std::function<void()> hook);
    // Test seam: hook runs from the event loop each time a load, before its
    // swap, lets the loop run between two of its steps, with the step that
    // waited ("check", "read", "patch" and "part" on a thread of their own,
    // "build", "let go"); an empty hook ends it.
    static void SetSliceHookForTest(std::function<void(const QString& step)> hook);
    // Test seam: the build and the letting go let the event loop run after
    // that many steps (a cue, a part, a memory) instead of after a time; 0
    // ends it.
    static void SetSliceStepsForTest(int steps);

public slots:
    // The supply is failing: dark LEDs, a changed show saved as its
    // power-fail copy, the storage card unmounted, LEDs back. Every Show is
    // connected to the failure from its construction; only the one on stage
    // acts on it (see Init).
    void PanicSave();
    void OnChanged();

signals:
    void ShowChanged(bool changed);

private:
    // The patch of a show file read, and the memories built against it
    // (defined beside the loader).
    struct T_Patch;
    struct T_Memories;
    // A show file read and not yet taken by the components: the file chosen
    // for path (the show, its power-fail copy or previous version), what
    // the operator must be told of it, its bounded copy, parsed, what the
    // copy cut. The copy goes with it.
    struct T_Reading
    {
        ~T_Reading();
        QString file;
        QString warning;
        QString bounded;
        // The memories' sections of the bounded copy, a few memories a file
        // (none when the copy stays whole); each goes once it is read.
        QStringList memoryParts;
        QStringList cuts;
        QString version;
        std::unique_ptr<QSettings> settings;
        // The file whose read failed (a card error): nothing may be loaded.
        QString unreadable;
        // The program began to end while the file was read: nothing more is.
        bool stopped = false;
        // Where the show's power-fail copy, found cut short, was kept.
        QString keptAside;
        // The show's patch, read and checked before the engine pauses; null
        // until read.
        std::unique_ptr<T_Patch> patch;
        // Its memories and pages, built against that patch before the engine
        // pauses; null until built. Never entered, they go with the reading.
        std::unique_ptr<T_Memories> memories;
    };

    // Reads the show at path into *reading; false when there is nothing to
    // load (no file, not a regular file, not readable).
    bool Read(const QString& path, T_Reading* reading);
    // The components take what was read of path (the engine tick paused);
    // false when nothing was read.
    bool Apply(const QString& path, T_Reading& reading);
    bool LoadFetchedShow(T_Reading& reading);
    // Empties every component, under the merger's lock. The old memories
    // are only taken out (the engine stands still meanwhile); they are freed
    // by FreeRetiredMemories once the engine runs again. With keepPatch the
    // patch stays for a load that replaces it whole.
    void ClearComponents(bool keepPatch = false);
    // Reads the show's patch for the components (once).
    static void ReadPatch(T_Reading& reading);
    // Builds the show's memories against its patch, read first (once);
    // path is the show's, beside which its page file lies.
    static void BuildMemories(T_Reading& reading, const QString& path);
    // The same a few cues at a time, letting the event loop run between;
    // the part whose read failed (nothing is built then), else "". Sets
    // reading.stopped when the loop was told to end meanwhile.
    static QString BuildMemoriesInSlices(T_Reading& reading, const QString& path);
    void FreeRetiredMemories();
    // The same from the event loop, in slices between its events.
    void FreeRetiredMemoriesLater();
    // Ends the busy label Init showed, when no load took it over.
    void ClearBusyShown();
    // Refuses a show whose file gave a read error, before anything of the
    // show on stage is touched, and tells the operator.
    bool RefuseUnreadable(const QString& file, QString* why);
    // Ends a load the program's end stopped before the swap: the show on
    // stage stays, untouched.
    bool Stop(QString* why);
    // The path of the file a load should read: the power-fail copy when it
    // is whole, else the show when it is whole, else its whole previous
    // version (".bak"), else whatever is left of the show.
    // warning gets what the operator must be told about the file chosen.
    // unreadable gets the file whose read failed; nothing is chosen then.
    // stopped is set when the program began to end meanwhile.
    static QString FileToLoad(const QString& path, QString* warning, QString* unreadable, bool* stopped);
    // The file exists and its end marker says it is whole; readFailed, when
    // given, tells whether a read of it failed.
    static bool IsWholeFile(const QString& path, bool* readFailed = nullptr);
    // Moves a power-fail copy this run does not know whole out of the way
    // of a new one, reading nothing; the name it was moved to ("" when it
    // stayed or was not in the way), *tag how it was kept. The rest of
    // keeping it (BoundKeptCopies) waits until the new copy is in place.
    QString KeepIncompleteCopy(const QString& copy, QString* tag) const;
    // Moves a power-fail copy aside as "<copy>.<tag>-<date>-<time>", keeping
    // the newest few of that name; the new name, or "" when it stayed. What
    // the operator has not heard of yet (the copy kept, with tellKept, and
    // the older copies removed) waits in the settings file for the next
    // load to tell.
    static QString KeepCopyAside(const QString& copy, const QString& tag, bool tellKept);
    // The two steps of KeepCopyAside: the move out of the way, which writes
    // no settings file and waits for no lock, and the bound on the copies
    // kept with the note of what the operator has not heard of.
    static QString MoveCopyAside(const QString& copy, const QString& tag);
    static void BoundKeptCopies(const QString& copy, const QString& tag, const QString& aside, bool tellKept);
    // Adds what waits to be told of kept copies to the load's warning.
    void TakeUntoldCopies();
    // Notes, to be told, the show's kept power-fail copies that no note
    // names (a run cut off before it noted them).
    void NoteUnnotedCopies() const;
    // Writes the power-fail copy at path straight from show, replacing the
    // old copy in one step.
    bool ReplaceCopy(ShowFileWriter& show, const QString& path);
    // A path as the operator's messages name it ("SHOWS :: a.kvt").
    static QString ShownPath(const QString& path);
    // A regular file is there, reached through no link.
    static bool IsShowFile(const QString& path);
    // Names in the log what the bounded reading cut of the file.
    static void LogCuts(const QString& file, const QStringList& cuts);
    // The whole show written to tempPath with its end marker; true when the
    // file came out whole.
    static bool WriteShowFile(const QString& tempPath);
    bool SaveFailed(const QString& reason, const QString& path);
    // Splits a remote path into node, folder and file; false when it does
    // not have exactly four parts.
    static bool SplitRemotePath(const QString& path, QString& node, QString& folder, QString& file);
    // The two halves of a remote load: the fetch over the network, while
    // the engine still runs, and the local load of what arrived.
    bool FetchRemoteShow();
    bool LoadFetchedShow();

    QString mShowPath;
    bool mInitialised = false;
    // The old show's memories, out of every tick, not yet freed (all of
    // them at the latest when this show goes).
    QList<Memory*> mRetiredMemories;
    // Init's load: it showed the busy label (Apply takes it over), and the
    // engine it paused, which Apply resumes once the new show is swapped in
    // (GUI thread, as all of Show).
    bool mBusyShown = false;
    RtThread* mPausedEngine = nullptr;
    // What the last load must tell the operator about the file it read
    // (cut short, replaced by its previous version); shown by Init once the
    // engine runs again.
    QString mLoadWarning;
    QString mLoadWarningTitle;
    // The lines of kept copies this show's warning tells, not yet shown.
    QStringList mUntoldTaken;
    bool mReadFailed = false;
    bool mStopped = false;
    bool mNothingOnStage = false;
    bool mWarnLater = false;
    // From the start of Init until the show takes the stage (for ever, for
    // a show refused): the power-fail save is not this show's.
    bool mOffStage = false;
    // The power-fail copy (or unnamed show's copy) the show was read from.
    QString mRecoveryCopy;
    // The remote show fetched and not loaded yet: where it arrived, and its
    // console and file.
    QString mFetchedPath;
    QString mFetchedNode;
    QString mFetchedFile;
    // Set during the power-fail save: failures are logged, never put in a
    // box that would wait for the operator while the supply dies.
    bool mPanicSaving = false;
};
