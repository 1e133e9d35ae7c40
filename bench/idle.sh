#!/bin/bash
# Idle cost of the console, measured as a new user would see it.
#
# Starts the console of the host build three times, each in a private
# network namespace, under a virtual X server and with a fresh HOME and
# TMPDIR, without any board:
#   idle        no show
#   simulator   no show, the hardware simulator window open
#   show48      a show with 48 patched channels loaded
#   typical     the typical show playing: 48 channels of dimmers, RGBW pars
#               and moving heads with 16-bit pan and tilt (the heads chosen
#               from the console's library by their attributes), 40 memories
#               of 10 cues, the surface's 10 playbacks raised by the
#               simulator's saved fader positions (8 cue lists, 2 chases at
#               120 bpm), 6 shapes in the live scene, Art-Net and sACN output
#               on a network interface of the namespace's own; besides the
#               process figures it reports the packets of each universe per
#               second and their largest gap
# Each time it waits for the start-up to finish, lets the console settle and
# then measures the whole process over a window (CPU per second, in all and
# per thread, and context switches, a measure of wake-ups) from /proc with the
# shared tool measure-pid.sh, and prints the figures.
#
# A manual measurement, not part of the test suite.
#   bench/idle.sh [seconds] [case...]     (default: 20 s, every case)
# Targets: idle under 0.5 % of one core with no thread waking more than 50
# times a second; with the simulator open under 3 %; the typical show
# playing under 0.5 % of one core (200 µs of CPU per 40 ms tick), each
# universe's packets at 25 a second with no gap over 41 ms.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
seconds="${1:-20}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(idle simulator show48 typical)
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

