# shellcheck shell=bash
# Counting checks in the check scripts, which source this file. A failed check is reported and
# counted, and the script goes on; finish_checks prints the tally and fails when any check failed.
#   check DESCRIPTION COMMAND...     passes when COMMAND succeeds
#   run_logged LOG COMMAND...        a step the checks need: its output is shown only when it fails,
#                                    and then the script stops

passed=0
failed=0

pass() {
    echo "ok: $1"
    passed=$((passed + 1))
}

fail() {
    echo "FAIL: $1" >&2
    failed=$((failed + 1))
}

check() {  # check DESCRIPTION COMMAND...
    local what="$1"
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

run_logged() {  # run_logged LOG COMMAND...
    local log="$1"
    shift
    if ! "$@" >"$log" 2>&1; then
        cat -- "$log" >&2
        echo "FAIL: $*" >&2
        exit 1
    fi
}

finish_checks() {  # finish_checks NAME
    echo "$1: $passed passed, $failed failed"
    ((failed == 0))
}
