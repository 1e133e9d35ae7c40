/*
 * Holds the universe numbers and the on/off state of Art-Net and sACN, input and output, and
 * carries slot data between the console's host and the two protocol plugins. Setters and toggles
 * check the request and push undo commands; the lines themselves are opened and closed in slots
 * that the constructor connects to signals of the same object, so that they run in the engine
 * thread. On the way out, OnRtTick takes one frame from the host, blends it with the panic
 * snapshot if need be, and hands it to both plugins; on the way in, a received universe is matched
 * to its index and given to the host. One mutex per protocol guards the universe sets, which both
 * threads touch. Load only records what the show wants, and OnLoaded then brings the open lines in
 * step.
 */
#include "Streaming.h"

#include "ArtNetPlugin.h"
#include "IntervalTimer.h"
#include "LogMsg.h"
#include "StreamIo.h"
#include "StreamingHost.h"
#include "StreamingUndo.h"
#include "UndoStack.h"
#include "UniverseOut.h"
#include "sAcnPlugin.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

namespace
{
// Read once, when GetInstance first runs. A host installed after that is not seen by the Streaming
// object already made.
StreamingHost* sHost = nullptr;

// Stands in until the application installs the console's host: no frame, no
// wings, no address, received data dropped.
class NoHost : public StreamingHost
{
public:
    QByteArray FinalFrame() const override { return QByteArray(); }
    QByteArray PanicSnapshot() const override { return QByteArray(); }
    bool IsWingConnected(int) const override { return false; }
    QString ConsoleAddress() const override { return QString(); }
    void SetArtNetData(int, const QByteArray&) override {}
    void SetSacnData(int, const QByteArray&) override {}
    QByteArray SourceCid() const override { return QByteArray(16, '\0'); }
};

// An sACN word carries the priority in its top byte and the universe in its low 16 bits, so the
// two directions are compared on the low half only. 0x64000001 and 0x00000001 are both universe 1.
// Art-Net numbers are compared whole.
constexpr DWORD cUniverseMask = 0xFFFF;
constexpr DWORD cWholeValue = 0xFFFFFFFF;

// An index other than 1 or 2 reads as 0, so the getters stay inside their arrays of three whatever
// they are asked for.
int Pick(int index)
{
    return index == 1 || index == 2 ? index : 0;
}

QString Text(const char* source)
{
    return QCoreApplication::translate("Streaming", source);
}

// RAII for one undo macro.
class UndoMacro
{
public:
    // The macro closes in the destructor, so it also ends when the enclosing method returns early.
    // Macros nest when one toggle calls another, and the outermost one then makes a single undo
    // step of them all.
    explicit UndoMacro(const QString& text) { gUndoStack.beginMacro(text); }
    ~UndoMacro() { gUndoStack.endMacro(); }
    UndoMacro(const UndoMacro&) = delete;
    UndoMacro& operator=(const UndoMacro&) = delete;
};

// The position in each array is the universe's index. Load and Save share these keys, so a changed
// name would make Load fall back to its default for shows already saved.
const char* const cArtNetOutKeys[3] = {"ArtNetOutUni1", "ArtNetOutUni2", "ArtNetOutUni3"};
const char* const cArtNetInKeys[3] = {"ArtNetInUni1", "ArtNetInUni2", "ArtNetInUni3"};
const char* const cSacnOutKeys[3] = {"sACNOutUni1", "sACNOutUni2", "sACNOutUni3"};
const char* const cSacnInKeys[3] = {"sACNInUni1", "sACNInUni2", "sACNInUni3"};
}  // namespace

// Has to run before the first GetInstance, which fixes the host for the life of the program.
void Streaming::InstallHost(StreamingHost* host)
{
    sHost = host;
}

Streaming* Streaming::GetInstance()
{
    // Declared before sStreaming so that it is destroyed after it: function-local statics go in
    // the reverse order of their construction, and Streaming keeps a pointer to its host.
    static NoHost sNoHost;
    static Streaming sStreaming(sHost ? sHost : &sNoHost, StreamIo::System());
    return &sStreaming;
}

Streaming::Streaming(StreamingHost* host, StreamIo* io)
    : mHost(host)
    , mIo(io)
{
    // Moved before Init is emitted, so that Init already reaches the engine thread. A host without
    // an engine thread leaves the object in the thread that made it.
    if (QThread* engine = host->EngineThread())
        moveToThread(engine);
    // The connections from here on are automatic ones: a signal emitted in another thread is
    // queued to the engine thread in the order of emission, and one emitted in the engine thread
    // itself runs its slot before emit returns.
    connect(this, &Streaming::Init, this, &Streaming::OnInit);
    connect(this, &Streaming::StartArtNetOut, this, &Streaming::OnStartArtNetOut);
    connect(this, &Streaming::StopArtNetOut, this, &Streaming::OnStopArtNetOut);
    connect(this, &Streaming::StartArtNetIn, this, &Streaming::OnStartArtNetIn);
    connect(this, &Streaming::StopArtNetIn, this, &Streaming::OnStopArtNetIn);
    connect(this, &Streaming::StartSACNOut, this, &Streaming::OnStartSACNOut);
    connect(this, &Streaming::StopSACNOut, this, &Streaming::OnStopSACNOut);
    connect(this, &Streaming::StartSACNIn, this, &Streaming::OnStartSACNIn);
    connect(this, &Streaming::StopSACNIn, this, &Streaming::OnStopSACNIn);
    connect(this, &Streaming::ArtNetOutUni, this, &Streaming::OnArtNetOutUni);
    connect(this, &Streaming::ArtNetInUni, this, &Streaming::OnArtNetInUni);
    connect(this, &Streaming::SACNOutUni, this, &Streaming::OnSACNOutUni);
    connect(this, &Streaming::SACNInUni, this, &Streaming::OnSACNInUni);
    connect(this, &Streaming::Loaded, this, &Streaming::OnLoaded);
    // With a separate engine thread the plugins do not exist yet when the constructor returns.
    // That is why the code that starts or sends tests mArtNet and mSacn for null.
    emit Init();
}

