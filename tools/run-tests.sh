#!/bin/bash
# Sets up, builds and runs the whole test suite inside a private network
# namespace (only loopback, nothing reaches another host).
#   tools/run-tests.sh [ctest arguments...]   e.g. -L core
# TESSRA_JOBS limits the compile and test jobs when several builds share the
# machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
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
    cd "$0"
    exec ctest --output-on-failure --parallel "$1" --timeout 600 "${@:2}"
' "$build" "${TESSRA_JOBS:-$(nproc)}" "$@"
