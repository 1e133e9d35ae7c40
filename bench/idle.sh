#!/bin/bash
# Idle cost of the console, measured as a new user would see it.
#
# Starts the console of the host build three times, each in a private
# network namespace, under a virtual X server and with a fresh HOME and
# TMPDIR, without any board:
#   idle        no show
#   simulator   no show, the hardware simulator window open
#   show48      a show with 48 patched channels loaded
# Each time it waits for the start-up to finish, lets the console settle and
# then measures the whole process over a window (CPU per second, in all and
# per thread, and context switches, a measure of wake-ups) from /proc with the
# shared tool measure-pid.sh, and prints the figures.
#
# A manual measurement, not part of the test suite.
#   bench/idle.sh [seconds] [case...]     (default: 20 s, every case)
# Targets: idle under 0.5 % of one core with no thread waking more than 50
# times a second; with the simulator open under 3 %.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
seconds="${1:-20}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(idle simulator show48)
settle=5

die() { echo "idle.sh: $*" >&2; exit 1; }

# The shared tools sit beside the repository (../shared/tools); in a git
# worktree, beside the main checkout.
find_measure() {
    local common
    common="$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)"
    for dir in "$root/.." ${common:+"$(dirname "$common")/.."}; do
        if [ -f "$dir/shared/tools/measure-pid.sh" ]; then
            echo "$(cd "$dir/shared/tools" && pwd)/measure-pid.sh"
            return
        fi
    done
    die "measure-pid.sh not found in ../shared/tools beside the repository ($root)"
}
measure="$(find_measure)"
console="$build/src/main/app/tessra"
[ -x "$console" ] || die "no console at $console: build it first (tools/build.sh)"
[ "$(id -u)" -eq 0 ] || die "run as root: the console runs in a network namespace of its own (unshare -n)"
for tool in xvfb-run unshare nsenter xdotool python3; do
    command -v "$tool" >/dev/null || die "$tool is missing: run tools/setup.sh"
done

