#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all, then prints one table
# of the figures, each beside its reference from the same run (see
# bench/README.md).
#
#   bash scripts/bench.sh                  every benchmark program
#   bash scripts/bench.sh startup writers  only bench_startup and bench_writers
#
# Settings (environment):
#   CANVARO_BENCH_DIR   the Release build (default build-bench); each
#                       program's JSON results and console output go to
#                       <it>/bench-results
#   CANVARO_BENCH_ARGS  extra arguments for every program, e.g.
#                       --benchmark_filter=Libvterm
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CANVARO_BENCH_DIR:-build-bench}
results="$build/bench-results"
read -r -a extra <<<"${CANVARO_BENCH_ARGS:-}"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in bench/*.cpp; do names+=("$(basename "$src" .cpp)"); done
fi

# The programs the benchmarks start in pseudo-terminals are built too; the
# tests' pseudo-terminal harness comes with the tests.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DCANVARO_BENCH=ON -DCANVARO_TESTS=ON >/dev/null
targets=(canvaro kit_demo canvaro_convert)
for name in "${names[@]}"; do targets+=("bench_$name"); done
cmake --build "$build" --target "${targets[@]}"

rm -rf "$results"
mkdir -p "$results"
cp /proc/loadavg "$results/loadavg"
failed=0
for name in "${names[@]}"; do
  echo "running bench_$name" >&2
  if ! "$build/bench/bench_$name" --benchmark_out="$results/$name.json" --benchmark_out_format=json \
    ${extra[@]+"${extra[@]}"} >"$results/$name.txt" 2>&1; then
    echo "bench_$name failed; its output is in $results/$name.txt" >&2
    failed=1
  fi
done

echo
python3 scripts/bench_report.py "$results"
exit $failed
