#!/bin/bash
# Runs every engine figure of the console and writes the report:
#   - bench_tick: the tick of the empty, typical and largest shows, the
#     overrides with network output, idle memories and idle chases, and (in
#     a process of its own) the soak of 100,000 ticks (Google Benchmark,
#     JSON kept beside the report);
#   - bench/idle.sh typical: the whole console process with the typical show
#     playing (CPU per tick and per thread, resident memory, packets per
#     universe); needs root, as the console runs in a namespace of its own;
#   - bench/peer.sh: the console on the comparable show beside QLC+ on the
#     peer's typical workspace, interleaved, their figures side by side and
#     the ratio of their CPU per tick; needs root and qlcplus.
#
#   bench/run-all.sh [report.md]      (default: bench/REPORT.md)
# Build first (tools/build.sh). TESSRA_BUILD_DIR names another build folder;
# TESSRA_PROCESS_SECONDS the whole-process window (default 20);
# TESSRA_PEER_SECONDS and TESSRA_PEER_REPEATS those of bench/peer.sh (60, 3);
# TESSRA_PEER=0 leaves the peer out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TESSRA_BUILD_DIR:-$root/build}"
report="${1:-$root/bench/REPORT.md}"
seconds="${TESSRA_PROCESS_SECONDS:-20}"

tick="$build/bench/bench_tick"
[ -x "$tick" ] || { echo "run-all.sh: no $tick: build first (tools/build.sh)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each case five times, each in a fresh engine thread: on this machine a
# thread's placement alone moves a case's median by half; the report takes
# the median of the five.
echo "== engine tick"
"$tick" --benchmark_filter=-Soak --benchmark_repetitions=5 --benchmark_out="$work/ticks.json" \
    --benchmark_out_format=json

# The typical show on each CPU alone: the machine's CPUs are not equally
# fast (other guests share their cores), which the report shows beside the
# unpinned figures.
echo "== typical show per CPU"
for cpu in $(seq 0 $(($(nproc) - 1))); do
    taskset -c "$cpu" "$tick" --benchmark_filter='^Tick/typical/' --ticks=2000 \
        --benchmark_out="$work/cpu$cpu.json" --benchmark_out_format=json >/dev/null
done
python3 - "$work" "$(nproc)" >"$work/percpu.json" <<'EOF'
import json, sys
runs = {}
for cpu in range(int(sys.argv[2])):
    bench = json.load(open("%s/cpu%d.json" % (sys.argv[1], cpu)))["benchmarks"][0]
    runs[cpu] = {"median_us": bench["median_us"], "p99_us": bench["p99_us"]}
json.dump(runs, sys.stdout)
EOF

# The soak in a process of its own, with malloc's per-thread cache of freed
# blocks off: mallinfo counts the blocks in that cache as in use, and it
# fills slowly over a long run (some KiB), which is malloc's, not the
# console's. A leak still shows: only freed blocks are left uncached.
echo "== soak"
GLIBC_TUNABLES=glibc.malloc.tcache_count=0 \
    "$tick" --benchmark_filter=Soak --benchmark_out="$work/soak.json" --benchmark_out_format=json
python3 - "$work/ticks.json" "$work/soak.json" >"$work/tick.json" <<'EOF'
import json, sys
ticks, soak = (json.load(open(path)) for path in sys.argv[1:3])
ticks["benchmarks"] += soak["benchmarks"]
json.dump(ticks, sys.stdout, indent=2)
EOF

echo "== whole process"
if [ "$(id -u)" -eq 0 ]; then
    TESSRA_BUILD_DIR="$build" "$root/bench/idle.sh" "$seconds" typical | tee "$work/process.txt" ||
        echo "run-all.sh: the whole-process run failed" | tee "$work/process.txt"
else
    echo "not measured: needs root" | tee "$work/process.txt"
fi

cp "$work/tick.json" "${report%.md}.json"
python3 "$root/bench/report.py" "$work/tick.json" "$work/process.txt" "$work/percpu.json" >"$report"

echo "== beside the peer"
if [ "${TESSRA_PEER:-1}" = 0 ]; then
    echo "left out (TESSRA_PEER=0)"
elif [ "$(id -u)" -ne 0 ] || ! command -v qlcplus >/dev/null; then
    printf '\n## Beside the peer (bench/peer.sh)\n\nNot measured: needs root and qlcplus.\n' >>"$report"
else
    TESSRA_BUILD_DIR="$build" "$root/bench/peer.sh" "${TESSRA_PEER_SECONDS:-60}" "${TESSRA_PEER_REPEATS:-3}" \
        "$report" >/dev/null || echo "run-all.sh: the peer run failed" >&2
fi
echo "report: $report"
