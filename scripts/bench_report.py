#!/usr/bin/env python3
"""Prints one table of benchmark figures from Google Benchmark JSON files.

Usage: bench_report.py RESULTS_DIR

RESULTS_DIR holds <program>.json for each benchmark program (bench_<name>
writes <name>.json). Each figure is shown beside its reference from the same
run where it has one:
  - the interpreter and the loader against libvterm fed the same bytes, and
    against a minimal loop that only stores printable bytes;
  - bytes per key press against a full repaint of the same screen;
  - start-up against /bin/true started in the same pseudo-terminal;
  - the editing session's peak memory against kit-demo's.
The table is Markdown, ready for bench/README.md, after a line naming the
machine.
"""

import datetime
import json
import os
import pathlib
import platform
import sys

# Counters a benchmark reports for itself: (figure, unit, reference counter,
# ratio counter, what the reference is).
SELF_REFERENCED = [
    ("bytes_per_key", "B/key", "repaint_bytes", "x_repaint", "full repaint"),
    ("start_ms", "ms", "true_ms", "x_true", "/bin/true in a pty"),
    ("peak_kib", "KiB", "kit_demo_kib", "x_kit_demo", "kit-demo peak"),
]
# Counters shown as the figure when nothing above applies.
PLAIN_COUNTERS = [("repaint_bytes", "B")]
# In these programs the benchmarks named here are every other row's
# references (where both report bytes per second).
REFERENCE_BENCHMARKS = {"interpreter": [("BM_Libvterm", "libvterm"), ("BM_MinimalLoop", "minimal loop")]}


def number(value):
    if value >= 100:
        return f"{value:.0f}"
    if value >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}"


def ratio(value):
    if 0 < value < 0.1:
        return f"{value:.3g}x (1/{1 / value:.0f})"
    return f"{value:.3g}x"


def mb_per_s(row):
    return row["bytes_per_second"] / 1e6


UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def time_text(row):
    seconds = row["real_time"] * UNIT_SECONDS[row.get("time_unit", "ns")]
    for unit in ("s", "ms", "us"):
        if seconds >= UNIT_SECONDS[unit]:
            return f"{number(seconds / UNIT_SECONDS[unit])} {unit.replace('us', 'µs')}"
    return f"{number(seconds / 1e-9)} ns"


def machine(results):
    model = "unknown CPU"
    try:
        for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    # The load when the benchmarks began, as scripts/bench.sh noted it.
    try:
        load = float((results / "loadavg").read_text().split()[0])
    except (OSError, ValueError, IndexError):
        load = os.getloadavg()[0]
    date = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    return (f"{model}, {os.cpu_count()} processors (nproc), Linux {platform.release()}, "
            f"load average {load:.1f}; {date}")


def rows_of(program, benchmarks):
    """(benchmark, figure, reference, ratio) for each benchmark of one program."""
    by_name = {b["name"]: b for b in benchmarks}
    references = [(by_name[n], what) for n, what in REFERENCE_BENCHMARKS.get(program, [])
                  if n in by_name and "bytes_per_second" in by_name[n]]
    for b in benchmarks:
        if b.get("run_type") == "aggregate":
            continue
        name = b["name"].split("/iterations:")[0].removesuffix("/manual_time")
        if b.get("error_occurred"):
            yield name, "error: " + b.get("error_message", "").splitlines()[0], "", ""
            continue
        done = False
        for figure, unit, ref, x, what in SELF_REFERENCED:
            if figure in b:
                yield (name, f"{number(b[figure])} {unit}", f"{what} {number(b[ref])} {unit.split('/')[0]}",
                       ratio(b[x]))
                done = True
                break
        if done:
            continue
        if "bytes_per_second" in b:
            figure = f"{number(mb_per_s(b))} MB/s"
            against = [(ref, what) for ref, what in references if ref is not b]
            yield (name, figure, "; ".join(f"{what} {number(mb_per_s(ref))} MB/s" for ref, what in against),
                   "; ".join(ratio(b["bytes_per_second"] / ref["bytes_per_second"]) for ref, _ in against))
            continue
        for counter, unit in PLAIN_COUNTERS:
            if counter in b:
                yield name, f"{number(b[counter])} {unit}", "", ""
                break
        else:
            label = f" ({b['label']})" if b.get("label") else ""
            yield name, time_text(b) + label, "", ""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    results = pathlib.Path(sys.argv[1])
    print(f"Measured on {machine(results)}.")
    print()
    print("| program | benchmark | figure | reference (same run) | ratio |")
    print("|---|---|---|---|---|")
    for path in sorted(results.glob("*.json")):
        program = path.stem
        try:
            benchmarks = json.loads(path.read_text()).get("benchmarks", [])
        except (OSError, json.JSONDecodeError) as error:
            print(f"| {program} | (no results: {error}) | | | |")
            continue
        for name, figure, ref, x in rows_of(program, benchmarks):
            print(f"| {program} | {name} | {figure} | {ref} | {x} |")


if __name__ == "__main__":
    main()
