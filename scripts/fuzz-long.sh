#!/usr/bin/env bash
# Runs fuzz targets in parallel for a given time, one process per target at
# nice 10, and prints per target the executions, executions per second,
# coverage and findings.
#
#   scripts/fuzz-long.sh SECONDS [TARGET...]
#
# TARGET is a target's name (interpreter, writers, ...; fuzz_writers is the
# same) or the name of an executable in the fuzz build (fuzz_writers_baseline,
# see fuzz/README.md). Without targets every target of fuzz/ runs.
#
# Each target keeps its working corpus in <work>/<target>/corpus, which
# starts from the seeds in fuzz/corpus/<name>/ and is kept from one run to
# the next, so that later runs go deeper. A finding (a crash, a failed
# check, a leak, a time-out) is saved under <work>/<target>/findings/ and
# the target is started again from its corpus until the time is up, or
# until it runs into a kind of finding it has had already (the first line
# of the report tells the kinds apart). Every finding is listed at the end
# and the script then exits with status 1.
#
# Settings (environment):
#   CANVARO_FUZZ_BUILD_DIR  the clang fuzz build (default build-fuzz); it is
#                           configured and built as scripts/test.sh's fuzz
#                           stage does when it has no targets yet
#   CANVARO_FUZZ_LONG_DIR   the work directory (default <build>/fuzz/long)
#   CANVARO_FUZZ_RSS_MB     memory limit per target in MB (default 2048)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz-long.sh SECONDS [TARGET...]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
case "$1" in
'' | *[!0-9]*) usage ;;
esac
seconds=$1
shift

build=${CANVARO_FUZZ_BUILD_DIR:-build-fuzz}
rss=${CANVARO_FUZZ_RSS_MB:-2048}

if ! compgen -G "$build/fuzz/fuzz_*" >/dev/null; then
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANVARO_FUZZ=ON \
    -DCANVARO_WERROR=OFF -DCANVARO_TESTS=OFF -DCANVARO_BENCH=OFF >/dev/null
  cmake --build "$build" -j "${CANVARO_JOBS:-6}"
fi
work=${CANVARO_FUZZ_LONG_DIR:-$build/fuzz/long}
mkdir -p "$work"
work=$(cd "$work" && pwd)

targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("${t#fuzz_}"); done
else
  for src in fuzz/*_fuzz.cpp; do
    base=$(basename "$src" .cpp)
    targets+=("${base%_fuzz}")
  done
fi
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$t" ]; then
    echo "fuzz-long: no executable $build/fuzz/fuzz_$t" >&2
    exit 2
  fi
done

# The first line of a run's log that says what went wrong.
kinds='fuzz check failed|runtime error|ERROR: AddressSanitizer|ERROR: LeakSanitizer|ERROR: libFuzzer'

# One target until the deadline, started again after every new kind of
# finding. Writes
# its figures to <work>/<target>/summary as "executions seconds cov ft
# corpus findings".
run_target() {
  local t=$1 deadline=$2
  local name=${t%_baseline}
  local dir=$work/$t
  mkdir -p "$dir/corpus" "$dir/findings"
  local flags=(-rss_limit_mb="$rss" -timeout=20 -print_final_stats=1 -artifact_prefix="$dir/findings/")
  [ -f "fuzz/$name.dict" ] && flags+=(-dict="fuzz/$name.dict")
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  local executions=0 cov=0 ft=0 corpus=0 findings=0 round=0
  local start=$SECONDS
  while :; do
    local left=$((deadline - SECONDS))
    [ "$left" -gt 0 ] || break
    round=$((round + 1))
    local log=$dir/run-$round.log
    local status=0
    nice -n 10 "$build/fuzz/fuzz_$t" "${flags[@]}" -max_total_time="$left" "$dir/corpus" "${seeds[@]}" \
      >"$log" 2>&1 || status=$?
    local units
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ -z "$units" ]; then
      units=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    fi
    executions=$((executions + ${units:-0}))
    local line
    line=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
    if [ -n "$line" ]; then
      cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
      ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
      corpus=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$line")
    fi
    if [ "$status" -ne 0 ]; then
      local artifact what
      artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
      # Without the process number and the addresses, which differ per run.
      what=$(grep -m1 -E "$kinds" "$log" | sed -E 's/^==[0-9]+== *//; s/0x[0-9a-f]+/0x.../g' || true)
      [ -n "$what" ] || what="exit status $status"
      local repeated=0
      grep -qxF -- "$what" "$dir/findings.kinds" 2>/dev/null && repeated=1
      if [ "$repeated" = 0 ]; then
        findings=$((findings + 1))
        echo "$what" >>"$dir/findings.kinds"
        printf '%s\t%s\n' "${artifact:-no input saved}" "$what" >>"$dir/findings.list"
      fi
      # A kind of finding met again, or a run that saved no input, would
      # only repeat itself: the target stops.
      if [ "$repeated" = 1 ] || [ -z "$artifact" ]; then break; fi
    fi
  done
  echo "$executions $((SECONDS - start)) ${cov:-0} ${ft:-0} ${corpus:-0} $findings" >"$dir/summary"
}

deadline=$((SECONDS + seconds))
echo "fuzz-long: ${targets[*]} for $seconds s each, in parallel (work: $work)"
pids=()
for t in "${targets[@]}"; do
  rm -f "$work/$t/summary" "$work/$t/findings.list" "$work/$t/findings.kinds" "$work/$t"/run-*.log
  run_target "$t" "$deadline" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

printf '%-24s %14s %10s %8s %8s %8s %9s\n' target executions exec/s cov ft corpus findings
found=0
for t in "${targets[@]}"; do
  read -r executions took cov ft corpus findings <"$work/$t/summary"
  [ "$took" -gt 0 ] || took=1
  printf '%-24s %14s %10s %8s %8s %8s %9s\n' "$t" "$executions" $((executions / took)) "$cov" "$ft" "$corpus" "$findings"
  [ "$findings" -eq 0 ] || found=1
done
for t in "${targets[@]}"; do
  [ -f "$work/$t/findings.list" ] || continue
  while IFS=$'\t' read -r artifact what; do
    echo "finding: $t: $artifact"
    echo "  $what"
  done <"$work/$t/findings.list"
done
exit "$found"
