#!/usr/bin/env bash
# Builds everything and runs every test in five stages: the release build and
# its tests, the style checks, the same tests built with the address and
# undefined-behaviour sanitizers, the fuzzers for a bounded time, and the
# Windows cross-build with its tests under wine (skipped, with the reason,
# where wine cannot start; the build still runs). Each stage
# prints a heading, then its counts and time; failures are shown in full, the
# rest is in the logs named. Every stage runs even when an earlier one failed;
# the last line adds them up, and the exit status is 1 when anything failed.
#   JOBS   parallel jobs for builds and tests (default: every core)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${JOBS:-$(nproc)}
bash "$root/scripts/deps.sh" test || exit 1

total_passed=0 total_failed=0
stage_passed=0 stage_failed=0
stages=5

duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# stage NUMBER NAME WHAT FUNCTION ARGUMENT...: the heading, the stage, its line.
stage() {
  local number=$1 name=$2 what=$3 start=$SECONDS
  shift 3
  echo "[$number/$stages] $name: $what"
  stage_passed=0 stage_failed=0
  "$@"
  echo "      $stage_passed passed, $stage_failed failed in $(duration $((SECONDS - start)))"
  total_passed=$((total_passed + stage_passed))
  total_failed=$((total_failed + stage_failed))
}

# The build's own progress lines are left out of a failed build's log.
show_build_log() { grep -v -E '^\[ *[0-9]+%\] ' "$1" >&2; }

# ctest's report, quiet: for each failed test its name, result and whole
# output, then ctest's list of failures; passing tests are only counted.
show_ctest_failures() {
  awk '
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      showing = index($0, "***") > 0
      if (showing) {
        name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name)
        result = substr(name, index(name, "***") + 3); sub(/ +[0-9.]+ sec$/, "", result)
        sub(/ +\.*\*\*\*.*$/, "", name)
        print "--- " name ": " result
      }
      next
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ { showing = 0 }
    /^The following tests FAILED:/ { listing = 1 }
    /^Errors while running CTest/ { listing = 0 }
    showing || listing' "$1" >&2
}

# build_tree DIR CMAKE_ARGUMENT...: configure and build DIR with the tests; a
# failure is counted and shown.
build_tree() {
  local dir=$1
  shift
  mkdir -p "$dir"
  if ! { cmake -S "$root" -B "$dir" -DCHVOX_TESTS=ON -DCHVOX_WERROR=ON "$@" && cmake --build "$dir" -j"$jobs"; } \
    >"$dir/build.log" 2>&1; then
    show_build_log "$dir/build.log"
    echo "      the build failed (log: ${dir#"$root"/}/build.log)" >&2
    stage_failed=1
    return 1
  fi
}

# run_ctest DIR: DIR's tests, counted.
run_ctest() {
  local dir=$1
  ctest --test-dir "$dir" -j"$jobs" --output-on-failure >"$dir/ctest.log" 2>&1
  local counts all
  counts=$(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\1 \2/p' "$dir/ctest.log")
  if [[ -z $counts ]]; then
    cat "$dir/ctest.log" >&2
    stage_failed=1
    return
  fi
  read -r stage_failed all <<<"$counts"
  stage_passed=$((all - stage_failed))
  ((stage_failed == 0)) || show_ctest_failures "$dir/ctest.log"
}

# suite DIR CMAKE_ARGUMENT...: configure and build DIR, then run its tests.
suite() { build_tree "$@" && run_ctest "$1"; }

lint() {
  mkdir -p "$root/build"
  if bash "$root/scripts/lint.sh" "$root/build" >"$root/build/lint.log" 2>&1; then
    stage_passed=1
  else
    cat "$root/build/lint.log" >&2
    stage_failed=1
  fi
}

# One count per fuzz target; fuzz.sh names the ones that found a fault.
fuzz() {
  mkdir -p "$root/build-fuzz"
  local log=$root/build-fuzz/fuzz.log started faulty
  JOBS=$jobs bash "$root/scripts/fuzz.sh" 20 >"$log" 2>&1
  local status=$?
  started=$(grep -c -E '^fuzz_[a-z_]+: [0-9]+s from ' "$log")
  faulty=$(sed -n 's/^fuzzing found faults in: \([^(]*\) (.*/\1/p' "$log" | wc -w)
  if ((status != 0 && faulty == 0)); then
    faulty=1 # it stopped before naming a target: the build, say
  fi
  stage_passed=$((started - faulty < 0 ? 0 : started - faulty))
  stage_failed=$faulty
  ((status == 0)) || cat "$log" >&2
}

# The Windows build, both programs and their tests, cross-built with
# mingw-w64; the tests run under wine in a prefix of the tree's own (the
# toolchain's emulator). The wine server is started before ctest, with output
# of its own, since the test that started it would be charged its life; it is
# stopped after.
windows() {
  local dir=$root/build-windows
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs build_tree "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/toolchain.cmake" || return
  if ! wine_start "$dir"; then
    echo "      SKIPPED: the tests under wine: $wine_reason"
    return
  fi
  run_ctest "$dir"
  WINEPREFIX=$dir/wineprefix wineserver -k >/dev/null 2>&1
}

# wine_start DIR: starts the wine server for DIR/wineprefix and one program
# through it (the first start fills the prefix), their output in DIR's
# wineserver.log and wine-start.log; else sets wine_reason.
wine_reason=''
wine_start() {
  local prefix=$1/wineprefix server_log=$1/wineserver.log log=$1/wine-start.log
  if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
    wine_reason="wine is not installed (scripts/deps.sh test installs it)"
    return 1
  fi
  mkdir -p "$prefix" # the server needs the directory
  if ! WINEPREFIX=$prefix wineserver -p 60 </dev/null >"$server_log" 2>&1; then
    wine_reason="its server does not start ($(tail -n 3 "$server_log" | tr '\n' ' '))"
    return 1
  fi
  if ! WINEPREFIX=$prefix WINEDEBUG=-all wine cmd /c exit </dev/null >"$log" 2>&1; then
    wine_reason="wine cannot start here ($(tail -n 3 "$log" | tr '\n' ' '))"
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    return 1
  fi
}

# Some tests run the programs as "nobody" (a file of another user's, a
# directory it may not write); as root, in a tree below a private directory
# (mktemp -d's 0700), nobody could not reach them. Those directories get the
# search bit for others, nothing more, and say so.
if ((EUID == 0)); then
  dir=$root
  while [[ $dir != / ]]; do
    if [[ -z $(find "$dir" -maxdepth 0 -perm -o=x) ]]; then
      chmod o+x "$dir" && echo "test.sh: $dir may now be searched by others, for the tests run as nobody"
    fi
    dir=$(dirname "$dir")
  done
fi

start=$SECONDS
stage 1 ctest "Release build and its tests in build/" suite "$root/build" -DCMAKE_BUILD_TYPE=Release
stage 2 lint "clang-format and clang-tidy on the tracked sources" lint
stage 3 sanitizers "the tests built with ASan and UBSan in build-sanitize/" \
  suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DCHVOX_SANITIZE=ON
stage 4 fuzz "each libFuzzer target for 20 s in build-fuzz/" fuzz
stage 5 windows "both programs and their tests cross-built for Windows in build-windows/, run under wine" windows
echo "test.sh: $total_passed passed, $total_failed failed in $(duration $((SECONDS - start)))"
((total_failed == 0))
