#!/usr/bin/env bash
# Builds Canvaro and runs every test. CANVARO_WERROR=ON treats warnings as
# errors (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${CANVARO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCANVARO_WERROR="${CANVARO_WERROR:-OFF}" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
