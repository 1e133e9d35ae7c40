#include "E131Codec.h"
#include "SacnSources.h"
#include "StreamAcnController.h"
#include "StreamIo.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

// The sACN input's choice of source, per packet on the engine thread, at
// 10,000 packets a second: the owner's packets against a flood with a new
// source (CID) in every packet. Once the universe holds its bound of
// sources, a packet of the flood costs about what one of the owner's does.
static void SacnOneSource(benchmark::State& state)
{
    SacnSources sources;
    const QByteArray cid(16, 'a');
    qint64 packets = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sources.Take(1, cid, 100, false, ++packets / 10));
}
BENCHMARK(SacnOneSource);

static void SacnNewSourceEachPacket(benchmark::State& state)
{
    SacnSources sources;
    const QByteArray owner(16, 'a');
    sources.Take(1, owner, 100, false, 0);
    QByteArray cid(16, 'f');
    qint64 packets = 0;
    quint32 next = 0;
    for (auto _ : state) {
        ++next;
        std::memcpy(cid.data(), &next, sizeof next);
        benchmark::DoNotOptimize(sources.Take(1, cid, 100, false, ++packets / 10));
    }
}
BENCHMARK(SacnNewSourceEachPacket);

// The socket path: datagrams taken from a real UDP socket on loopback by the
// sACN node, each a packet of universe 1 with a new CID. Run it in a network
// namespace of its own (port 5568 on loopback, e.g. under
// `unshare -rn sh -c 'ip link set lo up && bench_sacn'`).
namespace
{
class FloodSender
{
public:
    FloodSender()
    {
        mFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(E131Codec::cPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(mFd, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        const QByteArray packet = E131Codec(QByteArray(16, 'f')).buildDmxPacket(100u << 24 | 1u, QByteArray(512, 50));
        mPackets.assign(cBatch, packet);
        mParts.resize(cBatch);
        mMessages.resize(cBatch);
    }
    ~FloodSender() { ::close(mFd); }

    // Sends count packets (at most cBatch), each with a new CID; returns how
    // many went out.
    int Send(int count)
    {
        for (int i = 0; i < count; ++i) {
            ++mNext;
            QByteArray& packet = mPackets[size_t(i)];
            packet.detach();
            std::memcpy(packet.data() + 22, &mNext, sizeof(mNext));
            mParts[size_t(i)] = {packet.data(), size_t(packet.size())};
            mMessages[size_t(i)] = {};
            mMessages[size_t(i)].msg_hdr.msg_iov = &mParts[size_t(i)];
            mMessages[size_t(i)].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(mFd, mMessages.data(), unsigned(count), 0);
        return sent < 0 ? 0 : sent;
    }

    static constexpr int cBatch = 64;

private:
    int mFd = -1;
    quint64 mNext = 0;
    std::vector<QByteArray> mPackets;
    std::vector<iovec> mParts;
    std::vector<mmsghdr> mMessages;
};

QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "bench_sacn";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}
}  // namespace

// Draining: 64 datagrams wait, the node reads them all; the rate is that of
// the read and the source bookkeeping together, the send left out.
static void SacnSocketDrain(benchmark::State& state)
{
    App();
    StreamAcnController node(QStringLiteral("192.0.2.1"), QByteArray(16, 'c'), StreamIo::System(), nullptr);
    node.joinInputUniverse(1);
    FloodSender sender;
    qint64 taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const quint64 before = node.packetsReceived();
        const int sent = sender.Send(FloodSender::cBatch);
        state.ResumeTiming();
        while (node.packetsReceived() - before < quint64(sent))
            node.processPendingPackets();
        taken += sent;
    }
    state.SetItemsProcessed(taken);
}
BENCHMARK(SacnSocketDrain);

// Against a sender on another thread that sends as fast as it can: the
// datagrams the node takes a second, and the share of those sent.
static void SacnSocketFlood(benchmark::State& state)
{
    App();
    StreamAcnController node(QStringLiteral("192.0.2.1"), QByteArray(16, 'c'), StreamIo::System(), nullptr);
    node.joinInputUniverse(1);
    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    std::thread flood([&] {
        FloodSender sender;
        while (!stop)
            sent += sender.Send(FloodSender::cBatch);
    });
    const quint64 before = node.packetsReceived();
    for (auto _ : state)
        node.processPendingPackets();
    stop = true;
    flood.join();
    const quint64 taken = node.packetsReceived() - before;
    state.SetItemsProcessed(qint64(taken));
    state.counters["taken/s"] = benchmark::Counter(double(taken), benchmark::Counter::kIsRate);
    state.counters["sent/s"] = benchmark::Counter(double(sent.load()), benchmark::Counter::kIsRate);
    state.counters["taken share"] = sent.load() ? double(taken) / double(sent.load()) : 0.0;
}
BENCHMARK(SacnSocketFlood)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
