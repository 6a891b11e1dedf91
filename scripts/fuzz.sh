#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a
# bounded time (first argument, seconds per target, default 20) on a scratch copy
# of its seed corpus, so the committed seeds stay as they are. Fails on any
# crash, sanitizer report, failed property, timeout or memory blow-up; the input
# that did it is kept under build-fuzz/crashes/. JOBS sets the build's parallel
# jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-20}
dir=$root/build-fuzz
bash "$root/scripts/deps.sh" test

targets=()
for corpus in "$root"/tests/fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHVOX_TESTS=ON -DCHVOX_WERROR=ON >/dev/null
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$dir/crashes"
failed=()
for name in "${targets[@]}"; do
  cp -r "$root/tests/fuzz/corpus/$name" "$scratch/$name"
  echo "fuzz_$name: ${seconds}s from $(find "$scratch/$name" -type f | wc -l) seeds"
  if "$dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/$name-" "$scratch/$name" >"$scratch/$name.log" 2>&1; then
    grep -E 'DONE|stat::number_of_executed_units' "$scratch/$name.log" || true
    # The edges the grown corpus reaches in the program's own sources.
    { "$dir/tests/fuzz/fuzz_$name" -runs=0 -print_coverage=1 "$scratch/$name" 2>&1 || true; } |
      awk -v src="$root/src/" '/^(UN)?COVERED_FUNC/ {
        split($5, edges, "/"); file = $NF; sub(/:[0-9]+$/, "", file)
        if (index(file, src) != 1) next
        file = substr(file, length(src) + 1); covered[file] += edges[1]; total[file] += edges[2]
      } END { for (f in total) printf "  %s: %d/%d edges\n", f, covered[f], total[f] }' | sort
  else
    tail -n 60 "$scratch/$name.log" >&2
    failed+=("$name")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $dir/crashes/)" >&2
  exit 1
fi
