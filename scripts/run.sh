#!/usr/bin/env bash
# Builds chvoxcfg and chvoxctl in build/ and starts chvoxcfg in the current
# directory; build/chvoxctl stays for the scripting the README shows. JOBS sets
# the build's parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# One line before the screen opens: what is built, and which file is edited.
new=
[[ -e CHVOX.CFG ]] || new="a new "
echo "run.sh: building build/chvoxcfg and build/chvoxctl, then starting chvoxcfg on ${new}$PWD/CHVOX.CFG" >&2
bash "$root/scripts/deps.sh"
# A build/ that scripts/test.sh configured keeps its tests; a new one is made
# without them, which need more packages than the program.
tests=()
[[ -f $root/build/CMakeCache.txt ]] || tests=(-DCHVOX_TESTS=OFF)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release "${tests[@]}" >/dev/null
cmake --build "$root/build" --target chvoxcfg chvoxctl -j"${JOBS:-$(nproc)}" >/dev/null
exec "$root/build/chvoxcfg"
