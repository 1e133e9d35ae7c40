#include "E131Codec.h"
#include "StreamAcnController.h"
#include "StreamIo.h"
#include "TestMain.h"

#include <QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// What each source puts in slot 1, and slot 2 carries its packet's number.
const quint8 cOwnerLevel = 200;
const quint8 cLateLevel = 255;
const quint8 cFloodLevel = 50;

// The sources' schedule in 40 ms steps, the rate at which a console sends:
// the owner from the start, the flood from step 5 on, longer than the
// time a silent source is kept; the late source from cLateStep on.
const int cFloodStep = 5;
const int cLateStep = 70;
const int cLateSteps = 25;  // a second of the late source
const int cSteps = cLateStep + cLateSteps;
const int cStepMs = 40;
const quint8 cLastNumber = 255;

QByteArray Cid(char fill)
{
    return QByteArray(16, fill);
}

QByteArray Packet(const QByteArray& cid, quint8 priority, quint8 level, quint8 number)
{
    QByteArray data(3, '\0');
    data[0] = char(level);
    data[1] = char(number);
    return E131Codec(cid).buildDmxPacket(quint32(priority) << 24 | 1u, data);
}

// The senders on a thread of their own: a real source sends at its own pace
// whatever the receiver does, so the steps follow the clock. The flood goes
// in sendmmsg batches, each packet with a CID never seen before.
class Senders
{
public:
    explicit Senders(int floodPerStep)
        : mFloodPerStep(floodPerStep)
    {
    }

    bool Start()
    {
        mFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (mFd < 0)
            return false;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(E131Codec::cPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(mFd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0)
            return false;
        mThread = std::thread([this] { Run(); });
        return true;
    }

    ~Senders()
    {
        stop = true;
        if (mThread.joinable())
            mThread.join();
        if (mFd >= 0)
            ::close(mFd);
    }

    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
    std::atomic<qint64> floodSent{0};

private:
    void Send(const QByteArray& packet) { (void)!::send(mFd, packet.constData(), size_t(packet.size()), 0); }

    void Flood(QByteArray& packet)
    {
        const int batch = 64;
        std::vector<iovec> parts(batch);
        std::vector<mmsghdr> messages(batch);
        std::vector<QByteArray> packets(batch, packet);
        for (int sent = 0; sent < mFloodPerStep;) {
            const int count = qMin(batch, mFloodPerStep - sent);
            for (int i = 0; i < count; ++i) {
                ++mNextCid;
                packets[size_t(i)].detach();
                std::memcpy(packets[size_t(i)].data() + 22, &mNextCid, sizeof(mNextCid));
                parts[size_t(i)] = {packets[size_t(i)].data(), size_t(packets[size_t(i)].size())};
                messages[size_t(i)] = {};
                messages[size_t(i)].msg_hdr.msg_iov = &parts[size_t(i)];
                messages[size_t(i)].msg_hdr.msg_iovlen = 1;
            }
            const int got = ::sendmmsg(mFd, messages.data(), unsigned(count), 0);
            if (got <= 0)
                break;
            sent += got;
            floodSent += got;
        }
    }

    void Run()
    {
        QByteArray flood = Packet(Cid('f'), 100, cFloodLevel, 0);
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < cSteps; ++step) {
            Send(Packet(Cid('o'), 100, cOwnerLevel, quint8(step)));
            if (step >= cLateStep)
                Send(Packet(Cid('l'), 200, cLateLevel, quint8(step - cLateStep + 1)));
            if (step >= cFloodStep)
                Flood(flood);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(cStepMs * (step + 1)));
        }
        done = true;
        // Then the late source alone, its packets marked as the last, until
        // the test has seen one of them followed.
        for (int step = cSteps; !stop; ++step) {
            Send(Packet(Cid('l'), 200, cLateLevel, cLastNumber));
            std::this_thread::sleep_until(start + std::chrono::milliseconds(cStepMs * (step + 1)));
        }
    }

    int mFloodPerStep;
    int mFd = -1;
    quint64 mNextCid = 0;
    std::thread mThread;
};
}  // namespace

// The sACN input on a real socket in the test's own network namespace,
// against a flood of one-packet sources, each with a new CID, at the
// owner's priority: the owner keeps its universe for longer than a silent
// source is kept, no packet of the flood goes on, and a source at a higher
// priority that starts during the flood gets the universe within a second
// of its packets.
class SacnFloodTest : public QObject
{
    Q_OBJECT

private slots:
    void floodTakesNoUniverse_data()
    {
        QTest::addColumn<int>("floodPerStep");
        QTest::newRow("10,000 new sources a second") << 400;
    }

    void floodTakesNoUniverse()
    {
        QFETCH(int, floodPerStep);
        // An address that is not the sender's: nothing is taken for an echo.
        StreamAcnController node(QStringLiteral("192.0.2.1"), Cid('c'), StreamIo::System(), nullptr);
        node.joinInputUniverse(1);

        int floodFollowed = 0;
        int lastOwnerStep = -1;
        int lateTakenAt = 0;
        int ownerAfterLate = 0;
        bool lastLateFollowed = false;
        connect(&node, &StreamAcnController::dmxDataRx, this,
                [&](uint universe, const QByteArray& data, uchar) {
                    if (universe != 1 || data.size() < 2)
                        return;
                    const quint8 level = quint8(data.at(0));
                    const int number = quint8(data.at(1));
                    if (level == cFloodLevel)
                        ++floodFollowed;
                    else if (level == cOwnerLevel && lateTakenAt == 0)
                        lastOwnerStep = number;
                    else if (level == cOwnerLevel)
                        ++ownerAfterLate;
                    else if (level == cLateLevel && number == cLastNumber)
                        lastLateFollowed = true;
                    else if (level == cLateLevel && lateTakenAt == 0)
                        lateTakenAt = number;
                });
        QSignalSpy left(&node, &StreamAcnController::sourcesLeft);

        Senders senders(floodPerStep);
        QVERIFY(senders.Start());
        // Everything sent in the steps is read once a packet sent after
        // them is followed.
        QTRY_VERIFY(senders.done.load() && lastLateFollowed);
        senders.stop = true;

        QVERIFY2(senders.floodSent > qint64(floodPerStep) * (cSteps - cFloodStep) / 2,
                 qPrintable(QStringLiteral("%1 flood packets sent").arg(senders.floodSent.load())));
        QCOMPARE(floodFollowed, 0);
        QVERIFY2(lastOwnerStep >= cLateStep - 5,
                 qPrintable(QStringLiteral("the owner's last packet followed: step %1").arg(lastOwnerStep)));
        QVERIFY2(lateTakenAt >= 1 && lateTakenAt <= cLateSteps,
                 qPrintable(QStringLiteral("the late source taken with its packet %1").arg(lateTakenAt)));
        QCOMPARE(ownerAfterLate, 0);
        QCOMPARE(node.Sources().Owner(1), Cid('l'));
        QCOMPARE(left.size(), 0);
        // The flood reached the node: most of it was read.
        QVERIFY2(node.packetsReceived() > quint64(senders.floodSent.load()) / 2,
                 qPrintable(QStringLiteral("%1 of %2 read").arg(node.packetsReceived()).arg(senders.floodSent.load())));
    }
};

TESSRA_TEST_MAIN(SacnFloodTest)
#include "tst_sacnflood.moc"
