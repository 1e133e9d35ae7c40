#pragma once

#include "Types.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>

class QTimer;

// The final DMX frame of the console: the merger's frame of the tick with
// whole-universe overrides from Art-Net, sACN and the remote protocol laid
// over it. It is the only frame that leaves the console: the boards' device
// threads, the network output and the DMX view all read it.
//
// An override fades in over cFadeTicks ticks when it starts, replaces its
// universe while data keeps arriving and fades out over cFadeTicks ticks
// after cTimeOutMs without data.
//
// Threads and guards:
//   - the frame: written by OnRtTick (engine thread) under mFrameMutex,
//     read as one whole copy by any thread (GetDmx);
//   - override data, masks, counters and sources: mDataMutex, taken for one
//     universe at a time and never while another lock is awaited;
//   - the two flags: atomics, written by one thread, read by another;
//   - the override timers: created, started and deleted in the engine thread
//     only; other threads restart them through a queued call (mTimerMutex
//     guards the pointers).
class FinalOutput : public QObject
{
    Q_OBJECT

public:
    static constexpr int cFrameSlots = 1536;
    static constexpr int cUniverseSlots = 512;
    static constexpr int cNumUniverses = 3;
    static constexpr int cMaskBytes = cUniverseSlots / 8;
    static constexpr int cFadeTicks = 25;
    static constexpr int cTimeOutMs = 5000;

    enum E_Source : int
    {
        eNoSource = 0,
        eDmxInput = 1,
        eArtNet = 2,
        eSacn = 3,
        eRemote = 4
    };

    static FinalOutput* GetInstance();

    // A copy of the whole frame of the last tick; empty before the first.
    QByteArray GetDmx() const;

    // Builds the final frame of a tick from the merger's frame. Engine thread.
    void OnRtTick(const QByteArray& merged);

    // Network input for universe index 0..2; false when refused.
    bool SetArtNetData(int universe, const QByteArray& data);
    bool SetSacnData(int universe, const QByteArray& data);
    // Remote protocol DMX for universes 1 and 2: data, and one mask bit per
    // data slot (size(data) / 8 bytes); a set bit cross-fades that slot.
    void SetRemoteData(const QByteArray& data, const QByteArray& mask);
    // While off, new override data is refused; running overrides go on.
    void SetLiveOverride(bool on);
    bool LiveOverride() const { return mInputsEnabled; }
    // While on, the frame is cut to the slots of the connected boards.
    void OnDmxOverrideEnable(bool on);

    // The override timer of a universe ran out: its fade-out starts.
    void TimeOut(int universe);
    // The senders of the universe's override, of that source, said that
    // their streams end: its fade-out starts now, not after the time-out.
    void SourceLeft(int universe, E_Source source);

    // Creates the three override timers in the calling thread (the engine
    // thread), and deletes them; no override times out without them.
    void StartTimers();
    void StopTimers();
    // The timer of a universe, for tests; null without timers.
    QTimer* OverrideTimer(int universe) const;

    E_Source GetOverrideSource(int universe) const;
    // No override runs or fades on any universe: the frame is the merger's.
    bool IsSteady() const;
    // The Home page's status line of a universe index (0..2); the text
    // counts universes from 1, as the screens do.
    QString GetOverrideStatus(int universe) const;

    // Called after each override input taken (network or remote DMX), from
    // the thread that gave it: the resting engine wakes on input.
    void SetInputHook(void (*hook)()) { mInputHook.store(hook); }

    // Whether a wing (0, 1) is connected; the link's wing control by default.
    void SetWingQuery(std::function<bool(int)> query);

    // Back to the state at construction: no override, empty frame, flags as
    // at start. Not while the engine thread ticks.
    void Reset();

private:
    struct T_Universe
    {
        int fadeIn = 0;
        int fadeOut = 0;
        E_Source source = eNoSource;
        QByteArray data;
        QByteArray mask;
    };

    FinalOutput();

    bool SetNetData(int universe, const QByteArray& data, E_Source source);
    void ApplyUniverse(int universe, QByteArray& frame);
    static void Mix(const T_Universe& u, int universe, double share, QByteArray& frame);
    static void Replace(const T_Universe& u, int universe, QByteArray& frame);
    void RestartTimer(int universe);
    void CallInputHook();

    std::atomic<bool> mInputsEnabled{true};
    std::atomic<bool> mDmxOverride{false};

    mutable QMutex mFrameMutex;
    QByteArray mFrame;

    mutable QMutex mDataMutex;
    std::array<T_Universe, cNumUniverses> mUniverses;

    // Guards the timer pointers only: created and deleted in the engine
    // thread, restarted from any thread.
    mutable QMutex mTimerMutex;
    std::array<QTimer*, cNumUniverses> mTimers{};
    std::function<bool(int)> mWingQuery;
    std::atomic<void (*)()> mInputHook{nullptr};
};
