#!/bin/bash
# Sets up, builds and runs the whole test suite inside a private network
# namespace (only loopback, nothing reaches another host).
#   tools/run-tests.sh [ctest arguments...]   e.g. -L core
#   tools/run-tests.sh --stress N [ctest arguments...]
# --stress runs the suite N times on a loaded machine: twice as many test
# jobs as the machine has cores, and one busy loop per core beside them. It
# prints the tests that failed in any run (with how many runs they failed)
# and fails when any did. A test that passes only on a quiet machine shows
# up here.
# TESSRA_JOBS limits the compile and test jobs when several builds share the
# machine (with --stress, the test jobs are twice TESSRA_JOBS).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
cores="$(nproc)"
jobs="${TESSRA_JOBS:-$cores}"
runs=0
if [ "${1:-}" = "--stress" ]; then
    runs="${2:-}"
    if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
        echo "usage: tools/run-tests.sh --stress N [ctest arguments...]" >&2
        exit 2
    fi
    shift 2
fi
"$root/tools/setup.sh"
"$root/tools/build.sh" "$build"

# A mount namespace of its own as well, so that the named network namespaces
# that tests create stay inside the run.
if [ "$(id -u)" -eq 0 ]; then
    isolate=(unshare --net --mount --propagation private)
else
    isolate=(unshare -rnm)
fi
exec "${isolate[@]}" -- bash -c '
    set -e
    ip link set lo up
    export TESSRA_PRIVATE_NETNS=1 QT_QPA_PLATFORM=offscreen
    build="$1" jobs="$2" runs="$3" cores="$4"
    shift 4
    cd "$build"
    if [ "$runs" -eq 0 ]; then
        exec ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@"
    fi

    busy=()
    stop_busy() {
        if [ ${#busy[@]} -gt 0 ]; then
            kill "${busy[@]}" 2>/dev/null || true
            wait "${busy[@]}" 2>/dev/null || true
        fi
    }
    trap stop_busy EXIT
    for _ in $(seq "$cores"); do
        bash -c "while :; do :; done" &
        busy+=($!)
    done

    failed="$(mktemp)"
    passes=0
    for run in $(seq "$runs"); do
        echo "== stress run $run of $runs: $((2 * jobs)) test jobs, $cores busy loops"
        rm -f Testing/Temporary/LastTestsFailed.log
        if ctest --output-on-failure --parallel "$((2 * jobs))" --timeout 600 "$@" >"stress-run-$run.log" 2>&1; then
            passes=$((passes + 1))
        else
            # Lines read "<number>:<name>".
            cut -d: -f2 Testing/Temporary/LastTestsFailed.log >>"$failed" 2>/dev/null || true
        fi
        tail -n 3 "stress-run-$run.log"
    done
    stop_busy
    trap - EXIT
    echo "== stress: $passes of $runs runs passed (logs: $build/stress-run-*.log)"
    if [ -s "$failed" ]; then
        echo "tests that failed (runs failed, name):"
        sort "$failed" | uniq -c | sort -rn
    fi
    rm -f "$failed"
    [ "$passes" -eq "$runs" ]
' run-tests "$build" "$jobs" "$runs" "$cores" "$@"
