#!/usr/bin/env bash
# kivo-translate end to end on a generated English text: throughput and peak memory.
# Usage: bench/kivo_translate_throughput.sh [BUILD_DIR] [CHARACTERS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
characters=${2:-10000000}

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kivo-translate make_english_text >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/make_english_text" "$characters" >"$work/input.txt"
bytes=$(stat -c %s "$work/input.txt")

best=""
for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" \
        "$build/kivo-translate" --level inf --dict "$root/data/kivo.dic" "$work/input.txt" >/dev/null
    read -r seconds peak_kib <"$work/time.txt"
    if [[ -z $best ]] || awk "BEGIN{exit !($seconds < $best)}"; then
        best=$seconds
        best_peak=$peak_kib
    fi
done

awk -v bytes="$bytes" -v seconds="$best" -v peak="$best_peak" 'BEGIN {
    printf "input %.1f MB, best of 3: %.3f s, %.1f MB/s, peak memory %.1f MB (%.1fx input)\n",
        bytes / 1e6, seconds, bytes / 1e6 / seconds, peak * 1024 / 1e6, peak * 1024 / bytes
}'
