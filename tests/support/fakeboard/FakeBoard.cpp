#include "FakeBoard.h"

#include "HostPlatform.h"
#include "Platform.h"
#include "Xxtea.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace LinkProtocol;

namespace
{
// Payload length of each message the console may send.
int ExpectedLength(BYTE command)
{
    switch (command) {
    case BYTE(cCmdInfoRequest):
        return 0;
    case BYTE(cCmdLeds):
        return cLedLength;
    case BYTE(cCmdDmx):
        return cDmxLength;
    case BYTE(cCmdBacklight):
        return cBacklightLength;
    case BYTE(cCmdSniffMode):
        return cSniffModeLength;
    case BYTE(cCmdReset):
        return cResetLength;
    default:
        return -1;
    }
}

void DecipherBlocks(QByteArray& bytes)
{
    for (int at = 0; at + cBlockSize <= bytes.size(); at += cBlockSize) {
        quint32 words[cBlockWords];
        std::memcpy(words, bytes.constData() + at, cBlockSize);
        xxtea_decrypt(words, cBlockWords);
        std::memcpy(bytes.data() + at, words, cBlockSize);
    }
}
}

FakeBoard::FakeBoard(quint16 productId, QObject* parent)
    : QObject(parent)
    , mProductId(productId)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0)
        return;
    char name[128] = {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return;
    }
    mMaster = master;
    mSlavePath = QString::fromLocal8Bit(name);
    mListedPath = mSlavePath;
    // Raw from the start, so that nothing the board sends before the console
    // opens the port is echoed back.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        struct termios settings;
        if (::tcgetattr(slave, &settings) == 0) {
            ::cfmakeraw(&settings);
            ::tcsetattr(slave, TCSANOW, &settings);
        }
        ::close(slave);
    }
    connect(&mPumpTimer, &QTimer::timeout, this, &FakeBoard::Pump);
    mPumpTimer.start(cPumpMs);
    connect(&mHeartbeat, &QTimer::timeout, this, [this] {
        if (!mReceived.isEmpty())
            SendStatus(mVolt12, mVolt5, mRunTime);
    });
    SetHeartbeat(500);
}

void FakeBoard::SetHeartbeat(int ms)
{
    if (ms > 0)
        mHeartbeat.start(ms);
    else
        mHeartbeat.stop();
}

void FakeBoard::SetStatusReport(WORD volt12, WORD volt5, DWORD runTime)
{
    mVolt12 = volt12;
    mVolt5 = volt5;
    mRunTime = runTime;
}

void FakeBoard::DrainInBackground(int bytesPerMs)
{
    if (mMaster == -1 || mDrain.joinable())
        return;
    mDrainStop = false;
    const int master = mMaster;
    mDrain = std::thread([this, master, bytesPerMs] {
        QByteArray chunk(64 * 1024, '\0');
        const int most = bytesPerMs > 0 ? qMin(bytesPerMs, chunk.size()) : chunk.size();
        while (!mDrainStop) {
            struct pollfd wait = {master, POLLIN, 0};
            if (::poll(&wait, 1, 5) <= 0)
                continue;
            // Everything that waits, in as few reads as the pty allows.
            bool took = false;
            for (;;) {
                const ssize_t got = ::read(master, chunk.data(), size_t(most));
                if (got <= 0)
                    break;
                took = true;
                {
                    std::lock_guard<std::mutex> lock(mDrainMutex);
                    mDrained.append(chunk.constData(), int(got));
                }
                if (bytesPerMs > 0) {
                    // A slow board's pace: so many bytes a millisecond.
                    ::poll(nullptr, 0, 1);
                    if (mDrainStop)
                        break;
                }
            }
            // No slave open (EIO) polls as ready: wait for the console to
            // open it again.
            if (!took)
                ::poll(nullptr, 0, 5);
        }
    });
}

void FakeBoard::StopDrain()
{
    if (!mDrain.joinable())
        return;
    mDrainStop = true;
    mDrain.join();
}

