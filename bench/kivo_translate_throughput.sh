#!/usr/bin/env bash
# kivo-translate end to end beside `wc -w` and `jive` (Debian's filters package), in one run, on
# 10 MB of real English (the licence texts in /usr/share/common-licenses, repeated), level inf:
# the shipped dictionary, and the shipped dictionary followed by 100,000 rows that no English
# word reaches. Prints the best wall times of several rounds (KIVO_BENCH_ROUNDS, 9 unless set),
# the ratios and kivo-translate's peak memory; then the time and peak memory of 1 GB of `yes` through
# a pipe, which must not grow with the input.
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

# Wall time of one run of a command reading input.txt, to the microsecond (time's own %e counts
# only hundredths, too coarse beside runs of a tenth of a second). The command runs on its own:
# /usr/bin/time in front of it would add its own start, about 2 ms, to every command alike.
time_one_run() {
    local start
    start=${EPOCHREALTIME/[.,]/}  # microseconds, whatever the locale's decimal point
    "$@" <"$work/input.txt" >/dev/null || true
    awk -v start="$start" -v end="${EPOCHREALTIME/[.,]/}" 'BEGIN { print (end - start) / 1e6 }'
}

# Peak memory in KiB of one run of a command reading input.txt.
peak_kib() {
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" <"$work/input.txt" >/dev/null || true
    cat "$work/time.txt"
}

# The four commands take turns, one run each per round, so that a machine that slows down for a
# while slows all of them alike; each keeps its best time.
rounds=${KIVO_BENCH_ROUNDS:-9}
# shellcheck disable=SC2034  # read through the name reference below
command0=(wc -w)
# shellcheck disable=SC2034
command1=("$jive")
command2=("$build/kivo-translate" --level inf --dict "$root/data/kivo.dic")
command3=("$build/kivo-translate" --level inf --dict "$work/large.dic")
best=()
for ((round = 0; round < rounds; ++round)); do
    for i in 0 1 2 3; do
        declare -n command="command$i"
        seconds=$(time_one_run "${command[@]}")
        if [[ -z ${best[i]:-} ]] || awk "BEGIN{exit !($seconds < ${best[i]})}"; then
            best[i]=$seconds
        fi
    done
done
wc_s=${best[0]} jive_s=${best[1]}
shipped_s=${best[2]} shipped_kib=$(peak_kib "${command2[@]}")
large_s=${best[3]} large_kib=$(peak_kib "${command3[@]}")

awk -v bytes="$bytes" -v rounds="$rounds" -v wc="$wc_s" -v jive="$jive_s" -v shipped="$shipped_s" \
    -v large="$large_s" -v shipped_kib="$shipped_kib" -v large_kib="$large_kib" 'BEGIN {
    printf "input: %.1f MB of English, level inf, best of %d rounds\n", bytes / 1e6, rounds
    printf "  wc -w                          %6.3f s\n", wc
    printf "  jive                           %6.3f s\n", jive
    printf "  kivo-translate, shipped        %6.3f s  %5.2fx wc -w  %5.2fx faster than jive" \
        "  peak %.1f MB (%.2fx input)\n", shipped, shipped / wc, jive / shipped,
        shipped_kib * 1024 / 1e6, shipped_kib * 1024 / bytes
    printf "  kivo-translate, +100,000 rows  %6.3f s  %5.2fx the shipped dictionary" \
        "  peak %.1f MB (%.2fx input)\n", large, large / shipped, large_kib * 1024 / 1e6,
        large_kib * 1024 / bytes
}'

# A pipe of 1 GB (KIVO_BENCH_PIPE_BYTES): read, translated and written as it comes.
pipe_bytes=${KIVO_BENCH_PIPE_BYTES:-1073741824}
pipe_start=${EPOCHREALTIME/[.,]/}
head -c "$pipe_bytes" < <(yes 'the cat eats fish.') |
    /usr/bin/time -f "%M" -o "$work/time.txt" "${command2[@]}" >/dev/null
pipe_end=${EPOCHREALTIME/[.,]/}
read -r pipe_kib <"$work/time.txt"
awk -v bytes="$pipe_bytes" -v start="$pipe_start" -v end="$pipe_end" -v kib="$pipe_kib" 'BEGIN {
    printf "  kivo-translate, %.0f MB of yes through a pipe  %6.3f s  peak %.1f MB\n",
        bytes / 1e6, (end - start) / 1e6, kib * 1024 / 1e6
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
    shipped_i=$(instructions "${command2[@]}")
    large_i=$(instructions "${command3[@]}")
    awk -v wc="$wc_i" -v jive="$jive_i" -v shipped="$shipped_i" -v large="$large_i" 'BEGIN {
        printf "instructions (callgrind): wc -w %d M, jive %d M, kivo-translate %d M" \
            "  (%.2fx wc -w, %.2fx fewer than jive), +100,000 rows %d M (%.2fx)\n",
            wc / 1e6, jive / 1e6, shipped / 1e6, shipped / wc, jive / shipped, large / 1e6,
            large / shipped
    }'
fi
