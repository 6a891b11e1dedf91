#!/usr/bin/env bash
# editor_in_tmux_test.sh EDITOR SENDER CTL UNIX_BUILD EMULATOR...
# chvoxcfg.exe under wine in a tmux pane of 80 x 25, as an operator runs it:
# the menu and the texts screen drawn, an edit saved by Escape Escape with
# the right bytes, Ctrl-C on the menu doing nothing, a change chvoxctl.exe
# makes while the editor runs kept by the editor's save, and a break and a
# closing window (SENDER delivers them as the system does) ending with 255
# and the file as it was. CTL is chvoxctl.exe, or - where the Windows build
# has none yet. UNIX_BUILD is a Unix build tree: where its chvoxcfg and
# chvoxctl are there, they are given the same keys and commands, and the two
# editors must draw the same text and colours and save the same bytes.
# EMULATOR is the command that runs a Windows program (the build's wine).
# Each wait is for what it means, with a bound only a fault reaches.
# Exits 77 (skipped) where tmux or wine cannot start.
set -uo pipefail
editor=$1 sender=$2 ctl=$3 unix_build=$4
shift 4
emulator=("$@")
# Wine takes the command line's names in the locale's character set, tmux
# the keys typed.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

command -v tmux >/dev/null || {
  echo "SKIPPED: tmux is not installed"
  exit 77
}
if ! wine_says=$("${emulator[@]}" cmd /c exit 2>&1 </dev/null); then
  echo "SKIPPED: wine cannot start: $wine_says"
  exit 77
fi

# shellcheck source=tests/support/tmux_pane.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/tmux_pane.sh"
tmux_pane_setup chvox-windows-editor

# start DIR COMMAND...: COMMAND in DIR in a new pane of 80 x 25.
start() { start_in_pane 80 25 "$@"; }
trimmed_pane() { pane | sed 's/ *$//'; }
# KEY typed alone: wine reads keys that come in one write as one sequence
# (Escape and a key as Alt with the key).
press() { t send-keys -t run "$@"; }

# The cells' colours as the pane shows them, one letter a cell for its
# foreground and one for its background (the 16 DOS colours as 0-9 a-f; the
# terminal's own as light grey on black, as the Unix program takes them),
# blanks' foreground not counted: the same text in the same colours reads
# the same, whatever sequences drew it. tmux repeats no colour a row starts
# in that the row before ended in.
colours() {
  t capture-pane -p -e -t run | python3 -c '
import re, sys
digits = "0123456789abcdef"
ansi = [0, 4, 2, 6, 1, 5, 3, 7]  # ANSI colour n is DOS colour ansi[n]
def dos(n):
    return digits[ansi[n % 8] + (8 if n >= 8 else 0)]
fg, bg = "7", "0"  # a row goes on in the colours the one before ended in
for line in sys.stdin.read().split("\n")[:25]:
    out = []
    for piece in re.split(r"(\x1b\[[0-9;]*m)", line):
        if piece.startswith("\x1b["):
            codes = [int(c) if c else 0 for c in piece[2:-1].split(";")]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0: fg, bg = "7", "0"
                elif 30 <= c <= 37: fg = dos(c - 30)
                elif 90 <= c <= 97: fg = dos(c - 90 + 8)
                elif c == 39: fg = "7"
                elif 40 <= c <= 47: bg = dos(c - 40)
                elif 100 <= c <= 107: bg = dos(c - 100 + 8)
                elif c == 49: bg = "0"
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    n = codes[i + 2]
                    value = dos(n) if n < 16 else "?"
                    if c == 38: fg = value
                    else: bg = value
                    i += 2
                i += 1
        else:
            for ch in piece:
                out.append((" " if ch == " " else fg) + bg)
    while out and out[-1] == " 0":  # blanks on black up to the end of a row, drawn or not
        out.pop()
    print("".join(out))
'
}

# bytes_at FILE OFFSET COUNT: those bytes in hex.
bytes_at() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }
hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

