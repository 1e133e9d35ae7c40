#include "LogMsg.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

class LogMsgTest : public QObject
{
    Q_OBJECT

private:
    static QStringList LogLines()
    {
        QFile file(LogFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // threads threads at once, each logging lines numbered lines.
    static void LogFromThreads(int threads, int lines)
    {
        QList<QThread*> workers;
        for (int t = 0; t < threads; ++t) {
            workers << QThread::create([t, lines] {
                for (int i = 0; i < lines; ++i)
                    LogMsg("[Thread%d] line %04d %s", t, i, "abcdefghijklmnopqrstuvwxyz0123456789");
            });
            workers.last()->start();
        }
        for (QThread* worker : qAsConst(workers)) {
            QVERIFY(worker->wait(60000));
            delete worker;
        }
    }

private slots:
    void init()
    {
        QFile::remove(LogFilePath());
        QFile::remove(PreviousLogFilePath());
    }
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
        QVERIFY2(lines[0].startsWith(date + "-"), qPrintable(lines[0]));
        const QRegularExpression tail(QStringLiteral("-\\d\\d:\\d\\d:\\d\\d \\[Test\\] hello$"));
        QVERIFY2(tail.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    }

    void appendsLatin1()
    {
        LogMsg(QStringLiteral("[Test] first"));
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
        LogFromThreads(threads, 500);
        LogMsg(QStringLiteral("[Test] last"));
        // A line is some 90 bytes; each thread may add one after its size check
        // and one more through the file it still holds open.
        const qint64 slack = 200 * (threads + 1);
        QVERIFY2(QFile(LogFilePath()).size() <= limit + slack, qPrintable(QString::number(QFile(LogFilePath()).size())));
        QFile previous(PreviousLogFilePath());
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
        PeerLogScope::SetClock([&now] { return now; });
        const auto junk = [](const QString& peer, int lines) {
            PeerLogScope scope(peer);
            for (int i = 0; i < lines; ++i)
                LogMsg(QStringLiteral("[Test] junk of ") + peer);
        };
        junk(QStringLiteral("10.0.0.1"), 100);
        {
            PeerLogScope scope(QStringLiteral("10.0.0.1"));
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

        now += PeerLogScope::cWindowMs;
        PeerLogScope::ReportSuppressed();
        QVERIFY(LogLines().filter("[Log] 80 log lines caused by 10.0.0.1 suppressed").size() == 1);
        QVERIFY(LogLines().filter("log lines caused by other hosts suppressed").size() == 1);
        PeerLogScope::SetClock({});
    }
};

TESSRA_TEST_MAIN(LogMsgTest)
#include "tst_logmsg.moc"
