#include "OrvDevice.h"

#include "DmxFrameSource.h"
#include "HwApi.h"
#include "LinkProfile.h"
#include "LogMsg.h"
#include "Platform.h"
#include "WingCtrl.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace LinkProtocol;

namespace
{
// What woke a wait on the wait set.
enum E_WaitTag : quint32
{
    eWaitPort = 0,
    eWaitWake = 1,
    eWaitFrame = 2,
    eWaitTags = 3
};

bool IsRxCommand(BYTE command)
{
    return command == BYTE(cCmdSurface) || command == BYTE(cCmdTouch) || command == BYTE(cCmdSniff) ||
           command == BYTE(cCmdStatus) || command == BYTE(cCmdInfo);
}

bool IsWing(E_DeviceType type)
{
    return type == eWing1 || type == eWing2;
}

QString Hex(quint32 value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

QString CanonicalPort(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// The first port of the board's type, and the product id it was listed with.
QString FindPort(E_DeviceType type, quint16* productId)
{
    // One search at a time across the three device threads.
    static QMutex sSearchMutex;
    QMutexLocker lock(&sSearchMutex);

    Platform& platform = Platform::Get();
    if (type == eSurface) {
        const QStringList ports = platform.FindSerialPorts(cVendorId, cProductSurface);
        if (ports.isEmpty())
            return QString();
        *productId = cProductSurface;
        return ports.first();
    }

    const OrvDevice* other = WingCtrl::GetInstance()->GetWing(type == eWing1 ? WingCtrl::eWingSlot2 : WingCtrl::eWingSlot1);
    const QString otherPath = other ? CanonicalPort(other->mPort.Path()) : QString();
    for (const quint16 product : {cProductWingOld, cProductWing}) {
        const QStringList ports = platform.FindSerialPorts(cVendorId, product);
        for (const QString& port : ports) {
            if (!otherPath.isEmpty() && CanonicalPort(port) == otherPath)
                continue;
            *productId = product;
            return port;
        }
    }
    return QString();
}
}

QString FindOrvDevice(E_DeviceType type)
{
    quint16 productId = 0;
    return FindPort(type, &productId);
}

const OrvDevice::T_Profile* OrvDevice::ProfileOf(E_DeviceType type)
{
    static const T_Profile sProfiles[] = {
        {eSurface, ButtonMapSurface, FaderMapSurface, LedMapSurface, 0, "Tessra Surface"},
        {eWing1, ButtonMapWing1, FaderMapWing1, LedMapWing1, 512, "Tessra Wing 1"},
        {eWing2, ButtonMapWing2, FaderMapWing2, LedMapWing2, 1024, "Tessra Wing 2"},
    };
    return &sProfiles[type];
}

OrvDevice::OrvDevice(E_DeviceType type)
{
    mClock.start();
    // A frame waiting for a slow board's room gives way to a stop or a
    // suspend, which want the port free soon.
    mPort.SetWriteGiveUp([this] { return mStop.load() || mSuspended.load(); });
    Q_ASSERT_X(type >= eSurface && type <= eWing2, "src/hw/OrvDevice", "unknown device type");
    if (IsWing(type)) {
        mProfile = ProfileOf(eWing1);
        SetWingType(type);
        mWingAccepted = false;
    } else {
        // A surface, and the fallback for a type that cannot be.
        mProfile = ProfileOf(eSurface);
        setObjectName(Name());
        mWingAccepted = true;
    }
}

OrvDevice::~OrvDevice()
{
    Stop();
}

void OrvDevice::SetWingType(E_DeviceType type)
{
    if (!IsWing(type))
        return;
    mProfile = ProfileOf(type);
    setObjectName(Name());
}

bool OrvDevice::InOwnerThread() const
{
    return !isRunning() || QThread::currentThread() == this;
}

void OrvDevice::ClosePort()
{
    QMutexLocker lock(&mPortMutex);
    mPort.Close();
}

bool OrvDevice::IdleWait(qint64 ms)
{
    if (ms != cUntilWoken && ms <= 0)
        return false;
    SerialPortTable& ports = Platform::Get().SerialPorts();
    const quint64 seen = mPortsSeen;
    mPortsSeen = ports.Wait(seen, ms, [this] { return mWakeRequested || mStop; });
    const bool woken = mPortsSeen != seen || mWakeRequested.exchange(false);
    return woken;
}

void OrvDevice::Wake()
{
    mWakeRequested = true;
    mPortWake.Wake();
    // Only a running loop waits; a device stopped at exit must not reach
    // for a platform that may already be gone.
    if (isRunning())
        Platform::Get().SerialPorts().Interrupt();
}

bool OrvDevice::BoardListed() const
{
    Platform& platform = Platform::Get();
    if (DeviceType() == eSurface)
        return !platform.FindSerialPorts(cVendorId, cProductSurface).isEmpty();
    return !platform.FindSerialPorts(cVendorId, cProductWingOld).isEmpty() ||
           !platform.FindSerialPorts(cVendorId, cProductWing).isEmpty();
}

qint64 OrvDevice::NextSearchWait() const
{
    // With no board of this kind listed, only a change of the table can
    // change what a search finds: the thread sleeps until then. A board
    // that is listed but cannot be opened (busy, held by the other wing
    // object, a second wing waiting for the first) is tried again after the
    // interval.
    return BoardListed() ? cConnectIntervalMs : cUntilWoken;
}

void OrvDevice::run()
{
    setPriority(QThread::HighestPriority);
    QElapsedTimer clock;
    clock.start();
    qint64 nextAttempt = 0;  // the first attempt comes on the first turn

    while (!mStop) {
        if (mSuspended) {
            if (mConnected)
                Disconnect();
            ReportStatus(!FindOrvDevice(DeviceType()).isEmpty());
            mSuspendSeen = true;
            IdleWait(NextSearchWait());
            continue;
        }
        if (mPort.IsOpen()) {
            if (mWaitSet == -1)
                OpenWaitSet();
            Write();
            Read();
            nextAttempt = clock.elapsed() + cConnectIntervalMs;
            if (mPort.IsOpen())
                PortWait();
            continue;
        }
        CloseWaitSet();
        if (mConnected) {
            // The port was closed under the connection by a read or write error.
            Disconnect();
            continue;
        }
        const qint64 now = clock.elapsed();
        if (nextAttempt != cUntilWoken && now >= nextAttempt) {
            if (mAutoConnect || mConnectRequest)
                mConnected = Connect();
            ReportStatus(!FindOrvDevice(DeviceType()).isEmpty());
            const qint64 wait = NextSearchWait();
            nextAttempt = wait == cUntilWoken ? cUntilWoken : now + wait;
        }
        if (mPort.IsOpen())
            continue;
        // A board plugged in (or a resume, or a connection request) is tried
        // at once, not at the next interval.
        if (IdleWait(nextAttempt == cUntilWoken ? cUntilWoken : nextAttempt - clock.elapsed()))
            nextAttempt = clock.elapsed();
    }
    CloseWaitSet();
    ClosePort();
}

void OrvDevice::OpenWaitSet()
{
    mWaitSet = ::epoll_create1(EPOLL_CLOEXEC);
    if (mWaitSet == -1)
        return;
    const auto add = [this](int fd, quint32 events, quint32 tag) {
        epoll_event event{};
        event.events = events;
        event.data.u32 = tag;
        return fd != -1 && ::epoll_ctl(mWaitSet, EPOLL_CTL_ADD, fd, &event) == 0;
    };
    add(mPort.mFd.load(), EPOLLIN, eWaitPort);
    add(mPortWake.Fd(), EPOLLIN, eWaitWake);
    // Edge-triggered and never read: every frame wakes each listening loop
    // once, and no loop takes a wake from another.
    const int bell = DmxFrameSource::Listen();
    mListening = add(bell, EPOLLIN | EPOLLET, eWaitFrame);
    if (!mListening && bell != -1)
        DmxFrameSource::Unlisten();
}

void OrvDevice::CloseWaitSet()
{
    if (mListening)
        DmxFrameSource::Unlisten();
    mListening = false;
    if (mWaitSet != -1)
        ::close(mWaitSet);
    mWaitSet = -1;
}

qint64 OrvDevice::NextPortDue() const
{
    // Without ticks to wake it (the test program), or without the frame
    // source's bell or a wake of its own, the loop looks on every turn.
    if (LinkProfile::cDmxEveryTurn || !mListening || mPortWake.Fd() == -1)
        return cTurnMs;
    qint64 due = mHeardAt + mSilenceMs;
    if (!mIdentified || mLedsDirty)
        due = std::min(due, mHousekeepingAt);
    return std::max<qint64>(0, due - mClock.elapsed());
}

void OrvDevice::PortWait()
{
    const qint64 due = NextPortDue();
    bool hungUp = false;
    if (mWaitSet == -1) {
        pollfd fds[2] = {{mPort.mFd.load(), POLLIN, 0}, {mPortWake.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, mPortWake.Fd() == -1 ? 1 : 2, int(due));
        if (ready > 0 && (fds[1].revents & POLLIN))
            mPortWake.Drain();
        hungUp = ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL));
    } else {
        epoll_event events[eWaitTags];
        const int ready = ::epoll_wait(mWaitSet, events, eWaitTags, int(due));
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.u32 == eWaitWake)
                mPortWake.Drain();
            else if (events[i].data.u32 == eWaitPort)
                hungUp = hungUp || (events[i].events & (EPOLLHUP | EPOLLERR));
        }
    }
    // A port that reports a hang-up or an error stays readable without
    // bytes to read: the loop keeps its turn until the read or the silence
    // ends the connection.
    if (hungUp)
        QThread::msleep(cTurnMs);
}

