#pragma once

#include "Types.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QScopedPointer>
#include <QString>

// The engine on the test's thread, ticked by hand with no real-time wait.
//
// It owns the engine's global state for the test: the memory store (and the
// memories in it), the live scene, the merger's output and the final output.
// Start() writes a small fixture library and starts the library thread (once
// per test program, in initTestCase, with one rig for the whole program);
// Reset() (in init) empties the patch, the
// store, the undo stack and the recorded frames, forgets the faders and lets
// the engine tick. Tick(n) runs RtThread::Tick n times on the caller's
// thread, delivers whatever the tick queued for the GUI thread, and records
// the final frame of every tick and every scene change reported meanwhile.
//
//     EngineRig::Start();
//     EngineRig rig;                        // Reset() at construction
//     rig.Patch(0, EngineRig::eDimmer, 0);  // channel 1 at DMX slot 1
//     rig.LoadShow("[Memory0]\nNumScenes=2\n...");
//     rig.MoveFader(EngineRig::PlayFader(0), 65535);
//     rig.Tick(30);
//     QVERIFY2(rig.MatchesGolden(GOLDEN_DIR "/fade.frames", 8, &why), qPrintable(why));
//
// Golden files are text, one line per recorded tick: "tick <n>:" then the
// first slots of that tick's frame as two-digit hex. On a mismatch the rig
// writes the frames it got to "<golden>.actual" beside the golden file, for a
// reviewer to diff (and to copy over the golden file when the change is
// meant). A missing golden file is a mismatch too, so a new test starts by
// writing its first ".actual".
class EngineRig
{
public:
    // The fixture types of the rig's library.
    enum E_Fixture
    {
        eSpot,   // Intensity, Red, Green, Blue, Pan/fine, Tilt/fine, Gobo: 9 slots
        eRgbPar, // Intensity, Red, Green, Blue: 4 slots
        eDimmer  // Intensity: 1 slot
    };

    // A recorded report of a scene's master change.
    struct T_SceneChange
    {
        int tick;
        WORD memNum;
        WORD cue;
        WORD level;
        DWORD fadeMs;
        bool operator==(const T_SceneChange& o) const
        {
            return tick == o.tick && memNum == o.memNum && cue == o.cue && level == o.level && fadeMs == o.fadeMs;
        }
    };

    // HwApi fader ids.
    static int PlayMasterFader() { return 0; }
    static int LiveMasterFader() { return 1; }
    static int LiveFader(int ch) { return 2 + ch; }
    static int PlayFader(int slot) { return 50 + slot; }

    // moreRows: further SQL statements for the main library (fixtures,
    // attributes, features) beside the rig's three types.
    static bool Start(const QString& moreRows = QString());
    // For moreRows: a moving head of cHeadSlots slots and 20 attributes
    // ("Acme" "Head"), the fixture whose channels weigh most in a show file;
    // PatchHead patches it without undo.
    static QString HeadRows();
    static const int cHeadSlots = 22;
    bool PatchHead(int channel, int startSlot);
    static void Stop();

    EngineRig();
    ~EngineRig();

    void Reset();
    // Patches a channel (0..47) at a 0-based DMX slot, without undo.
    bool Patch(int channel, E_Fixture type, int startSlot);
    // Loads the memories of a show written as INI text (groups "LiveScene",
    // "Memory%1", "Memory%1-Cue%2", ...) through the memory store.
    bool LoadShow(const QString& ini);
    // A fader report as a board sends it: 0..65535, scaled to the board's 12
    // bits and back, through HwApi.
    void MoveFader(int faderId, int level);

    // Ticks n times; false when a tick was skipped (engine paused).
    bool Tick(int n = 1);
    int TickCount() const { return mTicks; }
    // The final frame of the last tick, and every recorded frame.
    QByteArray Frame() const;
    const QList<QByteArray>& Frames() const { return mFrames; }
    const QList<T_SceneChange>& SceneChanges() const { return mChanges; }
    void ClearRecords();

    // Compares the recorded frames, cut to their first slots, with a golden
    // file; on a mismatch writes "<path>.actual" and says why.
    bool MatchesGolden(const QString& path, int slotCount, QString* why = nullptr) const;
    // The same for the slots firstSlot .. firstSlot + slotCount - 1.
    bool MatchesGolden(const QString& path, int firstSlot, int slotCount, QString* why) const;
    // The text a golden file holds for the recorded frames.
    QString FramesText(int slotCount, int firstSlot = 0) const;
    // The same for frames recorded elsewhere (the network's, for instance),
    // the first of them at tick firstTick.
    static bool MatchesGolden(const QString& path, const QList<QByteArray>& frames, int firstTick, int firstSlot,
                              int slotCount, QString* why);
    static QString FramesText(const QList<QByteArray>& frames, int firstTick, int slotCount, int firstSlot);

private:
    QMetaObject::Connection mRecorder;
    QMutex mChangesMutex;
    QList<QByteArray> mFrames;
    QList<T_SceneChange> mChanges;
    int mTicks = 0;
};

// The base of a test class that stands on the rig: the library and the one
// rig of the test program are made before the first test and go after the
// last. A test class calls mRig->Reset() in its own init().
class EngineRigTest : public QObject
{
    Q_OBJECT

protected:
    QScopedPointer<EngineRig> mRig;
    // Fixture types of the test's own for the library (Start's moreRows).
    virtual QString MoreLibraryRows() const { return QString(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
};
