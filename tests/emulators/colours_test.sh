#!/usr/bin/env bash
# chvoxcfg's colours in a real emulator, taken by pixels from its window as an
# operator sees them: every text colour (a line of the preview's box, stepped
# through all 16) and every background (the bulletin text's, through all 8)
# against the DOS text palette's values; the highlighted item apart from the
# others; the cursor the DOS console's underline. A picture of each screen is
# kept in SHOTS.
#   colours_test.sh CHVOXCFG SHOTS kitty            kitty's own TERM (xterm-kitty: Tc)
#   colours_test.sh CHVOXCFG SHOTS xterm TERM       xterm-direct, or xterm-256color
# A text colour is the colour most pixels of the cell have after its
# background; a line's pixels are the colour itself, where a letter's edges
# are blended. With 256 colours the fixed entries differ from the palette by
# up to 10 in a channel (0x55 is drawn as 95), so the tolerance is wider.
set -euo pipefail
program=$(realpath "$1") shots=$2 emulator=$3 term=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/emulator.sh"
source "$here/screens.sh"

fail() {
  echo "FAIL ($emulator${term:+ TERM=$term}): $*" >&2
  exit 1
}

readonly palette=(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
  555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff)
tolerance=4
[[ $term == xterm-256color ]] && tolerance=12
name=$emulator${term:+-$term}
mkdir -p "$shots"

# The largest difference in a channel between two colours #rrggbb.
distance() {
  local a=${1#\#} b=${2#\#} most=0 channel d
  for channel in 0 2 4; do
    d=$((16#${a:channel:2} - 16#${b:channel:2}))
    ((d < 0)) && d=$((-d))
    ((d > most)) && most=$d
  done
  echo "$most"
}
near() { (($(distance "$1" "$2") <= tolerance)); }

background() { emu_cell "$1" "$2" "$3" | awk '{ print $1 }'; }
# The colour most pixels have after the background; a cell of one colour
# (black text on black) is that colour.
text_colour() { emu_cell "$1" "$2" "$3" | awk '{ print (NF > 1 ? $2 : $1) }'; }

shot() {
  emu_shot "$emu_dir/now.png"
  echo "$emu_dir/now.png"
}

# The preview's box line (column 5 of row 11) in palette colour $1.
box_line_is() { near "$(text_colour 5 11 "$(shot)")" "#${palette[$1]}"; }
# The bulletin text's leading blanks (column 2 of row 15) on background $1.
text_background_is() { near "$(background 2 15 "$(shot)")" "#${palette[$1]}"; }

# Item `row` is highlighted (white on blue) and item `other` is not, and the
# two differ plainly in both their colours.
highlighted() {
  local row=$1 other=$2 picture
  picture=$(shot)
  local on off
  on=$(background 1 "$row" "$picture") off=$(background 1 "$other" "$picture")
  near "$on" "#${palette[1]}" && near "$off" "#${palette[0]}" &&
    (($(distance "$(text_colour 1 "$row" "$picture")" "$(text_colour 1 "$other" "$picture")") >= 64))
}

# The cursor in (column, row) is an underline: the top half of its cell is
# background only, its bottom rows are not. A blinking cursor may be off in
# one picture, so this is waited for.
underline_at() {
  local picture x y
  picture=$(shot)
  x=$((($1 - 1) * emu_cell_width)) y=$((($2 - 1) * emu_cell_height))
  local top bottom
  top=$(convert "$picture" -crop "${emu_cell_width}x$((emu_cell_height / 2))+$x+$y" +repage -format %k info:)
  bottom=$(convert "$picture" -crop "${emu_cell_width}x$((emu_cell_height / 4))+$x+$((y + emu_cell_height * 3 / 4))" \
    +repage -format %k info:)
  ((top == 1 && bottom > 1))
}

keep() { cp "$emu_dir/now.png" "$shots/$name-$1.png"; }

run=$emu_dir/run
mkdir "$run"
if [[ $emulator == kitty ]]; then
  emu_start kitty "$run" sh -c '"$@"; echo $? >status' sh "$program"
else
  emu_start "$emulator" "$run" sh -c '"$@"; echo $? >status' sh env -u COLORTERM TERM="$term" "$program"
fi

emu_wait 10 menu_shown || fail "no menu"
shot >/dev/null && keep menu
emu_keys 1
emu_wait 5 glyph 61 3 || fail "General options did not open"
# The active answer (white) and the inactive one (light blue), told apart.
picture=$(shot)
keep general-options
(($(distance "$(text_colour 61 3 "$picture")" "$(text_colour 61 4 "$picture")") >= 64)) ||
  fail "the active answer looks like the inactive one: $(emu_cell 61 3 "$picture") / $(emu_cell 61 4 "$picture")"
emu_keys Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"
emu_keys 2
emu_wait 5 glyph 1 4 || fail "String config did not open"
shot >/dev/null && keep strings
emu_keys Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"

# Text colours: the first item highlighted, then the box lines' colour (item
# 5, first-run colour 9) stepped with Right through all 16.
emu_keys 3
emu_wait 5 colour_screen_shown || fail "the text colour screen did not open"
emu_wait 5 highlighted 3 4 || fail "item 1 is not highlighted apart from item 2: $(emu_cell 1 3) / $(emu_cell 1 4)"
keep text-colours
emu_wait 3 underline_at 80 24 || fail "the cursor is no underline: $(emu_cell 80 24)"
emu_keys Down Down Down Down
emu_wait 5 highlighted 7 3 || fail "Down did not move the highlight to item 5"
for step in $(seq 0 15); do
  colour=$(((9 + step) % 16))
  ((step == 0)) || emu_keys Right
  emu_wait 5 box_line_is "$colour" ||
    fail "text colour $colour shows as $(text_colour 5 11 "$(shot)"), not #${palette[colour]}"
done
emu_keys Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"

# Backgrounds: the bulletin text's (item 1, first-run 0) through all 8.
emu_keys 4
emu_wait 5 colour_screen_shown || fail "the background colour screen did not open"
emu_wait 5 highlighted 3 4 || fail "item 1 is not highlighted apart from item 2"
keep background-colours
for step in $(seq 0 7); do
  ((step == 0)) || emu_keys Right
  emu_wait 5 text_background_is "$step" ||
    fail "background $step shows as $(background 2 15 "$(shot)"), not #${palette[step]}"
done
keep background-colours-7
emu_keys Escape
emu_wait 5 menu_shown || fail "Escape did not return to the menu"
emu_keys Escape
emu_wait 5 test -s "$run/status" || fail "Escape on the menu did not end the program"
[[ $(cat "$run/status") == 0 ]] || fail "exit status $(cat "$run/status")"
echo "$name: 16 text colours and 8 backgrounds within $tolerance of the palette, the highlight apart, an underline cursor"
