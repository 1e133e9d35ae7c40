#include "SerPort.h"

#include "LogMsg.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}

SerPort::~SerPort()
{
    Close();
}

bool SerPort::Open(const QString& path)
{
    QByteArray latin;
    try {
        latin = path.toLatin1();
    } catch (const std::bad_alloc&) {
        LogMsg(QStringLiteral("SerPort::Open exception caught."));
        return false;
    }
    // Non-blocking, so that a board that stops reading stalls the device
    // loop (or the GUI thread, which sends the backlight) no longer than
    // the write's stall bound.
    const int fd = ::open(latin.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;

    if (::ioctl(fd, TIOCEXCL) != 0)
        LogMsg(QStringLiteral("SerPort::Open TIOCEXCL failed - %1").arg(ErrorText(errno)));

    struct termios settings;
    std::memset(&settings, 0, sizeof settings);
    if (::tcgetattr(fd, &settings) != 0)
        LogMsg(QStringLiteral("SerPort::open tcgetattr failed - %1").arg(ErrorText(errno)));
    ::cfmakeraw(&settings);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &settings) != 0)
        LogMsg(QStringLiteral("SerPort::open tcsetattr failed - %1").arg(ErrorText(errno)));

    int lines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR;
    if (::ioctl(fd, TIOCMSET, &lines) != 0)
        LogMsg(QStringLiteral("SerPort::open TIOCMSET failed - %1").arg(ErrorText(errno)));

    {
        QMutexLocker lock(&mPathMutex);
        mPath = path;
    }
    mFd.store(fd);
    return true;
}

bool SerPort::Close()
{
    const int fd = mFd.exchange(-1);
    if (fd == -1)
        return true;

    int lines = 0;
    if (::ioctl(fd, TIOCMGET, &lines) == 0) {
        lines &= ~TIOCM_DTR;
        if (::ioctl(fd, TIOCMSET, &lines) != 0 && errno != EBADF)
            LogMsg(QStringLiteral("SerPort::close TIOCMSET failed - %1").arg(ErrorText(errno)));
    } else if (errno != EBADF) {
        LogMsg(QStringLiteral("SerPort::close TIOCMSET failed - %1").arg(ErrorText(errno)));
    }
    if (::tcflush(fd, TCIOFLUSH) != 0 && errno != EBADF)
        LogMsg(QStringLiteral("SerPort::close - flush failed: errno=%1").arg(ErrorText(errno)));
    ::close(fd);
    return true;
}

int SerPort::Read(quint8* buffer, quint16 max)
{
    const int fd = mFd.load();
    if (fd == -1)
        return 0;
    int waiting = 0;
    const int result = ::ioctl(fd, FIONREAD, &waiting);
    if (result != 0) {
        const int error = errno;
        if (!IsOpen() && error == EBADF)
            return 0;
        LogMsg(QStringLiteral("SerPort::read ioctl error funcReturn=%1; errno=%2").arg(result).arg(ErrorText(error)));
        Close();
        return -1;
    }
    if (waiting <= 0)
        return 0;
    const ssize_t got = ::read(fd, buffer, size_t(qMin(waiting, int(max))));
    if (got < 0) {
        const int error = errno;
        // Counted bytes that vanish before the read are not an error.
        if (error == EAGAIN || error == EINTR)
            return 0;
        LogMsg(QStringLiteral("SerPort::read error bytesRead=%1; errno=%2").arg(got).arg(ErrorText(error)));
        Close();
        return -1;
    }
    return int(got);
}

int SerPort::Write(const void* data, quint16 length)
{
    const int fd = mFd.load();
    if (fd == -1)
        return 0;
    const char* bytes = static_cast<const char*>(data);
    int done = 0;
    const auto waited = qScopeGuard([this] { mWaitingForRoom.store(false); });
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (done < length) {
        const ssize_t written = ::write(fd, bytes + done, size_t(length - done));
        if (written > 0) {
            done += int(written);
            sinceProgress.restart();
            continue;
        }
        if (written < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EAGAIN && error != EWOULDBLOCK) {
                if (!IsOpen() && error == EBADF)
                    return 0;
                LogMsg(QStringLiteral("UsbSerial::write failed errno=%1 (%2)").arg(ErrorText(error)).arg(error));
                Close();
                return -1;
            }
        }
        // The board's buffer is full: it takes the rest as it reads, as a
        // serial line drains. Only a board that stops reading ends the frame.
        mWaitingForRoom.store(true);
        if (sinceProgress.elapsed() >= mWriteStallMs || !WaitWritable(fd))
            break;
    }
    if (done == int(length))
        return length;
    if (done == 0)
        return -2;
    LogMsg(QStringLiteral("UsbSerial::write incomplete: requested %1; written %2").arg(length).arg(done));
    return done;
}

bool SerPort::WaitWritable(int fd) const
{
    if (mFd.load() != fd || (mGiveUp && mGiveUp()))
        return false;
    // A short slice, after which the caller tries again whatever poll says:
    // a terminal may report no room although a write would be taken, and a
    // closed port or an owner that gives up ends the wait soon.
    constexpr int cSliceMs = 10;
    pollfd wait = {fd, POLLOUT, 0};
    ::poll(&wait, 1, cSliceMs);
    return true;
}

QString SerPort::Path() const
{
    QMutexLocker lock(&mPathMutex);
    return mPath;
}
