#!/usr/bin/env bash
# chvoxcfg in a stock xterm, whose Alt sends a letter with its eighth bit set
# (Alt-D as the letter ä) unless a program asks for an Escape prefix: on the
# menu Alt-N and Alt-M open the screens of their scan codes (the menu reads
# them as 1 and 2), on a colour screen Alt-D restores the screen's default
# colours, and all of it reaches the saved file. Afterwards xterm's Alt is as
# it was: Alt-D sends ä again.
#   xterm_test.sh CHVOXCFG
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/emulator.sh"
source "$here/screens.sh"

run=$emu_dir/run
mkdir "$run"
start_program_then_probe xterm "$program" "$run"
emu_wait 10 menu_shown || fail "no menu"
emu_keys alt+n
emu_wait 5 general_options_shown || fail "Alt-N on the menu did not open General options"
emu_keys y Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"
emu_keys alt+m
emu_wait 5 string_screen_shown || fail "Alt-M on the menu did not open String config"
emu_keys x Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"
emu_keys 3
emu_wait 5 colour_screen_shown || fail "the text colour screen did not open"
emu_shot "$emu_dir/first.png"
first=$(glyph_colour 4 15 "$emu_dir/first.png")
emu_keys Right
emu_wait 5 text_colour_is_not "$first" || fail "Right changed no colour"
second=$(glyph_colour 4 15)
emu_keys alt+d
emu_wait 5 text_colour_is_not "$second" || fail "Alt-D left the colour"
emu_keys Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"
emu_keys Escape
emu_wait 5 test -s "$run/status" || fail "Escape on the menu did not end the program"
[[ $(cat "$run/status") == 0 ]] || fail "exit status $(cat "$run/status")"

# The Yes of General options, the x of String config, and the text colour
# screen's defaults (bulletin text 15, not 13 + 1).
[[ $(settings_byte "$run" 337) == 1 ]] || fail "General options' first answer is $(settings_byte "$run" 337), not Yes"
[[ $(od -An -c -j67 -N7 "$run/CHVOX.CFG" | tr -d ' ') == '006/***/x' ]] ||
  fail "the separator is $(od -An -c -j67 -N7 "$run/CHVOX.CFG")"
[[ $(settings_byte "$run" 149) == 15 ]] || fail "the bulletin text's colour is $(settings_byte "$run" 149), not 15"

emu_wait 10 test -e "$run/probe.ready" || fail "the shell's probe never ran after the program"
emu_keys alt+d
emu_wait 5 test -e "$run/probe.key" || fail "the probe read no key"
[[ $(cat "$run/probe.key") == "c3 a4" ]] || fail "Alt-D after the program sends $(cat "$run/probe.key"), not ä"
echo "xterm: Alt-N, Alt-M and Alt-D acted, the save kept them, and Alt is as it was afterwards"