// The plugins are children and would be deleted by QObject's destructor anyway, but only after
// Streaming's own members are gone. Deleting them here lets them go while mutexes and universe
// sets still exist; a deleted child takes itself off its parent's list.
Streaming::~Streaming()
{
    delete mArtNet;
    delete mSacn;
}

// Creates the plugins in the thread Streaming lives in. The disconnect and the test of mArtNet
// both keep a repeated call from making a second pair.
void Streaming::OnInit()
{
    disconnect(this, &Streaming::Init, this, &Streaming::OnInit);
    if (mArtNet)
        return;
    // Children, so that they follow Streaming when it changes threads.
    mArtNet = new ArtNetPlugin(mIo, this);
    // Copied to a local so that the lambda holds the host and not this. The host is asked for the
    // identifier when the plugin calls the lambda, not at this point.
    StreamingHost* host = mHost;
    mSacn = new sAcnPlugin(mIo, [host]() { return host->SourceCid(); }, this);
    connect(mArtNet, &ArtNetPlugin::dmxDataRx, this, &Streaming::OnArtNetInData);
    connect(mSacn, &sAcnPlugin::dmxDataRx, this, &Streaming::OnSACNInData);
    connect(mSacn, &sAcnPlugin::sourcesLeft, this, &Streaming::OnSACNInLeft);
}

// ---- Getters and validity (GUI thread) ----

WORD Streaming::GetArtNetOutUni(int index) const
{
    // The engine thread replaces the whole set under this mutex. Three calls of the getter are
    // three separate locks, so a change may fall between them.
    QMutexLocker lock(&mArtNetMutex);
    return mArtNetOutUni[size_t(Pick(index))];
}

WORD Streaming::GetArtNetInUni(int index) const
{
    QMutexLocker lock(&mArtNetMutex);
    return mArtNetInUni[size_t(Pick(index))];
}

DWORD Streaming::GetSacnOutUni(int index) const
{
    QMutexLocker lock(&mSacnMutex);
    return mSacnOutUni[size_t(Pick(index))];
}

DWORD Streaming::GetSacnInUni(int index) const
{
    QMutexLocker lock(&mSacnMutex);
    return mSacnInUni[size_t(Pick(index))];
}

// Universe numbers in a clash count from 1, so 0 is free to mean that none was found.
bool Streaming::UniversesValid(const SacnSet& u, const SacnSet& o, bool otherActive, DWORD mask) const
{
    return FindClash(u, o, otherActive, mask).universe == 0;
}

// Compares the set u of one direction with itself and, while the other direction is active, with
// that direction's set o. Returns the first clash, lowest universe first, as numbers from 1; own
// tells whether it lies within u. Reads the other side's set, so callers hold the protocol's
// mutex.
Streaming::T_UniverseClash Streaming::FindClash(const SacnSet& u, const SacnSet& o, bool otherActive, DWORD mask) const
{
    auto clash = [mask](DWORD a, DWORD b) { return (a & mask) == (b & mask); };
    // Universe 1 meets the other side's universe 1 only, universe 2 its
    // universes 1 and 2; universes of absent wings are not looked at.
    const auto check = [&](int index) -> T_UniverseClash {
        // Looks back only, so each pair is met once. With u = {5, 6, 5}, check(2) finds k = 0 and
        // returns {3, 1, true}; check(0) has nothing before it.
        for (int k = 0; k < index; ++k) {
            if (u[size_t(index)] == u[size_t(k)])
                return {index + 1, k + 1, true};
        }
        // Not entered while the other direction is off, so a set may then overlap the other
        // side's. The overlap is found when the second of the two directions is started.
        for (int k = 0; otherActive && k <= index; ++k) {
            if (clash(u[size_t(index)], o[size_t(k)]))
                return {index + 1, k + 1, false};
        }
        return {};
    };
    // Universe 1 belongs to the console itself and is checked whatever is connected; wing index 0
    // brings in universe 2 and wing index 1 universe 3. A clash already found is kept, so the
    // report names the lowest universe.
    T_UniverseClash found = check(0);
    if (found.universe == 0 && mHost->IsWingConnected(0))
        found = check(1);
    if (found.universe == 0 && mHost->IsWingConnected(1))
        found = check(2);
    return found;
}

