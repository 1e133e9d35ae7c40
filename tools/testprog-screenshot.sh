#!/bin/bash
# Takes a picture of TessraTest's window, one tab, with a fake surface
# connected, on a virtual X screen of the console's size.
#   tools/testprog-screenshot.sh [output.png] [status|dmx|touch|surface|wing]
#   (default: build/testprog-status.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
tab="${2:-status}"
exec "$root/tools/take-screenshot.sh" testprog_screenshot tests/testprog/testprog_screenshot 800x480x24 \
    "${1:-$build/testprog-$tab.png}" "$tab"
