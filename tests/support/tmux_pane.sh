# tmux_pane.sh, sourced by the tests that run a program in a tmux pane: a
# tmux server of the test's own on a private socket, one pane named run, the
# program's status in a file once it ends, and waits with a bound only a
# fault reaches. Failures are counted in `failures`, each shown with the pane.
#
#   tmux_pane_setup NAME     makes $scratch (removed at exit, with the server)
#   start_in_pane COLUMNS ROWS DIR COMMAND...
#   until_true WHAT COMMAND...
# shellcheck shell=bash

# tmux_pane_setup NAME: the scratch directory and the server's socket, named
# for NAME and this process.
tmux_pane_setup() {
  scratch=$(mktemp -d)
  socket_base=$1-$$
  socket=$socket_base-0
  pane_starts=0
  trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT
  printf 'set -g status off\nset -g default-terminal tmux-256color\n' >"$scratch/tmux.conf"
}

t() { tmux -u -L "$socket" -f "$scratch/tmux.conf" "$@"; }

failures=0
fail() {
  echo "FAILED: $*" >&2
  echo "--- the pane:" >&2
  t capture-pane -p -t run >&2 2>/dev/null
  failures=$((failures + 1))
}

# start_in_pane COLUMNS ROWS DIR COMMAND...: COMMAND in DIR, alone in a new
# server's pane of that size; its status goes to $scratch/status once it
# ends. The pane stays open after it: wine draws a program's closing lines
# after the console is given back, and tmux keeps no pane's last picture.
# Ctrl-C reaches the pane's process group: the shell that waits takes it (a
# handler, not ignored, so that the program still gets it).
#
# Each start has a server of its own: one told to end may still be there when
# the next one starts, and a client that meets it loses it ("server exited
# unexpectedly").
start_in_pane() {
  local columns=$1 rows=$2 dir=$3
  shift 3
  t kill-server 2>/dev/null
  pane_starts=$((pane_starts + 1))
  socket=$socket_base-$pane_starts
  rm -f "$scratch/status"
  local line
  # shellcheck disable=SC2016 # expanded by the shell in the pane
  printf -v line '%q ' sh -c 'trap : INT; "$@"; echo $? >"$0.new" && mv "$0.new" "$0"; exec sleep 3600' \
    "$scratch/status" "$@"
  t new-session -d -s run -x "$columns" -y "$rows" -c "$dir" "$line"
}

# until_true WHAT COMMAND...: waits up to 60 s for COMMAND to succeed.
until_true() {
  local what=$1 deadline=$((SECONDS + 60))
  shift
  until "$@"; do
    if ((SECONDS > deadline)); then
      fail "$what"
      return 1
    fi
    sleep 0.05
  done
}

pane() { t capture-pane -p -t run; }
pane_colours() { t capture-pane -p -e -t run; }
shows() { pane | grep -qF -- "$1"; }
row_is() { [[ $(pane | sed -n "$1p" | sed 's/ *$//') == "$2" ]]; }
shows_colours() { pane_colours | grep -qF -- "$1"; }
ended() { [[ -f $scratch/status ]]; }
status() { cat "$scratch/status"; }