# The typical show, the console's last show, and the simulator's saved
# fader positions: playback master, live master and the 10 playbacks full.
write_typical() {
    local home="$1"
    python3 - "$build/src/main/app/fixtures.db" "$home" <<'EOF'
import os, sqlite3, sys
library, home = sys.argv[1], sys.argv[2]
db = sqlite3.connect(library)

def model_of(where):
    row = db.execute("""
        SELECT f.manufacturer, f.model, MAX(MAX(a.channel), MAX(a.fine_chan)) FROM fixtures f
        JOIN attributes a ON a.parent_id = f.id GROUP BY f.id HAVING """ + where + " ORDER BY f.id LIMIT 1").fetchone()
    if row is None:
        sys.exit("no fixture with " + where + " in " + library)
    return row

dimmer = model_of("f.id = 47900")
par = model_of("f.manufacturer = 'Generic' AND SUM(a.name = 'Intensity') = 1 AND SUM(a.name = 'White') = 1 "
               "AND SUM(a.name = 'Red') = 1 AND SUM(a.name = 'Green') = 1 AND SUM(a.name = 'Blue') = 1 "
               "AND COUNT(*) = 5")
head = model_of("SUM(a.name = 'Intensity') = 1 AND SUM(upper(a.name) = 'PAN' AND a.fine_chan > 0) = 1 "
                "AND SUM(upper(a.name) = 'TILT' AND a.fine_chan > 0) = 1 AND SUM(a.name = 'Red') = 1 "
                "AND COUNT(*) BETWEEN 16 AND 24")

def quoted(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'

lines = ["[General]", "FadeTime=3000", "FlashLevel=65535", "Version=v12858", "", "[Patch]"]
slot = 0
kinds = [dimmer] * 16 + [par] * 16 + [head] * 16
for channel, (make, model, footprint) in enumerate(kinds):
    if kinds[channel] is head and slot < 512:
        slot = 512
    lines += ["Item%d_Channel=%d" % (channel, channel), "Item%d_EndDmx=%d" % (channel, slot + footprint - 1),
              "Item%d_Make=%s" % (channel, quoted(make)), "Item%d_Model=%s" % (channel, quoted(model)),
              "Item%d_Multi=%s" % (channel, quoted("%d," % slot)), "Item%d_StartDmx=%d" % (channel, slot)]
    slot += footprint
lines += ["NumPatchItems=48", ""]

# Six shapes over the first eight heads in the live scene.
lines += ["[LiveScene]", "Name=Live", "FadeIn=0", "FadeOut=0", "LinkTime=0", "NumAnimations=0", "NumShapes=6"]
groups = [[32, 33], [34, 35], [36, 37], [38, 39], [32, 34, 36], [33, 35, 37]]
for s, channels in enumerate(groups):
    key = "Shape%d_" % s
    lines += [key + "Type=%d" % (s % 4), key + "Direction=0", key + "Speed=%d" % (2000 + 500 * s), key + "ExtX=20",
              key + "ExtY=15", key + "Count=0", key + "Rotate=0", key + "Active=true", key + "Spread=50",
              key + "NumCh=%d" % len(channels)]
    lines += [key + "Channel%d=%d" % (i, ch) for i, ch in enumerate(channels)]
lines.append("")

# 40 memories of 10 cues: on page 1 eight cue lists with 3 s fades and two
# chases at 120 bpm.
for memory in range(40):
    chase = memory in (8, 9)
    lines += ["[Memory%d]" % memory, "Name=Typical %d" % memory, "IsChase=%s" % ("true" if chase else "false"),
              "ChaseBpm=120", "Xfade=50", "Direction=0", "NumScenes=10", ""]
    for cue in range(10):
        lines += ["[Memory%d-Cue%d]" % (memory, cue), "Name=", "FadeIn=3000", "FadeOut=3000", "LinkTime=0"]
        for i in range(16):
            channel = (cue * 7 + i + memory) % 48
            lines.append("Channel%d_Level=%d" % (channel + 1, 65535 - (cue * 997 + i * 131) % 40000))
            if channel >= 16:
                lines.append("Channel%d_Colour=%d" % (channel + 1, 0xff000000 | ((cue * 40 + i * 9) % 256) << 16 |
                                                       ((memory * 30) % 256) << 8 | (i * 15) % 256))
        lines.append("")

lines += ["[Network]", "ArtNetOut=true", "sACNOut=true", "", "[ZZ_FileEnd]"]
body = "\n".join(lines) + "\nSize="
size = len(body) + 2
while len(body) + len(str(size)) + 1 != size:
    size = len(body) + len(str(size)) + 1
tessra = os.path.join(home, "TESSRA")
shows = os.path.join(tessra, "SHOWS")
os.makedirs(shows, exist_ok=True)
show = os.path.join(shows, "Typical.kvt")
with open(show, "w") as out:
    out.write(body + str(size) + "\n")
with open(os.path.join(tessra, "tessra.ini"), "w") as out:
    out.write("[Show]\nlast_show=%s\n" % show)
faders = ["PlayFader%d=4095" % i for i in range(10)]
with open(os.path.join(tessra, "TessraSim.ini"), "w") as out:
    out.write("[Simulator]\nLiveMasterFader=4095\nPlayMasterFader=4095\n" + "\n".join(faders) + "\n")
print("48 channels (dimmers of %d slot, RGBW pars of %d, moving heads of %d), 40 memories of 10 cues"
      % (dimmer[2], par[2], head[2]))
EOF
}

# Counts the Art-Net and sACN packets of each universe that the console's
# network interface sends for a window, from a packet socket on the other end
# of its veth pair, and prints their rate, largest gap, 99th-percentile gap
# and smallest gap (from the kernel's time of arrival).
count_packets() {
    local pid="$1" seconds="$2"
    nsenter --net=/proc/"$pid"/ns/net python3 - "$seconds" <<'EOF'
import socket, struct, sys, time
seconds = float(sys.argv[1])
sock = socket.socket(socket.AF_PACKET, socket.SOCK_DGRAM, socket.ntohs(0x0800))
# Taken where they arrive, at the other end of the console's veth pair, each
# with the kernel's time of arrival: the time this script reads it would add
# its own scheduling delay on a busy machine.
SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)
sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
sock.bind(("eth0peer", 0))
sock.settimeout(0.2)
seen = {}
end = time.monotonic() + seconds
while time.monotonic() < end:
    try:
        frame, ancillary, _, address = sock.recvmsg(2048, 1024)
    except socket.timeout:
        continue
    if address[2] == socket.PACKET_OUTGOING:
        continue
    now = None
    for level, kind, data in ancillary:
        if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS and len(data) >= 16:
            sec, nsec = struct.unpack("qq", data[:16])
            now = sec + nsec / 1e9
    if now is None:
        now = time.time()
    header = (frame[0] & 0x0F) * 4
    if frame[9] != 17:
        continue
    port = struct.unpack("!H", frame[header + 2:header + 4])[0]
    payload = frame[header + 8:]
    if port == 6454 and payload[:8] == b"Art-Net\0" and struct.unpack("<H", payload[8:10])[0] == 0x5000:
        key = "artnet universe %d" % struct.unpack("<H", payload[14:16])[0]
    elif port == 5568 and len(payload) > 115:
        key = "sacn universe %d" % struct.unpack("!H", payload[113:115])[0]
    else:
        continue
    seen.setdefault(key, []).append(now)
if not seen:
    print("packets: none")
for key in sorted(seen):
    times = seen[key]
    gaps = sorted(b - a for a, b in zip(times, times[1:]))
    print("packets %s: per_s=%.2f max_gap_ms=%.1f p99_gap_ms=%.1f min_gap_ms=%.1f"
          % (key.replace(" ", "_"), len(times) / seconds, 1000 * gaps[-1] if gaps else 0.0,
             1000 * gaps[int(0.99 * (len(gaps) - 1))] if gaps else 0.0, 1000 * gaps[0] if gaps else 0.0))
EOF
}

