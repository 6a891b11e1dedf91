#!/usr/bin/env bash
# Builds chvoxcfg and its benchmarks (Release) and prints one table: every
# figure beside the reference it is measured against in the same run, and their
# ratio. The table is also written to build-bench/bench-table.md.
#   --readme     also put the table into bench/README.md
#   BENCH_RUNS   start-up runs of each program (default 101)
#   FLEET_ROUNDS rounds of the Ansible playbooks (default 5)
#   FLEET_HOSTS  local hosts in their inventory (default 50)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
bin="$build/bench"
bash "$root/scripts/deps.sh" bench

echo "Building in $build ..." >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCHVOX_TESTS=ON -DCHVOX_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target chvoxcfg chvoxctl floor_c floor_cxx floor_curses floor_get \
  floor_empty_c floor_empty_cxx chvoxcfg_static_runtime chvoxctl_static_runtime \
  bench_wire bench_escape bench_exit bench_startup bench_cpu bench_callgrind bench_ctl >/dev/null

rows=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$rows" "$rows".cg "$scratch"' EXIT

echo "Bytes on the wire ..." >&2
"$bin/bench_wire" "$build/chvoxcfg" "$bin/floor_cxx" >>"$rows"
echo "Escape to the menu, with and without the keyboard protocol ..." >&2
"$bin/bench_escape" "$build/chvoxcfg" 21 >>"$rows"
echo "The ends of a run that wait ..." >&2
"$bin/bench_exit" "$build/chvoxcfg" 7 >>"$rows"
echo "Start-up, memory, idle ..." >&2
"$bin/bench_startup" "$build/chvoxcfg" "$bin/floor_c" "$bin/floor_cxx" "$bin/floor_curses" "${BENCH_RUNS:-101}" 5 \
  "$bin/chvoxcfg_static_runtime" >>"$rows"
echo "chvoxctl get ..." >&2
"$bin/bench_ctl" "$build/chvoxctl" "$bin/floor_get" "$bin/floor_empty_c" "$bin/floor_empty_cxx" \
  "$bin/chvoxctl_static_runtime" "${BENCH_RUNS:-101}" 1000 >>"$rows"
echo "Ansible on ${FLEET_HOSTS:-50} local hosts: the module and lineinfile ..." >&2
python3 "$root/bench/fleet/fleet_bench.py" "$build/chvoxctl" "$root" "${FLEET_ROUNDS:-5}" "${FLEET_HOSTS:-50}" >>"$rows"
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

# Instructions of a whole process from its first to its last, and of them those
# the dynamic loader spends relocating: counts that a busy machine leaves as
# they are, beside the timed start-up figures above.
echo "Instructions at start (callgrind) ..." >&2
"$build/chvoxctl" -C "$scratch" reset
git init -q "$scratch" && git -C "$scratch" config chvox.fgtext 13
instructions() {  # prints the instructions in all, then those relocating
  local all
  valgrind --tool=callgrind --callgrind-out-file="$rows.cg" "$@" </dev/null >/dev/null 2>&1 || true
  all=$(awk '/^summary:/ { print $2 }' "$rows.cg")
  valgrind --tool=callgrind --callgrind-out-file="$rows.cg" --collect-atstart=no \
    --toggle-collect=_dl_relocate_object "$@" </dev/null >/dev/null 2>&1 || true
  echo "$all $(awk '/^summary:/ { print $2 }' "$rows.cg")"
}
instruction_row() {  # FIGURE REFERENCE-NAME "MEASURED-COUNTS" "REFERENCE-COUNTS"
  read -r all relocating <<<"$3"
  read -r referenceAll referenceRelocating <<<"$4"
  awk -v figure="$1" -v name="$2" -v a="$all" -v r="$relocating" -v ra="$referenceAll" -v rr="$referenceRelocating" \
    'BEGIN { printf "ROW\t%s\t%d Ir (%d relocating)\t%d Ir (%d relocating) %s\t%.2f\t-\t-\n", figure, a, r, ra, rr, name, a / ra }'
}
get=$(instructions "$build/chvoxctl" -C "$scratch" get fgText)
git=$(instructions git -C "$scratch" config --get chvox.fgtext)
emptyCxx=$(instructions "$bin/floor_empty_cxx")
emptyC=$(instructions "$bin/floor_empty_c")
staticGet=$(instructions "$bin/chvoxctl_static_runtime" -C "$scratch" get fgText)
# Without a terminal chvoxcfg stops at once: the loader's work is all there is to count.
editor=$(instructions "$build/chvoxcfg")
curses=$(instructions "$bin/floor_curses")
{
  instruction_row "instructions, chvoxctl get start to exit / git config --get" "git config --get" "$get" "$git"
  instruction_row "instructions, C++ runtime alone / empty C program" "empty C program" "$emptyCxx" "$emptyC"
  instruction_row "instructions, chvoxctl get, C++ runtime linked in (not shipped) / git config --get" \
    "git config --get" "$staticGet" "$git"
  read -r _ editorRelocating <<<"$editor"
  read -r _ cursesRelocating <<<"$curses"
  awk -v a="$editorRelocating" -v b="$cursesRelocating" 'BEGIN {
    printf "ROW\tinstructions relocating at start, chvoxcfg / curses floor\t%d Ir\t%d Ir curses floor\t%.2f\t-\t-\n", a, b, a / b
  }'
} >>"$rows"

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
