#!/usr/bin/env bash
# completion_test.sh DIR
# chvoxctl's completions for bash, zsh and fish (DIR holds the three files)
# offer the same words for the same command lines: commands, options, setting
# names, and after NAME= the values that setting takes. bash and fish complete
# for real; zsh runs the completion function over stand-ins for compadd and
# compset that print what it offers.
# bash_completion is not written for -e or -u.
set -o pipefail
dir=$(realpath "$1")
source /usr/share/bash-completion/bash_completion
source "$dir/chvoxctl.bash-completion"

# Each prints the words offered for the line, one a line; a value after NAME=
# is given without its NAME=, as bash and zsh replace only the value.
with_bash() {
  # readline's words: = breaks a word, as in COMP_WORDBREAKS.
  local line=$1
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line} COMPREPLY=()
  _chvoxctl
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
}
with_zsh() {
  zsh -f -c '
    compadd() {
      local suffix=""
      while [[ $1 != -- ]]; do
        [[ $1 == -S ]] && { suffix=$2; shift; }
        shift
      done
      shift
      local w
      for w in "$@"; do [[ $w == "$PREFIX"* ]] && print -r -- "$w$suffix"; done
    }
    compset() { [[ $1 == -P ]] && PREFIX=${PREFIX#*=}; }
    _files() { print -r -- "(files)"; }
    words=(chvoxctl) CURRENT=1 PREFIX=""
    source "$1" >/dev/null
    words=(${=2})
    [[ $2 == *" " ]] && words+=("")
    CURRENT=${#words} PREFIX=${words[CURRENT]}
    _chvoxctl' zsh "$dir/chvoxctl.zsh-completion" "$1"
}
with_fish() {
  local word=${1##* }
  fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$dir/chvoxctl.fish-completion" "$1" |
    cut -f1 | if [[ $word == *=* ]]; then sed "s/^${word%%=*}=//"; else cat; fi
}

failures=0
expect() {  # expect LINE WORDS: the words offered, in any order
  local line=$1 want=$2 shell got
  for shell in bash zsh fish; do
    got=$(with_$shell "$line" | grep -v '^(files)$' | sort | tr '\n' ' ')
    if [[ $got != "$want" ]]; then
      echo "FAIL: $shell completes '$line' to '$got', not '$want'" >&2
      failures=$((failures + 1))
    fi
  done
}

expect "chvoxctl ch" "check "
expect "chvoxctl -C /tmp du" "dump "
expect "chvoxctl get fg" "fgBox fgContinue fgDate fgHeading fgLine fgMore fgText "
expect "chvoxctl set fgText=1 bgCo" "bgContinue= "
expect "chvoxctl list --" "--help --json --names --no-pager "
expect "chvoxctl reset --r" "--recovery "
expect "chvoxctl d" "diff dump "
expect "chvoxctl set --d" "--dry-run "
expect "chvoxctl diff --" "--help --json --record "
expect "chvoxctl set -" "--backup --dry-run --help --json --verbose -n -v "
expect "chvoxctl reset -" "--backup --dry-run --help --json --recovery --verbose -n -v "
expect "chvoxctl get -" "--help --json "
expect "chvoxctl he" "help "
expect "chvoxctl help " "check diff dump get help list load reset set "
expect "chvoxctl -C /tmp help s" "set "
expect "chvoxctl help set " ""
expect "chvoxctl set fgText=light-" \
  "light-blue light-cyan light-green light-grey light-magenta light-red "
expect "chvoxctl set bgBox=" "black blue brown cyan green light-grey magenta red "
expect "chvoxctl set disableStopKey=" "no yes "
expect "chvoxctl set rowsBeforeMore=" ""
((failures == 0)) || exit 1
echo "ok: completion in bash, zsh and fish"
