#!/usr/bin/env python3
"""Writes the benchmark report (Markdown) from bench_tick's JSON output and
the whole-process figures of bench/idle.sh. Called by bench/run-all.sh."""
import json
import math
import os
import platform
import re
import sys
import time

BUDGET_US = 40000.0


def load_ticks(path):
    with open(path) as f:
        data = json.load(f)
    # A case run several times gives one entry per run and aggregates; its
    # median aggregate stands for it (each counter the median over the runs).
    cases = {}
    for b in data["benchmarks"]:
        name = b["name"].split("/manual_time")[0].split("/iterations")[0]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                cases[name] = dict(b, aggregated=True)
            continue
        if not cases.get(name, {}).get("aggregated"):
            cases.setdefault(name, b)
    return data.get("context", {}), cases


def load_process(path):
    figures = {"thread_lines": [], "packets": {}, "note": ""}
    with open(path) as f:
        text = f.read()
    if "not measured" in text or "failed" in text:
        figures["note"] = text.strip().splitlines()[-1]
        return figures
    for line in text.splitlines():
        line = line.strip()
        m = re.match(r"packets (\S+): per_s=([\d.]+) max_gap_ms=([\d.]+)", line)
        if m:
            figures["packets"][m.group(1).replace("_", " ")] = (float(m.group(2)), float(m.group(3)))
            continue
        if line.startswith("thread="):
            figures["thread_lines"].append(line)
            continue
        m = re.match(r"(\w+)=(\S+)$", line)
        if m:
            figures[m.group(1)] = m.group(2)
    return figures


def mark(met):
    return "met" if met else "**missed**"


