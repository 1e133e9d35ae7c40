#include "LogMsg.h"

#include "Paths.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QtDebug>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>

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

// The budgets of the lines other hosts cause: one per host told apart in
// the window, one shared by the rest.
class PeerBudget
{
public:
    // True when the line may be written; *reports gets the counts of a
    // window that ended, to be logged by the caller.
    bool Admit(const QString& peer, QStringList* reports)
    {
        QMutexLocker lock(&mMutex);
        *reports = EndWindowIfOver();
        T_Count& count = CountOf(peer);
        if (count.lines >= PeerLogScope::cLinesPerWindow) {
            ++count.suppressed;
            return false;
        }
        ++count.lines;
        return true;
    }
    QStringList TakeReports()
    {
        QMutexLocker lock(&mMutex);
        return EndWindowIfOver();
    }
    void SetClock(std::function<qint64()> clockMs)
    {
        QMutexLocker lock(&mMutex);
        mClock = std::move(clockMs);
        mStarted = false;
        mPeers.clear();
        mOthers = T_Count();
    }

private:
    struct T_Count
    {
        int lines = 0;
        int suppressed = 0;
    };

    T_Count& CountOf(const QString& peer)
    {
        if (peer.isEmpty())
            return mOthers;
        auto found = mPeers.find(peer);
        if (found != mPeers.end())
            return found->second;
        // So many hosts are told apart; a flood from many addresses shares
        // one budget beyond them.
        if (int(mPeers.size()) >= PeerLogScope::cMaxPeers)
            return mOthers;
        return mPeers[peer];
    }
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
    // Starts a new window when the running one is over; the report lines
    // of what it left out.
    QStringList EndWindowIfOver()
    {
        const qint64 now = Now();
        if (mStarted && now - mWindowStart < PeerLogScope::cWindowMs)
            return {};
        QStringList reports;
        for (const auto& peer : mPeers) {
            if (peer.second.suppressed > 0)
                reports << QStringLiteral("[Log] %1 log lines caused by %2 suppressed")
                               .arg(peer.second.suppressed)
                               .arg(peer.first);
        }
        if (mOthers.suppressed > 0)
            reports << QStringLiteral("[Log] %1 log lines caused by other hosts suppressed").arg(mOthers.suppressed);
        mStarted = true;
        mWindowStart = now;
        mPeers.clear();
        mOthers = T_Count();
        return reports;
    }

    QMutex mMutex;
    std::function<qint64()> mClock;
    bool mStarted = false;
    qint64 mWindowStart = 0;
    std::map<QString, T_Count> mPeers;
    T_Count mOthers;
};

PeerBudget& Budget()
{
    static PeerBudget sBudget;
    return sBudget;
}

thread_local int tPeerScopes = 0;
// The host the innermost scope names ("" for none).
thread_local QString tPeer;

void WriteLine(const QString& text);

void Report(const QStringList& reports)
{
    for (const QString& line : reports)
        WriteLine(line);
}
} // namespace

PeerLogScope::PeerLogScope()
    : PeerLogScope(QString())
{
}

PeerLogScope::PeerLogScope(const QString& peer)
    : mOuterPeer(tPeer)
{
    ++tPeerScopes;
    tPeer = peer;
}

PeerLogScope::~PeerLogScope()
{
    --tPeerScopes;
    tPeer = mOuterPeer;
}

bool PeerLogScope::IsActive()
{
    return tPeerScopes > 0;
}

void PeerLogScope::ReportSuppressed()
{
    Report(Budget().TakeReports());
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
        QStringList reports;
        const bool admitted = Budget().Admit(tPeer, &reports);
        Report(reports);
        if (!admitted)
            return;
    }
    WriteLine(text);
}

void LogStateChange(const QString& text)
{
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
