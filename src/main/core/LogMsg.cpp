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

// The record of the shows other hosts had received, saved, loaded or
// deleted: small, apart from the log, so that no flood into the log moves
// it aside.
const qint64 cShowRecordLimit = 256 * 1024;

// Moves a file past its limit aside as the one previous file, replacing the
// one before. Once per full file however many threads see it full: each
// looks at the file again under the lock.
void RotateWhenFull(const QString& path, qint64 limit)
{
    static QMutex rotation;
    QMutexLocker lock(&rotation);
    if (QFileInfo(path).size() <= limit)
        return;
    const QString previous = path + QStringLiteral(".1");
    QFile::remove(previous);
    QFile::rename(path, previous);
}

// The kinds of lines other hosts cause, each with a budget of its own: a
// flood of one kind leaves the others' lines in the log.
enum E_LineKind : int
{
    eLine,
    eStateChange,
    eShowRecord,
    eLineKinds
};

// A line of the log, and whether it belongs to the show record too.
struct T_Line
{
    QString text;
    bool showRecord = false;
};

// The budgets of the lines other hosts cause: one per host told apart in
// the window, one shared by the rest.
class PeerBudget
{
public:
    // True when the line may be written; *reports gets the counts of a
    // window that ended, to be logged by the caller.
    bool Admit(const QString& peer, E_LineKind kind, QList<T_Line>* reports)
    {
        QMutexLocker lock(&mMutex);
        *reports = EndWindowIfOver();
        T_Count& count = CountOf(peer);
        if (count.lines[kind] >= Limit(kind)) {
            ++count.suppressed[kind];
            return false;
        }
        ++count.lines[kind];
        return true;
    }
    QList<T_Line> TakeReports()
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
        int lines[eLineKinds] = {};
        int suppressed[eLineKinds] = {};
    };

    static int Limit(E_LineKind kind)
    {
        switch (kind) {
        case eStateChange:
            return PeerLogScope::cStateLinesPerWindow;
        case eShowRecord:
            return PeerLogScope::cShowLinesPerWindow;
        default:
            return PeerLogScope::cLinesPerWindow;
        }
    }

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
    static void AddReports(const T_Count& count, const QString& who, QList<T_Line>* reports)
    {
        if (count.suppressed[eLine] > 0)
            *reports << T_Line{
                QStringLiteral("[Log] %1 log lines caused by %2 suppressed").arg(count.suppressed[eLine]).arg(who)};
        if (count.suppressed[eStateChange] > 0)
            *reports << T_Line{QStringLiteral("[Log] %1 state-change lines caused by %2 left out")
                                   .arg(count.suppressed[eStateChange])
                                   .arg(who)};
        if (count.suppressed[eShowRecord] > 0)
            *reports << T_Line{
                QStringLiteral("[Log] %1 show lines caused by %2 left out").arg(count.suppressed[eShowRecord]).arg(who),
                true};
    }
    // Starts a new window when the running one is over; the report lines
    // of what it left out.
    QList<T_Line> EndWindowIfOver()
    {
        const qint64 now = Now();
        if (mStarted && now - mWindowStart < PeerLogScope::cWindowMs)
            return {};
        QList<T_Line> reports;
        for (const auto& peer : mPeers)
            AddReports(peer.second, peer.first, &reports);
        AddReports(mOthers, QStringLiteral("other hosts"), &reports);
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

void WriteLine(const QString& text, bool showRecord = false);

void Report(const QList<T_Line>& reports)
{
    for (const T_Line& line : reports)
        WriteLine(line.text, line.showRecord);
}

// Writes a line of the kind when no host caused it or its host's budget
// of that kind admits it.
void WriteAdmitted(const QString& text, E_LineKind kind)
{
    if (PeerLogScope::IsActive()) {
        QList<T_Line> reports;
        const bool admitted = Budget().Admit(tPeer, kind, &reports);
        Report(reports);
        if (!admitted)
            return;
    }
    WriteLine(text, kind == eShowRecord);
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

QString ShowRecordFilePath()
{
    return TempFilePath(QStringLiteral("Tessra-shows.log"));
}

QString PreviousShowRecordFilePath()
{
    const QString path = ShowRecordFilePath();
    return path.isEmpty() ? path : path + QStringLiteral(".1");
}

void SetLogFileLimit(qint64 bytes)
{
    sLogLimit = bytes > 0 ? bytes : cDefaultLogLimit;
}

void LogMsg(const QString& text)
{
    WriteAdmitted(text, eLine);
}

void LogStateChange(const QString& text)
{
    WriteAdmitted(text, eStateChange);
}

void LogShowRecord(const QString& text)
{
    WriteAdmitted(text, eShowRecord);
}

namespace
{
// Appends the dated line to the file at path; false when the file cannot
// be opened. Past limit the file is moved aside.
bool AppendLine(const QString& path, const QByteArray& line, qint64 limit)
{
    QFile file(path);
    // Unbuffered append: the whole line reaches the kernel in one write, which
    // an O_APPEND file keeps in one piece even when threads log at once.
    if (path.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    file.write(line);
    const qint64 size = file.size();
    file.close();
    if (size > limit)
        RotateWhenFull(path, limit);
    return true;
}

void WriteLine(const QString& text, bool showRecord)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray line = (now.date().toString(Qt::TextDate) + QLatin1Char('-') + now.time().toString(Qt::TextDate) +
                             QLatin1Char(' ') + text + QLatin1Char('\n'))
                                .toLatin1();
    AppendLine(LogFilePath(), line, sLogLimit);
    if (showRecord)
        AppendLine(ShowRecordFilePath(), line, cShowRecordLimit);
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
