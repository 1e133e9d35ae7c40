// The device threads turn every millisecond: deciphering a full read, taking
// a surface message with its 36 faders and enciphering a DMX frame must each
// stay far below that. Port discovery: a search reads the table of present
// ports; the hot-plug monitor lists the machine's ttys once a second and
// scans sysfs in full only when a tty came or went.
#include "Encrypt.h"
#include "HwApi.h"
#include "LinkProtocol.h"
#include "OrvDevice.h"
#include "SerialPortFinder.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace LinkProtocol;

static void EncodeDmxFrame(benchmark::State& state)
{
    Encrypt cipher;
    quint8 frame[cRxBufferSize];
    std::memset(frame, 0x5A, sizeof frame);
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Encode(frame, sizeof frame));
}
BENCHMARK(EncodeDmxFrame);

static void DecodeFullRead(benchmark::State& state)
{
    Encrypt cipher;
    quint8 buffer[cRxBufferSize];
    std::memset(buffer, 0xA5, sizeof buffer);
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.Decode(buffer, sizeof buffer));
}
BENCHMARK(DecodeFullRead);

// A surface message with moving faders: every fader passes HwApi's rules.
static void SurfaceMessage(benchmark::State& state)
{
    OrvDevice device(eSurface);
    BYTE message[cSurfaceMessage16Size];
    PutIdleSurface16(message);
    quint16 raw = 0;
    for (auto _ : state) {
        raw = quint16((raw + 7) & 0xFFF);
        for (int fader = 0; fader < cNumFaders; ++fader)
            PutU16(message + cHeaderSize + cSurfaceFaders16 + 2 * fader, raw);
        benchmark::DoNotOptimize(device.ProcSurfacePacket(message, false));
    }
}
BENCHMARK(SurfaceMessage);

// The search of a device thread: the table of present ports, a wing's
// skipping of the other wing's port included.
static void FindBoardPort(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindOrvDevice(eWing1));
}
BENCHMARK(FindBoardPort);

static void ListMachineTtys(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ListTtys());
}
BENCHMARK(ListMachineTtys);

static void ScanMachineUsbSerialPorts(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanUsbSerialPorts());
}
BENCHMARK(ScanMachineUsbSerialPorts);

BENCHMARK_MAIN();
