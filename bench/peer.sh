#!/bin/bash
# The console beside the peer program, on the same workload and measured
# the same way: QLC+ (Debian qlcplus, run as a yardstick only) plays the
# typical workspace of ../shared/tools/peer-bench (gen-workspace.py typical)
# with its master timer at 25 Hz, our console plays the comparable show of
# bench/idle.sh (case comparable); both are measured by measure-pid.sh over
# the same window, one after the other, interleaved, several times. The
# figures of each program (median and spread over the repeats) and the ratio
# console / QLC+ of the CPU per tick (median of the ratios of neighbouring
# runs, and their spread) go into bench/REPORT.md, in a section of their own
# that a later run replaces.
#
# Two pairs on that workload, each program under a virtual X server whose
# own CPU is counted with it:
#   live   both draw a live view of their levels: QLC+ with its DMX monitor
#          open (peer-bench's qlcplus-monitor.sh), the console on its Home
#          page;
#   quiet  neither does: QLC+ with its window and no monitor, the console on
#          its Tools page.
# And without a show: idle (QLC+'s idle variant, offscreen, and the console
# with no show).
#
#   bench/peer.sh [seconds=60] [repeats=3] [report=bench/REPORT.md]
# PEER_CASES chooses the pairs (default "live quiet idle"; "typical" is the
# comparable show beside QLC+ offscreen without an X server, as before).
# Needs root, qlcplus, tshark, Xvfb, xdotool, the console built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
repeats="${2:-3}"
report="${3:-$root/bench/REPORT.md}"
read -r -a cases <<<"${PEER_CASES:-live quiet idle}"

die() { echo "peer.sh: $*" >&2; exit 1; }

find_peer_bench() {
    local common
    common="$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)"
    for dir in "$root/.." ${common:+"$(dirname "$common")/.."}; do
        if [ -x "$dir/shared/tools/peer-bench/run-qlcplus.sh" ]; then
            echo "$(cd "$dir/shared/tools/peer-bench" && pwd)"
            return
        fi
    done
    die "peer-bench not found in ../shared/tools beside the repository ($root)"
}
peer="$(find_peer_bench)"
[ "$(id -u)" -eq 0 ] || die "run as root (network namespaces)"
command -v qlcplus >/dev/null || die "qlcplus is missing (tools/setup.sh peer)"
command -v tshark >/dev/null || die "tshark is missing (tools/setup.sh peer)"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The console's idle.sh case for each of the peer's variants.
console_case() {
    case "$1" in
    typical | live | quiet) echo comparable ;;
    idle) echo idle ;;
    *) die "no console case for the peer's variant $1" ;;
    esac
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

for case_ in "${cases[@]}"; do
    for run in $(seq "$repeats"); do
        # The order alternates, so that a drift of the machine's load does
        # not always favour the same program.
        order=(qlcplus console)
        [ $((run % 2)) -eq 0 ] && order=(console qlcplus)
        for program in "${order[@]}"; do
            file="$out/$case_-$program-$run.txt"
            echo "== $case_, $program, run $run of $repeats (load $(load))"
            echo "load_before=$(load)" >"$file"
            # A failed run leaves its pair out of the ratio; the others go on.
            if [ "$program" = qlcplus ] && { [ "$case_" = live ] || [ "$case_" = quiet ]; }; then
                # The typical workspace at 25 Hz under its own X server,
                # with the DMX monitor open or not.
                local_out="$out/qlc-$case_-$run"
                monitor=1
                [ "$case_" = quiet ] && monitor=0
                if line="$(MONITOR=$monitor "$peer/qlcplus-monitor.sh" "$local_out" "$seconds")"; then
                    cat "$local_out"/qlcplus-*.measure >>"$file"
                    sed -n 's/.*\(xserver_us_per_tick=[0-9.]*\).*/\1/p' <<<"$line" >>"$file"
                else
                    echo "peer.sh: the QLC+ run failed" >&2
                fi
            elif [ "$program" = qlcplus ]; then
                QLC_HZ=25 "$peer/run-qlcplus.sh" "$case_" "$seconds" "$out/qlc" >>"$file" ||
                    echo "peer.sh: the QLC+ run failed" >&2
            else
                page=home
                [ "$case_" = quiet ] && page=tools
                { IDLE_PAGE=$page TESSRA_BUILD_DIR="$build" "$root/bench/idle.sh" "$seconds" "$(console_case "$case_")" |
                    sed 's/^ *//' >>"$file"; } || echo "peer.sh: the console run failed" >&2
            fi
            echo "load_after=$(load)" >>"$file"
            { grep -E '^(cpu_us_per_s|cpu_us_per_tick|xserver_us_per_tick|rss_kb)=' "$file" || true; } | tr '\n' ' '
            echo
        done
    done
