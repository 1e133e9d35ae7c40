#!/bin/bash
# Sets up, builds and starts the console. Without a control surface the
# on-screen simulator stands in for the hardware. Without a display the
# console runs under a virtual X server.
#   TESSRA_NETNS=private  run it in a network namespace of its own (no
#                         network traffic leaves the machine)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build"

console=("$root/build/src/main/app/tessra")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # The console draws nothing with OpenGL: without Qt's GLX integration no
    # GL driver (and no LLVM behind a software one) is loaded.
    console=(env QT_XCB_GL_INTEGRATION=none xvfb-run -a -s "-screen 0 1280x800x24" "${console[@]}")
fi
if [ "${TESSRA_NETNS:-}" = "private" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' console "${console[@]}"
    fi
    exec unshare -rn -- bash -c 'ip link set lo up && exec "$@"' console "${console[@]}"
fi
exec "${console[@]}"