bool OrvDevice::Connect()
{
    if (mPort.IsOpen())
        return true;

    const E_DeviceType type = DeviceType();
    if (type == eWing2) {
        // The second wing object waits until the first wing is identified, so
        // that the two never race for the same board.
        const OrvDevice* first = WingCtrl::GetInstance()->GetWing(WingCtrl::eWingSlot1);
        if (first == nullptr || !first->mPort.IsOpen() || !first->mIdentified)
            return false;
    }

    QMutexLocker lock(&mConnectMutex);
    quint16 productId = 0;
    QString path = FindPort(type, &productId);
    if (!path.isEmpty()) {
        if (LinkProfile::cResolveWingPorts && IsWing(type)) {
            const QFileInfo info(path);
            if (info.isSymLink())
                path = info.symLinkTarget();
            // An older wing takes no LED or backlight messages, not even
            // before its info message arrives.
            if (productId == cProductWingOld)
                mProductId = cProductWingOld;
        }
        bool opened;
        {
            QMutexLocker portLock(&mPortMutex);
            opened = mPort.Open(path);
        }
        if (opened) {
            {
                QMutexLocker ledLock(&mLedMutex);
                std::memset(mLedImage, 0, sizeof mLedImage);
            }
            mConnectRequest = false;
            // A silent board must be noticed after the full interval on every
            // connection, not only on the first.
            NoteHeard();
            mHousekeepingAt = mClock.elapsed() + cHousekeepingMs;
            std::srand(unsigned(std::time(nullptr)));
            LogMsg(Name() + QStringLiteral(" successfully opened ") + path);
        }
    }
    ReportStatus(!path.isEmpty());
    return mPort.IsOpen();
}

