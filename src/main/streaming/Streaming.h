#pragma once

#include "ShowWriter.h"
#include "Types.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

#include <array>
#include <atomic>

class ArtNetPlugin;
class IntervalTimer;
class QSettings;
class QUndoCommand;
class StreamIo;
class StreamingHost;
class sAcnPlugin;

// Puts the console's DMX output on the network over Art-Net and sACN and
// takes network DMX in. Holds the show's streaming configuration (group
// "Network"), sends the final frame on every engine tick, hands received
// universes to the final output, cross-fades the network output to the
// evacuation look in panic mode, and turns every change of the streaming
// page into undo commands.
//
// Threads: built in the GUI thread, it moves into the host's engine thread;
// every slot runs there. The page's getters, validity tests, setters and
// toggles, Load and Save run in the GUI thread; the undo commands reach the
// slots through Streaming's own signals, queued.
//
// Locks: mArtNetMutex guards the Art-Net universes and lines, mSacnMutex the
// sACN ones; the two are never held together. Under them only host calls
// that take no lock or a leaf lock of their own are made (wing presence, the
// address); the frame and the snapshot are copied before either is taken.
// Enable, failed, override and loaded flags are atomics
// written by the engine thread (and by Load and the override command in the
// GUI thread). Panic state and the plugins belong to the engine thread.
class Streaming : public QObject
{
    Q_OBJECT

public:
    static constexpr quint8 cPanicFadeTicks = 25;
    static constexpr int cRestartRetryMs = 1000;
    static constexpr int cUniverseSlots = 512;

    // The one instance, built on first use with the installed host and the
    // machine's sockets.
    static Streaming* GetInstance();
    // Before the first GetInstance; the host must outlive the instance.
    static void InstallHost(StreamingHost* host);

    Streaming(StreamingHost* host, StreamIo* io);
    ~Streaming() override;

    // A direction is active when it is enabled and its protocol has not
    // failed to open.
    bool IsArtNetOutActive() const { return mArtNetOutEnabled && !mArtNetFailed; }
    bool IsArtNetInActive() const { return mArtNetInEnabled && !mArtNetFailed; }
    bool IsSacnOutActive() const { return mSacnOutEnabled && !mSacnFailed; }
    bool IsSacnInActive() const { return mSacnInEnabled && !mSacnFailed; }
    bool ArtNetOutEnabled() const { return mArtNetOutEnabled; }
    bool ArtNetInEnabled() const { return mArtNetInEnabled; }
    bool SacnOutEnabled() const { return mSacnOutEnabled; }
    bool SacnInEnabled() const { return mSacnInEnabled; }
    bool ArtNetFailed() const { return mArtNetFailed; }
    bool SacnFailed() const { return mSacnFailed; }
    bool DmxOverride() const { return mDmxOverride; }
    bool IsLoaded() const { return mLoaded; }

    // index 1 gives universe 2, index 2 universe 3, any other universe 1.
    WORD GetArtNetOutUni(int index) const;
    WORD GetArtNetInUni(int index) const;
    DWORD GetSacnOutUni(int index) const;
    DWORD GetSacnInUni(int index) const;

    bool ArtNetOutUniValid(WORD uni1, WORD uni2, WORD uni3) const;
    bool ArtNetInUniValid(WORD uni1, WORD uni2, WORD uni3) const;
    bool SacnOutUniValid(DWORD uni1, DWORD uni2, DWORD uni3) const;
    bool SacnInUniValid(DWORD uni1, DWORD uni2, DWORD uni3) const;

    void SetArtNetOutUni(WORD uni1, WORD uni2, WORD uni3);
    void SetArtNetInUni(WORD uni1, WORD uni2, WORD uni3);
    void SetSacnOutUni(DWORD uni1, DWORD uni2, DWORD uni3);
    void SetSacnInUni(DWORD uni1, DWORD uni2, DWORD uni3);

    void ToggleArtNetOut();
    void ToggleSacnOut();
    void ToggleArtNetIn();
    void ToggleSacnIn();
    void SetDmxOverride(bool enable);

    void Load(QSettings& settings);
    void Save(ShowWriter& settings) const;

    // Engine thread (tests): the plugins once OnInit ran, the panic count.
    ArtNetPlugin* ArtNet() const { return mArtNet; }
    sAcnPlugin* Sacn() const { return mSacn; }
    quint8 PanicFade() const { return mPanicFade; }
    int ArtNetOutLine() const { return mArtNetOutLine; }
    int SacnOutLine() const { return mSacnOutLine; }

    // Written by the DMX-override command (GUI thread) and Load.
    void StoreDmxOverride(bool enable) { mDmxOverride = enable; }

