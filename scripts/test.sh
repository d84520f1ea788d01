#!/usr/bin/env bash
# Builds Canvaro and runs every check. Stages, in this order:
#   build     configure and compile the programs, tests and benchmarks
#   package   the Debian package (cpack -G DEB), unpacked into a staging
#             directory and checked for the programs and manual pages
#   test      every test (ctest); when the package stage ran, the scenario
#             tests run the package's canvaro (CANVARO_SCENARIO_BIN)
#   sanitize  a second build of the whole suite with AddressSanitizer and
#             UndefinedBehaviorSanitizer, and every test again
#   fuzz      the libFuzzer targets built with clang, each run for a bounded
#             time from its seed corpus in fuzz/corpus/
# With no arguments every stage runs; name stages to run only those
# (bash scripts/test.sh build test).
#
# Settings (environment):
#   CANVARO_WERROR=ON      warnings are errors in the build stage (CI sets it;
#                          the sanitizer and fuzz builds only show them)
#   CANVARO_BUILD_DIR      the normal build (default build); the others are
#                          <it>-asan and <it>-fuzz
#   CANVARO_FUZZ_SECONDS   how long each fuzz target runs (default 30)
#   CANVARO_JOBS           parallel tests and fuzz runs (default: processors)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CANVARO_BUILD_DIR:-build}
werror=${CANVARO_WERROR:-OFF}
jobs=${CANVARO_JOBS:-$(nproc)}
fuzz_seconds=${CANVARO_FUZZ_SECONDS:-30}
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(build package test sanitize fuzz)

# Each stage's heading tells how long the run has taken so far; nothing is
# printed after a stage's tests, so the output ends with ctest's summary.
begin() {
  echo
  echo "==== $1 (at $SECONDS s)"
}

configure_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

stage_build() {
  begin "build ($build)"
  configure_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANVARO_WERROR="$werror"
}

# The package must hold both programs and both manual pages, depend on the
# libraries the programs link (dpkg-shlibdeps works them out), and install
# under /usr.
stage_package() {
  begin "package"
  rm -rf "$build/packages" "$build/staged"
  (cd "$build" && cpack -G DEB >/dev/null 2>&1) || (cd "$build" && cpack -G DEB)
  local deb
  deb=$(ls "$build"/packages/canvaro_*.deb)
  echo "$deb"
  dpkg-deb --field "$deb" Package Version Architecture Depends
  dpkg-deb -x "$deb" "$build/staged"
  local missing=0 f
  for f in usr/bin/canvaro usr/bin/canvaro-convert \
    usr/share/man/man1/canvaro.1.gz usr/share/man/man1/canvaro-convert.1.gz \
    usr/share/doc/canvaro/examples; do
    if [ ! -e "$build/staged/$f" ]; then
      echo "package: $f is missing" >&2
      missing=1
    fi
  done
  local depends
  depends=$(dpkg-deb --field "$deb" Depends)
  # The terminal is driven through terminfo (libtinfo6, from ncurses), the
  # sound through ALSA.
  case "$depends" in
  *libasound2*) ;;
  *)
    echo "package: Depends lacks libasound2" >&2
    missing=1
    ;;
  esac
  case "$depends" in
  *libtinfo6* | *libncursesw6*) ;;
  *)
    echo "package: Depends lacks the ncurses library" >&2
    missing=1
    ;;
  esac
  # canvaro-convert opens libansilove at run time for its pictures, which
  # dpkg-shlibdeps cannot see: the dependency is added by the build.
  case "$depends" in
  *libansilove1*) ;;
  *)
    echo "package: Depends lacks libansilove1" >&2
    missing=1
    ;;
  esac
  # The manual pages must format without a warning.
  for f in "$build"/staged/usr/share/man/man1/*.1.gz; do
    local warnings
    warnings=$(zcat "$f" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1 || true)
    if [ -n "$warnings" ]; then
      echo "package: $(basename "$f"): $warnings" >&2
      missing=1
    fi
  done
  # The packaged programs run and tell the package's version.
  local version program
  version=$(dpkg-deb --field "$deb" Version)
  for program in canvaro canvaro-convert; do
    if [ "$("$build/staged/usr/bin/$program" --version </dev/null)" != "$program $version" ]; then
      echo "package: $program --version does not say $program $version" >&2
      missing=1
    fi
  done
  [ "$missing" = 0 ]
  echo "package: programs, manual pages and examples in place under $build/staged/usr"
}

stage_test() {
  begin "test ($build)"
  # The scenarios run the package's canvaro when the package was built.
  if [ -x "$build/staged/usr/bin/canvaro" ]; then
    CANVARO_SCENARIO_BIN="$(cd "$build/staged/usr/bin" && pwd)/canvaro"
    export CANVARO_SCENARIO_BIN
  fi
  ctest --test-dir "$build" --output-on-failure -j "$jobs"
  unset CANVARO_SCENARIO_BIN
}

# Sanitizer reports go to files as well as failing the process, so that a
# report from a child program (the editor run in a pseudo-terminal) is seen
# even when the test only looks at the screen.
stage_sanitize() {
  local dir=$build-asan
  local logs
  begin "sanitize ($dir)"
  mkdir -p "$dir"
  logs="$(cd "$dir" && pwd)/sanitizer-logs"
  rm -rf "$logs"
  mkdir -p "$logs"
  # LeakSanitizer needs to stop the process with ptrace, which some
  # containers forbid: then leaks go unchecked, and the run says so.
  local leaks=1
  printf 'int main() { return 0; }\n' | g++ -x c++ -fsanitize=address -o "$dir/leak-probe" -
  if ! ASAN_OPTIONS=detect_leaks=1 "$dir/leak-probe" >/dev/null 2>&1; then
    leaks=0
    echo "LeakSanitizer cannot run here: leak checks are off"
  fi
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=$leaks:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$logs/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan"
  export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
  configure_build "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCANVARO_SANITIZE=ON -DCANVARO_BENCH=OFF -DCANVARO_WERROR=OFF
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=$?
  if compgen -G "$logs/*" >/dev/null; then
    echo "sanitizer reports:" >&2
    for f in "$logs"/*; do
      echo "---- $f" >&2
      cat "$f" >&2
    done
    status=1
  fi
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
  return "$status"
}

stage_fuzz() {
  local dir=$build-fuzz
  begin "fuzz ($dir, $fuzz_seconds s per target)"
  CXX=clang++ configure_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCANVARO_FUZZ=ON \
    -DCANVARO_WERROR=OFF -DCANVARO_TESTS=OFF -DCANVARO_BENCH=OFF -DCANVARO_FUZZ_SECONDS="$fuzz_seconds"
  ctest --test-dir "$dir/fuzz" --output-on-failure -j "$jobs"
}

for stage in "${stages[@]}"; do
  case "$stage" in
  build | package | test | sanitize | fuzz) "stage_$stage" ;;
  *)
    echo "unknown stage $stage (build, package, test, sanitize, fuzz)" >&2
    exit 2
    ;;
  esac
done