void OrvDevice::Disconnect()
{
    emit WingConnected(false, mSerialNumber);
    ClosePort();
    mConnected = false;
    // Meant for this connection only.
    DropQueued();
    mIdentified = false;
    mRxHeld = 0;  // a message cut by the disconnect never completes
    {
        QMutexLocker lock(&mRecordMutex);
        mSerialNumber = cNoSerial;
    }
    ReportStatus(!FindOrvDevice(DeviceType()).isEmpty());
    LogMsg(Name() + QStringLiteral(" closed."));
}

void OrvDevice::Suspend()
{
    mSuspendSeen = false;
    mSuspended = true;
    mSniffMode = false;
    if (InOwnerThread()) {
        if (mConnected)
            Disconnect();
        return;
    }
    // The loop closes the port itself on its next turn; wait for that, so
    // that the caller (a firmware update) can rely on the board being free.
    Wake();
    QElapsedTimer waited;
    waited.start();
    while (!mSuspendSeen && isRunning() && waited.elapsed() < 1000)
        QThread::msleep(1);
}

void OrvDevice::Resume()
{
    mSuspended = false;
    Wake();
}

void OrvDevice::Stop()
{
    mStop = true;
    Wake();
    if (isRunning() && QThread::currentThread() != this)
        wait();
    ClosePort();
    mConnected = false;
}

