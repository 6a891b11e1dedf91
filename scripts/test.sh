#!/usr/bin/env bash
# Builds everything and runs every test: the release build, then the same
# suite under the address and undefined-behaviour sanitizers, with the style
# checks between them and the fuzzers for a bounded time at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
bash "$root/scripts/deps.sh" test

run_suite() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_suite "$root/build" -DCMAKE_BUILD_TYPE=Release -DCHVOX_TESTS=ON
bash "$root/scripts/lint.sh" "$root/build"
run_suite "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DCHVOX_TESTS=ON -DCHVOX_SANITIZE=ON
bash "$root/scripts/fuzz.sh" 20
