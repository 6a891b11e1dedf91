#!/bin/sh
# Shows what the terminal does once a program has left it: in raw mode, sends
# QUERY (if given) and keeps the first answer in OUT.answer, then writes
# OUT.ready and keeps the bytes of the next key in OUT.key, both as hex.
#   probe.sh OUT [QUERY]
out=$1
stty raw -echo
if [ -n "${2:-}" ]; then
  # shellcheck disable=SC2059 # QUERY is written with printf's escapes
  printf "$2"
  dd bs=64 count=1 2>/dev/null | od -An -tx1 | tr -s ' \n' '  ' | sed 's/^ //; s/ $//' >"$out.answer"
fi
: >"$out.ready"
dd bs=64 count=1 2>/dev/null | od -An -tx1 | tr -s ' \n' '  ' | sed 's/^ //; s/ $//' >"$out.key.tmp"
mv "$out.key.tmp" "$out.key"
stty sane
