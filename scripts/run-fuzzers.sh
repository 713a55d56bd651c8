#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from the
# committed seeds. Fails on any crash, hang (a single input over 10 s) or sanitizer report.
# Inputs may grow to 256 KB, so that long runs of rows and wide tables are reached.
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
cd "$root"

scripts/install-deps.sh test
cmake --preset fuzz
cmake --build --preset fuzz -j"$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
for fuzzer in build/fuzz/fuzz/fuzz_*; do
    name="$(basename "$fuzzer")"
    corpus="$work/$name"
    mkdir -p "$corpus"
    seeds="fuzz/corpus/${name#fuzz_}"
    [[ -d $seeds ]] && cp "$seeds"/* "$corpus"/
    echo "== $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
        -artifact_prefix="$work/$name-" "$corpus" 2>"$work/$name.log" || {
        tail -n 60 "$work/$name.log" >&2
        echo "FAIL: $name" >&2
        exit 1
    }
    grep -E "^Done [0-9]+ runs" "$work/$name.log" || true
done
