#!/usr/bin/env bash
# windows.sh OUT_DIR
# Cross-builds the programs for 64-bit Windows with mingw-w64
# (cmake/windows/toolchain.cmake) in OUT_DIR/build, and makes
# OUT_DIR/chvoxcfg.exe, OUT_DIR/chvoxctl.exe and
# OUT_DIR/chvoxcfg-VERSION-windows-x86_64.zip: the zip_files below in a folder
# of the zip's name. Each program is one static .exe that needs only system
# DLLs.
#
# Two runs give the same bytes: SOURCE_DATE_EPOCH (by default the date of the
# latest entry in debian/changelog, as for the Debian package) dates the
# programs' headers and the zip's entries, the objects name their sources
# relative to the tree (-ffile-prefix-map), and the zip holds its files in a
# fixed order with fixed modes and no owners or extra times.
#
# The build makes what CHVOX_WINDOWS_TARGETS in CMakeLists.txt names. Should
# a program not be among them, it builds the rest, says which programs are
# missing and exits 1, making neither programs nor zip.
# JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# != 1)); then
  echo "usage: windows.sh OUT_DIR" >&2
  exit 2
fi
programs=(chvoxcfg.exe chvoxctl.exe)
# What the zip holds, each as its name there and where it comes from (the
# programs from OUT_DIR).
zip_files=(
  "chvoxcfg.exe=OUT/chvoxcfg.exe"
  "chvoxctl.exe=OUT/chvoxctl.exe"
  "LICENSE.txt=LICENSE"
  "README.md=docs/README.windows.md"
  "settings-file.md=docs/settings-file.md"
)

bash "$root/scripts/deps.sh" windows
mkdir -p "$1"
out=$(cd "$1" && pwd)
build=$out/build
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' "$root/debian/changelog" | head -n 1)" +%s)
fi
export SOURCE_DATE_EPOCH

# The build directory's mapping comes last, so it wins where OUT_DIR is
# inside the tree.
prefix_map="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows/toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCHVOX_TESTS=OFF -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" >/dev/null
# A program left from a build that still had it is no proof of this one.
for program in "${programs[@]}"; do
  rm -f "$build/$program" "$out/$program"
done
cmake --build "$build" -j"${JOBS:-$(nproc)}" >/dev/null

missing=()
for program in "${programs[@]}"; do
  [[ -f $build/$program ]] || missing+=("$program")
done
if ((${#missing[@]} > 0)); then
  echo "windows.sh: built CHVOX_WINDOWS_TARGETS in ${build#"$root"/}/, but not ${missing[*]}" \
    "(missing from that list in CMakeLists.txt): no programs and no zip made" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  x86_64-w64-mingw32-strip -o "$out/$program" "$build/$program"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
name=chvoxcfg-$version-windows-x86_64
staging=$build/zip
rm -rf "$staging" "$out/$name.zip"
mkdir -p "$staging/$name"
entries=()
for entry in "${zip_files[@]}"; do
  source=${entry#*=}
  source=${source/#OUT\//$out/}
  [[ $source == /* ]] || source=$root/$source
  [[ -f $source ]] || {
    echo "windows.sh: $source, for the zip's ${entry%%=*}, is missing" >&2
    exit 1
  }
  cp "$source" "$staging/$name/${entry%%=*}"
  entries+=("$name/${entry%%=*}")
done
(
  cd "$staging"
  chmod 0644 "${entries[@]}"
  touch -d "@$SOURCE_DATE_EPOCH" "${entries[@]}"
  # zip stores local times: UTC makes them the same everywhere.
  TZ=UTC zip -q -X -D "$out/$name.zip" "${entries[@]}"
)
echo "windows.sh: made ${out#"$root"/}/chvoxcfg.exe, chvoxctl.exe and $name.zip" >&2
