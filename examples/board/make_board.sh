#!/bin/sh
# Writes the two configuration files of the sample board into this
# directory: CONSTANT.NBX (one record of 2016 bytes) and CONFIG.NBX (one
# record of 6144 bytes). The records belong to the board; Canvaro only
# checks that each file holds one whole record. These hold a few
# length-prefixed texts, as the board's own set-up tool writes them, and
# zeros for the rest.
set -eu
cd "$(dirname "$0")"

# A text with its length byte in front.
text() {
  printf "\\$(printf '%03o' "${#1}")%s" "$1"
}

# The texts, then zeros up to the record size.
record() {
  size=$1
  shift
  tmp=$(mktemp)
  for t in "$@"; do text "$t"; done >"$tmp"
  used=$(wc -c <"$tmp")
  cat "$tmp"
  head -c $((size - used)) /dev/zero
  rm -f "$tmp"
}

record 2016 "Canvaro Sample Board" "The Sysop" "Anytown" >CONSTANT.NBX
record 6144 "Node 1" "SCREENS/" "FILES/" "MSGS/" >CONFIG.NBX
