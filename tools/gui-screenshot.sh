#!/bin/bash
# Takes a picture of a question box over a page of the console, on an
# 800x480 virtual X screen.
#   tools/gui-screenshot.sh [output.png] [error]   (default: build/msgbox.png;
#                                                   "error" shows an error box)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
out="$(realpath -m "${1:-$build/msgbox.png}")"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target gui_screenshot --parallel "$(nproc)" >/dev/null
# A sandbox home and temporary folder: the console writes its log and folders there.
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/tmp"
HOME="$sandbox" TMPDIR="$sandbox/tmp" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 800x480x24" "$build/tests/gui/gui_screenshot" "$out" "${2:-question}"
echo "$out"