FakeBoard::~FakeBoard()
{
    Unplug();
}

HostPlatform* FakeBoard::Host()
{
    return dynamic_cast<HostPlatform*>(&Platform::Get());
}

void FakeBoard::Plug()
{
    PlugAs(mSlavePath);
}

void FakeBoard::PlugAs(const QString& path)
{
    HostPlatform* host = Host();
    if (host == nullptr || !IsValid())
        return;
    // As the hot-plug monitor would see it: the old name goes, the new one
    // comes.
    if (mPlugged && path != mListedPath)
        host->RemoveSerialPort(mListedPath);
    mListedPath = path;
    mPlugged = true;
    host->AddSerialPort(mListedPath, cVendorId, mProductId);
}

void FakeBoard::Unlist()
{
    if (!mPlugged)
        return;
    mPlugged = false;
    if (HostPlatform* host = Host())
        host->RemoveSerialPort(mListedPath);
}

void FakeBoard::Unplug()
{
    Unlist();
    mPumpTimer.stop();
    mHeartbeat.stop();
    StopDrain();
    if (mMaster != -1) {
        ::close(mMaster);
        mMaster = -1;
    }
}

void FakeBoard::SetIdentity(DWORD serial, WORD hwRevision, DWORD bootVersion, DWORD fwVersion)
{
    mSerial = serial;
    mHwRevision = hwRevision;
    mBootVersion = bootVersion;
    mFwVersion = fwVersion;
}

QByteArray FakeBoard::Message(char command, const QByteArray& payload, int lengthField)
{
    const int total = cHeaderSize + payload.size();
    QByteArray message(RoundedSize(total), '\0');
    // Padding carries no meaning; fill it with noise so that nothing relies on it.
    for (int i = total; i < message.size(); ++i)
        message[i] = char(std::rand() & 0xFF);
    message[0] = char(cStartByte);
    message[1] = command;
    const quint16 field = lengthField < 0 ? quint16(payload.size() | (std::rand() & ~int(cLengthMask))) : quint16(lengthField);
    PutU16(reinterpret_cast<BYTE*>(message.data()) + 2, field);
    std::memcpy(message.data() + cHeaderSize, payload.constData(), size_t(payload.size()));
    return message;
}

QByteArray FakeBoard::Encipher(const QByteArray& plain)
{
    QByteArray cipher = plain;
    for (int at = 0; at + cBlockSize <= cipher.size(); at += cBlockSize) {
        quint32 words[cBlockWords];
        std::memcpy(words, cipher.constData() + at, cBlockSize);
        xxtea_encrypt(words, cBlockWords);
        std::memcpy(cipher.data() + at, words, cBlockSize);
    }
    return cipher;
}

QByteArray FakeBoard::Surface16(const QByteArray& keyBytes, const QVector<quint16>& faders, int keyCount)
{
    QByteArray payload(cSurfaceLength16, '\0');
    BYTE* p = reinterpret_cast<BYTE*>(payload.data());
    p[cSurfaceKeyCount] = BYTE(keyCount);
    p[cSurfaceLayout] = cLayout16;
    for (int i = 0; i < faders.size() && i < cNumFaders; ++i)
        PutU16(p + cSurfaceFaders16 + 2 * i, faders[i]);
    for (int j = 0; j < keyBytes.size() && j < cNumKeyBytes; ++j)
        p[cSurfaceKeys16 + j] = BYTE(keyBytes[j]);
    return Message(cCmdSurface, payload);
}

QByteArray FakeBoard::Surface8(const QByteArray& keyBytes, const QVector<quint8>& faders, int keyCount)
{
    QByteArray payload(cSurfaceLength8, '\0');
    BYTE* p = reinterpret_cast<BYTE*>(payload.data());
    p[cSurfaceKeyCount] = BYTE(keyCount);
    p[cSurfaceLayout] = 0;
    for (int j = 0; j < keyBytes.size() && j < cNumKeyBytes; ++j)
        p[cSurfaceKeys8 + j] = BYTE(keyBytes[j]);
    for (int i = 0; i < faders.size() && i < cNumFaders; ++i)
        p[cSurfaceFaders8 + i] = faders[i];
    return Message(cCmdSurface, payload);
}