// Stores the reason for the GUI, logs it and announces the change. Both callers hold the mutex
// that guards refusal. A clash {3, 1, true} reads "universes 1 and 3 are the same", and {2, 1,
// false} reads "universe 2 is also output universe 1".
void Streaming::RefuseInput(QString& refusal, const QString& protocol, const T_UniverseClash& clash)
{
    if (clash.own)
        refusal = Text("universes %1 and %2 are the same").arg(clash.with).arg(clash.universe);
    else
        refusal = Text("universe %1 is also output universe %2").arg(clash.universe).arg(clash.with);
    LogMsg(QStringLiteral("[%1] Input not started: %2.").arg(protocol, refusal));
    emit ConfigChanged();
}

QString Streaming::ArtNetInRefusal() const
{
    QMutexLocker lock(&mArtNetMutex);
    return mArtNetInRefusal;
}

QString Streaming::SacnInRefusal() const
{
    QMutexLocker lock(&mSacnMutex);
    return mSacnInRefusal;
}

namespace
{
// Brings the 16-bit Art-Net sets to the width of the sACN ones, so that both protocols share one
// clash check.
std::array<DWORD, 3> Widen(const std::array<WORD, 3>& set)
{
    return {{set[0], set[1], set[2]}};
}
}  // namespace

// A proposed output set is held against the input set in use, and ArtNetInUniValid does the
// reverse. The lock keeps that other set from changing during the comparison.
bool Streaming::ArtNetOutUniValid(WORD uni1, WORD uni2, WORD uni3) const
{
    QMutexLocker lock(&mArtNetMutex);
    return UniversesValid({{uni1, uni2, uni3}}, Widen(mArtNetInUni), IsArtNetInActive(), cWholeValue);
}

bool Streaming::ArtNetInUniValid(WORD uni1, WORD uni2, WORD uni3) const
{
    QMutexLocker lock(&mArtNetMutex);
    return UniversesValid({{uni1, uni2, uni3}}, Widen(mArtNetOutUni), IsArtNetOutActive(), cWholeValue);
}

bool Streaming::SacnOutUniValid(DWORD uni1, DWORD uni2, DWORD uni3) const
{
    QMutexLocker lock(&mSacnMutex);
    return UniversesValid({{uni1, uni2, uni3}}, mSacnInUni, IsSacnInActive(), cUniverseMask);
}

bool Streaming::SacnInUniValid(DWORD uni1, DWORD uni2, DWORD uni3) const
{
    QMutexLocker lock(&mSacnMutex);
    return UniversesValid({{uni1, uni2, uni3}}, mSacnOutUni, IsSacnOutActive(), cUniverseMask);
}

// ---- Setters and toggles (GUI thread): undo commands only ----

void Streaming::SetArtNetOutUni(WORD uni1, WORD uni2, WORD uni3)
{
    // A set that clashes is dropped without a message, and one equal to the present set pushes
    // nothing, so that neither leaves an undo step without effect.
    if (!ArtNetOutUniValid(uni1, uni2, uni3))
        return;
    if (uni1 == GetArtNetOutUni(0) && uni2 == GetArtNetOutUni(1) && uni3 == GetArtNetOutUni(2))
        return;
    UndoMacro macro(Text("Set ArtNet Output universes"));
    gUndoStack.push(new UndoSetArtNetOutUni(this, uni1, uni2, uni3));
}

void Streaming::SetArtNetInUni(WORD uni1, WORD uni2, WORD uni3)
{
    if (!ArtNetInUniValid(uni1, uni2, uni3))
        return;
    if (uni1 == GetArtNetInUni(0) && uni2 == GetArtNetInUni(1) && uni3 == GetArtNetInUni(2))
        return;
    UndoMacro macro(Text("Set ArtNet Input universes"));
    gUndoStack.push(new UndoSetArtNetInUni(this, uni1, uni2, uni3));
}

void Streaming::SetSacnOutUni(DWORD uni1, DWORD uni2, DWORD uni3)
{
    if (!SacnOutUniValid(uni1, uni2, uni3))
        return;
    if (uni1 == GetSacnOutUni(0) && uni2 == GetSacnOutUni(1) && uni3 == GetSacnOutUni(2))
        return;
    UndoMacro macro(Text("Set sACN Output universes"));
    gUndoStack.push(new UndoSetSacnOutUni(this, uni1, uni2, uni3));
}

void Streaming::SetSacnInUni(DWORD uni1, DWORD uni2, DWORD uni3)
{
    if (!SacnInUniValid(uni1, uni2, uni3))
        return;
    // Only the universe numbers are kept, so only they can differ.
    if ((uni1 & cUniverseMask) == GetSacnInUni(0) && (uni2 & cUniverseMask) == GetSacnInUni(1) &&
        (uni3 & cUniverseMask) == GetSacnInUni(2))
        return;
    UndoMacro macro(Text("Set sACN Input universes"));
    gUndoStack.push(new UndoSetSacnInUni(this, uni1, uni2, uni3));
}

void Streaming::ToggleArtNetOut()
{
    if (ArtNetOutEnabled())
        gUndoStack.push(new UndoStopArtNetOut(this));
    else
        gUndoStack.push(new UndoStartArtNetOut(this));
}

void Streaming::ToggleSacnOut()
{
    if (IsSacnOutActive())
        gUndoStack.push(new UndoStopSacnOut(this));
    else
        gUndoStack.push(new UndoStartSacnOut(this));
}

