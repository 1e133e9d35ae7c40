/*
 * Logs through the public functions and then reads the files back from the temporary folder, so
 * the checks see what reached the disk. The files, the size limit and the peer clock are shared by
 * the whole process: init() deletes the files before a test and cleanup() resets the limit after
 * it. The tests of the per-host budgets put a local counter in place of the clock, log inside a
 * PeerLogScope that names the host, and step the counter by one window to get the counts of lines
 * left out. The clock has to be given back before that counter goes out of scope.
 */
#include "LogMsg.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

class LogMsgTest : public QObject
{
    Q_OBJECT

private:
    // A file that cannot be opened gives an empty list, so a missing log and an empty one look the
    // same to the callers. Decoding as Latin-1 maps each byte to one character, and skipping empty
    // parts drops the piece after the last newline.
    static QStringList LogLines(const QString& path = LogFilePath())
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // threads threads at once, each logging lines numbered lines.
    static void LogFromThreads(int threads, int lines)
    {
        QList<QThread*> workers;
        for (int t = 0; t < threads; ++t) {
            // The number t is captured by value because the loop changes it while the thread may
            // not have run yet.
            workers << QThread::create([t, lines] {
                for (int i = 0; i < lines; ++i)
                    LogMsg("[Thread%d] line %04d %s", t, i, "abcdefghijklmnopqrstuvwxyz0123456789");
            });
            workers.last()->start();
        }
        // Waiting begins after the last thread has been started, so that their writes can overlap.
        // QThread::create() leaves the thread to its caller, and a QThread must have finished
        // before it is deleted.
        for (QThread* worker : qAsConst(workers)) {
            QVERIFY(worker->wait(60000));
            delete worker;
        }
    }

private slots:
    void init()
    {
        // The tests count lines exactly, so lines of an earlier test in any of these four files
        // would spoil the sums.
        QFile::remove(LogFilePath());
        QFile::remove(PreviousLogFilePath());
        QFile::remove(ShowRecordFilePath());
        QFile::remove(PreviousShowRecordFilePath());
    }
    // Also runs after a failed test, so a small limit such as 4000 bytes does not carry over into
    // the next one.
    void cleanup() { SetLogFileLimit(0); }

    void writesOneDatedLineInTheTemporaryFolder()
    {
        QCOMPARE(LogFilePath(), QDir::tempPath() + "/Tessra.log");
        const QDate before = QDate::currentDate();
        LogMsg(QStringLiteral("[Test] hello"));
        const QStringList lines = LogLines();
        QCOMPARE(lines.size(), 1);
        // "<date text>-<hh:mm:ss> [Test] hello"
        const QString date = before.toString(Qt::TextDate);
        // The time of day is not known beforehand, so the line is checked in two halves: the date
        // as a fixed prefix, the time by its shape.
        QVERIFY2(lines[0].startsWith(date + "-"), qPrintable(lines[0]));
        const QRegularExpression tail(QStringLiteral("-\\d\\d:\\d\\d:\\d\\d \\[Test\\] hello$"));
        QVERIFY2(tail.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    }

    void appendsLatin1()
    {
        LogMsg(QStringLiteral("[Test] first"));
        // The é goes in as the two UTF-8 bytes c3 a9 and has to reach the file as the single
        // Latin-1 byte e9.
        LogMsg(QString::fromUtf8("[Test] caf\xc3\xa9"));
        QFile file(LogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("[Test] first\n"));
        QVERIFY(bytes.contains("[Test] caf\xe9\n"));
    }

    void printfOverloadFormatsAndStaysInItsBuffer()
    {
        LogMsg("[Test] %d %s 0x%04x", 42, "text", 0xbeef);
        const QString longText(1000, QLatin1Char('x'));
        LogMsg("[Test] %s", qPrintable(longText));
        const QStringList lines = LogLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("[Test] 42 text 0xbeef"));
        const QString message = lines[1].mid(lines[1].indexOf(QStringLiteral("[Test]")));
        // The 1007 characters asked for are cut to 299: the 7 of "[Test] " and 292 of the 1000 x.
        // The text is measured from "[Test]" on, so the date and time in front do not count.
        QCOMPARE(message.size(), 299);
    }

    void missingTemporaryFolderLosesTheLineQuietly()
    {
        const QByteArray old = qgetenv("TMPDIR");
        qputenv("TMPDIR", QDir::tempPath().toLocal8Bit() + "/does-not-exist");
        // Qt answers "" for a missing temporary folder; the line must not fall
        // back to the root folder.
        const QString pathWhileMissing = LogFilePath();
        LogMsg(QStringLiteral("[Test] lost"));
        // The folder is restored before the first check, because a failing check returns at once
        // and would leave the later tests without a temporary folder. LogLines() then also looks
        // at the usual path, where init() had removed the log.
        qputenv("TMPDIR", old);
        QCOMPARE(pathWhileMissing, QString());
        QVERIFY(LogLines().isEmpty());
    }