void OrvDevice::RequestConnect()
{
    mConnectRequest = true;
    Wake();
}

void OrvDevice::ReportStatus(bool found)
{
    int status = eStatusNotPresent;
    if (found)
        status = mConnected ? eStatusConnected : eStatusPresent;
    if (mStatus.exchange(status) != status)
        emit ConnectionStatus(status);
}

void OrvDevice::Write()
{
    SendQueued();
    if constexpr (LinkProfile::cDmxEveryTurn) {
        SendDmx();
    } else if (DmxFrameSource* source = DmxFrameSource::Installed()) {
        const quint32 tick = source->TickCount();
        if (tick != mLastTick) {
            mLastTick = tick;
            SendDmx();
        }
    }
    const qint64 now = mClock.elapsed();
    if (now < mHousekeepingAt)
        return;
    mHousekeepingAt = now + cHousekeepingMs;
    if (!mIdentified)
        SendInfoRequest();
    SendLedData();
}

void OrvDevice::SendData(T_HostCommand& message, quint16 length)
{
    if (!mConnected)
        return;
    if (!InOwnerThread()) {
        Queue(message, length);
        return;
    }
    int written;
    quint16 n;
    int total;
    {
        QMutexLocker lock(&mPortMutex);
        message.SetLength(quint16((message.Length() & cLengthMask) + (std::rand() & ~int(cLengthMask))));
        n = RoundedSize(length);
        std::memcpy(mFrame, mEncrypt.Encode(reinterpret_cast<const quint8*>(&message), n), n);

        const int tail = std::rand() % (cMaxTail - cMinTail + 1) + cMinTail;
        for (int i = 0; i < tail; ++i)
            mFrame[n + i] = BYTE(std::rand() % 255);
        const int markerAt = std::rand() % (tail - 4) + 1;
        mFrame[n] = BYTE(markerAt);
        std::memcpy(mFrame + n + markerAt, cFrameMarker, sizeof cFrameMarker);

        total = n + tail;
        written = mPort.Write(mFrame, quint16(total));
    }
    if (written == total)
        return;
    LogMsg("%s failed on write %d:%d - closing port.", mProfile.load()->name, int(n), written);
    Disconnect();
}

void OrvDevice::Queue(const T_HostCommand& message, quint16 length)
{
    {
        QMutexLocker lock(&mQueueMutex);
        auto same = std::find_if(mQueued.begin(), mQueued.end(), [&message](const T_Queued& queued) {
            return queued.message.command == message.command;
        });
        if (same != mQueued.end())
            *same = {message, length};
        else
            mQueued.append({message, length});
    }
    mPortWake.Wake();
}

void OrvDevice::SendQueued()
{
    QList<T_Queued> queued;
    {
        QMutexLocker lock(&mQueueMutex);
        queued.swap(mQueued);
    }
    for (T_Queued& entry : queued)
        SendData(entry.message, entry.length);
}

