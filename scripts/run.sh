#!/usr/bin/env bash
# Builds chvoxcfg in build/ and starts it in the current directory. JOBS sets
# the build's parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# One line before the screen opens: what is built, and which file is edited.
new=
[[ -e CHVOX.CFG ]] || new="a new "
echo "run.sh: building build/chvoxcfg, then starting it on ${new}$PWD/CHVOX.CFG" >&2
bash "$root/scripts/deps.sh"
# A build/ that scripts/test.sh configured keeps its tests; a new one is made
# without them, which need more packages than the program.
tests=()
[[ -f $root/build/CMakeCache.txt ]] || tests=(-DCHVOX_TESTS=OFF)
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release "${tests[@]}" >/dev/null
cmake --build "$root/build" --target chvoxcfg -j"${JOBS:-$(nproc)}" >/dev/null
exec "$root/build/chvoxcfg"