    void linesOfManyThreadsStayWhole()
    {
        const int threads = 8;
        const int linesPerThread = 200;
        LogFromThreads(threads, linesPerThread);
        const QStringList lines = LogLines();
        // 8 threads with 200 lines each must give 1600 lines. A lost line changes the count, while
        // two mixed lines fail the pattern below, which allows one digit for the thread and four
        // for the line number.
        QCOMPARE(lines.size(), threads * linesPerThread);
        const QRegularExpression whole(QStringLiteral(
            "^\\S.*-\\d\\d:\\d\\d:\\d\\d \\[Thread\\d\\] line \\d{4} abcdefghijklmnopqrstuvwxyz0123456789$"));
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    // A flood of log lines (bad datagrams, a babbling board) keeps the log
    // and its one previous file near the limit, with every line whole.
    void fullLogBecomesThePreviousOne_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("eight threads") << 8;
    }

    void fullLogBecomesThePreviousOne()
    {
        QFETCH(int, threads);
        QCOMPARE(PreviousLogFilePath(), QDir::tempPath() + "/Tessra.log.1");
        const qint64 limit = 4000;
        SetLogFileLimit(limit);
        // 500 lines of some 90 bytes are about 45000 bytes for one thread, over ten times the
        // limit, so the log is moved aside repeatedly and not just once.
        LogFromThreads(threads, 500);
        LogMsg(QStringLiteral("[Test] last"));
        // A line is some 90 bytes; each thread may add one after its size check
        // and one more through the file it still holds open.
        const qint64 slack = 200 * (threads + 1);
        // One thread gives a slack of 400 bytes and so at most 4400; eight threads give 1800 and
        // at most 5800.
        QVERIFY2(QFile(LogFilePath()).size() <= limit + slack, qPrintable(QString::number(QFile(LogFilePath()).size())));
        QFile previous(PreviousLogFilePath());
        // The log is moved aside after it has grown past the limit, so the previous file has to be
        // larger than the limit, not just close to it.
        QVERIFY(previous.size() > limit);
        QVERIFY2(previous.size() <= limit + slack, qPrintable(QString::number(previous.size())));
        QVERIFY(LogLines().last().endsWith("[Test] last"));
        QVERIFY(previous.open(QIODevice::ReadOnly));
        const QRegularExpression whole(QStringLiteral("^\\S.*-\\d\\d:\\d\\d:\\d\\d \\[(Thread\\d\\] line \\d{4} "
                                                      "abcdefghijklmnopqrstuvwxyz0123456789|Test\\] last)$"));
        const QStringList lines =
            LogLines() + QString::fromLatin1(previous.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
    }

    // Lines other hosts cause are limited per host: one host's junk does not
    // silence another's lines, so many hosts are told apart and the rest
    // share one budget; a change of state is always written.
    void peerBudgetsPerHost()
    {
        qint64 now = 0;
        // The clock reads now by reference, so adding to now moves the time on without any
        // waiting.
        PeerLogScope::SetClock([&now] { return now; });
        const auto junk = [](const QString& peer, int lines) {
            PeerLogScope scope(peer);
            for (int i = 0; i < lines; ++i)
                LogMsg(QStringLiteral("[Test] junk of ") + peer);
        };
        junk(QStringLiteral("10.0.0.1"), 100);
        {
            PeerLogScope scope(QStringLiteral("10.0.0.1"));
            // The 100 junk lines have used up this host's budget for ordinary lines by now, yet
            // this line has to appear.
            LogStateChange(QStringLiteral("[Test] show received from 10.0.0.1"));
        }
        junk(QStringLiteral("10.0.0.2"), 1);
        const QStringList lines = LogLines();
        QCOMPARE(lines.filter("junk of 10.0.0.1").size(), PeerLogScope::cLinesPerWindow);
        QCOMPARE(lines.filter("junk of 10.0.0.2").size(), 1);
        QCOMPARE(lines.filter("show received from 10.0.0.1").size(), 1);

        // Beyond so many hosts a window, the rest share one budget.
        for (int i = 0; i < PeerLogScope::cMaxPeers + 10; ++i)
            junk(QStringLiteral("10.1.0.%1").arg(i), 3);
        QCOMPARE(LogLines().filter("junk of 10.1.0.").size(),
                 (PeerLogScope::cMaxPeers - 2) * 3 + PeerLogScope::cLinesPerWindow);

        // A full window has to pass before ReportSuppressed() is asked for the counts.
        now += PeerLogScope::cWindowMs;
        PeerLogScope::ReportSuppressed();
        // The 80 is 100 junk lines less cLinesPerWindow, so this text holds while that constant is
        // 20 and has to change with it.
        QVERIFY(LogLines().filter("[Log] 80 log lines caused by 10.0.0.1 suppressed").size() == 1);
        QVERIFY(LogLines().filter("log lines caused by other hosts suppressed").size() == 1);
        PeerLogScope::SetClock({});
    }

    // Changes of state another host causes have a budget of their own per
    // host, and what a flood of them leaves out is counted. The record of a
    // show received is kept in a file of its own that no flood moves aside,
    // whatever many hosts and one flooding host make the log write.
    void showRecordOutlivesAFlood()
    {
        qint64 now = 0;
        PeerLogScope::SetClock([&now] { return now; });
        // Declared after now and so destroyed before it: the clock lets go of the reference while
        // now still exists, even when a failing check leaves the test early.
        const auto restore = qScopeGuard([] { PeerLogScope::SetClock({}); });
        SetLogFileLimit(16 * 1024);
        {
            PeerLogScope scope(QStringLiteral("10.0.0.5"));
            LogShowRecord(QStringLiteral("[Test] show received from 10.0.0.5"));
        }
        // A show record goes to the ordinary log as well as to its own file; the flood below
        // pushes out the first copy and must leave the second.
        QCOMPARE(LogLines().filter("show received from 10.0.0.5").size(), 1);
        // Each window brings 2000 state changes from one host and 400 lines from 200 faked hosts
        // with two lines each, then moves the clock on so that the next round meets fresh budgets.
        const auto flood = [&now](int windows) {
            for (int window = 0; window < windows; ++window) {
                {
                    PeerLogScope scope(QStringLiteral("10.0.0.9"));
                    for (int i = 0; i < 2000; ++i)
                        LogStateChange(QStringLiteral("[Test] folder %1 by 10.0.0.9").arg(i % 2 ? "made" : "deleted"));
                }
                for (int i = 0; i < 200; ++i) {
                    PeerLogScope faked(QStringLiteral("10.2.%1.%2").arg(window).arg(i));
                    LogMsg(QStringLiteral("[Test] junk of a faked host"));
                    LogStateChange(QStringLiteral("[Test] folder made by a faked host"));
                }
                now += PeerLogScope::cWindowMs;
            }
        };
        flood(1);
        QCOMPARE(LogLines().filter("by 10.0.0.9").size(), PeerLogScope::cStateLinesPerWindow);
        flood(60);
        PeerLogScope::ReportSuppressed();

        QVERIFY(QFile::exists(PreviousLogFilePath()));
        QVERIFY(LogLines().filter("show received from 10.0.0.5").isEmpty());
        // Gone from the previous file as well, the record shows that the log was moved aside at
        // least twice, the second time replacing the file that held it.
        QVERIFY(LogLines(PreviousLogFilePath()).filter("show received from 10.0.0.5").isEmpty());
        QCOMPARE(LogLines(ShowRecordFilePath()).filter("show received from 10.0.0.5").size(), 1);
        QVERIFY(!LogLines(ShowRecordFilePath()).filter("[Test]").filter("folder").size());
        const QString leftOut = QStringLiteral("[Log] %1 state-change lines caused by 10.0.0.9 left out")
                                    .arg(2000 - PeerLogScope::cStateLinesPerWindow);
        QVERIFY(!LogLines().filter(leftOut).isEmpty());
        QVERIFY(!LogLines().filter("state-change lines caused by other hosts left out").isEmpty());
    }

    // A peer's show records have a small budget of their own; the count of
    // those left out goes to the show record too.
    void showRecordsPerHost()
    {
        qint64 now = 0;
        PeerLogScope::SetClock([&now] { return now; });
        const auto restore = qScopeGuard([] { PeerLogScope::SetClock({}); });
        {
            PeerLogScope scope(QStringLiteral("10.0.0.5"));
            for (int i = 0; i < 30; ++i)
                LogShowRecord(QStringLiteral("[Test] show %1 deleted by 10.0.0.5").arg(i));
            for (int i = 0; i < 30; ++i)
                LogMsg(QStringLiteral("[Test] junk of 10.0.0.5"));
        }
        LogShowRecord(QStringLiteral("[Test] show loaded by the operator"));
        // The one line beyond the budget is the operator's: it is logged outside any PeerLogScope
        // and so is not charged to 10.0.0.5.
        QCOMPARE(LogLines(ShowRecordFilePath()).size(), PeerLogScope::cShowLinesPerWindow + 1);
        QCOMPARE(LogLines().filter("deleted by 10.0.0.5").size(), PeerLogScope::cShowLinesPerWindow);
        // Ordinary lines still get their full number after 30 show records, so the two budgets do
        // not draw on each other.
        QCOMPARE(LogLines().filter("junk of 10.0.0.5").size(), PeerLogScope::cLinesPerWindow);
        now += PeerLogScope::cWindowMs;
        PeerLogScope::ReportSuppressed();
        const QString leftOut = QStringLiteral("[Log] %1 show lines caused by 10.0.0.5 left out")
                                    .arg(30 - PeerLogScope::cShowLinesPerWindow);
        QCOMPARE(LogLines(ShowRecordFilePath()).filter(leftOut).size(), 1);
        QCOMPARE(LogLines().filter(leftOut).size(), 1);
        QCOMPARE(ShowRecordFilePath(), QDir::tempPath() + "/Tessra-shows.log");
    }
};

TESSRA_TEST_MAIN(LogMsgTest)
#include "tst_logmsg.moc"