// Art-Net input, sACN input and the DMX override exclude each other. Starting one stops whichever
// of the others runs, inside one macro, so a single undo brings back the former state.
void Streaming::ToggleArtNetIn()
{
    if (IsArtNetInActive()) {
        gUndoStack.push(new UndoStopArtNetIn(this));
        return;
    }
    UndoMacro macro(Text("Start ArtNet Input"));
    // The call takes the stop branch of ToggleSacnIn, which returns before it would look at
    // Art-Net, so the two toggles do not call each other in a circle.
    if (IsSacnInActive())
        ToggleSacnIn();
    if (DmxOverride())
        SetDmxOverride(false);
    gUndoStack.push(new UndoStartArtNetIn(this));
}

void Streaming::ToggleSacnIn()
{
    if (IsSacnInActive()) {
        gUndoStack.push(new UndoStopSacnIn(this));
        return;
    }
    UndoMacro macro(Text("Start sACN Input"));
    if (IsArtNetInActive())
        ToggleArtNetIn();
    if (DmxOverride())
        SetDmxOverride(false);
    gUndoStack.push(new UndoStartSacnIn(this));
}

// Switching the override either way stops a running input first. The inner block ends the macro
// before ConfigChanged goes out, so receivers find the undo step complete.
void Streaming::SetDmxOverride(bool enable)
{
    {
        UndoMacro macro(Text("DMX Override ") + (enable ? Text("start") : Text("stop")));
        if (IsArtNetInActive())
            ToggleArtNetIn();
        if (IsSacnInActive())
            ToggleSacnIn();
        gUndoStack.push(new UndoDmxOverride(this, enable));
    }
    emit ConfigChanged();
}

// ---- Show file (GUI thread) ----

void Streaming::Load(QSettings& settings)
{
    settings.beginGroup(QStringLiteral("Network"));
    {
        QMutexLocker lock(&mArtNetMutex);
        // Without saved values the outputs are 0, 1, 2 and the inputs 10, 11, 12, so a show
        // without network settings starts free of clashes.
        for (int i = 0; i < 3; ++i)
            mArtNetOutUni[size_t(i)] = WORD(settings.value(QLatin1String(cArtNetOutKeys[i]), i).toUInt());
        for (int i = 0; i < 3; ++i)
            mArtNetInUni[size_t(i)] = WORD(settings.value(QLatin1String(cArtNetInKeys[i]), 10 + i).toUInt());
    }
    // The key ArtNet counts only where ArtNetOut is absent. Save writes ArtNetOut alone.
    bool artNetOut = settings.value(QStringLiteral("ArtNet"), false).toBool();
    if (settings.contains(QStringLiteral("ArtNetOut")))
        artNetOut = settings.value(QStringLiteral("ArtNetOut"), false).toBool();
    // Set ahead of the line it speaks of. OnLoaded reads the flag as a wish and opens or closes
    // the line accordingly.
    mArtNetOutEnabled = artNetOut;
    mArtNetInEnabled = settings.value(QStringLiteral("ArtNetIn"), false).toBool();
    {
        QMutexLocker lock(&mSacnMutex);
        for (int i = 0; i < 3; ++i) {
            // The defaults are priority 100 (0x64) with universes 1, 2 and 3. A stored 0x64000000
            // has universe 0 and becomes 0x64000001, its priority unchanged.
            DWORD value = settings.value(QLatin1String(cSacnOutKeys[i]), 0x64000001u + DWORD(i)).toUInt();
            if ((value & cUniverseMask) == 0)
                ++value;  // universe 0 does not exist in sACN
            mSacnOutUni[size_t(i)] = value;
        }
        // Inputs keep the universe number without priority: the default 0x6400000A is stored as
        // 10. SetSacnInUni and SacnInIndex compare against such bare numbers.
        for (int i = 0; i < 3; ++i)
            mSacnInUni[size_t(i)] =
                settings.value(QLatin1String(cSacnInKeys[i]), 0x6400000Au + DWORD(i)).toUInt() & cUniverseMask;
    }
    bool sacnOut = settings.value(QStringLiteral("sACN"), false).toBool();
    if (settings.contains(QStringLiteral("sACNOut")))
        sacnOut = settings.value(QStringLiteral("sACNOut"), false).toBool();
    mSacnOutEnabled = sacnOut;
    mSacnInEnabled = settings.value(QStringLiteral("sACNIn"), false).toBool();
    // Runs the command's redo directly on a temporary, so the override takes the loaded state
    // without an entry on the undo stack.
    UndoDmxOverride(this, settings.value(QStringLiteral("DmxOverrideEnable"), false).toBool()).redo();
    settings.endGroup();
    // Lets Restart go through; until now it only rearmed its timer.
    mLoaded = true;
    // The flags now say what the show wants; the lines of the previous show
    // are still open until the engine thread has brought them in line.
    emit Loaded();
}