# Escape closes the simulator's window; the faders keep what it sent.
close_simulator() {
    local pid="$1" window
    for _ in $(seq 25); do
        window="$(xdo "$pid" search --onlyvisible --name 'Tessra Hardware Simulator' | head -1 || true)"
        [ -n "$window" ] || return 0
        xdo "$pid" windowfocus "$window" key Escape || true
        sleep 0.2
    done
    die "typical: the simulator window did not close"
}

# Runs one case and prints its figures.
run_case() {
    local name="$1" home="$work/$1/home" tmp="$work/$1/tmp" log pid deadline
    mkdir -p "$home" "$tmp"
    log="$tmp/Tessra.log"
    local network='ip link set lo up'
    if [ "$name" = show48 ]; then
        echo "show: $(write_show48 "$home")"
    fi
    if [ "$name" = typical ]; then
        echo "show: $(write_typical "$home")"
        # A wired interface of the namespace's own, at the console's default
        # static address, carries the network output.
        network="$network && ip link add eth0 type veth peer name eth0peer && ip addr add 2.0.0.1/8 dev eth0"
        network="$network && ip link set eth0peer up && ip link set eth0 up && ip route add default dev eth0"
    fi
    # A session of its own, so that cleanup ends the whole tree by its id.
    HOME="$home" TMPDIR="$tmp" QT_QPA_PLATFORM=xcb setsid unshare --net -- bash -c \
        "$network"' && exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"' idle "$console" \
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

    if [ "$name" = simulator ] || [ "$name" = typical ]; then
        open_simulator "$pid"
    fi
    if [ "$name" = typical ]; then
        close_simulator "$pid"
        grep -q "Loading show Typical.kvt" "$log" || die "typical: the show was not loaded (log: $log)"
    fi
    if [ "$name" = show48 ]; then
        local patched
        patched="$(grep -c "not patched" "$log" || true)"
        [ "$patched" -eq 0 ] || die "show48: $patched channels were not patched (log: $log)"
        grep -q "Loading show Idle48.kvt" "$log" || die "show48: the show was not loaded (log: $log)"
    fi
    sleep "$settle"

    echo "== $name: $seconds s"
    if [ "$name" = typical ]; then
        count_packets "$pid" "$seconds" >"$work/$name/packets.txt" &
        local counter=$!
        "$measure" "$pid" "$seconds" 25 | sed 's/^/  /'
        wait "$counter"
        sed 's/^/  /' "$work/$name/packets.txt"
    else
        "$measure" "$pid" "$seconds" | sed 's/^/  /'
    fi

    kill -- "-$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    launcher=""
}

# xdotool on the console's X server; the X server and its socket live in
# the console's namespace.
xdo() {
    local pid="$1" env
    shift
    env="$(tr '\0' '\n' </proc/"$pid"/environ)"
    DISPLAY="$(sed -n 's/^DISPLAY=//p' <<<"$env")" XAUTHORITY="$(sed -n 's/^XAUTHORITY=//p' <<<"$env")" \
        nsenter --net=/proc/"$pid"/ns/net xdotool "$@"
}

# Ctrl+Alt+Shift+S in the console window, as the operator opens the
# simulator.
open_simulator() {
    local pid="$1" window=""
    # On a busy machine the window may not be mapped yet: focus fails until
    # it is.
    for _ in $(seq 50); do
        window="$(xdo "$pid" search --onlyvisible --name '^Tessra' | head -1 || true)"
        [ -n "$window" ] && xdo "$pid" windowfocus "$window" 2>/dev/null && break
        window=""
        sleep 0.2
    done
    [ -n "$window" ] || die "simulator: no console window"
    for _ in $(seq 50); do
        xdo "$pid" key --clearmodifiers ctrl+alt+shift+s
        sleep 0.2
        if xdo "$pid" search --name 'Tessra Hardware Simulator' >/dev/null; then
            return
        fi
    done
    die "simulator: the window did not open"
}

echo "console: $console"
echo "measured with: $measure"
for name in "${cases[@]}"; do
    case "$name" in
    idle | simulator | show48 | typical) run_case "$name" ;;
    *) die "unknown case $name (idle, simulator, show48, typical)" ;;
    esac
done
