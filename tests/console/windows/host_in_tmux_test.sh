#!/usr/bin/env bash
# host_in_tmux_test.sh PROGRAM EMULATOR...
# The Windows console host under wine, in a tmux pane of 80 x 25: wine gives
# a program a console only in a terminal. PROGRAM is the small program on the
# host (host_program.cpp), EMULATOR the command that runs it (the build's
# wine). Each run waits for what it means with a bound only a fault reaches.
# Exits 77 (skipped) without tmux.
set -uo pipefail
program=$1
shift
emulator=("$@")
command -v tmux >/dev/null || {
  echo "SKIPPED: tmux is not installed"
  exit 77
}

# shellcheck source=tests/support/tmux_pane.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/tmux_pane.sh"
tmux_pane_setup chvox-windows-host

# start COLUMNS ROWS ARGUMENT...: the program in a new pane of that size.
start() {
  rm -f "$scratch/given-back"
  start_in_pane "$1" "$2" "$PWD" "${emulator[@]}" "$program" "${@:3}"
}

keys_row_is() { row_is 18 " Keys:  $1"; }

# ended_with STATUS LINES: the run ended with STATUS, gave the console back
# as it found it and wrote LINES there (each row trimmed, | between rows).
ended_with() {
  until_true "the program ended" ended || return
  [[ $(status) == "$1" ]] || fail "status $(status), not $1"
  until_true "the report on the console given back" test -s "$scratch/given-back" || return
  if grep -q CHANGED "$scratch/given-back"; then fail "the console was not given back as it was: $(cat "$scratch/given-back")"; fi
  grep -qxF "closing lines: $2" "$scratch/given-back" || fail "the closing lines: $(grep closing "$scratch/given-back")"
}

given_back=Z:$scratch/given-back

# The picture, the keys as the program reads them, the beep, the farewell.
start 80 25 --given-back "$given_back"
until_true "the program's screen" shows "Windows console host"
[[ $(t display -p -t run '#{pane_width}x#{pane_height}') == 80x25 ]] || fail "the pane is not 80 x 25"
row_is 3 " ╔════════════════════════════════╗" || fail "the box's top"
row_is 14 " shades ░▒▓█ accents éü faces ☺☻" || fail "the shades, accents and faces"
row_is 25 "$(printf '%79s#' '')" || fail "the last cell"
# Bright white on blue; yellow box lines on blue; light red on grey.
shows_colours $'\e[97m\e[44m Windows console host' || fail "the title's colours"
shows_colours $'\e[93m\e[44m╔' || fail "the box's colours"
# press KEY CODES: KEY typed alone (wine reads keys that come in one write as
# one sequence: Escape and a key as Alt with the key), then the keys row
# shows CODES, what the program has read so far.
typed=''
press() {
  t send-keys -t run "$@"
  typed+=" $1"
}
read_so_far() { until_true "$typed read as$1" keys_row_is "${1# }"; }
# Escape at once, with nothing after it.
press Escape && read_so_far " 27"
press a && read_so_far " 27 97"
press M-x && read_so_far " 27 97 0+45"
press Up && read_so_far " 27 97 0+45 0+72"
press F1 && read_so_far " 27 97 0+45 0+72 0+59"
press C-a && read_so_far " 27 97 0+45 0+72 0+59 1"
# Ctrl-C is the key, code 3 (under wine it comes through the control handler).
press C-c && read_so_far " 27 97 0+45 0+72 0+59 1 3"
press BSpace && read_so_far " 27 97 0+45 0+72 0+59 1 3 8"
press Tab && read_so_far " 27 97 0+45 0+72 0+59 1 3 8 9"
press Enter && read_so_far " 27 97 0+45 0+72 0+59 1 3 8 9 13"
press -l 'é' && read_so_far " 27 97 0+45 0+72 0+59 1 3 8 9 13 130"
press '~' && read_so_far " 27 97 0+45 0+72 0+59 1 3 8 9 13 130 126"
press x && read_so_far " 27 97 0+45 0+72 0+59 1 3 8 9 13 130 126 120"
# The mouse while the program runs, quick-edit off (the user's was on: the
# report on the console given back shows it back). Wine's console asks tmux
# for no mouse reports, so the program puts the events in its own input:
# the left click on its place reads as c (99), the right click and a drag
# from elsewhere as nothing, the wheel up as Up.
row_is 21 " mouse on, quick-edit off, extended flags on, line input off" || fail "the input mode while it runs"
press @ && read_so_far " 27 97 0+45 0+72 0+59 1 3 8 9 13 130 126 120 64 99 0+72"
press Escape && read_so_far " 27 97 0+45 0+72 0+59 1 3 8 9 13 130 126 120 64 99 0+72 27"
press Escape
ended_with 0 " Bye for now..."
grep -qxF "quick-edit after: on" "$scratch/given-back" || fail "the user's quick-edit was not given back"
until_true "the farewell on the user's screen" row_is 1 " Bye for now..."

# Ctrl-Break, which tmux cannot send under wine: the control handler called
# as the system calls it. So is the window's closing.
for key in '!' '&'; do
  start 80 25 --given-back "$given_back"
  until_true "the program's screen" shows "Keys:"
  t send-keys -t run "$key"
  ended_with 255 "^C"
  until_true "^C on the user's screen" row_is 1 "^C"
done

# A blinking cell is shown in both phases, its text hidden in its background.
start 80 25 --blink
until_true "the blinking word shown" shows_colours $'\e[93m\e[41mBLINK'
until_true "the blinking word hidden" shows_colours $'\e[31m\e[41mBLINK'
until_true "the blinking word shown again" shows_colours $'\e[93m\e[41mBLINK'

# The editor's watch on its file: a new copy renamed over it while the
# program waits for a key is read as the news (F), in its place among the
# keys; a file written beside it is none.
printf 1 >"$scratch/CHVOX.CFG"
start 80 25 --watch "Z:$scratch/CHVOX.CFG" --given-back "$given_back"
until_true "the program's screen" shows "Keys:"
printf 3 >"$scratch/OTHER"
printf 2 >"$scratch/new" && mv "$scratch/new" "$scratch/CHVOX.CFG"
until_true "the change read" keys_row_is "F"
t send-keys -t run a
until_true "a key after the change" keys_row_is "F 97"
t send-keys -t run Escape
until_true "Escape read" keys_row_is "F 97 27"
t send-keys -t run Escape
ended_with 0 " Bye for now..."

# Through a symbolic link (made here: wine makes none of its own), the file
# it leads to is watched in its own directory.
mkdir "$scratch/boards" && printf 1 >"$scratch/boards/one.cfg" && ln -sf boards/one.cfg "$scratch/CHVOX.CFG"
start 80 25 --watch "Z:$scratch/CHVOX.CFG"
until_true "the program's screen" shows "Keys:"
printf 2 >"$scratch/boards/new" && mv "$scratch/boards/new" "$scratch/boards/one.cfg"
until_true "the change through the link read" keys_row_is "F"

# A window below 80 x 24: the notice, as on Unix.
start 70 20
until_true "the notice" shows "chvoxcfg needs a terminal of at least 80 × 24 (this one is 70 × 20)"

((failures == 0)) || exit 1
echo "the Windows console host in tmux: every check passed"
