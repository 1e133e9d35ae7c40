#!/bin/bash
# Runs labels of the suite under the sanitizers, each in a build folder of
# its own: the thread sanitizer (build-tsan/) and the address and
# undefined-behaviour sanitizers with the leak checker (build-asan/). Any
# report fails the run.
#   tools/sanitize.sh [thread|address|all] [label]     default: all engine
# The label is a ctest label expression, e.g. '^(core|show)$' for two.
# What the label's tests run is built (their programs, the console program,
# the peer programs of the scripted tests); compiles go through ccache as in
# tools/build.sh.
# TESSRA_JOBS limits the compile and test jobs, as for tools/build.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
which="${1:-all}"
label="${2:-engine}"
case "$which" in
    thread) kinds=(thread) ;;
    address) kinds=(address) ;;
    all) kinds=(thread address) ;;
    *) echo "usage: tools/sanitize.sh [thread|address|all] [label]" >&2; exit 2 ;;
esac
jobs="${TESSRA_JOBS:-$(nproc)}"

"$root/tools/setup.sh"
source "$root/tools/compiler-cache.sh"
status=0
for kind in "${kinds[@]}"; do
    case "$kind" in
        thread) build="${TESSRA_TSAN_BUILD_DIR:-$root/build-tsan}" ;;
        address) build="${TESSRA_ASAN_BUILD_DIR:-$root/build-asan}" ;;
    esac
    echo "== $kind sanitizer, label $label, in $build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSRA_SANITIZE="$kind" \
        -DTESSRA_BUILD_BENCH=OFF -DTESSRA_SELECTED_TARGETS= "${compiler_cache[@]}" >/dev/null
    # What the label's tests need built: their own programs, the programs
    # their commands start (a peer beside a script) and the files they
    # require (the console program).
    mapfile -t targets < <(cd "$build" && ctest --show-only=json-v1 -L "$label" | python3 -c '
import json, os, sys
build = os.path.realpath(sys.argv[1])
needed = set()
for test in json.load(sys.stdin)["tests"]:
    needed.add(test["name"])
    files = list(test.get("command") or [])
    for prop in test.get("properties", []):
        if prop["name"] == "REQUIRED_FILES":
            files += prop["value"]
    for path in files:
        if os.path.realpath(path).startswith(build + "/"):
            needed.add(os.path.basename(path))
print("\n".join(sorted(needed)))
' "$build")
    if [ ${#targets[@]} -eq 0 ]; then
        echo "no test has the label $label" >&2
        exit 2
    fi
    # Only names that are targets: a test run by a script is named apart.
    mapfile -t known < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
    mapfile -t targets < <(printf '%s\n' "${targets[@]}" | grep -Fxf <(printf '%s\n' "${known[@]}"))
    # Built through one target that depends on them all: make would build
    # the goals of one call one at a time.
    cmake -S "$root" -B "$build" -DTESSRA_SELECTED_TARGETS="$(IFS=';'; echo "${targets[*]}")" >/dev/null
    cmake --build "$build" --parallel "$jobs" --target selected
    # As tools/run-tests.sh: a private network namespace, only loopback.
    if [ "$(id -u)" -eq 0 ]; then
        isolate=(unshare --net --mount --propagation private)
    else
        isolate=(unshare -rnm)
    fi
    "${isolate[@]}" -- bash -c '
        set -e
        ip link set lo up
        export TESSRA_PRIVATE_NETNS=1 QT_QPA_PLATFORM=offscreen
        cd "$0"
        exec ctest --output-on-failure --parallel "$2" --timeout 600 -L "$1"
    ' "$build" "$label" "$jobs" || status=1
done
exit $status