# edit_session NAME DIR CTL_COMMAND... -- EDITOR_COMMAND...: the operator's
# session with the editor in DIR on a first run, its file the CHVOX.CFG in
# the new directory "büro ☺" there: the menu, Ctrl-C, the texts screen, an
# edit, CTL_COMMAND's set meanwhile (none where it is empty), Escape Escape.
# What it showed goes to NAME.menu, NAME.texts and their .colours; the saved
# file is DIR/büro ☺/CHVOX.CFG.
edit_session() {
  local name=$1 dir=$2
  shift 2
  local ctl_command=()
  while [[ $1 != -- ]]; do
    ctl_command+=("$1")
    shift
  done
  shift
  mkdir -p "$dir/büro ☺"
  start "$dir" "$@" "büro ☺"
  until_true "$name: the menu" row_is 10 "   [ESC] exits and saves" || return
  trimmed_pane >"$scratch/$name.menu"
  colours >"$scratch/$name.menu.colours"
  [[ -f "$dir/büro ☺/CHVOX.CFG" ]] || fail "$name: the first run made no file"
  press C-c
  press 2
  until_true "$name: the texts screen" shows " String config..." || return
  trimmed_pane >"$scratch/$name.texts"
  colours >"$scratch/$name.texts.colours"
  press A
  press B
  until_true "$name: AB typed" shows "/***/AB▓" || return
  press Down
  press '!'
  press '~'
  until_true "$name: !~ typed" shows "Press ENTER to continue ...!~▓" || return
  if ((${#ctl_command[@]} > 0)); then
    (cd "$dir" && "${ctl_command[@]}" -C "büro ☺" set rowsBeforeMore=30 "moreMessage=Seen at once" \
      >"$scratch/$name.ctl" 2>&1) || fail "$name: chvoxctl's set while the editor runs: $(cat "$scratch/$name.ctl")"
    # The editor's watch on the file: the change shows at once.
    until_true "$name: the more-message set on disk shown" row_is 10 "Seen at once$(printf '▓%.0s' {1..67})"
  fi
  press Escape
  until_true "$name: back on the menu" row_is 10 "   [ESC] exits and saves" || return
  press Escape
  until_true "$name: the end" ended || return
  [[ $(status) == 0 ]] || fail "$name: status $(status), not 0"
  until_true "$name: the farewell" row_is 1 " Bye for now..."
}

# Without a console: the texts of --help and --version on standard output
# and a refusal on standard error, byte for byte the Unix program's, and no
# start where standard input and output are not a console.
# run_plain NAME COMMAND...: COMMAND's output in NAME.out and .err, status in
# NAME.status, run in the scratch directory.
run_plain() {
  local name=$1
  shift
  (cd "$scratch" && "$@" >"$scratch/$name.out" 2>"$scratch/$name.err" </dev/null)
  echo $? >"$scratch/$name.status"
}
plain_runs=("help 0 --help" "version 0 --version" "refused 1 one two" "refused_option 1 --frobnicate")
for entry in "${plain_runs[@]}"; do
  read -r name status arguments <<<"$entry"
  # shellcheck disable=SC2086 # the arguments are words
  run_plain "$name" "${emulator[@]}" "$editor" $arguments
  [[ $(cat "$scratch/$name.status") == "$status" ]] || fail "$name: status $(cat "$scratch/$name.status"), not $status"
  if [[ -x $unix_build/chvoxcfg ]]; then
    # shellcheck disable=SC2086
    run_plain "unix_$name" "$unix_build/chvoxcfg" $arguments
    for stream in out err; do
      cmp "$scratch/unix_$name.$stream" "$scratch/$name.$stream" || fail "$name: standard $stream differs from the Unix program's"
    done
  fi
done
grep -qx 'chvoxcfg [0-9.]*' "$scratch/version.out" || fail "the version: $(cat "$scratch/version.out")"
[[ $(cat "$scratch/refused.err") == "chvoxcfg: unexpected argument 'two': the editor edits one file (see chvoxcfg --help)" ]] ||
  fail "the refusal: $(cat "$scratch/refused.err")"
run_plain no_console "${emulator[@]}" "$editor"
[[ $(cat "$scratch/no_console.status") == 1 && -s $scratch/no_console.err ]] ||
  fail "without a console: status $(cat "$scratch/no_console.status"), '$(cat "$scratch/no_console.err")'"
[[ ! -e $scratch/CHVOX.CFG ]] || fail "without a console a file was made"

# The Windows editor: the texts and bytes the description gives.
windows=$scratch/windows
mkdir -p "$windows"
windows_ctl=()
[[ $ctl == - ]] || windows_ctl=("${emulator[@]}" "$ctl")
edit_session windows "$windows" "${windows_ctl[@]}" -- "${emulator[@]}" "$editor"
# What follows needs the whole session, and its file.
((failures == 0)) || exit 1
saved="$windows/büro ☺/CHVOX.CFG"
# The menu's rows but the maker's notice (row 2), whose words are the
# program's own.
expected_menu=([1]=" Configuration program for Chronivox 2.00" [5]="  1) General options config"
  [6]="  2) String config" [7]="  3) Textcolor config" [8]="  4) Backgroundcolor config" [9]=""
  [10]="   [ESC] exits and saves")
for row in "${!expected_menu[@]}"; do
  line=$(sed -n "${row}p" "$scratch/windows.menu")
  [[ $line == "${expected_menu[row]}" ]] || fail "the menu's row $row: '$line'"
done
# colour_at PICTURE ROW COLUMN: the cell's foreground and background.
colour_at() { sed -n "$2p" "$scratch/$1.colours" | cut -c"$((2 * $3 - 1))-$((2 * $3))"; }
# Each as PICTURE ROW COLUMN COLOURS WHAT: light magenta, yellow, light grey,
# white and light blue on black.
colour_checks=(
  "menu 1 2 d0 the banner's lead-in" "menu 1 28 e0 the program's name" "menu 5 3 70 the menu's lines"
  "texts 1 2 e0 the screen's title" "texts 3 1 d0 a prompt" "texts 4 1 f0 the current field"
  "texts 7 1 90 another field")
for check in "${colour_checks[@]}"; do
  read -r picture row column colours what <<<"$check"
  [[ $(colour_at "windows.$picture" "$row" "$column") == "$colours" ]] ||
    fail "$what: colours $(colour_at "windows.$picture" "$row" "$column"), not $colours"
done
[[ $(stat -c %s "$saved") == 343 ]] || fail "the saved file is $(stat -c %s "$saved") bytes, not 343"
[[ $(bytes_at "$saved" 67 8) == "07$(hex '/***/AB')" ]] || fail "the separator saved: $(bytes_at "$saved" 67 8)"
[[ $(bytes_at "$saved" 175 30) == "1d$(hex 'Press ENTER to continue ...!~')" ]] ||
  fail "the continue-message saved: $(bytes_at "$saved" 175 30)"
if [[ $ctl == - ]]; then
  echo "NOTE: no chvoxctl.exe in this build: its change while the editor runs is not tried"
else
  [[ $(bytes_at "$saved" 255 13) == "0c$(hex 'Seen at once')" ]] ||
    fail "chvoxctl's more-message lost by the save: $(bytes_at "$saved" 255 13)"
  [[ $(bytes_at "$saved" 335 2) == 1e00 ]] || fail "chvoxctl's rowsBeforeMore lost by the save: $(bytes_at "$saved" 335 2)"
fi

# The same session with the Unix programs: the same pictures and bytes.
if [[ -x $unix_build/chvoxcfg && -x $unix_build/chvoxctl ]]; then
  unix=$scratch/unix
  mkdir -p "$unix"
  unix_ctl=()
  [[ $ctl == - ]] || unix_ctl=("$unix_build/chvoxctl")
  # A terminal of the 16 colours the console has.
  before=$failures
  edit_session unix "$unix" "${unix_ctl[@]}" -- env TERM=xterm-16color "$unix_build/chvoxcfg"
  if ((failures == before)); then
    for picture in menu texts menu.colours texts.colours; do
      diff "$scratch/unix.$picture" "$scratch/windows.$picture" >"$scratch/diff" ||
        fail "the $picture differ from the Unix editor's: $(cat "$scratch/diff")"
    done
    cmp "$unix/büro ☺/CHVOX.CFG" "$saved" || fail "the saved bytes differ from the Unix editor's"
  fi
else
  echo "NOTE: no Unix build at $unix_build: the Windows editor is not compared with the Unix one"
fi

# A break and a closing window: 255, ^C, the file as it was, nothing left.
for event in break close; do
  dir=$scratch/$event
  mkdir -p "$dir"
  cp "$saved" "$dir/CHVOX.CFG"
  start "$dir" "${emulator[@]}" "$editor"
  until_true "$event: the menu" row_is 10 "   [ESC] exits and saves" || continue
  press 2
  until_true "$event: the texts screen" shows " String config..." || continue
  press X
  until_true "$event: X typed" shows "/***/ABX▓" || continue
  "${emulator[@]}" "$sender" "$(basename "$editor")" "$event" || fail "$event: the event not sent"
  until_true "$event: the end" ended || continue
  [[ $(status) == 255 ]] || fail "$event: status $(status), not 255"
  until_true "$event: ^C on the user's screen" row_is 1 "^C"
  cmp "$saved" "$dir/CHVOX.CFG" || fail "$event: the file changed"
  [[ $(ls -A "$dir") == CHVOX.CFG ]] || fail "$event: left beside the file: $(ls -A "$dir")"
done

((failures == 0)) || exit 1
echo "chvoxcfg.exe in tmux: every check passed"
