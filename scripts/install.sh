#!/usr/bin/env bash
# Builds the release in build/, packs it as a Debian package and installs that
# (through sudo unless run as root). `apt-get remove chvoxcfg` takes it out.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
bash "$root/scripts/deps.sh" package
echo "install.sh: building in build/, packing build/*.deb, installing it" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCHVOX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/chvoxcfg_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/chvoxcfg_*.deb)
sudo=()
((EUID == 0)) || sudo=(sudo)
"${sudo[@]}" dpkg -i "${debs[@]}"
