#!/bin/bash
# Takes a picture of the hardware simulator: the surface window with both
# wing windows beside it, on a virtual X screen.
#   tools/sim-screenshot.sh [output.png]   (default: build/simulator.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
out="$(realpath -m "${1:-$build/simulator.png}")"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target sim_screenshot --parallel "$(nproc)" >/dev/null
# A sandbox home and temporary folder: the simulator keeps its settings file there.
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/tmp"
HOME="$sandbox" TMPDIR="$sandbox/tmp" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1680x680x24" "$build/tests/simulator/sim_screenshot" "$out"
echo "$out"
