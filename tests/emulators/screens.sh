# shellcheck shell=bash
# What the emulator tests share about chvoxcfg's screens: where to look to
# tell which one shows, and a run of the program followed by the probe.
# Source after emulator.sh.

# The cell shows a glyph (more than one colour), or is blank (one).
glyph() { [[ $(emu_cell "$1" "$2" "${3:-}" | wc -w) -gt 1 ]]; }
blank() { [[ $(emu_cell "$1" "$2" "${3:-}" | wc -w) -eq 1 ]]; }
# The colour most of a glyph's pixels have.
glyph_colour() { emu_cell "$1" "$2" "${3:-}" | awk '{ print $2 }'; }

# The menu: the title, "1)" in column 3 of row 5 with nothing before it, "[ESC]" on row 10.
menu_shown() {
  local shot="$emu_dir/menu-check.png"
  emu_shot "$shot"
  glyph 2 1 "$shot" && blank 1 5 "$shot" && glyph 3 5 "$shot" && glyph 4 10 "$shot"
}
# General options and String config: the help box's frame from row 21; the
# first answer in column 61 of row 3 (General options) or nothing there.
general_options_shown() {
  local shot="$emu_dir/general-check.png"
  emu_shot "$shot"
  glyph 1 21 "$shot" && glyph 61 3 "$shot" && glyph 1 3 "$shot"
}
string_screen_shown() {
  local shot="$emu_dir/string-check.png"
  emu_shot "$shot"
  glyph 1 21 "$shot" && blank 61 3 "$shot" && glyph 1 4 "$shot"
}
# A colour screen: its first item highlighted from column 1 of row 3, the
# preview's bulletin text in row 15.
colour_screen_shown() {
  local shot="$emu_dir/colour-check.png"
  emu_shot "$shot"
  [[ $(emu_cell 1 3 "$shot" | awk '{ print $1 }') != "#000000" ]] && glyph 4 15 "$shot"
}

# The colour screen's preview shows its bulletin text in another colour than $1.
text_colour_is_not() { [[ $(glyph_colour 4 15) != "$1" ]]; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The byte at OFFSET of DIR/CHVOX.CFG, in decimal.
settings_byte() { od -An -tu1 -j"$2" -N1 "$1/CHVOX.CFG" | tr -d ' '; }

# chvoxcfg in DIR, then its exit status in DIR/status, then the probe (its
# files DIR/probe.*), sending QUERY if given.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
start_program_then_probe() {
  local emulator=$1 program=$2 dir=$3 query=${4:-}
  emu_start "$emulator" "$dir" sh -c '"$1"; echo $? >status; sh "$2" probe "$3"' sh "$program" "$here/probe.sh" "$query"
}
