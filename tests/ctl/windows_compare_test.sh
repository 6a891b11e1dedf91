#!/usr/bin/env bash
# windows_compare_test.sh LINUX_CHVOXCTL WINDOWS_CHVOXCTL EMULATOR...
# chvoxctl.exe under wine (EMULATOR, the build's) against the Linux chvoxctl
# on the same inputs, each in a directory of its own holding the same files:
# every command's standard output byte for byte, its status, and every file
# each leaves behind are the same. The documented exceptions: a file's
# absolute name is the platform's own (in JSON, "Z:\\tmp\\..\\CHVOX.CFG"
# where Linux says "/tmp/../CHVOX.CFG", compared after that one spelling is
# turned into the other), and the system's words on standard error, which
# is compared only for the messages that carry neither. Exits 77 (skipped)
# where the Linux program has not been built or wine cannot start.
set -uo pipefail
linux=$1
windows=$(realpath "$2")
shift 2
emulator=("$@")
if [[ ! -x $linux ]]; then
  echo "SKIPPED: no Linux chvoxctl at $linux (build the Unix tree first, or set CHVOX_LINUX_CHVOXCTL)"
  exit 77
fi
if ! started=$("${emulator[@]}" "$windows" --version 2>&1 </dev/null); then
  echo "SKIPPED: wine cannot run chvoxctl.exe: $started"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/linux" "$scratch/windows" "$scratch/in"
