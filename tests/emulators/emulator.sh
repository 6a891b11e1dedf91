# shellcheck shell=bash
# Real terminal emulators (kitty, xterm) under a virtual X server, driven as an
# operator would: keys with xdotool, pictures with ImageMagick. Source it, then:
#   emu_start EMULATOR DIR COMMAND...  Xvfb, then kitty or xterm at 80 x 25 running
#                                      COMMAND in DIR, in C.UTF-8
#   emu_keys KEY...                    xdotool key names: 3, Escape, alt+d, ctrl+backslash
#   emu_type TEXT                      typed character by character
#   emu_shot FILE.png                  the emulator's window as a picture
#   emu_cell COLUMN ROW [FILE.png]     the cell's colours as #rrggbb, most pixels first
#                                      (the background, then the glyph); 1-based; from a
#                                      fresh picture unless FILE is given
#   emu_wait TIMEOUT COMMAND...        runs COMMAND every 0.1 s until it succeeds; 1 at
#                                      the deadline (seconds)
#   emu_stop                           ends the emulator and the X server (also at exit)
#   $emu_dir                           a scratch directory, removed at exit
# There is no window manager: keys go to the window under the pointer, which
# emu_start puts there. Where no X server can start at all, emu_start exits 77,
# which ctest reports as skipped, with the reason; any other failure fails.
# EMU_ARTIFACTS (a directory), if set, keeps the X server's and the emulator's logs.

emu_dir=$(mktemp -d)
emu_xvfb_pid='' emu_term_pid='' emu_window='' emu_cell_width=0 emu_cell_height=0
trap 'emu_stop; rm -rf "$emu_dir"' EXIT

emu_fail() {
  echo "emulator harness: $*" >&2
  exit 1
}

emu_start_x() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (scripts/deps.sh test installs it)" >&2
    exit 77
  fi
  # -displayfd picks a free display and writes its number once it listens.
  rm -f "$emu_dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$emu_dir/display" >"$emu_dir/xvfb.log" 2>&1 &
  emu_xvfb_pid=$!
  if ! emu_wait 10 emu_x_ready_or_gone || [[ ! -s $emu_dir/display ]]; then
    echo "SKIPPED: no X server could start here (Xvfb: $(tail -n 3 "$emu_dir/xvfb.log" | tr '\n' ' '))" >&2
    exit 77
  fi
  DISPLAY=":$(cat "$emu_dir/display")"
  export DISPLAY
  emu_wait 10 emu_x_answers || emu_fail "the X server on $DISPLAY answers no client"
}

emu_x_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

emu_x_ready_or_gone() { [[ -s $emu_dir/display ]] || ! kill -0 "$emu_xvfb_pid" 2>/dev/null; }

# Seen once under a heavy load: an emulator that could not open the display of
# an X server that had just started. Such a start is tried afresh, twice at most.
emu_start() {
  local attempt
  for attempt in 1 2 3; do
    emu_start_once "$@" && return
    # xterm's words, and kitty's.
    grep -qE "Can't open display|Failed to open display" "$emu_dir/emulator.log" && ((attempt < 3)) || break
    emu_stop
  done
  emu_fail "$1 showed no window: $(tail -n 5 "$emu_dir/emulator.log")"
}

emu_start_once() {
  local emulator=$1 dir=$2
  shift 2
  emu_start_x
  # A UTF-8 locale, and none of an outer terminal's or multiplexer's variables.
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  unset TMUX STY XTERM_VERSION KITTY_WINDOW_ID
  local command_line=(sh -c 'cd "$0" && exec "$@"' "$dir" "$@")
  case $emulator in
    kitty)
      # Software rendering, none of the user's configuration, exactly 80 x 25 cells.
      LIBGL_ALWAYS_SOFTWARE=1 setsid kitty --config NONE -o initial_window_width=80c -o initial_window_height=25c \
        -o remember_window_size=no -o window_padding_width=0 -o cursor_blink_interval=0 "${command_line[@]}" \
        >"$emu_dir/emulator.log" 2>&1 &
      ;;
    xterm)
      # A stock xterm: its own defaults, no inner border, so cells start at the corner.
      setsid xterm -geometry 80x25 -b 0 -e "${command_line[@]}" >"$emu_dir/emulator.log" 2>&1 &
      ;;
    *) emu_fail "unknown emulator $emulator" ;;
  esac
  emu_term_pid=$!
  emu_wait 20 emu_find_window || return 1
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$emu_window")
  local WIDTH HEIGHT
  eval "$(grep -E '^(WIDTH|HEIGHT)=' <<<"$geometry")"
  emu_cell_width=$((WIDTH / 80)) emu_cell_height=$((HEIGHT / 25))
  ((emu_cell_width > 0 && emu_cell_height > 0)) || emu_fail "window of ${WIDTH}x$HEIGHT is below 80 x 25 cells"
  xdotool mousemove --sync 5 5
}

emu_find_window() {
  # The X server is this test's own: its one visible window is the emulator's.
  emu_window=$(xdotool search --onlyvisible --class . 2>/dev/null | head -n 1)
  [[ -n $emu_window ]]
}

emu_keys() { xdotool key --delay 30 "$@"; }

emu_type() { xdotool type --delay 30 -- "$1"; }

emu_shot() { import -window "$emu_window" "$1"; }

emu_cell() {
  local column=$1 row=$2 shot=${3:-}
  if [[ -z $shot ]]; then
    shot="$emu_dir/cell.png"
    emu_shot "$shot"
  fi
  local x=$(((column - 1) * emu_cell_width)) y=$(((row - 1) * emu_cell_height))
  convert "$shot" -crop "${emu_cell_width}x$emu_cell_height+$x+$y" +repage -format %c histogram:info:- |
    sort -rn | grep -oE '#[0-9A-Fa-f]{6}' | tr 'A-F' 'a-f' | tr '\n' ' ' | sed 's/ $//'
}

emu_wait() {
  local timeout=$1
  shift
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

emu_stop() {
  if [[ -n ${EMU_ARTIFACTS:-} ]]; then
    mkdir -p "$EMU_ARTIFACTS"
    cp "$emu_dir"/*.log "$EMU_ARTIFACTS"/ 2>/dev/null
  fi
  # The emulator's session (setsid): the emulator and what runs in it.
  if [[ -n $emu_term_pid ]]; then kill -- -"$emu_term_pid" 2>/dev/null || true; fi
  if [[ -n $emu_xvfb_pid ]]; then kill "$emu_xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  emu_term_pid='' emu_xvfb_pid=''
}