void OrvDevice::DropQueued()
{
    QMutexLocker lock(&mQueueMutex);
    mQueued.clear();
}

int OrvDevice::QueuedMessages() const
{
    QMutexLocker lock(&mQueueMutex);
    return mQueued.size();
}

void OrvDevice::SendInfoRequest()
{
    T_HostCommand message;
    message.command = BYTE(cCmdInfoRequest);
    message.SetLength(0);
    SendData(message, cHeaderSize);
}

void OrvDevice::SendLedData()
{
    if (!mLedsDirty || mProductId == cProductWingOld)
        return;
    // Cleared before the image is packed: a change made meanwhile sets it
    // again and goes out next time.
    mLedsDirty = false;
    T_HostCommand message;
    message.command = BYTE(cCmdLeds);
    message.SetLength(cLedLength);
    {
        QMutexLocker lock(&mLedMutex);
        for (int slot = 0; slot < 512; ++slot) {
            if (mLedImage[slot])
                message.payload[slot / 8] |= BYTE(1 << (slot % 8));
        }
    }
    SendData(message, cHeaderSize + cLedLength);
}

void OrvDevice::SendDmx()
{
    if (!mConnected || mSniffMode)
        return;
    DmxFrameSource* source = DmxFrameSource::Installed();
    if (source == nullptr)
        return;
    T_HostCommand message;
    message.command = BYTE(cCmdDmx);
    message.SetLength(cDmxLength);
    const QByteArray frame = source->GetDmx();
    const int offset = DmxOffset();
    // A frame cut short of this board's universe sends zeros.
    if (frame.size() > offset + 511)
        std::memcpy(message.payload + 2, frame.constData() + offset, 512);
    SendData(message, cHeaderSize + cDmxLength);
}

void OrvDevice::SetBacklight(BYTE level, bool on)
{
    if (mProductId == cProductWingOld)
        return;
    T_HostCommand message;
    message.command = BYTE(cCmdBacklight);
    message.SetLength(cBacklightLength);
    message.payload[0] = on ? 1 : 0;
    message.payload[1] = level;
    SendData(message, cHeaderSize + cBacklightLength);
}

void OrvDevice::SetSniffMode(bool on)
{
    mSniffMode = on;
    T_HostCommand message;
    message.command = BYTE(cCmdSniffMode);
    message.SetLength(cSniffModeLength);
    message.payload[1] = on ? 1 : 0;
    SendData(message, cHeaderSize + cSniffModeLength);
}

void OrvDevice::Reset(E_ResetMode mode)
{
    T_HostCommand message;
    message.command = BYTE(cCmdReset);
    message.SetLength(cResetLength);
    PutU32(message.payload, quint32(mode));
    SendData(message, cHeaderSize + cResetLength);
}

