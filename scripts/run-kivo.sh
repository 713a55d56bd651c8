#!/usr/bin/env bash
# Quick start: installs what is missing, builds the window (Release, in build/app), prepares the
# folder run/ from data/ and opens Kivo with its files there (--folder run), so that the tracked
# samples in data/ are copied once and never changed, and the user's own Kivo folder is not used.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/app"
work="$root/run"

"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKIVO_BUILD_UI=ON -DKIVO_BUILD_TESTS=OFF
cmake --build "$build" --target kivo -j "$(nproc)"

mkdir -p "$work"
for file in kivo.dic kivo.dat; do
    if [[ ! -e "$work/$file" && -e "$root/data/$file" ]]; then
        cp "$root/data/$file" "$work/$file"
    fi
done

exec "$build/src/ui/kivo" --folder "$work" "$@"
