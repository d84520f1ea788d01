#!/usr/bin/env python3
"""Prints one table of benchmark figures from Google Benchmark JSON files.

Usage: bench_report.py [--full] RESULTS_DIR

RESULTS_DIR holds <program>.json for each benchmark program (bench_<name>
writes <name>.json). Each figure is shown beside its reference from the same
run where it has one:
  - the interpreter and the loader against libvterm fed the same bytes, and
    against a minimal loop that only stores printable bytes;
  - bytes per key press against a full repaint of the same screen;
  - start-up against /bin/true started in the same pseudo-terminal;
  - the editing session's peak memory against kit-demo's;
  - the converter's start to exit against a minimal C++ program, and its
    pictures against the ansilove command;
  - a screen played at 2400 bps against the same at 9600 bps.
A benchmark run for many cases with no reference (each corpus file, each
store and size) is shown as one row with the range of its figures unless
--full is given. The table is Markdown, ready for bench/README.md, after a
line naming the machine.
"""

import dataclasses
import datetime
import json
import os
import pathlib
import platform
import sys
import typing

# Counters a benchmark reports for itself: (figure, unit, reference counter,
# ratio counter, what the reference is).
SELF_REFERENCED = [
    ("bytes_per_key", "B/key", "repaint_bytes", "x_repaint", "full repaint"),
    ("start_ms", "ms", "true_ms", "x_true", "/bin/true in a pty"),
    ("peak_kib", "KiB", "kit_demo_kib", "x_kit_demo", "kit-demo peak"),
    ("convert_ms", "ms", "minimal_ms", "x_minimal", "minimal C++ program"),
    ("png_ms", "ms", "ansilove_ms", "x_ansilove", "ansilove command"),
    ("median_us", "µs", "median_off_us", "x_median", "recovery writes off"),
    ("p99_us", "µs", "p99_off_us", "x_p99", "recovery writes off"),
    ("play_2400_ms", "ms", "play_9600_ms", "x_9600", "the same at 9600 bps"),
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


def seconds_text(seconds):
    for unit in ("s", "ms", "us"):
        if seconds >= UNIT_SECONDS[unit]:
            return f"{number(seconds / UNIT_SECONDS[unit])} {unit.replace('us', 'µs')}"
    return f"{number(seconds / 1e-9)} ns"


def in_unit(unit):
    return lambda value: f"{number(value)} {unit}"


@dataclasses.dataclass
class Row:
    name: str
    value: float  # in the unit `show` writes it in
    show: typing.Callable[[float], str]
    label: str = ""
    reference: str = ""
    ratio: str = ""
    error: str = ""

    def figure(self):
        if self.error:
            return "error: " + self.error
        return self.show(self.value) + (f" ({self.label})" if self.label else "")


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
    """A Row for each benchmark of one program."""
    by_name = {b["name"]: b for b in benchmarks}
    references = [(by_name[n], what) for n, what in REFERENCE_BENCHMARKS.get(program, [])
                  if n in by_name and "bytes_per_second" in by_name[n]]
    for b in benchmarks:
        if b.get("run_type") == "aggregate":
            continue
        name = b["name"].split("/iterations:")[0].removesuffix("/manual_time")
        if b.get("error_occurred"):
            yield Row(name, 0, str, error=(b.get("error_message", "").splitlines() or [""])[0])
            continue
        owns = [r for r in SELF_REFERENCED if r[0] in b]
        for figure, unit, ref, x, what in owns:
            # A benchmark with several such figures has a row for each.
            yield Row(name if len(owns) == 1 else f"{name} {figure}", b[figure], in_unit(unit),
                      reference=f"{what} {number(b[ref])} {unit.split('/')[0]}", ratio=ratio(b[x]))
        if owns:
            continue
        if "bytes_per_second" in b:
            against = [(ref, what) for ref, what in references if ref is not b]
            yield Row(name, mb_per_s(b), in_unit("MB/s"),
                      reference="; ".join(f"{what} {number(mb_per_s(ref))} MB/s" for ref, what in against),
                      ratio="; ".join(ratio(b["bytes_per_second"] / ref["bytes_per_second"])
                                      for ref, _ in against))
            continue
        plain = next(((c, u) for c, u in PLAIN_COUNTERS if c in b), None)
        if plain:
            yield Row(name, b[plain[0]], in_unit(plain[1]))
            continue
        yield Row(name, b["real_time"] * UNIT_SECONDS[b.get("time_unit", "ns")], seconds_text, label=b.get("label", ""))


# More cases of one benchmark than this, none with a reference or an error,
# are shown as one row with the range of their figures.
MOST_CASES = 5


def compacted(rows):
    families = {}
    for row in rows:
        families.setdefault(row.name.split("/")[0], []).append(row)
    for family, members in families.items():
        if len(members) <= MOST_CASES or any(m.reference or m.error for m in members):
            yield from members
            continue
        values = [m.value for m in members]
        show = members[0].show
        yield Row(f"{family}/* ({len(members)} cases)", 0,
                  lambda _, low=min(values), high=max(values), show=show: f"{show(low)} to {show(high)}")


def main():
    args = sys.argv[1:]
    full = "--full" in args
    args = [a for a in args if a != "--full"]
    if len(args) != 1:
        sys.exit(__doc__)
    results = pathlib.Path(args[0])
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
        rows = list(rows_of(program, benchmarks))
        for row in rows if full else compacted(rows):
            print(f"| {program} | {row.name} | {row.figure()} | {row.reference} | {row.ratio} |")


if __name__ == "__main__":
    main()