void OrvDevice::UpdateLeds(const bool leds[cNumLogicalLeds])
{
    const T_LedPair* map = mProfile.load()->ledMap;
    bool changed = false;
    {
        QMutexLocker lock(&mLedMutex);
        for (int pair = 0; pair < cLedMapPairs && map[pair].slot != 0; ++pair) {
            const quint32 led = map[pair].led;
            const quint32 slot = map[pair].slot;
            if (led >= quint32(cNumLogicalLeds) || slot >= sizeof mLedImage)
                continue;
            const BYTE state = leds[led] ? 1 : 0;
            if (mLedImage[slot] != state) {
                mLedImage[slot] = state;
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    mLedsDirty = true;
    // The loop sleeps until something is due; a changed image is.
    mPortWake.Wake();
}

OrvDevice::T_BoardInfo OrvDevice::BoardInfo() const
{
    QMutexLocker lock(&mRecordMutex);
    return T_BoardInfo{mSerialNumber, mHwRevision, mBootVersion, mFwVersion, mProductId};
}

OrvDevice::T_BoardStatus OrvDevice::BoardStatus() const
{
    QMutexLocker lock(&mRecordMutex);
    return T_BoardStatus{mVolt12, mVolt5, mRunTime};
}

QByteArray OrvDevice::LedImage() const
{
    QMutexLocker lock(&mLedMutex);
    return QByteArray(reinterpret_cast<const char*>(mLedImage), sizeof mLedImage);
}

void OrvDevice::ResetSurfaceData()
{
    BYTE message[cSurfaceMessage16Size];
    PutIdleSurface16(message);
    ProcSurfacePacket(message, true);
}

void OrvDevice::Read()
{
    if (!mConnected)
        return;
    int got;
    for (;;) {
        {
            QMutexLocker lock(&mPortMutex);
            got = mPort.Read(mRxRaw + mRxHeld, LinkProtocol::cRxBufferSize);
        }
        if (got <= 0)
            break;
        NoteHeard();
        TakeReceived(quint16(got));
    }
    if (got < 0)
        return;  // the port is closed; the loop disconnects on its next turn
    if (!mPort.IsOpen())
        return;
    if (mClock.elapsed() - mHeardAt < mSilenceMs)
        return;
    LogMsg(Name() + QStringLiteral(" failed on read - closing port."));
    Disconnect();
}

void OrvDevice::TakeReceived(quint16 got)
{
    using namespace LinkProtocol;
    quint16 total = quint16(mRxHeld + got);
    const auto decipher = [this](quint16 length) {
        std::memcpy(mRxBuf, mRxRaw, length);
        const quint16 whole = quint16(length - length % cBlockSize);
        mEncrypt.Decode(mRxBuf, whole);
        return whole;
    };
    quint16 whole = decipher(total);
    // The bytes kept from the last read only count when they and the new
    // ones make a message start; otherwise they were noise, and the new read
    // is parsed on its own from its first byte.
    if (mRxHeld != 0 && whole != 0 && !StartsMessage(mRxBuf)) {
        std::memmove(mRxRaw, mRxRaw + mRxHeld, got);
        mRxHeld = 0;
        total = got;
        whole = decipher(total);
    }
    const quint16 used = ParseRx(whole, true);
    // What is left is the start of a message still arriving (or a part of a
    // block too short to decipher): it waits, still enciphered, for the rest.
    mRxHeld = quint16(total - used);
    std::memmove(mRxRaw, mRxRaw + used, mRxHeld);
}

bool OrvDevice::StartsMessage(const BYTE* message)
{
    return message[0] == LinkProtocol::cStartByte && IsRxCommand(message[1]) &&
           (GetU16(message + 2) & LinkProtocol::cLengthMask) < LinkProtocol::cMaxRxLength;
}

quint16 OrvDevice::ParseRx(quint16 length, bool moreToCome)
{
    if (length == 0)
        return 0;
    const QString name = Name();
    bool logged = false;  // one line per run of bad blocks
    quint16 pos = 0;
    while (pos < length) {
        BYTE* message = mRxBuf + pos;
        const quint16 left = quint16(length - pos);

        if (message[0] != cStartByte) {
            if (!logged)
                LogMsg(QStringLiteral("[%1] ParseRx: Bad start code ('%2' - 0x%3).")
                           .arg(name)
                           .arg(message[0])
                           .arg(Hex(message[0], 2)));
            logged = true;
            pos = quint16(pos + cBlockSize);
            continue;
        }
        if (!IsRxCommand(message[1])) {
            if (!logged)
                LogMsg(QStringLiteral("[%1] ParseRx: Bad command code ('%2' - 0x%3).")
                           .arg(name)
                           .arg(message[1])
                           .arg(Hex(message[1], 2)));
            logged = true;
            pos = quint16(pos + cBlockSize);
            continue;
        }
        const quint16 field = GetU16(message + 2);
        const quint16 payloadLength = field & cLengthMask;
        if (payloadLength >= cMaxRxLength) {
            if (!logged)
                LogMsg(QStringLiteral("[%1] ParseRx: Bad length (0x%2).").arg(name).arg(Hex(field, 4)));
            logged = true;
            pos = quint16(pos + cBlockSize);
            continue;
        }
        // A block inside the claimed message (as far as it is there) that
        // starts a message itself wins: the claimed one was a corrupt header.
        const auto restartWithin = [message](int end) {
            for (int offset = cBlockSize; offset <= 512 && offset < end; offset += cBlockSize) {
                if (message[offset] == cStartByte && IsRxCommand(message[offset + 1]))
                    return offset;
            }
            return 0;
        };
        // A board sends each message with its padding, so a message is
        // whole only with all its blocks; the rest of one still arriving
        // comes with the next read.
        if (moreToCome && RoundedSize(payloadLength + cHeaderSize) > left) {
            const int restart = restartWithin(qMin<int>(payloadLength + cHeaderSize, left));
            if (restart == 0)
                return pos;
            pos = quint16(pos + restart);
            continue;
        }
        if (payloadLength + cHeaderSize > left) {
            LogMsg(QStringLiteral("Message too short. Expected %1, have %2.").arg(payloadLength).arg(left));
            return length;
        }
        PutU16(message + 2, payloadLength);

        const int restart = restartWithin(payloadLength + cHeaderSize);
        if (restart != 0) {
            pos = quint16(pos + restart);
            continue;
        }

        emit MessageReceived();
        const quint16 used = ProcRxCmd(message);
        if (used == 0) {
            logged = false;
            pos = quint16(pos + cBlockSize);
            continue;
        }
        NoteHeard();
        if (left < used)
            return length;
        pos = quint16(pos + used);
        logged = false;
    }
    // Past the end after skipping a bad block at a partial end: all used.
    return qMin(pos, length);
}

void OrvDevice::ParseReceived(const QByteArray& bytes)
{
    const int length = qMin(bytes.size(), LinkProtocol::cRxBufferSize);
    std::memcpy(mRxBuf, bytes.constData(), size_t(length));
    ParseRx(quint16(length), false);
}

quint16 OrvDevice::ProcRxCmd(BYTE* message)
{
    bool taken = false;
    switch (message[1]) {
    case BYTE(cCmdSniff):
        taken = ProcSniffPacket(message);
        break;
    case BYTE(cCmdInfo):
        taken = ProcInfoPacket(message);
        break;
    case BYTE(cCmdStatus):
        taken = ProcStatusPacket(message);
        break;
    case BYTE(cCmdSurface):
        taken = ProcSurfacePacket(message, false);
        break;
    case BYTE(cCmdTouch):
        taken = ProcTouchscreenPacket(message);
        break;
    default:
        break;
    }
    if (!taken)
        return 0;
    return RoundedSize(GetU16(message + 2) + cHeaderSize);
}

bool OrvDevice::ProcStatusPacket(const BYTE* message)
{
    const quint16 length = GetU16(message + 2);
    const BYTE* payload = message + cHeaderSize;
    QMutexLocker lock(&mRecordMutex);
    if (length != cStatusLength) {
        LogMsg(QStringLiteral("[%1] ProcStatusPacket: Invalid packet size (%2).").arg(Name()).arg(length));
        mVolt12 = 0;
        mVolt5 = 0;
        mRunTime = 0;
        return false;
    }
    mVolt12 = GetU16(payload + cStatusVolt12);
    mVolt5 = GetU16(payload + cStatusVolt5);
    mRunTime = GetU32(payload + cStatusRunTime);
    return true;
}

bool OrvDevice::ProcInfoPacket(const BYTE* message)
{
    const quint16 length = GetU16(message + 2);
    const BYTE* payload = message + cHeaderSize;
    if (length != cInfoLength) {
        LogMsg(QStringLiteral("ProcInfoPacket: Invalid packet size"));
        return false;
    }
    const DWORD serial = GetU32(payload + cInfoSerial);
    {
        QMutexLocker lock(&mRecordMutex);
        mSerialNumber = serial;
        mHwRevision = GetU16(payload + cInfoHwRevision);
        mBootVersion = GetU32(payload + cInfoBootVersion);
        mFwVersion = GetU32(payload + cInfoFwVersion);
        mProductId = GetU16(payload + cInfoProductId);
    }
    if (serial == cNoSerial)
        return true;  // no serial number: stays unidentified and keeps being asked
    const E_DeviceType type = DeviceType();
    if (!mIdentified && IsWing(type)) {
        emit WingConnected(true, serial);
        LogMsg(QStringLiteral("[%1] ProcInfoPacket: DeviceType = %2-0x%3")
                   .arg(Name(), type == eWing1 ? QStringLiteral("Wing1") : QStringLiteral("Wing2"), Hex(serial, 8)));
    }
    mIdentified = true;
    return true;
}

bool OrvDevice::ProcTouchscreenPacket(const BYTE* message)
{
    const quint16 length = GetU16(message + 2);
    const BYTE* payload = message + cHeaderSize;
    if (length != cTouchLength) {
        LogMsg(QStringLiteral("[%1] ProcTouchscreenPacket: Invalid packet size %2.").arg(Name()).arg(length));
        return false;
    }
    T_TouchEvent tev;
    tev.type = payload[0];
    tev.reserved = payload[1];
    tev.x = WORD(LinkProfile::cTouchXOrigin - GetU16(payload + 4));  // the panel counts x from the right
    tev.y = GetU16(payload + 2);
    gHwApi.OnTouch(tev);
    return true;
}

bool OrvDevice::ProcSniffPacket(const BYTE* message)
{
    const quint16 length = GetU16(message + 2);
    if (length != cSniffLength) {
        LogMsg(QStringLiteral("[%1] ProcSniffPacket: Invalid packet size %2.").arg(Name()).arg(length));
        return false;
    }
    // Only the bytes the message carries.
    emit SniffData(QByteArray(reinterpret_cast<const char*>(message + cHeaderSize), cSniffLength));
    return true;
}

bool OrvDevice::ProcSurfacePacket(const BYTE* message, bool force)
{
    if (!force && !mWingAccepted)
        return true;
    const quint16 length = GetU16(message + 2);
    const BYTE* payload = message + cHeaderSize;
    const bool layout16 = payload[cSurfaceLayout] == cLayout16;
    if (length != (layout16 ? cSurfaceLength16 : cSurfaceLength8)) {
        LogMsg(QStringLiteral("[%1] ProcSurfacePacket: Invalid packet size %2.").arg(Name()).arg(length));
        return false;
    }
    const T_Profile* profile = mProfile.load();
    const BYTE* keys = payload + (layout16 ? cSurfaceKeys16 : cSurfaceKeys8);
    const int keyBytes = qMin(int(payload[cSurfaceKeyCount]), cNumKeyBytes);

    QMutexLocker lock(&mKeyMutex);
    for (int j = 0; j < keyBytes; ++j) {
        const BYTE changed = BYTE(keys[j] ^ mKeyState[j]);
        if (changed == 0)
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            const BYTE mask = BYTE(0x80 >> bit);
            if (!(changed & mask))
                continue;
            const BYTE id = profile->buttonMap[8 * j + bit];
            if (id == cNoKey)
                continue;
            if (keys[j] & mask)
                gHwApi.OnButtonDown(id);
            else
                gHwApi.OnButtonUp(id);
        }
        mKeyState[j] = keys[j];
    }
    for (int fader = 0; fader < cNumFaders; ++fader) {
        const BYTE id = profile->faderMap[fader];
        if (id == cNoFader)
            continue;
        const int raw = layout16 ? GetU16(payload + cSurfaceFaders16 + 2 * fader)
                                 : payload[cSurfaceFaders8 + fader] * 4095 / 255;
        gHwApi.OnFaderMove(id, raw);
    }
    return true;
}
