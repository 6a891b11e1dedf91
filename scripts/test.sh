#!/usr/bin/env bash
# Builds everything and runs every test in four stages: the release build and
# its tests, the style checks, the same tests built with the address and
# undefined-behaviour sanitizers, and the fuzzers for a bounded time. Each stage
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

duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# stage NUMBER NAME WHAT FUNCTION ARGUMENT...: the heading, the stage, its line.
stage() {
  local number=$1 name=$2 what=$3 start=$SECONDS
  shift 3
  echo "[$number/4] $name: $what"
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

# suite DIR CMAKE_ARGUMENT...: configure and build DIR, then run its tests.
suite() {
  local dir=$1
  shift
  mkdir -p "$dir"
  if ! { cmake -S "$root" -B "$dir" -DCHVOX_TESTS=ON -DCHVOX_WERROR=ON "$@" && cmake --build "$dir" -j"$jobs"; } \
    >"$dir/build.log" 2>&1; then
    show_build_log "$dir/build.log"
    echo "      the build failed (log: ${dir#"$root"/}/build.log)" >&2
    stage_failed=1
    return
  fi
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

start=$SECONDS
stage 1 ctest "Release build and its tests in build/" suite "$root/build" -DCMAKE_BUILD_TYPE=Release
stage 2 lint "clang-format and clang-tidy on the tracked sources" lint
stage 3 sanitizers "the tests built with ASan and UBSan in build-sanitize/" \
  suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DCHVOX_SANITIZE=ON
stage 4 fuzz "each libFuzzer target for 20 s in build-fuzz/" fuzz
echo "test.sh: $total_passed passed, $total_failed failed in $(duration $((SECONDS - start)))"
((total_failed == 0))