void FakeBoard::PressKey(int keyIndex)
{
    mKeys[keyIndex / 8] |= BYTE(0x80 >> (keyIndex % 8));
    SendSurface();
}

void FakeBoard::ReleaseKey(int keyIndex)
{
    mKeys[keyIndex / 8] &= BYTE(~(0x80 >> (keyIndex % 8)));
    SendSurface();
}

void FakeBoard::MoveFader(int faderIndex, int raw12)
{
    mFaders[faderIndex] = quint16(raw12);
    SendSurface();
}

void FakeBoard::SendSurface()
{
    const QByteArray keys(reinterpret_cast<const char*>(mKeys), cNumKeyBytes);
    SendPlain(Surface16(keys, QVector<quint16>(mFaders, mFaders + cNumFaders)));
}

void FakeBoard::SendTouch(BYTE type, BYTE second, WORD rawX, WORD rawY)
{
    QByteArray payload(cTouchLength, '\0');
    BYTE* p = reinterpret_cast<BYTE*>(payload.data());
    p[0] = type;
    p[1] = second;
    PutU16(p + 2, rawY);
    PutU16(p + 4, rawX);
    SendPlain(Message(cCmdTouch, payload));
}

void FakeBoard::SendInfo()
{
    QByteArray payload(cInfoLength, '\0');
    BYTE* p = reinterpret_cast<BYTE*>(payload.data());
    PutU32(p + cInfoSerial, mSerial);
    PutU16(p + cInfoHwRevision, mHwRevision);
    PutU32(p + cInfoBootVersion, mBootVersion);
    PutU32(p + cInfoFwVersion, mFwVersion);
    PutU16(p + cInfoProductId, mProductId);
    SendPlain(Message(cCmdInfo, payload));
}

void FakeBoard::SendStatus(WORD volt12, WORD volt5, DWORD runTime)
{
    QByteArray payload(cStatusLength, '\0');
    BYTE* p = reinterpret_cast<BYTE*>(payload.data());
    PutU16(p + cStatusVolt12, volt12);
    PutU16(p + cStatusVolt5, volt5);
    PutU32(p + cStatusRunTime, runTime);
    SendPlain(Message(cCmdStatus, payload));
}

void FakeBoard::SendSniff(BYTE first, BYTE second)
{
    QByteArray payload(cSniffLength, '\0');
    payload[0] = char(first);
    payload[1] = char(second);
    SendPlain(Message(cCmdSniff, payload));
}

void FakeBoard::SendPlain(const QByteArray& plain)
{
    SendRaw(Encipher(plain));
}

