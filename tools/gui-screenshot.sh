#!/bin/bash
# Takes a picture of a question box over a page of the console, on an
# 800x480 virtual X screen.
#   tools/gui-screenshot.sh [output.png] [error [title text]]
#   (default: build/msgbox.png; "error" shows an error box, with its sample
#   texts or the title and rich text given)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
exec "$root/tools/take-screenshot.sh" gui_screenshot tests/gui/gui_screenshot 800x480x24 \
    "${1:-$build/msgbox.png}" "${2:-question}" "${@:3}"
