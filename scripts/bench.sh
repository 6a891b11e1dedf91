#!/usr/bin/env bash
# Builds chvoxcfg and its benchmarks (Release) and prints one table: every
# figure beside the reference it is measured against in the same run, and their
# ratio. The table is also written to build-bench/bench-table.md.
#   --readme     also put the table into bench/README.md
#   BENCH_RUNS   start-up runs of each program (default 101)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
bin="$build/bench"
bash "$root/scripts/deps.sh" bench

echo "Building in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCHVOX_TESTS=ON -DCHVOX_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target chvoxcfg chvoxctl floor_c floor_cxx floor_curses floor_get \
  bench_wire bench_startup bench_cpu bench_callgrind bench_ctl >/dev/null

rows=$(mktemp)
trap 'rm -f "$rows" "$rows".cg' EXIT

echo "Bytes on the wire ..." >&2
"$bin/bench_wire" "$build/chvoxcfg" "$bin/floor_cxx" >>"$rows"
echo "Start-up, memory, idle ..." >&2
"$bin/bench_startup" "$build/chvoxcfg" "$bin/floor_c" "$bin/floor_cxx" "$bin/floor_curses" "${BENCH_RUNS:-101}" 5 >>"$rows"
echo "chvoxctl get ..." >&2
"$bin/bench_ctl" "$build/chvoxctl" "$bin/floor_get" "${BENCH_RUNS:-101}" 1000 >>"$rows"
echo "CPU per key (Google Benchmark; its report is in $build/bench_cpu.log) ..." >&2
"$bin/bench_cpu" --benchmark_color=false >>"$rows" 2>"$build/bench_cpu.log"

# Instructions of the measured part only: the program's set-up is not counted.
echo "Instructions per key (callgrind) ..." >&2
callgrind() {  # prints how many keys or frames, and their instruction count
  local count
  count=$(valgrind --tool=callgrind --callgrind-out-file="$rows.cg" --collect-atstart=no \
    '--toggle-collect=chvox::bench::Measured*' "$bin/bench_callgrind" "$@" 2>/dev/null | awk '{ print $1 }')
  echo "$count $(awk '/^summary:/ { print $2 }' "$rows.cg")"
}
read -r keys keyIr < <(callgrind session 10)
read -r frames frameIr < <(callgrind frames 20)
awk -v keys="$keys" -v ir="$keyIr" -v frames="$frames" -v fir="$frameIr" 'BEGIN {
  perKey = ir / keys; perFrame = fir / frames
  printf "ROW\tinstructions per key, %d-key session with render / full-screen render (callgrind)\t%.0f Ir/key\t%.0f Ir full frame\t%.3f\t-\t-\n", keys, perKey, perFrame, perKey / perFrame
}' >>"$rows"

table() {
  echo "chvoxcfg benchmarks, $(date -u +%F), $(nproc) cores ($(uname -m)); every reference measured in the same run"
  echo
  echo "| Figure | Measured | Reference | Ratio | Target | Met |"
  echo "|---|---|---|---|---|---|"
  awk -F'\t' '$1 == "ROW" { printf "| %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6, $7 }' "$rows"
}
table | tee "$build/bench-table.md"

if [[ "${1:-}" == --readme ]]; then
  readme="$root/bench/README.md"
  { sed '/^<!-- table -->$/q' "$readme"; echo; cat "$build/bench-table.md"; } >"$readme.new"
  mv "$readme.new" "$readme"
  echo "Table written to $readme" >&2
fi
