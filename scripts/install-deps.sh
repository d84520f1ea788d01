#!/usr/bin/env bash
# Installs the Debian packages Canvaro's build, tests and checks need, with
# apt-get (as root, or through sudo). Used by .ci/run and, on a machine that
# lacks them, by scripts/run.sh.
set -euo pipefail

# file: the Debian package's dependencies are found with dpkg-shlibdeps,
# which CPack runs only when the file command is there. python3: the table
# of benchmark figures scripts/bench.sh prints.
packages=(
  build-essential dpkg-dev cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libncurses-dev libvterm-dev libasound2-dev
  ansilove libansilove-dev clang libclang-rt-14-dev
  groff-base gzip file
  strace python3
)

export DEBIAN_FRONTEND=noninteractive
sudo=""
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: run this as root, or install sudo: the packages are ${packages[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
$sudo apt-get update -qq </dev/null
$sudo apt-get install -y -qq --no-install-recommends -o Dpkg::Use-Pty=0 "${packages[@]}" </dev/null >/dev/null
