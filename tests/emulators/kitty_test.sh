#!/usr/bin/env bash
# chvoxcfg in a real kitty, as an operator uses it: the menu, a colour screen,
# Escape back and Escape on the menu saving and exiting; Ctrl-\ quitting
# without saving. Afterwards kitty is as it was: its keyboard protocol off
# (it answers flags 0 and sends Escape as the byte ESC again).
#   kitty_test.sh CHVOXCFG
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/emulator.sh"
source "$here/screens.sh"

# The bulletin text's colour: 13 on the first run, one Right later 14.
fg_text() { settings_byte "$1" 149; }

left_as_it_was() {
  local dir=$1
  emu_wait 10 test -e "$dir/probe.ready" || fail "the shell's probe never ran after the program"
  [[ $(cat "$dir/probe.answer") == "1b 5b 3f 30 75" ]] || fail "keyboard flags after the program: $(cat "$dir/probe.answer")"
  emu_keys Escape
  emu_wait 5 test -e "$dir/probe.key" || fail "the probe read no key"
  [[ $(cat "$dir/probe.key") == 1b ]] || fail "Escape after the program sends $(cat "$dir/probe.key")"
}

open_colour_screen_and_step_right() {
  emu_wait 10 menu_shown || fail "no menu"
  emu_keys 3
  emu_wait 5 colour_screen_shown || fail "the text colour screen did not open"
  local before
  before=$(glyph_colour 4 15)
  emu_keys Right
  emu_wait 5 text_colour_is_not "$before" || fail "Right changed no colour"
}

# Escape leaves the screen, Escape on the menu saves and exits.
run=$emu_dir/save
mkdir "$run"
start_program_then_probe kitty "$program" "$run" '\033[?u'
open_colour_screen_and_step_right
emu_keys Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"
emu_keys Escape
emu_wait 5 test -s "$run/status" || fail "Escape on the menu did not end the program"
[[ $(cat "$run/status") == 0 ]] || fail "exit status $(cat "$run/status") after Escape"
[[ $(fg_text "$run") == 14 ]] || fail "the saved text colour is $(fg_text "$run"), not 14"
left_as_it_was "$run"
emu_stop

# Ctrl-\ is Ctrl-Break: status 255, nothing saved.
cp "$run/CHVOX.CFG" "$emu_dir/saved.cfg"
rm "$run"/status "$run"/probe.*
start_program_then_probe kitty "$program" "$run" '\033[?u'
open_colour_screen_and_step_right
emu_keys ctrl+backslash
emu_wait 5 test -s "$run/status" || fail "Ctrl-\\ did not end the program"
[[ $(cat "$run/status") == 255 ]] || fail "exit status $(cat "$run/status") after Ctrl-\\"
cmp -s "$run/CHVOX.CFG" "$emu_dir/saved.cfg" || fail "Ctrl-\\ changed CHVOX.CFG"
left_as_it_was "$run"
echo "kitty: menu, colour screen, Escape, save, Ctrl-\\ and the terminal afterwards as expected"
