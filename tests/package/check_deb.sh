#!/usr/bin/env bash
# check_deb.sh CPACK BUILD_DIR SCRATCH_DIR MANUAL_PAGE
# Builds the .deb with cpack, unpacks it and checks its files and control fields.
set -euo pipefail
cpack=$1 build=$2 scratch=$3 manual=$4

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$scratch"
mkdir -p "$scratch"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
shopt -s nullglob
debs=("$scratch"/out/*.deb)
if ((${#debs[@]} != 1)); then
  echo "FAIL: expected one .deb in $scratch/out, found ${#debs[@]}" >&2
  exit 1
fi
deb=${debs[0]}
root=$scratch/root
dpkg-deb -x "$deb" "$root"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == chvoxcfg ]] || fail "Package is '$(field Package)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"

# The names in Depends, without versions or alternatives.
depends=$(field Depends)
names=" $(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ +//; s/[ (].*//' | tr '\n' ' ')"
for library in libc6 libstdc++6 libtinfo6; do
  [[ $names == *" $library "* ]] || fail "Depends '$depends' does not name $library"
done

binary=$root/usr/bin/chvoxcfg
if [[ -f $binary && -x $binary ]]; then
  # Off a terminal the program refuses to start with status 1: this proves the
  # packaged binary loads and runs, its libraries found.
  status=0
  "$binary" </dev/null >/dev/null 2>"$scratch/stderr" || status=$?
  ((status == 1)) || fail "usr/bin/chvoxcfg off a terminal exits $status, not 1: $(cat "$scratch/stderr")"
  grep -q 'must be a terminal' "$scratch/stderr" || fail "usr/bin/chvoxcfg says: $(cat "$scratch/stderr")"
else
  fail "usr/bin/chvoxcfg is missing or not executable"
fi

page=$root/usr/share/man/man1/chvoxcfg.1.gz
if [[ -f $page ]]; then
  gzip -dc "$page" | cmp -s - "$manual" || fail "usr/share/man/man1/chvoxcfg.1.gz is not docs/chvoxcfg.1"
else
  fail "usr/share/man/man1/chvoxcfg.1.gz is missing"
fi

# Nothing outside /usr: the package must not touch the rest of the system.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $outside ]] || fail "files outside /usr: $outside"

((failures == 0)) || exit 1
echo "ok: $(basename "$deb"), Depends: $depends"
