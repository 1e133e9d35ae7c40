#pragma once

#include <cstddef>
#include <cstdint>

// Every fuzz driver defines the libFuzzer entry point. Built with clang's
// libFuzzer (TESSRA_FUZZ_ENGINE=libfuzzer, see tools/fuzz.sh) it runs under
// libFuzzer's own main; otherwise MutationLoop.cpp drives it with seeded
// mutations of its seed packets, as the test suite does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace FuzzTarget
{
// Drops Qt's debug and warning output: a malformed packet per input would
// otherwise flood the run.
void Quiet();
}  // namespace FuzzTarget
