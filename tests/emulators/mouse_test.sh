#!/usr/bin/env bash
# chvoxcfg's mouse in a real emulator, clicked with xdotool: a click on a menu
# line opens its screen, a click on a colour item moves the highlight there,
# the wheel moves it on, Shift with a click is the emulator's own selection
# and moves nothing; the save keeps the colour changed there. Afterwards the
# emulator reports no mouse: a click sends the shell nothing, and the next
# key is the first thing it reads.
#   mouse_test.sh CHVOXCFG EMULATOR
set -euo pipefail
program=$1 emulator=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/emulator.sh"
source "$here/screens.sh"

# A press and release of BUTTON (1 the left, 4 and 5 the wheel) in the middle
# of the cell, holding the xdotool key MODIFIER if given.
click() {
  local column=$1 row=$2 button=${3:-1} modifier=${4:-}
  xdotool mousemove --sync --window "$emu_window" $(((column - 1) * emu_cell_width + emu_cell_width / 2)) \
    $(((row - 1) * emu_cell_height + emu_cell_height / 2))
  if [[ -n $modifier ]]; then xdotool keydown "$modifier"; fi
  xdotool click "$button"
  if [[ -n $modifier ]]; then xdotool keyup "$modifier"; fi
}

# The colour item on ROW is the highlighted one, the others black: the first
# cell of each of rows 3 to 9.
only_highlighted() {
  local shot="$emu_dir/highlight-check.png" row
  emu_shot "$shot"
  for row in 3 4 5 6 7 8 9; do
    local background
    background=$(emu_cell 1 "$row" "$shot" | awk '{ print $1 }')
    if ((row == $1)); then [[ $background != "#000000" ]] || return 1; else [[ $background == "#000000" ]] || return 1; fi
  done
}

box_colour_is_not() { [[ $(glyph_colour 4 11) != "$1" ]]; }

run=$emu_dir/run
mkdir "$run"
start_program_then_probe "$emulator" "$program" "$run"
emu_wait 10 menu_shown || fail "no menu"
click 12 7
emu_wait 5 colour_screen_shown || fail "a click on \"3) Textcolor config\" did not open it"
click 40 6
emu_wait 5 only_highlighted 6 || fail "a click on the lines' item did not move the highlight there"
click 10 15 5
emu_wait 5 only_highlighted 7 || fail "the wheel did not move the highlight down"
# Shift with a click, then Right, which raises the boxes' colour from 9 to
# 10: once the preview's box shows it, a click that reached the program
# before the key would have moved the highlight.
boxes=$(glyph_colour 4 11)
click 20 3 1 shift
emu_keys Right
emu_wait 5 box_colour_is_not "$boxes" || fail "Right changed no colour"
only_highlighted 7 || fail "Shift with a click moved the highlight"
emu_keys Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"
emu_keys Escape
emu_wait 5 test -s "$run/status" || fail "Escape on the menu did not end the program"
[[ $(cat "$run/status") == 0 ]] || fail "exit status $(cat "$run/status")"
[[ $(settings_byte "$run" 157) == 10 ]] || fail "the boxes' colour is $(settings_byte "$run" 157), not 10"

emu_wait 10 test -e "$run/probe.ready" || fail "the shell's probe never ran after the program"
click 40 12
emu_keys q
emu_wait 5 test -e "$run/probe.key" || fail "the probe read no key"
[[ $(cat "$run/probe.key") == "71" ]] || fail "after the program a click and q send $(cat "$run/probe.key"), not q alone"
echo "$emulator: clicks, the wheel and Shift acted as they should, and no mouse mode was left on"
