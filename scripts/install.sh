#!/usr/bin/env bash
# Builds the Debian package from debian/ in build-deb/ (scripts/deb.sh) and
# installs it (through sudo unless run as root). `apt-get remove chvoxcfg`
# takes it out. JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build-deb
bash "$root/scripts/deps.sh" package
mkdir -p "$out"
echo "install.sh: building build-deb/chvoxcfg_*.deb with dpkg-buildpackage (log: build-deb/build.log), installing it" >&2
if ! bash "$root/scripts/deb.sh" "$out" >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "install.sh: the package build failed; the whole log is build-deb/build.log" >&2
  exit 1
fi
debs=("$out"/chvoxcfg_*.deb)
sudo=()
((EUID == 0)) || sudo=(sudo)
"${sudo[@]}" dpkg -i "${debs[@]}"
