#!/bin/bash
# Builds one screenshot program of the test folder and runs it on a virtual X
# screen, with a sandbox home and temporary folder (the console writes its log,
# folders and settings files there).
#   tools/take-screenshot.sh <target> <program path below build> <screen WxHxD> <output.png> [args...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
target="$1" program="$2" screen="$3" out="$(realpath -m "$4")"
shift 4
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target "$target" --parallel "${TESSRA_JOBS:-$(nproc)}" >/dev/null
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/tmp"
HOME="$sandbox" TMPDIR="$sandbox/tmp" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 $screen" "$build/$program" "$out" "$@"
echo "$out"
