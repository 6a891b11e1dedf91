#!/usr/bin/env bash
# Installs the Debian packages a build (with "test", the test suite; with
# "bench", the test suite and the benchmarks) needs, and only those that are missing.
set -euo pipefail

packages=(g++ cmake make pkg-config libncurses-dev)
if [[ "${1:-}" == test || "${1:-}" == bench ]]; then
  packages+=(libgtest-dev libgmock-dev libvterm-dev clang libclang-rt-14-dev tmux dpkg-dev file groff-base clang-format clang-tidy)
fi
if [[ "${1:-}" == bench ]]; then
  packages+=(libbenchmark-dev valgrind)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