done

python3 - "$out" "$seconds" "$repeats" "$report" "${cases[@]}" <<'EOF'
import datetime, glob, os, re, statistics, sys
out, seconds, repeats, report = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
cases = sys.argv[5:]

def read(path):
    values, packets = {}, []
    threads = {}
    for line in open(path):
        line = line.strip()
        m = re.match(r"thread=\d+:(\S+) cpu_us_per_s=([\d.]+)", line)
        if m:
            threads[m.group(1)] = threads.get(m.group(1), 0.0) + float(m.group(2))
            continue
        m = re.match(r"artnet_universe=(\d+) packets=\d+ rate_hz=([\d.]+) .*interval_ms_p99=([\d.]+) interval_ms_max=([\d.]+)", line)
        if m:
            packets.append((int(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4))))
            continue
        m = re.match(r"packets artnet_universe_(\d+): per_s=([\d.]+) max_gap_ms=([\d.]+) p99_gap_ms=([\d.]+)", line)
        if m:
            packets.append((int(m.group(1)), float(m.group(2)), float(m.group(4)), float(m.group(3))))
            continue
        if "=" in line and not line.startswith("thread="):
            key, _, value = line.partition("=")
            values[key] = value
    values["threads_cpu"] = threads
    return values, packets

def spread(numbers, unit="", digits=1):
    if not numbers:
        return "-"
    med = statistics.median(numbers)
    return "%.*f%s [%.*f..%.*f]" % (digits, med, unit, digits, min(numbers), digits, max(numbers))

lines = ["<!-- peer.sh -->", "## Beside the peer (bench/peer.sh)", "",
         "Written by `bench/peer.sh` on %s UTC: %d interleaved runs of %d s per program and case; QLC+ %s "
         "(a yardstick only) at a 25 Hz master timer on `gen-workspace.py` workspaces, the console on the "
         "cases of `bench/idle.sh`; both measured by `measure-pid.sh` (whole process, every thread). "
         "Each cell: median [smallest..largest]." % (
             datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), repeats, seconds,
             os.popen("dpkg-query -W -f='${Version}' qlcplus 2>/dev/null").read().strip() or "?"), ""]
