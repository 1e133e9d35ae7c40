#!/bin/bash
# Runs a label of the suite under the sanitizers, each in a build folder of
# its own: the thread sanitizer (build-tsan/) and the address and
# undefined-behaviour sanitizers with the leak checker (build-asan/). Only the
# test programs of the label are built. Any report fails the run.
#   tools/sanitize.sh [thread|address|all] [label]     default: all engine
# TESSRA_JOBS limits the compile jobs, as for tools/build.sh.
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

"$root/tools/setup.sh"
status=0
for kind in "${kinds[@]}"; do
    case "$kind" in
        thread) build="${TESSRA_TSAN_BUILD_DIR:-$root/build-tsan}" ;;
        address) build="${TESSRA_ASAN_BUILD_DIR:-$root/build-asan}" ;;
    esac
    echo "== $kind sanitizer, label $label, in $build"
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSRA_SANITIZE="$kind" \
        -DTESSRA_BUILD_BENCH=OFF >/dev/null
    mapfile -t targets < <(cd "$build" && ctest -N -L "$label" | sed -n 's/^ *Test *#[0-9]*: *//p')
    if [ ${#targets[@]} -eq 0 ]; then
        echo "no test has the label $label" >&2
        exit 2
    fi
    cmake --build "$build" --parallel "${TESSRA_JOBS:-$(nproc)}" --target "${targets[@]}"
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
        exec ctest --output-on-failure --parallel 3 --timeout 600 -L "$1"
    ' "$build" "$label" || status=1
done
exit $status
