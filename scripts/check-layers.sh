#!/usr/bin/env bash
# Checks that no include in src/ or app/ goes upward: each folder may
# include its own headers and those of the folders listed for it below, and
# nothing else of the project. Prints every include that breaks the rule
# (file, line, the header) and exits 1 when there is one.
#
# The floors, from the bottom:
#   platform                        the operating system
#   kit                             the screen, keys and mouse
#   screenfiles, environment        the codec; the board's environment
#   core                            the editor model
#   areas, dialogs, commands        the commands
#   shell                           the command shell
#   converter                       the converter's program logic
#   app                             the programs
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A may_include=(
  [platform]="platform"
  [kit]="kit platform"
  [screenfiles]="screenfiles kit platform"
  [environment]="environment kit platform"
  [core]="core screenfiles environment kit platform"
  [areas]="areas dialogs commands core screenfiles environment kit platform"
  [dialogs]="areas dialogs commands core screenfiles environment kit platform"
  [commands]="areas dialogs commands core screenfiles environment kit platform"
  [shell]="shell areas dialogs commands core screenfiles environment kit platform"
  [converter]="converter shell areas dialogs commands core screenfiles environment kit platform"
  [app]="converter shell areas dialogs commands core screenfiles environment kit platform"
)

broken=0
while IFS= read -r -d '' file; do
  case $file in
    app/*) folder=app ;;
    src/*/*) folder=${file#src/}; folder=${folder%%/*} ;;
    *) continue ;;
  esac
  allowed=${may_include[$folder]:-}
  if [ -z "$allowed" ]; then
    echo "$file: the folder $folder has no floor in scripts/check-layers.sh"
    broken=1
    continue
  fi
  while IFS=: read -r line header; do
    target=${header%%/*}
    [ -n "${may_include[$target]:-}" ] || continue  # not a project header
    if [[ " $allowed " != *" $target "* ]]; then
      echo "$file:$line: includes $header, a floor above $folder"
      broken=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1:\2/')
done < <(find src app -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

if [ $broken -eq 0 ]; then
  echo "no include goes upward"
fi
exit $broken
