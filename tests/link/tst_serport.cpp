#include "Encrypt.h"
#include "LogWatch.h"
#include "SerPort.h"
#include "TestMain.h"
#include "Xxtea.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The raw serial port over a pseudo-terminal, and the frame cipher.
class SerPortTest : public QObject
{
    Q_OBJECT

private:
    // A pty pair: the test holds the master, the port under test opens the slave.
    struct Pty
    {
        Pty()
        {
            master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            char name[128] = {};
            if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 &&
                ::ptsname_r(master, name, sizeof name) == 0)
                slave = QString::fromLocal8Bit(name);
        }
        // The master stays open to the end of the program: Linux hands a
        // closed pty's number to the next one at once, and a pty that
        // reuses it may lose its first input to the old one's late
        // teardown (a test's bytes never arrive).
        ~Pty() { Q_UNUSED(master) }
        // What the port wrote, once this many bytes have come through (the
        // pty passes a write on in its own time; a loaded machine may take
        // long) or after 5 s.
        QByteArray Read(int bytes) const
        {
            QByteArray all;
            // Short of the count, the caller's comparison says what came.
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    char chunk[4096];
                    const ssize_t got = ::read(master, chunk, sizeof chunk);
                    if (got > 0)
                        all.append(chunk, int(got));
                    return all.size() >= bytes;
                },
                5000));
            return all;
        }
        int master = -1;
        QString slave;
    };