// Writes the keys Load reads. The universe sets are copied out under their mutexes, one protocol
// after the other, as plain integers.
void Streaming::Save(ShowWriter& settings) const
{
    settings.beginGroup(QStringLiteral("Network"));
    {
        QMutexLocker lock(&mArtNetMutex);
        for (int i = 0; i < 3; ++i)
            settings.setValue(QLatin1String(cArtNetOutKeys[i]), int(mArtNetOutUni[size_t(i)]));
        for (int i = 0; i < 3; ++i)
            settings.setValue(QLatin1String(cArtNetInKeys[i]), int(mArtNetInUni[size_t(i)]));
    }
    {
        QMutexLocker lock(&mSacnMutex);
        for (int i = 0; i < 3; ++i)
            settings.setValue(QLatin1String(cSacnOutKeys[i]), uint(mSacnOutUni[size_t(i)]));
        for (int i = 0; i < 3; ++i)
            settings.setValue(QLatin1String(cSacnInKeys[i]), uint(mSacnInUni[size_t(i)]));
    }
    settings.setValue(QStringLiteral("ArtNetOut"), IsArtNetOutActive());
    settings.setValue(QStringLiteral("ArtNetIn"), IsArtNetInActive());
    settings.setValue(QStringLiteral("sACNOut"), IsSacnOutActive());
    settings.setValue(QStringLiteral("sACNIn"), IsSacnInActive());
    settings.setValue(QStringLiteral("DmxOverrideEnable"), DmxOverride());
    settings.endGroup();
}

// ---- Engine thread ----

void Streaming::Restart()
{
    // Before the first show is loaded the flags say nothing yet, so the restart is put off and
    // tried again every cRestartRetryMs until Load has run.
    if (!mLoaded) {
        // Timer and connection are made once and used again. A new connection per attempt would
        // run Restart several times for one timeout.
        if (!mRestartTimer) {
            mRestartTimer = mIo->CreateTimer(this);
            connect(mRestartTimer, &IntervalTimer::timeout, this, [this]() {
                // Stopped before Restart is called, since Restart starts the timer again while no
                // show is loaded. In the reverse order that new start would be cancelled.
                mRestartTimer->Stop();
                Restart();
            });
        }
        mRestartTimer->Start(cRestartRetryMs);
        return;
    }
    LogMsg(QStringLiteral("[Streaming] Restart"));
    RestartArtNet();
    RestartSACN();
}

// Copies both flags first, because the stop slots clear them and may run within the emit. Both
// directions stop before either starts, so both are opened afresh on the host's present address,
// the output first.
void Streaming::RestartArtNet()
{
    const bool output = mArtNetOutEnabled;
    const bool input = mArtNetInEnabled;
    if (output)
        emit StopArtNetOut();
    if (input)
        emit StopArtNetIn();
    if (output)
        emit StartArtNetOut();
    if (input)
        emit StartArtNetIn();
}

void Streaming::RestartSACN()
{
    const bool output = mSacnOutEnabled;
    const bool input = mSacnInEnabled;
    if (output)
        emit StopSACNOut();
    if (input)
        emit StopSACNIn();
    if (output)
        emit StartSACNOut();
    if (input)
        emit StartSACNIn();
}

void Streaming::OnSetPanicMode(bool enableOrDisable)
{
    // A repeated request is ignored, since it would start the fade over from its beginning.
    if (enableOrDisable == mPanicMode)
        return;
    LogMsg(QStringLiteral("[Streaming] %1 panic mode.")
               .arg(enableOrDisable ? QStringLiteral("Enabling") : QStringLiteral("Disabling")));
    mPanicMode = enableOrDisable;
    mPanicFade = cPanicFadeTicks;
}

// Gives the frame to send and moves the panic fade on by one step, so it may be called only once
// per tick. After the fade the result is the plain snapshot in panic mode and the untouched final
// frame otherwise.
QByteArray Streaming::NetworkFrame()
{
    QByteArray frame = mHost->FinalFrame();
    const quint8 left = mPanicFade;
    if (left != 0) {
        mPanicFade = quint8(left - 1);
        // The share of the side being left falls by 0.04 a tick and is 0 at left = 1, so the last
        // step lands on the target. At left = 11 it is 0.4: with frame 201 and snapshot 100,
        // entering panic gives 80.4 + 60 = 140, leaving it 120.6 + 40 = 160, fractions cut off.
        const float share = float(left - 1) * 0.04f;
        const QByteArray snapshot = mHost->PanicSnapshot();
        // The two may differ in length, and an empty snapshot is possible. Slots beyond the
        // shorter one keep the frame's value during the fade.
        const int count = qMin(frame.size(), snapshot.size());
        for (int i = 0; i < count; ++i) {
            // Through quint8, because char may be signed: a slot at 200 would otherwise read as
            // -56.
            const float f = quint8(frame[i]);
            const float p = quint8(snapshot[i]);
            const float mixed = mPanicMode ? share * f + (1.0f - share) * p : (1.0f - share) * f + share * p;
            frame[i] = char(int(mixed) & 0xFF);
        }
    } else if (mPanicMode) {
        frame = mHost->PanicSnapshot();
    }
    return frame;
}