work="$(mktemp -d)"
launcher=""
cleanup() {
    if [ -n "$launcher" ] && kill -0 "$launcher" 2>/dev/null; then
        kill -- "-$launcher" 2>/dev/null || true
        wait "$launcher" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The process below pid whose command is name (xvfb-run and unshare sit
# between the launcher and the console).
find_descendant() {
    local pid="$1" name="$2" child
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
        if [ "$(cat /proc/"$child"/comm 2>/dev/null)" = "$name" ]; then
            echo "$child"
            return 0
        fi
        find_descendant "$child" "$name" && return 0
    done
    return 1
}

# A show file of 48 channels, each patched to one RGB fixture with a dimmer
# taken from the console's own fixture library, one after the other from
# DMX address 1; the console's last show, so that it loads at start-up.
write_show48() {
    local home="$1"
    python3 - "$build/src/main/app/fixtures.db" "$home" <<'EOF'
import os, sqlite3, sys
library, home = sys.argv[1], sys.argv[2]
db = sqlite3.connect(library)
row = db.execute("""
    SELECT f.manufacturer, f.model, MAX(a.channel) FROM fixtures f JOIN attributes a ON a.parent_id = f.id
    GROUP BY f.id
    HAVING SUM(a.name = 'Intensity') > 0 AND SUM(a.name = 'Red') > 0 AND SUM(a.name = 'Green') > 0
       AND SUM(a.name = 'Blue') > 0 AND MAX(a.channel) BETWEEN 4 AND 10
    ORDER BY f.id LIMIT 1""").fetchone()
if row is None:
    sys.exit("no RGB fixture with a dimmer in " + library)
make, model, footprint = row

def quoted(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'

lines = ["[General]", "FadeTime=3000", "FlashLevel=65535", "Version=v12858", "", "[Patch]"]
for channel in range(48):
    start = channel * footprint
    lines += ["Item%d_Channel=%d" % (channel, channel), "Item%d_EndDmx=%d" % (channel, start + footprint - 1),
              "Item%d_Make=%s" % (channel, quoted(make)), "Item%d_Model=%s" % (channel, quoted(model)),
              "Item%d_Multi=%s" % (channel, quoted("%d," % start)), "Item%d_StartDmx=%d" % (channel, start)]
lines += ["NumPatchItems=48", "", "[ZZ_FileEnd]"]
body = "\n".join(lines) + "\nSize="
# The size counts its own digits.
size = len(body) + 2
while len(body) + len(str(size)) + 1 != size:
    size = len(body) + len(str(size)) + 1
shows = os.path.join(home, "TESSRA", "SHOWS")
os.makedirs(shows, exist_ok=True)
show = os.path.join(shows, "Idle48.kvt")
with open(show, "w") as out:
    out.write(body + str(size) + "\n")
with open(os.path.join(home, "TESSRA", "tessra.ini"), "w") as out:
    out.write("[Show]\nlast_show=%s\n" % show)
print("%s channels of %d slots each" % (48, footprint))
EOF
}

# Runs one case and prints its figures.
run_case() {
    local name="$1" home="$work/$1/home" tmp="$work/$1/tmp" log pid deadline
    mkdir -p "$home" "$tmp"
    log="$tmp/Tessra.log"
    if [ "$name" = show48 ]; then
        echo "show: $(write_show48 "$home")"
    fi
    # A session of its own, so that cleanup ends the whole tree by its id.
    HOME="$home" TMPDIR="$tmp" QT_QPA_PLATFORM=xcb setsid unshare --net -- bash -c \
        'ip link set lo up && exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"' idle "$console" \
        >"$work/$name/console.out" 2>&1 &
    launcher=$!

    deadline=$((SECONDS + 120))
    until pid="$(find_descendant "$launcher" tessra)"; do
        [ $SECONDS -lt $deadline ] || die "$name: the console did not start (see $work/$name/console.out)"
        kill -0 "$launcher" 2>/dev/null || die "$name: the console ended: $(tail -5 "$work/$name/console.out")"
        sleep 0.2
    done
    until grep -q "Initialising Live cue" "$log" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || die "$name: start-up did not finish (log: $log)"
        kill -0 "$pid" 2>/dev/null || die "$name: the console ended during start-up"
        sleep 0.2
    done

    if [ "$name" = simulator ]; then
        open_simulator "$pid"
    fi
    if [ "$name" = show48 ]; then
        local patched
        patched="$(grep -c "not patched" "$log" || true)"
        [ "$patched" -eq 0 ] || die "show48: $patched channels were not patched (log: $log)"
        grep -q "Loading show Idle48.kvt" "$log" || die "show48: the show was not loaded (log: $log)"
    fi
    sleep "$settle"

    echo "== $name: $seconds s"
    "$measure" "$pid" "$seconds" | sed 's/^/  /'

    kill -- "-$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    launcher=""
}

# Ctrl+Alt+Shift+S in the console window, as the operator opens the
# simulator; the X server and its socket live in the console's namespace.
open_simulator() {
    local pid="$1" env display auth window
    env="$(tr '\0' '\n' </proc/"$pid"/environ)"
    display="$(sed -n 's/^DISPLAY=//p' <<<"$env")"
    auth="$(sed -n 's/^XAUTHORITY=//p' <<<"$env")"
    x() { DISPLAY="$display" XAUTHORITY="$auth" nsenter --net=/proc/"$pid"/ns/net xdotool "$@"; }
    window="$(x search --name '^Tessra' | head -1)"
    [ -n "$window" ] || die "simulator: no console window on $display"
    x windowfocus "$window"
    for _ in $(seq 50); do
        x key --clearmodifiers ctrl+alt+shift+s
        sleep 0.2
        if x search --name 'Tessra Hardware Simulator' >/dev/null; then
            return
        fi
    done
    die "simulator: the window did not open"
}

echo "console: $console"
echo "measured with: $measure"
for name in "${cases[@]}"; do
    case "$name" in
    idle | simulator | show48) run_case "$name" ;;
    *) die "unknown case $name (idle, simulator, show48)" ;;
    esac
done