def main():
    context, cases = load_ticks(sys.argv[1])
    process = load_process(sys.argv[2])

    def c(name, key):
        return cases[name][key] if name in cases and key in cases[name] else float("nan")

    rows = []

    def row(figure, value, target, met):
        rows.append("| %s | %s | %s | %s |" % (figure, value, target, mark(met) if met is not None else "-"))

    def us(v):
        return "%.1f µs (%.3f %%)" % (v, 100 * v / BUDGET_US)

    row("typical show: median tick", us(c("Tick/typical", "median_us")), "< 100 µs (0.25 %)",
        c("Tick/typical", "median_us") < 100)
    row("typical show: p99 tick", us(c("Tick/typical", "p99_us")), "< 200 µs (0.5 %)",
        c("Tick/typical", "p99_us") < 200)
    row("largest show: p99 tick", us(c("Tick/largest", "p99_us")), "< 2 ms (5 %)", c("Tick/largest", "p99_us") < 2000)
    # Both medians from the one engine thread of the idle-memories case (the
    # empty show first), when it gives its baseline.
    empty = c("Tick/empty_idle_memories", "baseline_median_us")
    if math.isnan(empty):
        empty = c("Tick/empty", "median_us")
    idle = c("Tick/empty_idle_memories", "median_us")
    rise = 100 * (idle - empty) / empty if empty > 0 else float("nan")
    row("300 idle memories of 250 cues on the empty show", "%.1f µs → %.1f µs (%+.0f %%)" % (empty, idle, rise),
        "< +20 %", rise < 20)
    row("100 idle chases: events to the GUI thread", "%.1f /s" % c("Tick/idle_chases", "gui_events_per_s"), "0 /s",
        c("Tick/idle_chases", "gui_events_per_s") == 0)
    # The heap is sampled to the byte; a few blocks come and go with where
    # the show stands when a sample is taken (the merger's owner stacks
    # follow the chases). The resident set moves by up to four pages from
    # one sample to the next, up and down, with no trend (sampled every 1000
    # ticks of a 30,000-tick soak). A leak of one small block per GO would be
    # 160 KB over 100,000 ticks.
    heap = c("Soak/typical", "heap_end_kb") - c("Soak/typical", "heap_start_kb")
    rss = c("Soak/typical", "rss_end_kb") - c("Soak/typical", "rss_start_kb")
    row("soak, %d ticks: heap in use" % c("Soak/typical", "ticks"),
        "%.1f KiB → %.1f KiB (%+.0f B)" % (c("Soak/typical", "heap_start_kb"), c("Soak/typical", "heap_end_kb"),
                                           heap * 1024),
        "no growth (under 1 KiB)", heap < 1)
    row("soak: resident memory", "%d KiB → %d KiB (%+d KiB)" % (c("Soak/typical", "rss_start_kb"),
                                                               c("Soak/typical", "rss_end_kb"), rss),
        "no growth (under 16 KiB)", rss < 16)
    row("soak: owners on the merger's stacks", "%d → %d" % (c("Soak/typical", "owners_start"),
                                                          c("Soak/typical", "owners_end")), "-", None)
    if process["note"]:
        row("whole process, typical show playing", process["note"], "< 200 µs CPU per tick (0.5 % of a core)", None)
    else:
        per_tick = float(process.get("cpu_us_per_tick", "nan"))
        row("whole process, typical show playing: CPU per tick", "%.0f µs (%s %% of a core)" %
            (per_tick, process.get("cpu_pct_core", "?")), "< 200 µs (0.5 % of a core)", per_tick < 200)
        row("whole process: resident memory", "%s KiB" % process.get("rss_kb", "?"), "-", None)
        if not process["packets"]:
            row("packets per universe", "none seen", "25 /s, no gap over 41 ms", False)
        for name, (rate, gap) in sorted(process["packets"].items()):
            row(name + ": packets", "%.2f /s, largest gap %.1f ms" % (rate, gap), "25 /s, no gap over 41 ms",
                abs(rate - 25) < 0.5 and gap <= 41)

    print("# Engine benchmark report")
    print()
    print("Written by `bench/run-all.sh` on %s (%s, %s CPUs at %s MHz, %s build of the benchmark library)." % (
        time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), platform.machine(), context.get("num_cpus", "?"),
        context.get("mhz_per_cpu", "?"), context.get("library_build_type", "?")))
    print("The tick is the whole engine tick (memory store, merge, network output where the case has it, final")
    print("output), run in a thread of its own as the console's engine thread; its budget is 40 ms. A case")
    print("run several times (each in a fresh thread) shows the median of its runs for each figure.")
    print()
    print("## Against the targets")
    print()
    print("| figure | measured | target | |")
    print("|---|---|---|---|")
    for r in rows:
        print(r)
    print()
    print("## Every tick case")
    print()
    print("| case | ticks | median | p99 | max | events to the GUI thread |")
    print("|---|---|---|---|---|---|")
    for name in ["Tick/empty", "Tick/empty_idle_memories", "Tick/typical", "Tick/largest", "Tick/overrides",
                 "Tick/idle_chases", "Soak/typical"]:
        if name not in cases:
            continue
        print("| %s | %d | %s | %s | %s | %.1f /s |" % (name, c(name, "ticks"), us(c(name, "median_us")),
                                                      us(c(name, "p99_us")), us(c(name, "max_us")),
                                                      c(name, "gui_events_per_s")))
    percpu = {}
    if len(sys.argv) > 3 and os.path.exists(sys.argv[3]):
        with open(sys.argv[3]) as f:
            percpu = json.load(f)
    if percpu:
        print()
        print("## Typical show on each CPU alone")
        print()
        print("| CPU | median | p99 |")
        print("|---|---|---|")
        for cpu in sorted(percpu, key=int):
            print("| %s | %s | %s |" % (cpu, us(percpu[cpu]["median_us"]), us(percpu[cpu]["p99_us"])))
    if process["thread_lines"]:
        print()
        print("## Whole process, per thread")
        print()
        print("```")
        for line in process["thread_lines"]:
            print(line)
        print("```")


    notes = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report-notes.md")
    if os.path.exists(notes):
        with open(notes) as f:
            print()
            print(f.read().rstrip())


if __name__ == "__main__":
    main()