void FakeBoard::SendRaw(const QByteArray& bytes)
{
    if (mMaster == -1)
        return;
    // Longer than any busy machine keeps the console's reader away.
    constexpr qint64 cStallMs = 10000;
    int done = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (done < bytes.size()) {
        const ssize_t written = ::write(mMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (written > 0) {
            done += int(written);
            sinceProgress.restart();
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return;  // no console on the other side
        if (sinceProgress.elapsed() > cStallMs) {
            qWarning("FakeBoard: the console took no byte for %lld ms; %d of %d bytes sent", cStallMs, done,
                     int(bytes.size()));
            return;
        }
        // The console reads in its own thread. Meanwhile take what it sent,
        // so that two full directions never wait on each other.
        if (!mDrain.joinable())
            ReadWaiting();
        struct pollfd wait = {mMaster, POLLOUT, 0};
        ::poll(&wait, 1, 5);
    }
}

void FakeBoard::ReadWaiting()
{
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(mMaster, chunk, sizeof chunk);
        if (got <= 0)
            break;  // nothing waiting, or no slave open (EIO)
        mBuffer.append(chunk, int(got));
        mBytesReceived += got;
    }
}

void FakeBoard::Pump()
{
    if (mMaster == -1)
        return;
    if (mDrain.joinable()) {
        QByteArray drained;
        {
            std::lock_guard<std::mutex> lock(mDrainMutex);
            drained.swap(mDrained);
        }
        mBuffer.append(drained);
        mBytesReceived += drained.size();
    } else {
        ReadWaiting();
    }
    Decode();
}

bool FakeBoard::LooksLikeStart(const char* block)
{
    QByteArray plain(block, cBlockSize);
    DecipherBlocks(plain);
    const BYTE* p = reinterpret_cast<const BYTE*>(plain.constData());
    const int expected = ExpectedLength(p[1]);
    return p[0] == cStartByte && expected >= 0 && (GetU16(p + 2) & cLengthMask) == expected;
}

void FakeBoard::Decode()
{
    // Decoded bytes leave the buffer once at the end: a console that sends
    // a frame every millisecond fills it faster than a removal per frame
    // could keep up with.
    int at = 0;
    for (;;) {
        if (mSkipFrom >= 0) {
            // The previous frame ends somewhere in its tail window; the next
            // frame starts right after it.
            int found = -1;
            bool complete = true;
            for (int offset = mSkipFrom; offset <= mSkipTo; ++offset) {
                if (at + offset + cBlockSize > mBuffer.size()) {
                    complete = false;
                    break;
                }
                if (LooksLikeStart(mBuffer.constData() + at + offset)) {
                    found = offset;
                    break;
                }
            }
            if (found < 0 && !complete)
                break;
            if (found < 0) {
                ++mBadFrames;
                found = mSkipTo + 1;
            } else if (!mReceived.isEmpty()) {
                mReceived.last().frameSize = found;
            }
            at += found;
            mSkipFrom = mSkipTo = -1;
        }
        if (mBuffer.size() - at < cBlockSize || !DecodeFrame(at))
            break;
    }
    mBuffer.remove(0, at);
}

bool FakeBoard::DecodeFrame(int& at)
{
    const char* start = mBuffer.constData() + at;
    const int available = mBuffer.size() - at;
    if (!LooksLikeStart(start)) {
        if (!mInBadRun)
            ++mBadFrames;
        mInBadRun = true;
        ++at;
        return true;
    }
    QByteArray head(start, cBlockSize);
    DecipherBlocks(head);
    const quint16 field = GetU16(reinterpret_cast<const BYTE*>(head.constData()) + 2);
    const int length = field & cLengthMask;
    const int n = RoundedSize(cHeaderSize + length);
    if (available < n + 1)
        return false;
    const int markerAt = BYTE(start[n]);
    if (available < n + markerAt + 4)
        return false;
    mInBadRun = false;
    if (markerAt < 1 || markerAt > cMaxTail - 4 || std::memcmp(start + n + markerAt, cFrameMarker, sizeof cFrameMarker) != 0)
        ++mBadFrames;

    QByteArray plain(start, n);
    DecipherBlocks(plain);
    T_BoardMessage message;
    message.command = plain[1];
    message.lengthField = field;
    message.payload = plain.mid(cHeaderSize, length);
    mReceived.append(message);
    // The frame stays in the buffer until the next one shows where it
    // ended.
    mSkipFrom = n + markerAt + 4;
    mSkipTo = n + cMaxTail;
    if (message.command == cCmdInfoRequest && mAnswerInfo)
        SendInfo();
    return true;
}

int FakeBoard::Count(char command) const
{
    int count = 0;
    for (const T_BoardMessage& message : mReceived)
        count += message.command == command ? 1 : 0;
    return count;
}

T_BoardMessage FakeBoard::Last(char command) const
{
    for (int i = mReceived.size() - 1; i >= 0; --i) {
        if (mReceived[i].command == command)
            return mReceived[i];
    }
    return T_BoardMessage();
}
