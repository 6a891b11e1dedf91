#!/usr/bin/env bash
# check_deb.sh SOURCE_DIR SCRATCH_DIR
# Builds the Debian package twice from SOURCE_DIR's debian/ as scripts/deb.sh
# builds it, each in a copy of the tree under SCRATCH_DIR (dpkg-buildpackage
# writes beside the tree it builds); checks that the two .debs are
# byte-identical, that lintian (on the source package too) and hardening-check
# find nothing, and what the package holds; SCRATCH_DIR goes once all pass.
# JOBS sets each build's parallel jobs (default 4).
set -euo pipefail
source=$1 scratch=$2

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# build_deb DIR [DPKG-BUILDPACKAGE_OPTION...]: the package's files land in DIR.
build_deb() {
  local dir=$1
  shift
  if ! JOBS=${JOBS:-4} bash "$source/scripts/deb.sh" "$dir" "$@" >"$dir.log" 2>&1; then
    cat "$dir.log" >&2
    echo "FAIL: building the package in $dir" >&2
    return 1
  fi
}

rm -rf "$scratch"
mkdir -p "$scratch"
# Without an output directory the script says how to call it and builds nothing.
usage_status=0
bash "$source/scripts/deb.sh" >"$scratch/usage.out" 2>"$scratch/usage.err" || usage_status=$?
[[ $usage_status == 2 && ! -s $scratch/usage.out && $(cat "$scratch/usage.err") == "usage: deb.sh OUT_DIR "* ]] ||
  fail "deb.sh without arguments: status $usage_status, said: $(cat "$scratch/usage.out" "$scratch/usage.err")"
unset SOURCE_DATE_EPOCH
# The first build makes the source package too, for lintian. The second is
# the binary-only build under another umask: the builder's umask must not
# reach the package.
build_deb "$scratch/a" -us -uc &
first=$!
(umask 0002 && build_deb "$scratch/b" -us -uc -b) &
second=$!
status=0
wait "$first" || status=1
wait "$second" || status=1
((status == 0)) || exit 1

# CMake names every -D the project never read: debian/rules' own settings and
# debhelper's must all be used.
for log in "$scratch"/a.log "$scratch"/b.log; do
  ! grep -q 'Manually-specified variables were not used' "$log" ||
    fail "CMake did not use every variable the package build passed: $(grep -A6 'Manually-specified' "$log")"
done

shopt -s nullglob
debs=("$scratch"/a/chvoxcfg_*.deb)
if ((${#debs[@]} != 1)); then
  echo "FAIL: expected one chvoxcfg_*.deb in $scratch/a, found ${#debs[@]}" >&2
  exit 1
fi
deb=${debs[0]}
changes=("$scratch"/a/chvoxcfg_*.changes)
root=$scratch/root
dpkg-deb -x "$deb" "$root"

# Reproducible: the second build gives the same bytes.
other=$scratch/b/$(basename "$deb")
if [[ ! -f $other ]]; then
  fail "the second build made no $(basename "$other")"
elif ! cmp -s "$deb" "$other"; then
  fail "two builds of the same tree differ: $deb $other"
  diff <(dpkg-deb -I "$deb"; dpkg-deb -c "$deb") <(dpkg-deb -I "$other"; dpkg-deb -c "$other") >&2 || true
  dpkg-deb -x "$other" "$scratch/root-b"
  diff -r "$root" "$scratch/root-b" >&2 || true
fi

# debian/rules configures without the tests.
grep -qx 'CHVOX_TESTS:BOOL=OFF' "$scratch"/a/chvoxcfg/obj-*/CMakeCache.txt ||
  fail "the package build configured with the tests: $(grep -h '^CHVOX_TESTS' "$scratch"/a/chvoxcfg/obj-*/CMakeCache.txt)"

# Every file carries the date of the latest changelog entry, which
# dpkg-buildpackage takes for SOURCE_DATE_EPOCH.
release_time=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Timestamp)
stamps=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC0 tar -t -v --full-time | awk '{ print $4 " " $5 }' | sort -u)
expected=$(date -u -d "@$release_time" '+%F %T')
[[ $stamps == "$expected" ]] || fail "file times in the package are not the changelog's ($expected): $stamps"

# Debian's own checks. Every tag fails the test, info and pedantic ones too,
# unless it is allowed here: the tag and as much of what lintian says after it
# as pins the case down, with the reason in a comment.
allowed=()
lintian_log=$scratch/lintian.log
if ! lintian --fail-on none --display-info --pedantic "${changes[@]}" >"$lintian_log" 2>&1; then
  fail "lintian did not run: $(cat "$lintian_log")"
fi
tagged='^[EWIPX]: [^ ]+: (.*)$'
while read -r line; do
  [[ $line =~ $tagged ]] || continue
  report=${BASH_REMATCH[1]} known=
  for entry in "${allowed[@]}"; do
    [[ $report == "$entry"* ]] && known=yes
  done
  [[ -n $known ]] || fail "lintian: $line"
done <"$lintian_log"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == chvoxcfg ]] || fail "Package is '$(field Package)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"

# The names in Depends, without versions or alternatives.
depends=$(field Depends)
names=" $(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ +//; s/[ (].*//' | tr '\n' ' ')"
for library in libc6 libgcc-s1 libstdc++6 libtinfo6; do
  [[ $names == *" $library "* ]] || fail "Depends '$depends' does not name $library"
done

