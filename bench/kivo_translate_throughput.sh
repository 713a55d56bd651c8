#!/usr/bin/env bash
# kivo-translate end to end beside `wc -w` and `jive` (Debian's filters package), in one run, on
# 10 MB of real English (the licence texts in /usr/share/common-licenses, repeated), level inf:
# the shipped dictionary, and the shipped dictionary followed by 100,000 rows that no English
# word reaches. Prints the best of five wall times, the ratios and kivo-translate's peak memory.
# With KIVO_BENCH_INSTRUCTIONS=1 it also counts the instructions of one run of each under
# callgrind, which a busy machine does not disturb as it does wall times.
#   bench/kivo_translate_throughput.sh [BUILD_DIR] [BYTES]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
bytes=${2:-10000000}
jive=$(command -v jive || echo /usr/games/jive)
[[ -x $jive ]] || {
    echo "jive is missing: scripts/install-deps.sh test installs it" >&2
    exit 2
}

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kivo-translate >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
while (($(stat -c %s "$work/input.txt" 2>/dev/null || echo 0) < bytes)); do
    cat /usr/share/common-licenses/* >>"$work/input.txt"
done
truncate -s "$bytes" "$work/input.txt"

# The shipped rows first; then headwords that begin with a digit, which English words never do.
{
    cat "$root/data/kivo.dic"
    awk 'BEGIN {
        srand(11)
        for (row = 0; row < 100000; ++row) {
            word = "9"
            for (i = 3 + int(rand() * 10); i > 0; --i) word = word sprintf("%c", 97 + int(rand() * 26))
            printf "%s,x,%d\r\n", word, 1 + row % 4
        }
    }'
} >"$work/large.dic"

# Best wall time of five runs of a command reading input.txt, to the microsecond (time's own %e
# counts only hundredths, too coarse beside runs of a tenth of a second); also its peak memory in
# KiB.
best_of_five() {
    local best="" peak="" start seconds kib
    for _ in 1 2 3 4 5; do
        start=${EPOCHREALTIME/[.,]/}  # microseconds, whatever the locale's decimal point
        /usr/bin/time -f "%M" -o "$work/time.txt" "$@" <"$work/input.txt" >/dev/null || true
        seconds=$(awk -v start="$start" -v end="${EPOCHREALTIME/[.,]/}" 'BEGIN { print (end - start) / 1e6 }')
        read -r kib <"$work/time.txt"
        if [[ -z $best ]] || awk "BEGIN{exit !($seconds < $best)}"; then
            best=$seconds
            peak=$kib
        fi
    done
    echo "$best $peak"
}

read -r wc_s _ < <(best_of_five wc -w)
read -r jive_s _ < <(best_of_five "$jive")
read -r shipped_s shipped_kib < <(best_of_five "$build/kivo-translate" --level inf \
    --dict "$root/data/kivo.dic")
read -r large_s large_kib < <(best_of_five "$build/kivo-translate" --level inf \
    --dict "$work/large.dic")

awk -v bytes="$bytes" -v wc="$wc_s" -v jive="$jive_s" -v shipped="$shipped_s" \
    -v large="$large_s" -v shipped_kib="$shipped_kib" -v large_kib="$large_kib" 'BEGIN {
    printf "input: %.1f MB of English, level inf, best of 5\n", bytes / 1e6
    printf "  wc -w                          %6.3f s\n", wc
    printf "  jive                           %6.3f s\n", jive
    printf "  kivo-translate, shipped        %6.3f s  %5.2fx wc -w  %5.2fx faster than jive" \
        "  peak %.1f MB (%.2fx input)\n", shipped, shipped / wc, jive / shipped,
        shipped_kib * 1024 / 1e6, shipped_kib * 1024 / bytes
    printf "  kivo-translate, +100,000 rows  %6.3f s  %5.2fx the shipped dictionary" \
        "  peak %.1f MB (%.2fx input)\n", large, large / shipped, large_kib * 1024 / 1e6,
        large_kib * 1024 / bytes
}'

# Instructions of one run, as callgrind counts them.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" <"$work/input.txt" 2>&1 >/dev/null |
        awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}

if [[ ${KIVO_BENCH_INSTRUCTIONS:-0} == 1 ]]; then
    command -v valgrind >/dev/null || {
        echo "valgrind is missing: it counts the instructions" >&2
        exit 2
    }
    wc_i=$(instructions wc -w)
    jive_i=$(instructions "$jive")
    shipped_i=$(instructions "$build/kivo-translate" --level inf --dict "$root/data/kivo.dic")
    awk -v wc="$wc_i" -v jive="$jive_i" -v shipped="$shipped_i" 'BEGIN {
        printf "instructions (callgrind): wc -w %d M, jive %d M, kivo-translate %d M" \
            "  (%.2fx wc -w, %.2fx fewer than jive)\n", wc / 1e6, jive / 1e6, shipped / 1e6,
            shipped / wc, jive / shipped
    }'
fi