private slots:
    void missingPathFailsSilently()
    {
        LogWatch log;
        SerPort port;
        QVERIFY(!port.Open(QDir::tempPath() + "/no-such-port"));
        QVERIFY(!port.IsOpen());
        QVERIFY(log.Lines().isEmpty());
    }

    void plainFileOpensAndLogsTheTerminalSteps()
    {
        const QString path = QDir::tempPath() + "/not-a-terminal";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        LogWatch log;
        SerPort port;
        QVERIFY(port.Open(path));
        QVERIFY(port.IsOpen());
        QCOMPARE(port.Path(), path);
        QCOMPARE(log.Count("SerPort::open tcgetattr failed - "), 1);
        QCOMPARE(log.Count("SerPort::open tcsetattr failed - "), 1);
    }

    void closeTwiceIsQuiet()
    {
        Pty pty;
        SerPort port;
        QVERIFY(port.Open(pty.slave));
        QVERIFY(port.Close());
        LogWatch log;
        QVERIFY(port.Close());
        QVERIFY(port.Close());
        QVERIFY(!port.IsOpen());
        QVERIFY(log.Lines().isEmpty());
        SerPort never;
        QVERIFY(never.Close());
    }

    void readTakesAtMostMaxAndLeavesTheRest()
    {
        Pty pty;
        SerPort port;
        QVERIFY(port.Open(pty.slave));
        quint8 buffer[64];
        QCOMPARE(port.Read(buffer, sizeof buffer), 0);  // nothing waiting: at once

        const QByteArray sent = "0123456789abcdefghij";
        QCOMPARE(::write(pty.master, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
        // The pty hands the bytes over in the background.
        QVERIFY(QTest::qWaitFor(
            [&] {
                int unread = 0;
                return ::ioctl(port.mFd.load(), FIONREAD, &unread) == 0 && unread >= sent.size();
            },
            5000));
        QCOMPARE(port.Read(buffer, 8), 8);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 8), sent.left(8));
        const int got = port.Read(buffer, 64);
        QCOMPARE(got, 12);
        const QByteArray rest(reinterpret_cast<char*>(buffer), got);
        QCOMPARE(rest, sent.mid(8));
    }

    void closedPortReadsAndWritesNothing()
    {
        SerPort port;
        quint8 buffer[4];
        QCOMPARE(port.Read(buffer, 4), 0);
        QCOMPARE(port.Write("abcd", 4), 0);
    }

    void writeIsPassedThrough()
    {
        Pty pty;
        SerPort port;
        QVERIFY(port.Open(pty.slave));
        QCOMPARE(port.Write("frame", 5), 5);
        QCOMPARE(pty.Read(5), QByteArray("frame"));
    }

    // Fills the pty's buffer with the port's own writes until it takes
    // nothing for a while (the pty moves bytes on to its reader's side in
    // the background, so a first full buffer gains room again). Returns the
    // bytes it holds; the port keeps the short stall bound.
    static int Fill(SerPort& port)
    {
        const QByteArray chunk(1000, 'f');
        int held = 0;
        for (const int stallMs : {0, 100}) {
            port.SetWriteStallMs(stallMs);
            for (int i = 0; i < 10000; ++i) {
                const int result = port.Write(chunk.constData(), quint16(chunk.size()));
                if (result <= 0)
                    break;
                held += result;
            }
        }
        return held;
    }

    // A frame the pty takes only in parts while its reader falls behind is
    // finished as the reader catches up: the whole frame, in order, no log
    // line, the port open.
    void aSlowReaderGetsTheWholeFrame()
    {
        Pty pty;
        SerPort port;
        QVERIFY(port.Open(pty.slave));
        const int held = Fill(port);
        QVERIFY(held > 0);
        port.SetWriteStallMs(SerPort::cWriteStallMs);
        QByteArray frame(638, '\0');
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i * 13 + 1);

        // A slow board: a few bytes a millisecond, until it has all.
        const int expected = held + frame.size();
        QByteArray received;
        std::thread reader([&] {
            char chunk[256];
            QElapsedTimer hang;
            hang.start();
            while (received.size() < expected && hang.elapsed() < 60000) {
                const ssize_t got = ::read(pty.master, chunk, sizeof chunk);
                if (got > 0)
                    received.append(chunk, int(got));
                ::poll(nullptr, 0, 1);
            }
        });
        LogWatch log;
        const int written = port.Write(frame.constData(), quint16(frame.size()));
        reader.join();
        QCOMPARE(written, frame.size());
        QVERIFY(port.IsOpen());
        QVERIFY2(log.Lines().isEmpty(), qPrintable(log.Lines().join('\n')));
        QCOMPARE(received.size(), expected);
        QCOMPARE(received.right(frame.size()), frame);
    }

    // A board that stops reading fills the buffer: after the stall bound
    // the write reports what it got through, and only an error closes the
    // port.
    void aStalledBoardEndsTheWriteButNotThePort_data()
    {
        QTest::addColumn<int>("readFirst");
        QTest::newRow("reads nothing: -2") << 0;
        QTest::newRow("reads some, then stops: the count") << 8192;
    }

    void aStalledBoardEndsTheWriteButNotThePort()
    {
        QFETCH(int, readFirst);
        Pty pty;
        SerPort port;
        QVERIFY(port.Open(pty.slave));
        QVERIFY(Fill(port) > 0);
        if (readFirst > 0)
            QVERIFY(pty.Read(readFirst).size() >= readFirst);
        LogWatch log;
        const QByteArray frame(60000, 'x');
        const int result = port.Write(frame.constData(), quint16(frame.size()));
        QVERIFY(port.IsOpen());
        if (readFirst > 0) {
            QVERIFY2(result > 0 && result < frame.size(), qPrintable(QString::number(result)));
            QCOMPARE(log.Count(QStringLiteral("UsbSerial::write incomplete: requested 60000; written %1").arg(result)), 1);
        } else {
            QCOMPARE(result, -2);
            QVERIFY(log.Lines().isEmpty());
        }
    }

    // The owner stopping ends a wait for room long before the stall bound
    // would.
    void aWaitForRoomGivesWayToItsOwner()
    {
        Pty pty;
        SerPort port;
        QVERIFY(port.Open(pty.slave));
        QVERIFY(Fill(port) > 0);
        port.SetWriteStallMs(600000);
        std::atomic<bool> stopping{false};
        port.SetWriteGiveUp([&] { return stopping.load(); });
        std::thread owner([&] { stopping = true; });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(port.Write("frame", 5), -2);
        owner.join();
        // Not the ten minutes of the stall bound, however busy the machine.
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(port.IsOpen());
    }

    void encodeAndDecodeWholeBlocksOnly_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("handled");
        QTest::newRow("below one block") << 63 << 0;
        QTest::newRow("one block and a part") << 100 << 64;
        QTest::newRow("two blocks") << 128 << 128;
    }

    void encodeAndDecodeWholeBlocksOnly()
    {
        QFETCH(int, length);
        QFETCH(int, handled);
        QByteArray plain(length, '\0');
        for (int i = 0; i < length; ++i)
            plain[i] = char(i * 7 + 3);
        const QByteArray original = plain;

        Encrypt cipher;
        const quint8* encoded = cipher.Encode(reinterpret_cast<const quint8*>(plain.constData()), quint16(length));
        QCOMPARE(plain, original);  // the source is not changed
        // Each block on its own with the link key.
        QByteArray expected = original.left(handled);
        for (int at = 0; at < handled; at += 64)
            xxtea_encrypt(reinterpret_cast<quint32*>(expected.data() + at), 16);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(encoded), handled), expected);

        QByteArray buffer = expected + original.mid(handled);
        cipher.Decode(reinterpret_cast<quint8*>(buffer.data()), quint16(buffer.size()));
        QCOMPARE(buffer, original);
    }

    void equalBlocksGiveEqualCipherBlocks()
    {
        QByteArray plain(128, 'A');
        Encrypt cipher;
        const quint8* encoded = cipher.Encode(reinterpret_cast<const quint8*>(plain.constData()), 128);
        QVERIFY(std::memcmp(encoded, encoded + 64, 64) == 0);
        QVERIFY(std::memcmp(encoded, plain.constData(), 64) != 0);
    }
};

TESSRA_TEST_MAIN(SerPortTest)
#include "tst_serport.moc"
