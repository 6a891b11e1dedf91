#!/usr/bin/env bash
# Checks the code's own habits: clang-format layout and clang-tidy findings.
# Needs a configured build directory (default build/) for compile_commands.json.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run -Werror "${sources[@]}"
# The units this build compiles; those of another platform's host (the
# Windows console host in a Unix build) are named and left to their build.
units=()
for unit in $(git ls-files 'src/*.cpp'); do
  if grep -qF "\"$root/$unit\"" "$build/compile_commands.json"; then
    units+=("$unit")
  else
    echo "lint: clang-tidy leaves out $unit, which $build does not build"
  fi
done
printf '%s\n' "${units[@]}" | xargs -P"$(nproc)" -n4 \
  clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>/dev/null
echo "lint: clang-format and clang-tidy found nothing"
