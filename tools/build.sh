#!/bin/bash
# Configures and builds the console, the test suite and the benchmarks.
# Usage: tools/build.sh [build folder] [extra cmake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
# Compiles go through ccache where it is installed: paths below the checkout
# are rewritten relative to it, so a second checkout or a rebuild after a
# clean reuses the objects of the first.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
# TESSRA_JOBS limits the compile jobs when several builds share the machine.
cmake --build "$build" --parallel "${TESSRA_JOBS:-$(nproc)}"