loads = []
for case in cases:
    runs = {"qlcplus": [], "console": []}
    for program in runs:
        for run in range(1, repeats + 1):
            path = os.path.join(out, "%s-%s-%d.txt" % (case, program, run))
            runs[program].append(read(path) if os.path.exists(path) else ({}, []))
    titles = {
        "live": "Pair A, both drawing a live view: QLC+ `typical` with its DMX monitor beside the console's "
                "`comparable` on its Home page, each with its X server",
        "quiet": "Pair B, neither drawing a live view: QLC+ `typical` with its window, no monitor, beside the "
                 "console's `comparable` on its Tools page, each with its X server",
        "typical": "QLC+ `typical` (offscreen) beside the console's `comparable`",
        "idle": "QLC+ `idle` (offscreen) beside the console's `idle`",
    }
    with_x = case in ("live", "quiet")
    lines += ["### " + titles.get(case, case), "", "| figure | QLC+ | console |", "|---|---|---|"]
    for program in runs:
        for v, _ in runs[program]:
            try:
                v["total_us_per_tick"] = float(v["cpu_us_per_tick"]) + float(v.get("xserver_us_per_tick", 0))
            except (KeyError, ValueError):
                pass
    def column(program, key, scale=1.0):
        return [float(v[key]) * scale for v, _ in runs[program] if v.get(key) not in (None, "", "NA")]
    rows = [("CPU per tick", "cpu_us_per_tick", 1, " µs", 0)]
    if with_x:
        rows += [("its X server's CPU per tick", "xserver_us_per_tick", 1, " µs", 0),
                 ("CPU per tick with the X server", "total_us_per_tick", 1, " µs", 0)]
    for label, key, scale, unit, digits in rows + [
                                            ("CPU per second", "cpu_us_per_s", 1, " µs", 0),
                                            ("share of one core", "cpu_pct_core", 1, " %", 2),
                                            ("resident memory", "rss_kb", 1 / 1024, " MiB", 1),
                                            ("threads", "threads", 1, "", 0),
                                            ("context switches per second", "ctxsw_per_s", 1, "", 0)]:
        lines.append("| %s | %s | %s |" % (label, spread(column("qlcplus", key, scale), unit, digits),
                                           spread(column("console", key, scale), unit, digits)))
    for label, index, digits in [("packets per second per universe", 1, 2), ("p99 gap", 2, 1), ("largest gap", 3, 1)]:
        cells = []
        for program in ("qlcplus", "console"):
            per = {}
            for _, packets in runs[program]:
                for universe, *figures in packets:
                    per.setdefault(universe, []).append(figures[index - 1])
            cells.append("<br>".join("u%d: %s" % (u, spread(per[u], " ms" if index > 1 else "", digits))
                                     for u in sorted(per)) or "-")
        lines.append("| %s | %s | %s |" % (label, cells[0], cells[1]))
    # Where each program's time goes: each thread's CPU (by name) per 40 ms
    # tick.
    by_thread = []
    for program in ("qlcplus", "console"):
        names = sorted({n for v, _ in runs[program] for n in v.get("threads_cpu", {})})
        cells = []
        for name in names:
            per_tick = [v["threads_cpu"][name] / 25.0 for v, _ in runs[program] if name in v.get("threads_cpu", {})]
            if statistics.median(per_tick) >= 1.0:
                cells.append("%s: %s" % (name, spread(per_tick, " µs", 0)))
        by_thread.append("<br>".join(cells) or "-")
    lines.append("| CPU per tick by thread | %s | %s |" % tuple(by_thread))
    # Per tick where both sent packets; a console without a show sends
    # none, and at the same 25 Hz the ratio per second is the same figure.
    ratios = []
    per = "tick"
    key = "total_us_per_tick" if with_x else "cpu_us_per_tick"
    for (q, _), (c, _) in zip(runs["qlcplus"], runs["console"]):
        try:
            ratios.append(float(c[key]) / float(q[key]))
        except (KeyError, ValueError, ZeroDivisionError):
            pass
    if not ratios:
        per = "second"
        for (q, _), (c, _) in zip(runs["qlcplus"], runs["console"]):
            try:
                ratios.append(float(c["cpu_us_per_s"]) / float(q["cpu_us_per_s"]))
            except (KeyError, ValueError, ZeroDivisionError):
                pass
    # The boards' device threads apart: the peer drives no boards.
    unboarded = []
    for (q, _), (c, _) in zip(runs["qlcplus"], runs["console"]):
        try:
            boards = sum(v for n, v in c.get("threads_cpu", {}).items() if n.startswith("Tessra_Wing"))
            unboarded.append((float(c["cpu_us_per_s"]) - boards) / 25.0 / float(q["cpu_us_per_tick"]))
        except (KeyError, ValueError, ZeroDivisionError):
            pass
    if ratios:
        lines += ["", "**Console ÷ QLC+, CPU per %s%s: %.2f [%.2f..%.2f]** (each run's ratio to the QLC+ run "
                  "beside it, %d pairs)." % (per, " with the X server" if with_x else "", statistics.median(ratios),
                                             min(ratios), max(ratios), len(ratios))]
        if unboarded and case == "typical":
            lines += ["", "Without the wings' device threads (the peer drives no boards): %.2f [%.2f..%.2f]." % (
                statistics.median(unboarded), min(unboarded), max(unboarded))]
    else:
        lines += ["", "**Console ÷ QLC+: not measured** (a run failed; see the output of bench/peer.sh)."]
    case_loads = []
    for program in ("qlcplus", "console"):
        for v, _ in runs[program]:
            if "load_before" in v:
                loads.append(float(v["load_before"].split()[0]))
                case_loads.append("%s %s" % ("QLC+" if program == "qlcplus" else "console",
                                              v["load_before"].split()[0]))
    if case_loads:
        lines += ["", "1-minute load at the start of each run: %s." % ", ".join(case_loads)]
    lines.append("")
if loads:
    lines += ["Load of the machine (1-minute average, %d cores) at the start of the runs: %s." % (
        os.cpu_count(), spread(loads, "", 1)), ""]
lines.append("<!-- /peer.sh -->")
section = "\n".join(lines) + "\n"

text = open(report).read() if os.path.exists(report) else ""
pattern = re.compile(r"<!-- peer\.sh -->.*?<!-- /peer\.sh -->\n?", re.S)
if pattern.search(text):
    text = pattern.sub(lambda _: section, text)
else:
    text = text.rstrip("\n") + "\n\n" + section
open(report, "w").write(text)
print(section)
EOF
