#!/usr/bin/env bash
# Checks the code's own habits: clang-format layout and clang-tidy findings.
# Needs a configured build directory (default build/) for compile_commands.json.
# The files only the Windows build compiles are checked against a Windows
# configure of their own (BUILD/lint-windows, without the tests), with the
# mingw-w64 compiler's C++ headers, which clang does not find by itself.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run -Werror "${sources[@]}"

# The sources a build's compile commands name, relative to the tree.
compiled_in() { sed -n 's|^ *"file": "'"$root"'/\(src/[^"]*\.cpp\)",*$|\1|p' "$1/compile_commands.json" | sort -u; }
tidy() { xargs -P"$(nproc)" -n4 clang-tidy -p "$1" --quiet --extra-arg=-Wno-unknown-warning-option "${@:2}" 2>/dev/null; }

mapfile -t units < <(git ls-files 'src/*.cpp' | sort)
mapfile -t unix_units < <(comm -12 <(printf '%s\n' "${units[@]}") <(compiled_in "$build"))
mapfile -t windows_units < <(comm -23 <(printf '%s\n' "${units[@]}") <(compiled_in "$build"))
printf '%s\n' "${unix_units[@]}" | tidy "$build"
if ((${#windows_units[@]} > 0)); then
  windows_build=$build/lint-windows
  mkdir -p "$windows_build"
  if ! cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/toolchain.cmake" \
    -DCHVOX_TESTS=OFF >"$windows_build/configure.log" 2>&1; then
    cat "$windows_build/configure.log" >&2
    echo "lint: the Windows configure for ${windows_units[*]} failed (scripts/deps.sh test installs mingw-w64)" >&2
    exit 1
  fi
  missing=$(comm -23 <(printf '%s\n' "${windows_units[@]}") <(compiled_in "$windows_build"))
  if [[ -n $missing ]]; then
    echo "lint: neither build compiles $missing" >&2
    exit 1
  fi
  mapfile -t headers < <(echo | x86_64-w64-mingw32-g++-posix -xc++ -E -v - 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list/s|^ \(/.*/c++.*\)$|\1|p')
  printf '%s\n' "${windows_units[@]}" | tidy "$windows_build" "${headers[@]/#/--extra-arg=-isystem}"
fi
echo "lint: clang-format and clang-tidy found nothing"
