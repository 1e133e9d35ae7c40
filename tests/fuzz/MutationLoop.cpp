/*
 * Loads the seed folder into memory, hands each seed unchanged to LLVMFuzzerTestOneInput, then
 * feeds it mutated copies from one Mutator. A target reports a broken rule by trapping, which ends
 * the process, so the closing line is printed only when no input did. Each mutated input depends
 * on all the random draws before it, so repeating a failure takes the same seed packets, the same
 * seed number and at least as many runs.
 */
#include "FuzzTarget.h"
#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <random>
#include <vector>

// Drives a fuzz target without libFuzzer: every seed packet as it is, then
// seeded mutations of them (bit flips, interesting byte and 16-bit values,
// cuts, growth, inserts, deletes and splices). The same seed gives the same
// inputs, so a failure in the suite repeats.
//   fuzz_<name> [runs] [seed]     TESSRA_FUZZ_RUNS sets the runs as well.
namespace
{
using Bytes = std::vector<uint8_t>;

// Reads in name order, because Mutate picks seeds by index and another order would change the
// inputs. A file that can't be opened is skipped without a message; an empty file gives an empty
// seed.
std::vector<Bytes> ReadSeeds(const QString& folder)
{
    std::vector<Bytes> seeds;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        seeds.emplace_back(data.begin(), data.end());
    }
    return seeds;
}

class Mutator
{
public:
    explicit Mutator(unsigned seed)
        : mRandom(seed)
    {
    }

    // Copies one seed, then applies 1 to 8 steps, each to the result of the last. The list must
    // not be empty, which main checks first: Below(0) gives 0 and would index past its end.
    Bytes Mutate(const std::vector<Bytes>& seeds)
    {
        Bytes input = seeds[Below(seeds.size())];
        const int steps = 1 + int(Below(8));
        for (int i = 0; i < steps; ++i)
            Step(input, seeds);
        return input;
    }

private:
    size_t Below(size_t n) { return n == 0 ? 0 : size_t(mRandom() % n); }

    void Step(Bytes& input, const std::vector<Bytes>& seeds)
    {
        static const uint8_t cInteresting[] = {0x00, 0x01, 0x02, 0x7F, 0x80, 0xFE, 0xFF, 0x10, 0x20, 0x50, 0x70};
        static const uint16_t cInteresting16[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x200, 0x201,
                                                  0x202, 0x3FF, 0x7000, 0x7FFF, 0x8000, 0xFFFF};
        switch (Below(9)) {
        case 0:
            if (!input.empty())
                input[Below(input.size())] ^= uint8_t(1u << Below(8));
            break;
        case 1:
            if (!input.empty())
                input[Below(input.size())] = cInteresting[Below(sizeof cInteresting)];
            break;
        case 2:
            if (input.size() >= 2) {
                // Stops one short of the last byte so that at + 1 exists. The value 0x0201 goes in
                // as 02 01 when big-endian, else as 01 02.
                const size_t at = Below(input.size() - 1);
                const uint16_t value = cInteresting16[Below(sizeof cInteresting16 / sizeof cInteresting16[0])];
                const bool bigEndian = Below(2) == 0;
                input[at] = uint8_t(bigEndian ? value >> 8 : value);
                input[at + 1] = uint8_t(bigEndian ? value : value >> 8);
            }
            break;
        case 3:
            // The cut may keep everything or leave nothing, so steps that index into the input
            // test for empty first.
            input.resize(Below(input.size() + 1));
            break;
        case 4:
            input.resize(input.size() + 1 + Below(600), uint8_t(Below(256)));
            break;
        case 5:
            input.insert(input.begin() + long(Below(input.size() + 1)), size_t(1 + Below(16)), uint8_t(Below(256)));
            break;
        case 6:
            if (!input.empty()) {
                const size_t at = Below(input.size());
                // With 10 bytes and at = 7, Below(3) gives 0 to 2, so 1 to 3 bytes go and the end
                // is never passed.
                input.erase(input.begin() + long(at), input.begin() + long(at + 1 + Below(input.size() - at)));
            }
            break;
        case 7: {
            const Bytes& other = seeds[Below(seeds.size())];
            const size_t cut = Below(input.size() + 1);
            const size_t from = Below(other.size() + 1);
            input.resize(cut);
            input.insert(input.end(), other.begin() + long(from), other.end());
            break;
        }
        default:
            if (!input.empty())
                input[Below(input.size())] = uint8_t(Below(256));
            break;
        }
    }

    std::mt19937 mRandom;
};
}  // namespace

int main(int argc, char* argv[])
{
    TestSandbox sandbox;
    QCoreApplication app(argc, argv);
    long runs = qEnvironmentVariableIntValue("TESSRA_FUZZ_RUNS");
    if (argc > 1)
        runs = std::strtol(argv[1], nullptr, 10);
    // An unset variable, text that is no number, zero and negative counts all end up here.
    if (runs <= 0)
        runs = 20000;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1u;

    const std::vector<Bytes> seeds = ReadSeeds(QStringLiteral(TESSRA_FUZZ_SEEDS));
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed packets in %s\n", TESSRA_FUZZ_SEEDS);
        return 1;
    }
    for (const Bytes& input : seeds)
        LLVMFuzzerTestOneInput(input.data(), input.size());
    Mutator mutator(seed);
    for (long i = 0; i < runs; ++i) {
        const Bytes input = mutator.Mutate(seeds);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld inputs, no fault\n", runs + long(seeds.size()));
    return 0;
}