doc=$root/usr/share/doc/chvoxcfg
version=$(gzip -dc "$doc/changelog.gz" | sed -nE '1s/^chvoxcfg \(([^)]+)\).*/\1/p')
[[ $version == "$(field Version)" ]] || fail "the changelog's latest version '$version' is not the package's '$(field Version)'"
while read -r document document_source; do
  cmp -s "$doc/$document" "$source/$document_source" || fail "usr/share/doc/chvoxcfg/$document is not $document_source"
done <<'EOF'
README.md docs/README.installed.md
settings-file.md docs/settings-file.md
robustness.md docs/robustness.md
EOF
# The documents read right where they are installed: every link or picture
# that is not a web address names a file there.
for document in "$doc"/*.md; do
  while read -r target; do
    [[ -z $target || $target =~ ^[a-z]+: || -e $doc/$target ]] ||
      fail "usr/share/doc/chvoxcfg/$(basename "$document") links to $target, which is not installed"
  done < <(grep -oE '\]\([^)]+\)' "$document" | sed -E 's/^\]\(//; s/\)$//; s/#.*//')
done

# The copyright file holds LICENSE: its copyright line and its text.
holder=$(sed -nE 's/^Copyright \(c\) //p' "$source/LICENSE")
grep -qxF "Copyright: $holder" "$doc/copyright" || fail "usr/share/doc/chvoxcfg/copyright does not name '$holder'"
licence=$(sed -n '/^License: /,$ { /^License: /d; s/^ \.$//; s/^ //; p; }' "$doc/copyright")
[[ $licence == "$(sed '1,/^Copyright /d' "$source/LICENSE" | sed '/./,$!d')" ]] ||
  fail "the licence in usr/share/doc/chvoxcfg/copyright is not LICENSE's"

# Every manual page is its source in docs/, compressed.
pages=("$root"/usr/share/man/man*/*.gz)
((${#pages[@]} > 0)) || fail "no manual page in usr/share/man"
for page in "${pages[@]}"; do
  name=$(basename "$page" .gz)
  gzip -dc "$page" | cmp -s - "$source/docs/$name" || fail "${page#"$root"/} is not docs/$name"
done
# Every installed file or directory a manual page names is in the package.
for page in "$source"/docs/*.1; do
  while read -r named; do
    [[ -e $root$named ]] || fail "docs/$(basename "$page") names $named, which the package does not install"
  done < <(sed -nE 's/^\.IR? (\/usr\/share\/[^ ]+).*/\1/p' "$page" | sed -E 's/\\-/-/g; s/\\%//g')
done

# What a program must do when it runs, for those that have a check_NAME here.
check_chvoxcfg() {
  local status=0
  "$1" </dev/null >/dev/null 2>"$scratch/stderr" || status=$?
  ((status == 1)) || fail "usr/bin/chvoxcfg off a terminal exits $status, not 1: $(cat "$scratch/stderr")"
  grep -q 'must be a terminal' "$scratch/stderr" || fail "usr/bin/chvoxcfg says: $(cat "$scratch/stderr")"
  local version
  version=$("$1" --version 2>&1 </dev/null) || fail "usr/bin/chvoxcfg --version fails: $version"
  [[ $version == "chvoxcfg $(field Version)" ]] || fail "usr/bin/chvoxcfg --version says '$version'"
}
# chvoxctl runs from the package and needs no terminal library.
check_chvoxctl() {
  local version
  version=$("$1" --version 2>&1) || fail "usr/bin/chvoxctl --version fails: $version"
  [[ $version == "chvoxctl $(field Version)" ]] || fail "usr/bin/chvoxctl --version says '$version'"
  ! readelf -d "$1" | grep -q 'NEEDED.*libtinfo' || fail "usr/bin/chvoxctl links libtinfo"
}

# chvoxctl's completion, where each shell looks for it, and its Ansible
# module, where ansible-core looks for modules: the installed file and its
# source, a line each.
while read -r completion completion_source; do
  cmp -s "$root/$completion" "$source/$completion_source" ||
    fail "$completion is missing or not $completion_source"
done <<'EOF'
usr/share/bash-completion/completions/chvoxctl src/ctl/chvoxctl.bash-completion
usr/share/zsh/vendor-completions/_chvoxctl src/ctl/chvoxctl.zsh-completion
usr/share/fish/vendor_completions.d/chvoxctl.fish src/ctl/chvoxctl.fish-completion
usr/share/ansible/plugins/modules/chvox_settings.py contrib/ansible/library/chvox_settings.py
EOF

# Every program: built as Debian hardens (hardening-check's control-flow
# check is left out: Debian 12 does not build with -fcf-protection, and its C
# library's start files lack the marking, so no program here can carry it),
# documented, and doing what its check says.
programs=("$root"/usr/bin/*)
((${#programs[@]} > 0)) || fail "no program in usr/bin"
for program in "${programs[@]}"; do
  name=$(basename "$program")
  if [[ ! -f $program || ! -x $program ]]; then
    fail "usr/bin/$name is not an executable file"
    continue
  fi
  hardening-check --nocfprotection --quiet "$program" >"$scratch/hardening.log" 2>&1 ||
    fail "hardening-check usr/bin/$name: $(cat "$scratch/hardening.log")"
  [[ -f $root/usr/share/man/man1/$name.1.gz ]] || fail "usr/bin/$name has no manual page"
  if declare -F "check_$name" >/dev/null; then
    "check_$name" "$program"
  fi
done

# Nothing outside /usr: the package must not touch the rest of the system.
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $outside ]] || fail "files outside /usr: $outside"

((failures == 0)) || exit 1
# The two builds take more room than the rest of a build tree; kept only when
# something failed.
rm -rf "$scratch"
echo "ok: $(basename "$deb") twice, identical; lintian and hardening-check clean; Depends: $depends"
