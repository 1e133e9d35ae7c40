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
#   comparable  the show of the peer's typical workload playing (see
#               write_comparable), both wings present as boards on
#               pseudo-terminals (bench/fake_boards), the packets counted as
#               for typical
# Each time it waits for the start-up to finish, lets the console settle and
# then measures the whole process over a window (CPU per second, in all and
# per thread, and context switches, a measure of wake-ups) from /proc with the
# shared tool measure-pid.sh, and prints the figures.
#
# Besides the console's own figures each case reports the CPU of its virtual
# X server over the same window (xserver_us_per_s, and per 40 ms tick), which
# draws what the console shows.
#
# A manual measurement, not part of the test suite.
#   bench/idle.sh [seconds] [case...]     (default: 20 s, every case)
# IDLE_PAGE=tools measures the console on the Tools page (nothing live on
# screen) instead of the Home page.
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
[ ${#cases[@]} -gt 0 ] || cases=(idle simulator show48 typical comparable)
settle=5

die() { echo "idle.sh: $*" >&2; exit 1; }

# Keeps the first 16 MB of its input in the file and reads the rest away, so
# that a writer never blocks or fails on its output and the disk never fills.
capped() {
    head -c 16000000 >"$1"
    cat >/dev/null
}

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
boards=""
stop_boards() {
    if [ -n "$boards" ]; then
        kill "$boards" 2>/dev/null || true
        wait "$boards" 2>/dev/null || true
        boards=""
    fi
}
cleanup() {
    if [ -n "$launcher" ] && kill -0 "$launcher" 2>/dev/null; then
        kill -- "-$launcher" 2>/dev/null || true
        wait "$launcher" 2>/dev/null || true
    fi
    stop_boards
    # The console may still be writing its recovery copy as it ends.
    rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null; } || true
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
    python3 - "$build/src/main/app/fixtures.db" "$home" "$root/bench" <<'EOF'
import os, sqlite3, sys
library, home = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from show_file import quoted, store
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
store(home, "Typical.kvt", lines,
      ["LiveMasterFader=4095", "PlayMasterFader=4095"] + ["PlayFader%d=4095" % i for i in range(10)])
print("48 channels (dimmers of %d slot, RGBW pars of %d, moving heads of %d), 40 memories of 10 cues"
      % (dimmer[2], par[2], head[2]))
EOF
}

# The show of the peer's typical workload (../shared/tools/peer-bench,
# gen-workspace.py typical), built from the console's own library and
# playing by itself: 16 dimmers and 16 RGBW pars (7 slots) on universe 1,
# 16 moving heads of 20 slots with 16-bit pan and tilt on universes 2 and 3;
# a cue list of 10 cues, each setting every dimmer, every par's level and
# colour and every head's level, shutter, colour wheel, gobo and focus, with
# 2 s fades and a GO every 2 s, and in each cue six shapes moving all 16
# heads (three over each eight); a dimmer chase and a par colour chase at 120
# bpm; in the live scene four animations (two over the dimmers' levels, two
# over the pars' colours). The shapes ride in the cue list's cues because the
# cue list owns the heads: a cue that uses a channel lays its pan and tilt
# over whatever lies below it, and the live scene, without intensity on the
# heads, gives them no position at all, so shapes in the live scene would run
# without ever reaching the wire. The playbacks 1-3 and both masters are raised by the
# simulator's saved fader positions; the wings are boards on
# pseudo-terminals, so that all 48 channels are merged and three universes
# go out. Art-Net only, as the peer sends.
write_comparable() {
    local home="$1"
    python3 - "$build/src/main/app/fixtures.db" "$home" "$root/bench" <<'EOF'
import random, sqlite3, sys
library, home = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from show_file import quoted, store
db = sqlite3.connect(library)

def model_of(where):
    row = db.execute("""
        SELECT f.id, f.manufacturer, f.model, MAX(MAX(a.channel), MAX(a.fine_chan)) FROM fixtures f
        JOIN attributes a ON a.parent_id = f.id GROUP BY f.id HAVING """ + where + " ORDER BY f.id LIMIT 1").fetchone()
    if row is None:
        sys.exit("no fixture with " + where + " in " + library)
    return row

def attribute(fixture, pattern):
    row = db.execute("SELECT name FROM attributes WHERE parent_id = ? AND name LIKE ? ORDER BY channel LIMIT 1",
                     (fixture[0], pattern)).fetchone()
    if row is None:
        sys.exit("fixture %d has no attribute like %s" % (fixture[0], pattern))
    return row[0]

dimmer = model_of("f.id = 47900")
par = model_of("SUM(a.name = 'Intensity') = 1 AND SUM(a.name = 'White') = 1 AND SUM(a.name = 'Red') = 1 "
               "AND SUM(a.name = 'Green') = 1 AND SUM(a.name = 'Blue') = 1 "
               "AND MAX(MAX(a.channel), MAX(a.fine_chan)) = 7")
head = model_of("SUM(a.name = 'Intensity') = 1 AND SUM(upper(a.name) = 'PAN' AND a.fine_chan > 0) = 1 "
                "AND SUM(upper(a.name) = 'TILT' AND a.fine_chan > 0) = 1 AND SUM(a.name = 'Shutter') = 1 "
                "AND SUM(a.name LIKE 'Colo%r Wheel%') >= 1 AND SUM(a.name LIKE 'Gobo%') >= 1 "
                "AND SUM(a.name = 'Focus') = 1 AND MAX(MAX(a.channel), MAX(a.fine_chan)) = 20")
beam = [attribute(head, "Shutter"), attribute(head, "Colo%r Wheel%"), attribute(head, "Gobo%"),
        attribute(head, "Focus")]

def key_of(name):
    # As the show file writes a key: anything but letters, digits, "_", "-"
    # and "." as %XX.
    return "".join(c if c.isascii() and (c.isalnum() or c in "_-.") else "%%%02X" % ord(c) for c in name)

DIMMERS, PARS, HEADS = range(0, 16), range(16, 32), range(32, 48)
lines = ["[General]", "FadeTime=2000", "FlashLevel=65535", "Version=v12858", "", "[Patch]"]
kinds = [dimmer] * 16 + [par] * 16 + [head] * 16
slot = 0
for channel, fixture in enumerate(kinds):
    if channel == 32:
        slot = 512
    if channel == 40:
        slot = 1024
    _, make, model, footprint = fixture
    lines += ["Item%d_Channel=%d" % (channel, channel), "Item%d_EndDmx=%d" % (channel, slot + footprint - 1),
              "Item%d_Make=%s" % (channel, quoted(make)), "Item%d_Model=%s" % (channel, quoted(model)),
              "Item%d_Multi=%s" % (channel, quoted("%d," % slot)), "Item%d_StartDmx=%d" % (channel, slot)]
    slot += footprint
lines += ["NumPatchItems=48", ""]

def level(value):
    # 1..99 marks a channel the cue does not use.
    return max(100, value)

def rgb(r, g, b):
    return 0xff000000 | r << 16 | g << 8 | b

def shapes():
    # Six shapes over the heads, three over each eight.
    keys = ["NumShapes=6"]
    for s in range(6):
        key = "Shape%d_" % s
        channels = list(HEADS)[:8] if s % 2 == 0 else list(HEADS)[8:]
        keys += [key + "Type=%d" % (0 if s % 2 == 0 else 1), key + "Direction=0", key + "Speed=%d" % (4000 + 500 * s),
                 key + "ExtX=%d" % (20 + 2 * s), key + "ExtY=%d" % (20 + 2 * s), key + "Count=0", key + "Rotate=0",
                 key + "Active=true", key + "Spread=50", key + "NumCh=%d" % len(channels)]
        keys += [key + "Channel%d=%d" % (i, ch) for i, ch in enumerate(channels)]
        keys += [key + "Channel%d_value=@Point(50 50)" % i for i in range(len(channels))]
    return keys

# The live scene: four animations.
lines += ["[LiveScene]", "Name=Live", "FadeIn=0", "FadeOut=0", "LinkTime=0", "NumAnimations=4", "NumShapes=0"]
animations = [(1, list(DIMMERS)[:8]), (1, list(DIMMERS)[8:]), (0, list(PARS)[:8]), (0, list(PARS)[8:])]
for a, (kind, channels) in enumerate(animations):
    key = "Animation%d_" % a
    lines += [key + "Type=%d" % kind, key + "Direction=%d" % (a % 2), key + "Speed=120", key + "Count=0",
              key + "FadeTime=200", key + "Active=true", key + "NumCh=%d" % len(channels)]
    lines += [key + "Channel%d=%d" % (i, ch) for i, ch in enumerate(channels)]
    for i in range(len(channels)):
        value = level(65535 * (i + 1) // 8) if kind == 1 else rgb(255 * (i % 2), 32 * i, 255 - 32 * i)
        lines.append(key + "Channel%d_value=%d" % (i, value))
lines.append("")

# Memory 1: the cue list (a GO every 2 s, 2 s fades); memories 2 and 3: the
# chases (0.5 s steps, fades of a fifth and of half a step).
rng = random.Random(20261214)
memories = [("Cue list", False, 50, 10), ("Dimmer chase", True, 20, 4), ("Par colour chase", True, 50, 4)]
for memory, (name, chase, xfade, cues) in enumerate(memories):
    lines += ["[Memory%d]" % memory, "Name=%s" % name, "IsChase=%s" % ("true" if chase else "false"),
              "ChaseBpm=120", "Xfade=%d" % xfade, "Direction=0", "NumScenes=%d" % cues, ""]
    for cue in range(cues):
        fade, link = (0, 0) if chase else (2000, 2000)
        lines += ["[Memory%d-Cue%d]" % (memory, cue), "Name=", "FadeIn=%d" % fade, "FadeOut=%d" % fade,
                  "LinkTime=%d" % link]
        if memory == 0:
            for ch in DIMMERS:
                lines.append("Channel%d_Level=%d" % (ch + 1, level(rng.randrange(0, 65536))))
            for ch in PARS:
                lines += ["Channel%d_Level=65535" % (ch + 1), "Channel%d_Colour=%d" % (
                    ch + 1, rgb(rng.randrange(256), rng.randrange(256), rng.randrange(256)))]
            for ch in HEADS:
                lines.append("Channel%d_Level=%d" % (ch + 1, rng.randrange(32768, 65536)))
                values = [65535, rng.randrange(0, 32768), rng.randrange(0, 11264), rng.randrange(0, 65536)]
                lines += ["Channel%d_attr_val_%s=%d" % (ch + 1, key_of(name), value) for name, value in zip(beam, values)]
                lines += ["Channel%d_attr_snap_%s=false" % (ch + 1, key_of(name)) for name in beam]
            lines += shapes()
        elif memory == 1:
            lines += ["Channel%d_Level=65535" % (ch + 1) for ch in DIMMERS if ch % 4 == cue]
        else:
            colours = [rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 255)]
            for i, ch in enumerate(PARS):
                lines += ["Channel%d_Level=65535" % (ch + 1), "Channel%d_Colour=%d" % (ch + 1, colours[(cue + i) % 4])]
        lines.append("")

lines += ["[Network]", "ArtNetOut=true", "sACNOut=false", "", "[ZZ_FileEnd]"]
store(home, "Comparable.kvt", lines, ["LiveMasterFader=4095", "PlayMasterFader=4095"] +
      ["PlayFader%d=%d" % (i, 4095 if i < 3 else 0) for i in range(10)])
print("48 channels (16 dimmers of %d slot, 16 RGBW pars of %d, 16 moving heads of %d) on 3 universes, a cue list "
      "of 10 cues over 176 values with 6 shapes each, 2 chases, 4 animations" % (dimmer[3], par[3], head[3]))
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
    local ports=""
    if [ "$name" = comparable ]; then
        echo "show: $(write_comparable "$home")"
        start_boards "$work/$name"
        ports="$board_ports"
        echo "wings: $ports"
    fi
    if [ "$name" = typical ] || [ "$name" = comparable ]; then
        [ "$name" = comparable ] || echo "show: $(write_typical "$home")"
        # A wired interface of the namespace's own, at the console's default
        # static address, carries the network output.
        network="$network && ip link add eth0 type veth peer name eth0peer && ip addr add 2.0.0.1/8 dev eth0"
        network="$network && ip link set eth0peer up && ip link set eth0 up && ip route add default dev eth0"
    fi
    # A session of its own, so that cleanup ends the whole tree by its id.
    # As tools/run-console.sh starts it under a virtual X server: no GL.
    # Its output is kept up to a cap and the rest thrown away: a console
    # that repeats a line without end once filled the disk.
    HOME="$home" TMPDIR="$tmp" QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none TESSRA_BOARD_PORTS="$ports" setsid unshare --net -- bash -c \
        "$network"' && exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"' idle "$console" \
        > >(capped "$work/$name/console.out") 2>&1 &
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

    if [ "$name" = simulator ] || [ "$name" = typical ] || [ "$name" = comparable ]; then
        open_simulator "$pid"
    fi
    if [ "$name" = typical ]; then
        close_simulator "$pid"
        grep -q "Loading show Typical.kvt" "$log" || die "typical: the show was not loaded (log: $log)"
    fi
    if [ "$name" = comparable ]; then
        close_simulator "$pid"
        grep -q "Loading show Comparable.kvt" "$log" || die "comparable: the show was not loaded (log: $log)"
    fi
    if [ "$name" = show48 ]; then
        local patched
        patched="$(grep -c "not patched" "$log" || true)"
        [ "$patched" -eq 0 ] || die "show48: $patched channels were not patched (log: $log)"
        grep -q "Loading show Idle48.kvt" "$log" || die "show48: the show was not loaded (log: $log)"
    fi
    if [ "${IDLE_PAGE:-home}" = tools ]; then
        # The Home page's Tools button by its shortcut.
        local window
        window="$(xdo "$pid" search --onlyvisible --name '^Tessra' | head -1 || true)"
        [ -n "$window" ] || die "$name: no console window for the Tools page"
        xdo "$pid" windowfocus "$window" key t || die "$name: the Tools page could not be asked for"
    fi
    sleep "$settle"

    local xserver xbefore xafter
    xserver="$(find_descendant "$launcher" Xvfb || true)"
    [ -n "$xserver" ] && xbefore="$(awk '{print $14 + $15}' /proc/"$xserver"/stat)"
    echo "== $name: $seconds s"
    if [ "$name" = typical ] || [ "$name" = comparable ]; then
        count_packets "$pid" "$seconds" >"$work/$name/packets.txt" &
        local counter=$!
        "$measure" "$pid" "$seconds" 25 | sed 's/^/  /'
        wait "$counter"
        sed 's/^/  /' "$work/$name/packets.txt"
    else
        "$measure" "$pid" "$seconds" | sed 's/^/  /'
    fi
    if [ -n "$xserver" ] && xafter="$(awk '{print $14 + $15}' /proc/"$xserver"/stat 2>/dev/null)"; then
        awk -v a="$xafter" -v b="$xbefore" -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
            'BEGIN { us = (a - b) * 1e6 / hz / s; printf "  xserver_us_per_s=%.1f\n  xserver_us_per_tick=%.1f\n", us, us / 25 }'
    fi

    kill -- "-$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
    launcher=""
    stop_boards
}

# Starts the two wings on pseudo-terminals; board_ports names their ports
# as the console's TESSRA_BOARD_PORTS wants them.
board_ports=""
start_boards() {
    local dir="$1" program="$build/bench/fake_boards"
    [ -x "$program" ] || die "no $program: build it first (tools/build.sh)"
    "$program" wing wing >"$dir/boards" 2> >(capped "$dir/boards.err") &
    boards=$!
    for _ in $(seq 100); do
        board_ports="$(head -1 "$dir/boards")"
        [ -n "$board_ports" ] && return 0
        kill -0 "$boards" 2>/dev/null || break
        sleep 0.1
    done
    die "the wings did not start: $(cat "$dir/boards.err")"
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
    idle | simulator | show48 | typical | comparable) run_case "$name" ;;
    *) die "unknown case $name (idle, simulator, show48, typical, comparable)" ;;
    esac
done
