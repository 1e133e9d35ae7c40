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
#   bench/peer.sh [seconds=60] [repeats=3] [report=bench/REPORT.md]
# PEER_CASES="typical idle" adds the idle pair (QLC+ variant idle, the
# console with no show). Needs root, qlcplus, tshark, the console built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
repeats="${2:-3}"
report="${3:-$root/bench/REPORT.md}"
read -r -a cases <<<"${PEER_CASES:-typical}"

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
command -v qlcplus >/dev/null || die "qlcplus is missing (apt-get install -y qlcplus tshark)"
command -v tshark >/dev/null || die "tshark is missing (apt-get install -y qlcplus tshark)"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The console's idle.sh case for each of the peer's variants.
console_case() {
    case "$1" in
    typical) echo comparable ;;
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
            if [ "$program" = qlcplus ]; then
                QLC_HZ=25 "$peer/run-qlcplus.sh" "$case_" "$seconds" "$out/qlc" >>"$file" ||
                    echo "peer.sh: the QLC+ run failed" >&2
            else
                { TESSRA_BUILD_DIR="$build" "$root/bench/idle.sh" "$seconds" "$(console_case "$case_")" |
                    sed 's/^ *//' >>"$file"; } || echo "peer.sh: the console run failed" >&2
            fi
            echo "load_after=$(load)" >>"$file"
            grep -E '^(cpu_us_per_s|cpu_us_per_tick|rss_kb)=' "$file" | tr '\n' ' '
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
    console_case = "comparable" if case == "typical" else case
    lines += ["### QLC+ `%s` beside the console's `%s`" % (case, console_case), "",
              "| figure | QLC+ | console |", "|---|---|---|"]
    def column(program, key, scale=1.0):
        return [float(v[key]) * scale for v, _ in runs[program] if v.get(key) not in (None, "", "NA")]
    for label, key, scale, unit, digits in [("CPU per tick", "cpu_us_per_tick", 1, " µs", 0),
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
    for (q, _), (c, _) in zip(runs["qlcplus"], runs["console"]):
        try:
            ratios.append(float(c["cpu_us_per_tick"]) / float(q["cpu_us_per_tick"]))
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
        lines += ["", "**Console ÷ QLC+, CPU per %s: %.2f [%.2f..%.2f]** (each run's ratio to the QLC+ run "
                  "beside it, %d pairs)." % (per, statistics.median(ratios), min(ratios), max(ratios), len(ratios))]
        if unboarded and case == "typical":
            lines += ["", "Without the wings' device threads (the peer drives no boards): %.2f [%.2f..%.2f]." % (
                statistics.median(unboarded), min(unboarded), max(unboarded))]
    else:
        lines += ["", "**Console ÷ QLC+: not measured** (a run failed; see the output of bench/peer.sh)."]
    lines.append("")
    for program in ("qlcplus", "console"):
        for v, _ in runs[program]:
            if "load_before" in v:
                loads.append(float(v["load_before"].split()[0]))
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
