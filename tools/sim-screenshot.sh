#!/bin/bash
# Takes a picture of the hardware simulator: the surface window with both
# wing windows beside it, on a virtual X screen.
#   tools/sim-screenshot.sh [output.png]   (default: build/simulator.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
exec "$root/tools/take-screenshot.sh" sim_screenshot tests/simulator/sim_screenshot 1680x680x24 \
    "${1:-$build/simulator.png}"