    // Why an input that was to start stays off: its universes clash with
    // the output's or repeat one of their own (a show load, a restart or a
    // universe change found them so). Empty while it runs, and once it
    // started or its universes changed.
    QString ArtNetInRefusal() const;
    QString SacnInRefusal() const;

signals:
    void Init();
    void ConfigChanged();
    void StartArtNetOut();
    void StopArtNetOut();
    void ArtNetOutUni(WORD uni1, WORD uni2, WORD uni3);
    void StartArtNetIn();
    void StopArtNetIn();
    void ArtNetInUni(WORD uni1, WORD uni2, WORD uni3);
    void StartSACNOut();
    void StopSACNOut();
    void SACNOutUni(DWORD uni1, DWORD uni2, DWORD uni3);
    void StartSACNIn();
    void StopSACNIn();
    void SACNInUni(DWORD uni1, DWORD uni2, DWORD uni3);
    void DmxInOverrideEnable(bool enableOrDisable);
    // Load has read a show's configuration; its lines follow in the engine
    // thread.
    void Loaded();

public slots:
    void Restart();
    void OnInit();
    void OnSetPanicMode(bool enableOrDisable);
    // One engine tick: sends the final frame of the previous tick. Called
    // directly by the engine tick, before the final output takes the new
    // frame.
    void OnRtTick();
    void RestartArtNet();
    void OnStartArtNetOut();
    void OnStopArtNetOut();
    void OnArtNetOutUni(WORD uni1, WORD uni2, WORD uni3);
    void OnStartArtNetIn();
    void OnStopArtNetIn();
    void OnArtNetInUni(WORD uni1, WORD uni2, WORD uni3);
    void OnArtNetInData(quint16 universe, QByteArray data);
    void RestartSACN();
    void OnStartSACNOut();
    void OnStopSACNOut();
    void OnSACNOutUni(DWORD uni1, DWORD uni2, DWORD uni3);
    void OnStartSACNIn();
    void OnStopSACNIn();
    void OnSACNInUni(DWORD uni1, DWORD uni2, DWORD uni3);
    void OnSACNInData(uint universe, const QByteArray& data, uchar priority);
    // The last sACN source of an input universe ended its stream.
    void OnSACNInLeft(uint universe);
    // Brings the open lines in line with the loaded configuration: every
    // enabled direction runs on the loaded universes, every other is closed.
    void OnLoaded();

private:
    using ArtNetSet = std::array<WORD, 3>;
    using SacnSet = std::array<DWORD, 3>;

    // Where the validity rule refuses three universes: the first of them
    // (1..3) that repeats one of its own row (own) or one of the other
    // direction's (with names which); universe 0 when none does.
    struct T_UniverseClash
    {
        int universe = 0;
        int with = 0;
        bool own = false;
    };

    // The shared validity rule; other is the opposite direction's current
    // universes, which count only while otherActive. mask picks the universe
    // number out of a value for comparisons across directions.
    bool UniversesValid(const SacnSet& proposed, const SacnSet& other, bool otherActive, DWORD mask) const;
    T_UniverseClash FindClash(const SacnSet& proposed, const SacnSet& other, bool otherActive, DWORD mask) const;
    // An input start the rule refused: the reason is kept for the page and
    // logged. Its protocol's mutex is held.
    void RefuseInput(QString& refusal, const QString& protocol, const T_UniverseClash& clash);
    QByteArray NetworkFrame();
    // The DMX universe index 0-2 of an sACN input universe; -1 for none or
    // while the input is off.
    int SacnInIndex(uint universe) const;
    // Each assumes its protocol's mutex is held.
    void StartArtNetOutLocked();
    void StopArtNetOutLocked();
    void StartArtNetInLocked();
    void StopArtNetInLocked();
    void StartSacnOutLocked();
    void StopSacnOutLocked();
    void StartSacnInLocked();
    void StopSacnInLocked();
    void ApplyArtNetLocked(bool output, bool input);
    void ApplySacnLocked(bool output, bool input);

    StreamingHost* mHost;
    StreamIo* mIo;

    mutable QMutex mArtNetMutex;  // never held with mSacnMutex
    mutable QMutex mSacnMutex;

    ArtNetPlugin* mArtNet = nullptr;
    sAcnPlugin* mSacn = nullptr;
    IntervalTimer* mRestartTimer = nullptr;

    std::atomic<bool> mLoaded{false};
    // Written by OnSetPanicMode, read and counted down by the tick.
    std::atomic<bool> mPanicMode{false};
    std::atomic<quint8> mPanicFade{0};

    std::atomic<bool> mArtNetOutEnabled{false};
    std::atomic<bool> mArtNetInEnabled{false};
    std::atomic<bool> mArtNetFailed{false};
    int mArtNetOutLine = -1;
    int mArtNetInLine = -1;
    ArtNetSet mArtNetOutUni{{0, 1, 2}};
    ArtNetSet mArtNetInUni{{10, 11, 12}};
    // Under mArtNetMutex.
    QString mArtNetInRefusal;

    std::atomic<bool> mSacnOutEnabled{false};
    std::atomic<bool> mSacnInEnabled{false};
    std::atomic<bool> mSacnFailed{false};
    int mSacnOutLine = -1;
    int mSacnInLine = -1;
    SacnSet mSacnOutUni{{0x64000001, 0x64000002, 0x64000003}};
    SacnSet mSacnInUni{{11, 12, 13}};
    // Under mSacnMutex.
    QString mSacnInRefusal;

    std::atomic<bool> mDmxOverride{false};
};