void Streaming::OnRtTick()
{
    // With both outputs off NetworkFrame is not called, so a panic fade stands still until one of
    // them is on.
    if (!IsSacnOutActive() && !IsArtNetOutActive())
        return;
    // Taken once for both protocols, so that they send the same values and the fade advances by
    // one step, not two.
    const QByteArray frame = NetworkFrame();
    const bool wing1 = mHost->IsWingConnected(0);
    const bool wing2 = mHost->IsWingConnected(1);
    // A wing's universe goes out only if the wing is connected and the frame reaches past the
    // universes before it. Its view may be shorter than cUniverseSlots when the frame ends inside
    // it.
    const bool second = frame.size() > cUniverseSlots && wing1;
    const bool third = frame.size() > 2 * cUniverseSlots && wing2;
    // Views into the frame, which outlives the sends: the codecs copy what
    // they send into their packets.
    const auto universe = [&frame](int index) {
        const int first = index * cUniverseSlots;
        return QByteArray::fromRawData(frame.constData() + first, qMin(cUniverseSlots, frame.size() - first));
    };

    // All universes of a protocol leave in one system call.
    T_UniverseOut out[3];
    const auto collect = [&](const auto& u) {
        int count = 0;
        // Universe 1 goes out whatever is connected. A later entry equal to an earlier one is left
        // out; otherwise two different blocks of slots would take turns on one universe.
        out[count++] = {quint32(u[0]), universe(0)};
        if (second && u[1] != u[0])
            out[count++] = {quint32(u[1]), universe(1)};
        if (third && u[2] != u[0] && u[2] != u[1])
            out[count++] = {quint32(u[2]), universe(2)};
        return count;
    };
    if (IsArtNetOutActive() && mArtNet) {
        // Held until the plugin has taken the universes, since Load may replace the set from the
        // GUI thread.
        QMutexLocker lock(&mArtNetMutex);
        // The line is -1 while the output is wanted but could not be opened. The mask would turn
        // that into 255, a line number like others.
        if (mArtNetOutLine >= 0)
            mArtNet->writeUniverses(uint(mArtNetOutLine) & 0xFF, out, collect(mArtNetOutUni));
    }
    if (IsSacnOutActive() && mSacn) {
        QMutexLocker lock(&mSacnMutex);
        mSacn->writeUniverses(uint(mSacnOutLine), out, collect(mSacnOutUni));
    }
}

// ---- Art-Net directions ----

void Streaming::OnStartArtNetOut()
{
    QMutexLocker lock(&mArtNetMutex);
    StartArtNetOutLocked();
}

// The Locked methods expect the caller to hold the protocol's mutex. That lets OnArtNetOutUni and
// ApplyArtNetLocked stop, change and start within one lock. A clash leaves the output off.
void Streaming::StartArtNetOutLocked()
{
    if (IsArtNetOutActive() || !mArtNet)
        return;
    if (!UniversesValid(Widen(mArtNetOutUni), Widen(mArtNetInUni), IsArtNetInActive(), cWholeValue))
        return;
    const QString text = mHost->ConsoleAddress();
    const QHostAddress address(text);
    mArtNetOutLine = mArtNet->openOutput(address);
    // Set even when no line was opened: the output stays wanted, OnRtTick sends nothing, and
    // RestartArtNet tries again.
    mArtNetOutEnabled = true;
    if (mArtNetOutLine >= 0) {
        mArtNetFailed = false;
        LogMsg(QStringLiteral("[ArtNet] Started output."));
    } else {
        // Only the first failure in a row is logged, so repeated restarts do not fill the log; a
        // missing address is not logged at all. Input and output share mArtNetFailed, so an input
        // that opens clears it too.
        if (!mArtNetFailed && !address.isNull())
            LogMsg(QStringLiteral("[ArtNet] Unable to open output on ") + text);
        mArtNetFailed = true;
    }
    emit ConfigChanged();
}

void Streaming::OnStopArtNetOut()
{
    QMutexLocker lock(&mArtNetMutex);
    StopArtNetOutLocked();
}

void Streaming::StopArtNetOutLocked()
{
    // Tests the flag and not the line, so that an output whose line failed to open can be switched
    // off as well.
    if (!mArtNetOutEnabled)
        return;
    if (mArtNetOutLine != -1 && mArtNet)
        mArtNet->closeOutput(uint(mArtNetOutLine));
    mArtNetOutLine = -1;
    mArtNetOutEnabled = false;
    mArtNetFailed = false;
    emit ConfigChanged();
}

// A running output is stopped and started around the change, so the new set goes through the clash
// check again. If it clashes with the active input, the output stays off.
void Streaming::OnArtNetOutUni(WORD uni1, WORD uni2, WORD uni3)
{
    QMutexLocker lock(&mArtNetMutex);
    const bool active = IsArtNetOutActive();
    if (active)
        StopArtNetOutLocked();
    mArtNetOutUni = {{uni1, uni2, uni3}};
    if (active)
        StartArtNetOutLocked();
}

void Streaming::OnStartArtNetIn()
{
    QMutexLocker lock(&mArtNetMutex);
    StartArtNetInLocked();
}

