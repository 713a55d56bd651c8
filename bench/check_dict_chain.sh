#!/usr/bin/env bash
# kivo-translate --check-dict on chains of prefixes, the headwords a, aa, aaa, ... in that order
# and reversed: ROWS and 2 x ROWS rows (four times the bytes), beside loading the same files. A
# check that grows no faster than its input takes at most five times as long on the larger one.
# Prints the best wall time of several rounds (KIVO_BENCH_ROUNDS, 3 unless set) and the ratios.
# With KIVO_BENCH_INSTRUCTIONS=1 it also counts the instructions of one check of each under
# callgrind, which a busy machine does not disturb as it does wall times. With REFERENCE, the path
# of another kivo-translate, it first compares the findings of both, byte for byte, on the chains
# and on random dictionaries made to draw every kind of finding.
#   bench/check_dict_chain.sh [BUILD_DIR] [ROWS] [REFERENCE]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
rows=${2:-10000}
reference=${3:-}

cmake --preset release -S "$root" >/dev/null
cmake --build "$build" -j"$(nproc)" --target kivo-translate >/dev/null
kivo=$build/kivo-translate

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# chain ROWS [reversed]: the header, then one row per length of headword.
chain() {
    awk -v rows="$1" -v reversed="${2:-}" 'BEGIN {
        printf "v,r,c\r\n"
        word = ""
        for (n = 1; n <= rows; ++n) {
            word = word "a"
            line[n] = word ",x,1\r\n"
        }
        for (n = 1; n <= rows; ++n) printf "%s", line[reversed ? rows + 1 - n : n]
    }'
}
# Rows of few characters, quotes, lone line ends, bad classes, blanks and bytes that are not
# UTF-8, in random order.
random_dictionary() {
    awk -v seed="$1" 'BEGIN {
        srand(seed)
        split("a b A B 9 . \x27 ,", letters, " ")
        split("1 2 3 4 5 0 x  ", classes, " ")
        split("\r\n \r\n \n \r", ends, " ")
        printf "v,r,c\r\n"
        for (row = 0; row < 400; ++row) {
            word = ""
            for (i = int(rand() * 7); i > 0; --i) word = word letters[1 + int(rand() * 8)]
            if (rand() < 0.1) word = "\"" word "\r\n" word "\""
            if (rand() < 0.05) word = word "\xe9"
            printf "%s,r,%s%s", word, classes[1 + int(rand() * 8)], (rand() < 0.8 ? "\r\n" : ends[1 + int(rand() * 3)])
        }
    }'
}

chain "$rows" >"$work/chain.dic"
chain "$((2 * rows))" >"$work/chain4.dic"
chain "$rows" reversed >"$work/reversed.dic"
chain "$((2 * rows))" reversed >"$work/reversed4.dic"

if [[ -n $reference ]]; then
    for seed in $(seq 1 50); do random_dictionary "$seed" >"$work/random$seed.dic"; done
    for dictionary in "$work"/*.dic; do
        "$kivo" --check-dict -d "$dictionary" >"$work/ours.txt" 2>&1 || true
        "$reference" --check-dict -d "$dictionary" >"$work/theirs.txt" 2>&1 || true
        cmp -s "$work/ours.txt" "$work/theirs.txt" || {
            echo "the findings differ on $(basename "$dictionary")" >&2
            exit 1
        }
    done
    echo "findings: the same bytes as $reference on the 4 chains and 50 random dictionaries"
fi

seconds_of() {
    local start
    start=${EPOCHREALTIME/[.,]/}
    "$@" </dev/null >/dev/null 2>&1 || true
    awk -v start="$start" -v end="${EPOCHREALTIME/[.,]/}" 'BEGIN { print (end - start) / 1e6 }'
}
best_of() {
    local best="" seconds
    for ((round = 0; round < ${KIVO_BENCH_ROUNDS:-3}; ++round)); do
        seconds=$(seconds_of "$@")
        if [[ -z $best ]] || awk "BEGIN{exit !($seconds < $best)}"; then best=$seconds; fi
    done
    echo "$best"
}

for name in chain reversed; do
    small=$work/$name.dic large=$work/${name}4.dic
    check_small=$(best_of "$kivo" --check-dict -d "$small")
    check_large=$(best_of "$kivo" --check-dict -d "$large")
    load_small=$(best_of "$kivo" -d "$small")
    load_large=$(best_of "$kivo" -d "$large")
    awk -v name="$name" -v rows="$rows" -v small_mb="$(stat -c %s "$small")" \
        -v large_mb="$(stat -c %s "$large")" -v cs="$check_small" -v cl="$check_large" \
        -v ls="$load_small" -v ll="$load_large" 'BEGIN {
        printf "%-8s %6d rows %6.1f MB: --check-dict %7.3f s, load %7.3f s\n", name, rows,
            small_mb / 1e6, cs, ls
        printf "%-8s %6d rows %6.1f MB: --check-dict %7.3f s, load %7.3f s" \
            "  (%.2fx the bytes: check %.2fx, load %.2fx)\n", name, 2 * rows, large_mb / 1e6, cl,
            ll, large_mb / small_mb, cl / cs, ll / ls
    }'
done

if [[ ${KIVO_BENCH_INSTRUCTIONS:-0} == 1 ]]; then
    # A check with findings exits with 1.
    instructions() {
        { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null ||
            true; } | awk '/refs:/ { gsub(",", "", $NF); print $NF }'
    }
    for name in chain reversed; do
        small=$(instructions "$kivo" --check-dict -d "$work/$name.dic")
        large=$(instructions "$kivo" --check-dict -d "$work/${name}4.dic")
        awk -v name="$name" -v small="$small" -v large="$large" 'BEGIN {
            printf "instructions (callgrind), %s: %d M, four times the bytes %d M (%.2fx)\n",
                name, small / 1e6, large / 1e6, large / small
        }'
    done
fi
