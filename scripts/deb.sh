#!/usr/bin/env bash
# deb.sh OUT_DIR [DPKG-BUILDPACKAGE_OPTION...]
# Builds the Debian package from debian/ with dpkg-buildpackage (by default
# -us -uc -b: unsigned, binary only) in a copy of this tree, OUT_DIR/chvoxcfg.
# dpkg-buildpackage writes the .deb, .buildinfo and .changes beside the tree it
# builds, so they land in OUT_DIR and never beside this checkout. The copy is
# the tree as it stands: in a git checkout the files git tracks or would add,
# uncommitted changes included; elsewhere everything but the build
# directories. JOBS sets the parallel jobs (default: every core).
set -euo pipefail
usage() { echo "usage: deb.sh OUT_DIR [DPKG-BUILDPACKAGE_OPTION...]"; }
case ${1:-} in
  -h | --help)
    usage
    exit 0
    ;;
  '')
    usage >&2
    exit 2
    ;;
esac
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$1
shift
options=("$@")
((${#options[@]} > 0)) || options=(-us -uc -b)
tree=$out/chvoxcfg

# The files to copy, NUL-separated and relative to the root.
tree_files() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    local file
    git -C "$root" ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
      [[ -e $root/$file || -L $root/$file ]] && printf '%s\0' "$file" # not deleted
    done
  else
    (cd "$root" && find . -mindepth 1 \( -name '.git' -o -path './build*' -o -path './obj-*' \) -prune -o \
      ! -type d -print0)
  fi
}

mkdir -p "$out"
rm -rf "$tree" "$out"/chvoxcfg_* "$out"/chvoxcfg-dbgsym_*
mkdir "$tree"
# Every file gets the time of the copy (-m), after the changelog's date, so
# dpkg-deb gives each one that date whatever the checkout's times.
tree_files | tar -C "$root" --null -T - -cf - | tar -C "$tree" -x -m -f -
cd "$tree"
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=${JOBS:-$(nproc)}" dpkg-buildpackage "${options[@]}"