// Unlike the output, a refused input leaves its reason in mArtNetInRefusal, where the GUI can
// fetch it. The text is cleared as soon as a start passes the check.
void Streaming::StartArtNetInLocked()
{
    if (IsArtNetInActive() || !mArtNet)
        return;
    const T_UniverseClash clash =
        FindClash(Widen(mArtNetInUni), Widen(mArtNetOutUni), IsArtNetOutActive(), cWholeValue);
    if (clash.universe != 0) {
        RefuseInput(mArtNetInRefusal, QStringLiteral("ArtNet"), clash);
        return;
    }
    mArtNetInRefusal.clear();
    mArtNetInLine = mArtNet->openInput(QHostAddress(mHost->ConsoleAddress()));
    mArtNetInEnabled = true;
    if (mArtNetInLine < 0) {
        LogMsg(QStringLiteral("[ArtNet] Unable to start input."));
        mArtNetFailed = true;
    } else {
        // The universes of all three places are asked for, whether or not their wings are
        // connected.
        for (WORD universe : mArtNetInUni)
            mArtNet->addInputUniverse(uint(mArtNetInLine), universe);
        mArtNetFailed = false;
        LogMsg(QStringLiteral("[ArtNet] Started input."));
    }
    emit ConfigChanged();
}

void Streaming::OnStopArtNetIn()
{
    QMutexLocker lock(&mArtNetMutex);
    StopArtNetInLocked();
}

void Streaming::StopArtNetInLocked()
{
    if (!mArtNetInEnabled)
        return;
    if (mArtNetInLine >= 0 && mArtNet)
        mArtNet->closeInput(uint(mArtNetInLine));
    mArtNetInLine = -1;
    mArtNetInEnabled = false;
    LogMsg(QStringLiteral("[ArtNet] Stopped input."));
    emit ConfigChanged();
}

void Streaming::OnArtNetInUni(WORD uni1, WORD uni2, WORD uni3)
{
    QMutexLocker lock(&mArtNetMutex);
    const bool active = IsArtNetInActive();
    if (active)
        StopArtNetInLocked();
    mArtNetInUni = {{uni1, uni2, uni3}};
    // The old reason spoke of the former universes. If the new ones clash too, the start below
    // writes a fresh one.
    mArtNetInRefusal.clear();
    if (active)
        StartArtNetInLocked();
}

void Streaming::OnArtNetInData(quint16 universe, QByteArray data)
{
    // A line closes in the engine thread a moment after its direction was
    // switched off (a show load): what still arrives on it is not let in.
    if (!IsArtNetInActive())
        return;
    int index = -1;
    {
        // Locked for the search only; the host is called without the mutex. With inputs 10, 11, 12
        // a packet of universe 11 gets index 1, and if two places hold the same number the lower
        // one receives the data.
        QMutexLocker lock(&mArtNetMutex);
        for (int i = 0; i < 3 && index < 0; ++i) {
            if (mArtNetInUni[size_t(i)] == universe)
                index = i;
        }
    }
    if (index >= 0)
        mHost->SetArtNetData(index, data);
}

// ---- sACN directions ----

void Streaming::OnStartSACNOut()
{
    QMutexLocker lock(&mSacnMutex);
    StartSacnOutLocked();
}

void Streaming::StartSacnOutLocked()
{
    if (IsSacnOutActive() || !mSacn)
        return;
    if (!UniversesValid(mSacnOutUni, mSacnInUni, IsSacnInActive(), cUniverseMask))
        return;
    const QHostAddress address(mHost->ConsoleAddress());
    mSacnOutLine = mSacn->openOutput(address);
    mSacnOutEnabled = true;
    if (mSacnOutLine >= 0) {
        mSacnFailed = false;
    } else {
        if (!mSacnFailed && !address.isNull())
            LogMsg(QStringLiteral("[sACN] Unable to open output."));
        mSacnFailed = true;
    }
    emit ConfigChanged();
}

void Streaming::OnStopSACNOut()
{
    QMutexLocker lock(&mSacnMutex);
    StopSacnOutLocked();
}

void Streaming::StopSacnOutLocked()
{
    if (!mSacnOutEnabled)
        return;
    if (mSacnOutLine != -1 && mSacn)
        mSacn->closeOutput(uint(mSacnOutLine));
    mSacnOutLine = -1;
    mSacnOutEnabled = false;
    mSacnFailed = false;
    emit ConfigChanged();
}

void Streaming::OnSACNOutUni(DWORD uni1, DWORD uni2, DWORD uni3)
{
    QMutexLocker lock(&mSacnMutex);
    const bool active = IsSacnOutActive();
    if (active)
        StopSacnOutLocked();
    // The whole words are kept, priority included, because OnRtTick hands them to the plugin as
    // they are.
    mSacnOutUni = {{uni1, uni2, uni3}};
    if (active)
        StartSacnOutLocked();
}

void Streaming::OnStartSACNIn()
{
    QMutexLocker lock(&mSacnMutex);
    StartSacnInLocked();
}

void Streaming::StartSacnInLocked()
{
    if (IsSacnInActive() || !mSacn)
        return;
    // Compared on the low 16 bits, so an output 0x6400000A bars an input on universe 10 whatever
    // its priority.
    const T_UniverseClash clash = FindClash(mSacnInUni, mSacnOutUni, IsSacnOutActive(), cUniverseMask);
    if (clash.universe != 0) {
        RefuseInput(mSacnInRefusal, QStringLiteral("sACN"), clash);
        return;
    }
    mSacnInRefusal.clear();
    mSacnInLine = mSacn->openInput(QHostAddress(mHost->ConsoleAddress()));
    mSacnInEnabled = true;
    if (mSacnInLine < 0) {
        LogMsg(QStringLiteral("[sACN] Unable to start input."));
        mSacnFailed = true;
    } else {
        for (DWORD universe : mSacnInUni)
            mSacn->addInputUniverse(uint(mSacnInLine), quint16(universe & cUniverseMask));
        mSacnFailed = false;
        LogMsg(QStringLiteral("[sACN] Started input."));
    }
    emit ConfigChanged();
}

