#!/usr/bin/env bash
# windows_two_writers_test.sh WINDOWS_CHVOXCTL EMULATOR...
# Two writers of one file at the same moment, each a run of chvoxctl.exe
# processes under wine (EMULATOR, the build's) setting settings of its own
# one after the other, from a missing file (both race to make it) and on:
# every set that said it succeeded is in the file, as the writers' lock and
# the read under it promise. Exits 77 (skipped) where
# wine cannot start.
set -uo pipefail
windows=$(realpath "$1")
shift
emulator=("$@")
if ! started=$("${emulator[@]}" "$windows" --version 2>&1 </dev/null); then
  echo "SKIPPED: wine cannot run chvoxctl.exe: $started"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ctl() { (cd "$scratch" && "${emulator[@]}" "$windows" "$@" </dev/null); }

# Each writer's settings, none the other's, and a value for a round that
# differs from the round before and from both default sets.
first=(fgContinue fgText fgHeading fgLine fgDate fgBox fgMore rowsBeforeMore)
second=(bgText bgHeading bgLine bgDate bgBox bgContinue bgMore bulletinsBeforeStop)
value() { # SETTING ROUND
  case $1 in
    rowsBeforeMore | bulletinsBeforeStop) echo $((1000 + $2)) ;;
    fg*) echo $((($2 % 3) + 2)) ;;
    bg*) echo $((($2 % 3) + 3)) ;;
  esac
}

# writer NAME ROUND SETTING...: each set in turn; a line for each refused
# in $scratch/NAME.refused.
writer() {
  local name=$1 round=$2 setting
  shift 2
  for setting in "$@"; do
    ctl set "$setting=$(value "$setting" "$round")" 2>>"$scratch/$name.err" ||
      echo "$setting" >>"$scratch/$name.refused"
  done
}

# Each round both writers at once, each setting set once, then every value
# looked at: a set lost to the other writer's stale record shows as the
# round before's value.
failures=0
for round in 0 1 2; do
  writer one "$round" "${first[@]}" &
  writer two "$round" "${second[@]}" &
  wait
  for name in one two; do
    if [[ -s $scratch/$name.refused ]]; then
      echo "FAILED: round $round: writer $name had sets refused: $(tr '\n' ' ' <"$scratch/$name.refused")" >&2
      cat "$scratch/$name.err" >&2
      rm "$scratch/$name.refused"
      failures=$((failures + 1))
    fi
  done
  for setting in "${first[@]}" "${second[@]}"; do
    stored=$(ctl get "$setting")
    if [[ $stored != "$(value "$setting" "$round")" ]]; then
      echo "FAILED: round $round: $setting is $stored, its acknowledged set gave $(value "$setting" "$round")" >&2
      failures=$((failures + 1))
    fi
  done
done
leftovers=$(cd "$scratch" && ls -A | grep -v -e '^CHVOX.CFG$' -e '\.err$')
if [[ -n $leftovers ]]; then
  echo "FAILED: left beside the file: $leftovers" >&2
  failures=$((failures + 1))
fi
((failures == 0)) || exit 1
echo "every acknowledged set of the two writers is in the file"
