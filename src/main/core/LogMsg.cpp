#include "LogMsg.h"

#include "Paths.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QtDebug>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
const int cFormatBufferSize = 300;
// The log lives in the temporary folder, which is memory on the board: a
// flood of bad input must not fill it.
const qint64 cDefaultLogLimit = 4 * 1024 * 1024;
std::atomic<qint64> sLogLimit{cDefaultLogLimit};

// Moves a log past its limit aside as the one previous file, replacing the
// one before. Once per full log however many threads see it full: each
// looks at the file again under the lock.
void RotateWhenFull(const QString& path)
{
    static QMutex rotation;
    QMutexLocker lock(&rotation);
    if (QFileInfo(path).size() <= sLogLimit)
        return;
    const QString previous = PreviousLogFilePath();
    QFile::remove(previous);
    QFile::rename(path, previous);
}

// The budget of the lines other hosts cause, for the whole process.
class PeerBudget
{
public:
    // True when the line may be written; *report gets the count of a
    // window that ended, to be logged by the caller (0 for none).
    bool Admit(int* report)
    {
        QMutexLocker lock(&mMutex);
        *report = EndWindowIfOver();
        if (mLines >= PeerLogScope::cLinesPerWindow) {
            ++mSuppressed;
            return false;
        }
        ++mLines;
        return true;
    }
    int TakeReport()
    {
        QMutexLocker lock(&mMutex);
        return EndWindowIfOver();
    }
    void SetClock(std::function<qint64()> clockMs)
    {
        QMutexLocker lock(&mMutex);
        mClock = std::move(clockMs);
        mStarted = false;
        mLines = 0;
        mSuppressed = 0;
    }

private:
    qint64 Now() const
    {
        if (mClock)
            return mClock();
        static const QElapsedTimer sSince = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return sSince.elapsed();
    }
    // Starts a new window when the running one is over; its count of lines
    // left out.
    int EndWindowIfOver()
    {
        const qint64 now = Now();
        if (mStarted && now - mWindowStart < PeerLogScope::cWindowMs)
            return 0;
        const int suppressed = mSuppressed;
        mStarted = true;
        mWindowStart = now;
        mLines = 0;
        mSuppressed = 0;
        return suppressed;
    }

    QMutex mMutex;
    std::function<qint64()> mClock;
    bool mStarted = false;
    qint64 mWindowStart = 0;
    int mLines = 0;
    int mSuppressed = 0;
};

PeerBudget& Budget()
{
    static PeerBudget sBudget;
    return sBudget;
}

thread_local int tPeerScopes = 0;

void WriteLine(const QString& text);

void ReportCount(int suppressed)
{
    if (suppressed > 0)
        WriteLine(QStringLiteral("[Log] %1 log lines caused by other hosts suppressed").arg(suppressed));
}
} // namespace

PeerLogScope::PeerLogScope()
{
    ++tPeerScopes;
}

PeerLogScope::~PeerLogScope()
{
    --tPeerScopes;
}

bool PeerLogScope::IsActive()
{
    return tPeerScopes > 0;
}

void PeerLogScope::ReportSuppressed()
{
    ReportCount(Budget().TakeReport());
}

void PeerLogScope::SetClock(std::function<qint64()> clockMs)
{
    Budget().SetClock(std::move(clockMs));
}

QString LogFilePath()
{
    // Without a temporary folder the log is lost rather than put elsewhere.
    return TempFilePath(QStringLiteral("Tessra.log"));
}

QString PreviousLogFilePath()
{
    const QString path = LogFilePath();
    return path.isEmpty() ? path : path + QStringLiteral(".1");
}

void SetLogFileLimit(qint64 bytes)
{
    sLogLimit = bytes > 0 ? bytes : cDefaultLogLimit;
}

void LogMsg(const QString& text)
{
    if (PeerLogScope::IsActive()) {
        int report = 0;
        const bool admitted = Budget().Admit(&report);
        ReportCount(report);
        if (!admitted)
            return;
    }
    WriteLine(text);
}

namespace
{
void WriteLine(const QString& text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = LogFilePath();
    QFile file(path);
    // Unbuffered append: the whole line reaches the kernel in one write, which
    // an O_APPEND file keeps in one piece even when threads log at once.
    if (!path.isEmpty() && file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
        const QString line = now.date().toString(Qt::TextDate) + QLatin1Char('-') +
                             now.time().toString(Qt::TextDate) + QLatin1Char(' ') + text +
                             QLatin1Char('\n');
        file.write(line.toLatin1());
        const qint64 size = file.size();
        file.close();
        if (size > sLogLimit)
            RotateWhenFull(path);
    }
    qWarning().noquote() << text;
}
} // namespace

void LogMsg(const char* format, ...)
{
    char buffer[cFormatBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf never writes past the buffer; longer text is cut.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    LogMsg(QString::fromLatin1(buffer));
}
