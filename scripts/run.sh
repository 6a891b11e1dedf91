#!/usr/bin/env bash
# Builds chvoxcfg and starts it in the current directory.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# One line before the screen opens: what is built, and which file is edited.
new=
[[ -e CHVOX.CFG ]] || new="a new "
echo "run.sh: building build/chvoxcfg, then starting it on ${new}$PWD/CHVOX.CFG" >&2
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DCHVOX_TESTS=OFF >/dev/null
cmake --build "$root/build" --target chvoxcfg -j"$(nproc)" >/dev/null
exec "$root/build/chvoxcfg"
