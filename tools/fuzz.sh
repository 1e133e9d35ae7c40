#!/bin/bash
# Long fuzz runs of the parsers that read bytes from outside the console
# (Art-Net, sACN, the control-surface link's frames): builds the fuzz drivers
# with clang's libFuzzer under the address and undefined-behaviour sanitizers
# into build-fuzz/, every library they call instrumented for coverage
# (-fsanitize=fuzzer-no-link), and runs each for RUNS inputs (default one
# million) from its seed packets, or for a time: RUNS as "300s" runs each
# driver five minutes. A crash leaves the input beside the build as crash-*.
#   tools/fuzz.sh [runs|seconds] [driver...]     drivers: artnet sacn linkframes remotetext transferrequest
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${1:-1000000}"
shift || true
case "$runs" in
    *s) limit=(-runs=-1 -max_total_time="${runs%s}") ;;
    *) limit=(-runs="$runs") ;;
esac
drivers=("$@")
if [ ${#drivers[@]} -eq 0 ]; then
    drivers=(artnet sacn linkframes remotetext transferrequest)
fi

"$root/tools/setup.sh"
source "$root/tools/compiler-cache.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSRA_SANITIZE=address -DTESSRA_FUZZ_ENGINE=libfuzzer -DTESSRA_BUILD_BENCH=OFF "${compiler_cache[@]}" >/dev/null
targets=()
for driver in "${drivers[@]}"; do
    targets+=("fuzz_$driver")
done
cmake --build "$build" --parallel "${TESSRA_JOBS:-$(nproc)}" --target "${targets[@]}"

# The drivers write nothing of their own, but the link parser logs: keep its
# log and any corpus growth in a folder of the run's own.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp"
for driver in "${drivers[@]}"; do
    corpus="$work/$driver"
    mkdir -p "$corpus"
    cp "$root/tests/fuzz/seeds/$driver"/* "$corpus/"
    echo "== fuzz_$driver: ${limit[*]}"
    (cd "$build" && HOME="$work" TMPDIR="$work" "$build/tests/fuzz/fuzz_$driver" \
        "${limit[@]}" -seed=1 -max_len=1500 -print_final_stats=1 "$corpus")
done