void Streaming::OnStopSACNIn()
{
    QMutexLocker lock(&mSacnMutex);
    StopSacnInLocked();
}

void Streaming::StopSacnInLocked()
{
    if (!IsSacnInActive())
        return;
    if (mSacnInLine >= 0 && mSacn)
        mSacn->closeInput(uint(mSacnInLine));
    mSacnInLine = -1;
    mSacnInEnabled = false;
    LogMsg(QStringLiteral("[sACN] Stopped input."));
    emit ConfigChanged();
}

void Streaming::OnSACNInUni(DWORD uni1, DWORD uni2, DWORD uni3)
{
    QMutexLocker lock(&mSacnMutex);
    const bool active = IsSacnInActive();
    if (active)
        StopSacnInLocked();
    mSacnInUni = {{uni1 & cUniverseMask, uni2 & cUniverseMask, uni3 & cUniverseMask}};
    mSacnInRefusal.clear();
    if (active)
        StartSacnInLocked();
}

void Streaming::OnSACNInData(uint universe, const QByteArray& data, uchar priority)
{
    // The node has chosen among the sources by their priority already.
    Q_UNUSED(priority)
    const int index = SacnInIndex(universe);
    if (index >= 0)
        mHost->SetSacnData(index, data);
}

void Streaming::OnSACNInLeft(uint universe)
{
    const int index = SacnInIndex(universe);
    if (index >= 0) {
        LogMsg(QStringLiteral("[sACN] Universe %1: its sources ended their streams.").arg(universe));
        mHost->EndSacnData(index);
    }
}

// Gives -1 both when the input is off and when no place holds the universe, and both callers then
// drop the event. The mutex is released on return, so they call the host without it.
int Streaming::SacnInIndex(uint universe) const
{
    if (!IsSacnInActive())
        return -1;
    QMutexLocker lock(&mSacnMutex);
    for (int i = 0; i < 3; ++i) {
        if (mSacnInUni[size_t(i)] == universe)
            return i;
    }
    return -1;
}

// ---- Show load ----

void Streaming::OnLoaded()
{
    // Copied before the Apply calls, which clear the flags and set them again as lines open. Each
    // protocol is then handled under its own mutex, one after the other.
    const bool artNetOut = mArtNetOutEnabled;
    const bool artNetIn = mArtNetInEnabled;
    const bool sacnOut = mSacnOutEnabled;
    const bool sacnIn = mSacnInEnabled;
    {
        QMutexLocker lock(&mArtNetMutex);
        ApplyArtNetLocked(artNetOut, artNetIn);
    }
    {
        QMutexLocker lock(&mSacnMutex);
        ApplySacnLocked(sacnOut, sacnIn);
    }
    emit ConfigChanged();
}

// An output that stays on keeps its line, so that the network carries the
// frame through a load without a gap; an input is opened again, on the
// loaded universes.
void Streaming::ApplyArtNetLocked(bool output, bool input)
{
    if (!mArtNet)
        return;
    mArtNetInRefusal.clear();
    if (mArtNetInLine >= 0)
        mArtNet->closeInput(uint(mArtNetInLine));
    mArtNetInLine = -1;
    // Load may have set this already. Left on, it would make StartArtNetInLocked take the input
    // for running and open nothing; it would also count as an active input when the output is
    // checked.
    mArtNetInEnabled = false;
    // A kept line needs no word of the new universes: OnRtTick reads the set anew on every tick.
    const bool keepOutput = output && mArtNetOutLine >= 0;
    if (!keepOutput) {
        if (mArtNetOutLine >= 0)
            mArtNet->closeOutput(uint(mArtNetOutLine));
        mArtNetOutLine = -1;
        mArtNetOutEnabled = false;
        mArtNetFailed = false;
        if (output)
            StartArtNetOutLocked();
    }
    // Started last, so that its clash check sees the output as it now stands. Where the loaded
    // output and input overlap, the output runs and the input is refused.
    if (input)
        StartArtNetInLocked();
}

// Follows the same order as ApplyArtNetLocked: input closed, output kept or reopened, input
// started. An output that is wanted but has no line gets a new attempt, and clearing mSacnFailed
// lets a failure be logged again.
void Streaming::ApplySacnLocked(bool output, bool input)
{
    if (!mSacn)
        return;
    mSacnInRefusal.clear();
    if (mSacnInLine >= 0)
        mSacn->closeInput(uint(mSacnInLine));
    mSacnInLine = -1;
    mSacnInEnabled = false;
    const bool keepOutput = output && mSacnOutLine >= 0;
    if (!keepOutput) {
        if (mSacnOutLine >= 0)
            mSacn->closeOutput(uint(mSacnOutLine));
        mSacnOutLine = -1;
        mSacnOutEnabled = false;
        mSacnFailed = false;
        if (output)
            StartSacnOutLocked();
    }
    if (input)
        StartSacnInLocked();
}
