#!/usr/bin/env bash
# completion_test.sh CHVOXCTL COMPLETION
# The bash completion offers the commands, the options and the setting names
# (which it asks the program for).
# bash_completion is not written for -e or -u.
set -o pipefail
ctl=$(realpath "$1") completion=$2
source /usr/share/bash-completion/bash_completion
source "$completion"
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
ln -s "$ctl" "$bin/chvoxctl"
PATH=$bin:$PATH

failures=0
complete_line() {  # the words of a command line, the last one being completed
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _chvoxctl
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_line "$@")
  if [[ $got != "$want" ]]; then
    echo "FAIL: '$*' completes to '$got', not '$want'" >&2
    failures=$((failures + 1))
  fi
}

expect "check " chvoxctl ch
expect "dump " chvoxctl -C /tmp du
expect "fgBox fgContinue fgDate fgHeading fgLine fgMore fgText " chvoxctl get fg
expect "bgContinue= " chvoxctl set fgText=1 bgCo
expect "--help --json --names " chvoxctl list --
expect "--recovery " chvoxctl reset --r
((failures == 0)) || exit 1
echo "ok: completion"
