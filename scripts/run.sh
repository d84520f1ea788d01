#!/usr/bin/env bash
# Builds the editor and opens it in this terminal. Arguments are passed on
# to canvaro (a screen file or mask to open, -N<node>).
#
# CANVARO_BUILD_DIR chooses the build directory (default: build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${CANVARO_BUILD_DIR:-"$root/build"}

# A fresh machine first gets the Debian packages the build needs.
if ! command -v cmake >/dev/null 2>&1 || ! command -v ninja >/dev/null 2>&1 ||
  ! pkg-config --exists ncursesw vterm alsa gtest benchmark 2>/dev/null ||
  [ ! -e /usr/include/ansilove.h ]; then
  bash "$root/scripts/install-deps.sh"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target canvaro

# What the run gets: environment settings ("NAME=value") and the
# parameters for canvaro. The board is the sample board of examples/board
# unless NBX already names one. Without arguments the bundled welcome
# screen is opened.
run_env=("NBX=${NBX:-$root/examples/board}")
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=("$root/examples/welcome.ans")
fi

exec env ${run_env[@]+"${run_env[@]}"} "$build/app/canvaro" ${args[@]+"${args[@]}"}
