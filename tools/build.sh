#!/bin/bash
# Configures and builds the console, the test suite and the benchmarks.
# Usage: tools/build.sh [build folder] [extra cmake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
source "$root/tools/compiler-cache.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler_cache[@]}" "$@" >/dev/null
# TESSRA_JOBS limits the compile jobs when several builds share the machine.
cmake --build "$build" --parallel "${TESSRA_JOBS:-$(nproc)}"