# The Windows side's directory as wine names it: the Unix root is drive Z.
windows_dir="Z:${scratch//\//\\}\\windows"
json_windows_dir=${windows_dir//\\/\\\\}

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# run SIDE INPUT ARGUMENT...: chvoxctl of that side in its directory, with
# INPUT as standard input; its output, errors and status in $scratch/SIDE.*.
run() {
  local side=$1 input=$2
  shift 2
  local program=("$linux")
  [[ $side == windows ]] && program=("${emulator[@]}" "$windows")
  (cd "$scratch/$side" && "${program[@]}" "$@" <"$input" >"$scratch/$side.out" 2>"$scratch/$side.err")
  echo $? >"$scratch/$side.status"
}

# The names JSON gives a file with, Windows' spelling made Linux's: the
# directory's Windows name its Unix name, backslashes slashes. A backup's
# name holds the second it was made at, which the two runs need not share.
spelled_as_on_linux() {
  sed -E -e "/^ *\"(file|path|other|otherPath|backup)\": \"/{s#${json_windows_dir//\\/\\\\}#${scratch}/linux#;s#\\\\\\\\#/#g}" \
    -e 's/\.[0-9]{8}-[0-9]{6}(\.[0-9]+)?~/.TIME~/g' "$1"
}
backup_time() { sed -E 's/\.[0-9]{8}-[0-9]{6}(\.[0-9]+)?~/.TIME~/g' "$1"; }

# Each file and directory a side's directory holds, by name and bytes;
# sorted once the backups' times are out of their names, since two backups
# of one second sort otherwise than two of two seconds.
contents() {
  (cd "$scratch/$1" && find . -type d && find . -type f -print0 | xargs -0 sha256sum) | backup_time /dev/stdin | sort
}

# compare WHAT INPUT ARGUMENT...: both sides run the command; WHAT is "all"
# (standard error too) or "out" (standard error carries the system's words
# or an absolute name).
compare() {
  local what=$1 input=$2
  shift 2
  local shown="chvoxctl $*"
  run linux "$input" "$@"
  run windows "$input" "$@"
  local linux_status windows_status
  linux_status=$(cat "$scratch/linux.status")
  windows_status=$(cat "$scratch/windows.status")
  [[ $linux_status == "$windows_status" ]] || fail "$shown: status $windows_status on Windows, $linux_status on Linux"
  if ! cmp -s <(backup_time "$scratch/linux.out") <(spelled_as_on_linux "$scratch/windows.out"); then
    fail "$shown: standard output differs (Linux <, Windows >):"
    diff <(backup_time "$scratch/linux.out") <(spelled_as_on_linux "$scratch/windows.out") | head -20 >&2
  fi
  if [[ $what == all ]] && ! cmp -s "$scratch/linux.err" "$scratch/windows.err"; then
    fail "$shown: standard error differs (Linux <, Windows >):"
    diff "$scratch/linux.err" "$scratch/windows.err" | head -10 >&2
  fi
  if [[ $what == out && -s $scratch/linux.err && ! -s $scratch/windows.err ]]; then
    fail "$shown: Linux says why on standard error, Windows nothing"
  fi
  if ! cmp -s <(contents linux) <(contents windows); then
    fail "$shown: the files left differ (Linux <, Windows >):"
    diff <(contents linux) <(contents windows) >&2
  fi
}

# The same files on both sides: a record, a short one, another board's, and
# documents with either line end.
"$linux" -C "$scratch/linux" reset >/dev/null
"$linux" -C "$scratch/linux" -f other.cfg set fgText=1 'outputPath=C:\BBS' bgBox=2 >/dev/null
# A record holding CR, LF and ^Z bytes (the counts 0x1A0D and 0x0A1A), which
# a stream in text mode would change or stop at.
"$linux" -C "$scratch/linux" -f control.cfg set rowsBeforeMore=6669 bulletinsBeforeStop=2586 >/dev/null
mkdir "$scratch/linux/board"
"$linux" -C "$scratch/linux/board" reset --recovery >/dev/null
head -c 10 "$scratch/linux/CHVOX.CFG" >"$scratch/linux/short.cfg"
printf 'fgText = "yellow"\nmoreMessage = "Weiter mit ENTER \xc3\xbc"\nrowsBeforeMore = 40\n' >"$scratch/linux/doc.toml"
sed 's/$/\r/' "$scratch/linux/doc.toml" | sed 's/yellow/cyan/' >"$scratch/linux/crlf.toml"
cp -r "$scratch/linux/." "$scratch/windows/"
cp "$scratch/linux/crlf.toml" "$scratch/in/crlf.toml"
cp "$scratch/linux/CHVOX.CFG" "$scratch/in/record"
cp "$scratch/linux/control.cfg" "$scratch/in/control"
printf 'fgText = 3\r\nbgBox = 9\r\n' >"$scratch/in/bad-crlf.toml"
none=/dev/null

# What the commands say and give.
compare all $none --version
compare all $none --help
compare all $none help set
compare all $none dump
compare all $none get fgText moreMessage useHostMorePrompt outputPath separator ansiCodeChar
compare all $none get --json fgText outputPath separator useHostMorePrompt
compare all $none list
compare all $none list --json
compare all $none list --names
compare all $none list --no-pager
compare all $none check
compare all $none check --json
compare all $none -f short.cfg check
compare all $none -f short.cfg check --json
compare all $none -f short.cfg get fgDate
compare all "$scratch/in/record" -f - dump
compare all "$scratch/in/record" -f - get --json fgText
compare all "$scratch/in/record" -f - check
compare all "$scratch/in/control" -f - dump
compare all "$scratch/in/control" -f - get rowsBeforeMore bulletinsBeforeStop
compare all $none -f control.cfg dump
compare all $none -C board check --json
compare all $none -C board get fgText
compare all $none diff doc.toml
compare all $none diff --json crlf.toml
compare all "$scratch/in/crlf.toml" diff -
compare all $none diff --record other.cfg
compare all $none diff --json --record other.cfg

# What the changes say and leave.
compare all $none set fgText=3 bgBox=2
compare all $none set -v --json 'moreMessage=Weiter é ⌂' rowsBeforeMore=0
compare all $none set -n -v fgText=4
compare all $none set --json -n fgText=4
compare all $none load -v doc.toml
compare all $none load --json crlf.toml
compare all "$scratch/in/crlf.toml" load -v -
compare all $none reset -v
compare all $none reset --recovery --json
compare all $none set --backup fgText=5
compare all $none set --backup --json fgText=6
compare all $none -f 'écran.cfg' reset --json
compare all $none -f 'écran.cfg' get fgText

# The error statuses.
compare all $none
compare all $none frob
compare all $none get nosuch
compare all $none dump extra
compare all $none set fgText=16
compare all $none set fgText=3 fgText=4
compare all $none -f - set fgText=1
compare all "$scratch/in/bad-crlf.toml" load -
compare out $none -f missing.cfg get fgText
compare out $none -f missing.cfg check --json
compare out $none load missing.toml
compare out $none diff missing.toml
compare out $none -C nowhere set fgText=1
# A file where a directory should be is a failure, not a missing file.
compare out $none -C board/CHVOX.CFG get fgText
compare out $none -C board/CHVOX.CFG/deeper check
compare out $none -C board/CHVOX.CFG set fgText=1
compare out $none -C board/CHVOX.CFG/deeper set fgText=1

if ((failures > 0)); then
  echo "$failures of the comparisons failed" >&2
  exit 1
fi
echo "chvoxctl.exe and the Linux chvoxctl agree"
