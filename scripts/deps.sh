#!/usr/bin/env bash
# Installs the Debian packages a build needs, and only those that are missing:
#   deps.sh          the program
#   deps.sh package  the program and its Debian package (scripts/deb.sh)
#   deps.sh windows  the program and its Windows build (scripts/windows.sh)
#   deps.sh test     the package and the test suite (lint, sanitizers, fuzzers,
#                    the package's lintian and hardening checks, the real
#                    terminal emulators under a virtual X server, the manual
#                    pages' lint, the Windows cross-build and its tests under
#                    wine)
#   deps.sh bench    the test suite and the benchmarks
# Uses sudo unless run as root.
set -euo pipefail
mode=${1:-}

packages=(g++ cmake make pkg-config libncurses-dev libtomlplusplus-dev nlohmann-json3-dev)
case $mode in
  package | test | bench) packages+=(build-essential debhelper) ;;&
  windows) packages+=(g++-mingw-w64-x86-64-posix zip) ;;
  test | bench)
    packages+=(libgtest-dev libgmock-dev libvterm-dev clang libclang-rt-dev tmux ncurses-term groff-base clang-format clang-tidy
      git lintian devscripts bash-completion xvfb xdotool xterm kitty imagemagick mandoc googletest)
    # The shells chvoxctl has completions for, and the Ansible that runs its module.
    packages+=(zsh fish ansible-core)
    # The Windows editor's test reads the colours of a tmux pane with python3.
    packages+=(python3)
    # The Windows cross-build, and wine that runs its tests (the wine64 loader
    # is a package of its own).
    packages+=(g++-mingw-w64-x86-64-posix wine wine64)
    ;;&
  bench) packages+=(libbenchmark-dev valgrind) ;;
  '' | package | test) ;;
  *)
    echo "usage: deps.sh [package|windows|test|bench]" >&2
    exit 2
    ;;
esac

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
