#!/usr/bin/env bash
# The window on a real Wayland compositor, weston's headless backend:
#   scripts/wayland-smoke-test.sh BUILD_DIR
# Builds kivo and kivo-translate in BUILD_DIR when they are not there or not up to date (a build
# folder of README's Quick start has only kivo). Starts `kivo --folder DIR FILE` there with
# QT_QPA_PLATFORM=wayland, DIR a scratch folder that holds the sample dictionary, and through the accessibility bus, as a screen reader would, finds the file's text
# in the input box, sets the level and translates. Then it closes the window with SIGTERM and finds
# the level saved in kivo.dat. Everything it starts runs in a scratch runtime folder and on a
# session bus of its own.
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/check-helpers.sh
source "$root/scripts/check-helpers.sh"
kivo="$build/src/ui/kivo"
accessibility="$root/scripts/window-accessibility.py"
socket="kivo-smoke-test"
level=7

"$root/scripts/install-deps.sh" test
[[ -f $build/CMakeCache.txt ]] || {
    echo "$build is not a build folder: configure it first (README's Quick start does)" >&2
    exit 2
}
grep -q '^KIVO_BUILD_UI:BOOL=ON$' "$build/CMakeCache.txt" || {
    echo "$build has no window: configure it with -DKIVO_BUILD_UI=ON" >&2
    exit 2
}
echo "building kivo and kivo-translate in $build"
cmake --build "$build" --target kivo kivo-translate -j"$(nproc)" >"$build/wayland-smoke-build.log" 2>&1 || {
    cat -- "$build/wayland-smoke-build.log" >&2
    exit 1
}

tmp="$(mktemp -d)"
started=()  # the processes started here, the newest last
cleanup() {
    local at
    for ((at = ${#started[@]} - 1; at >= 0; at--)); do
        kill "${started[at]}" 2>/dev/null || true
        wait "${started[at]}" 2>/dev/null || true
    done
    rm -rf -- "$tmp"
}
trap cleanup EXIT
# A runtime folder of its own, for weston's socket, the accessibility bus and Qt; and a home of
# its own, so that nothing of the user's is read or written.
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 -- "$XDG_RUNTIME_DIR"
export HOME="$tmp/home"
mkdir -- "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME

wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
    local tries
    for ((tries = 0; tries < $1 * 10; tries++)); do
        "${@:2}" && return 0
        sleep 0.1
    done
    return 1
}

start_weston() {
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
        >"$tmp/weston.log" 2>&1 &
    started+=($!)
    wait_for 10 test -S "$XDG_RUNTIME_DIR/$socket" || {
        cat -- "$tmp/weston.log" >&2
        echo "weston did not start" >&2
        exit 1
    }
}

# The accessibility bus is started on demand through it.
start_session_bus() {
    dbus-daemon --session --nofork --address="unix:path=$tmp/session-bus" --print-address=1 \
        >"$tmp/bus-address" 2>"$tmp/dbus.log" &
    started+=($!)
    wait_for 10 test -s "$tmp/bus-address" || {
        cat -- "$tmp/dbus.log" >&2
        echo "dbus-daemon did not start" >&2
        exit 1
    }
    DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$tmp/bus-address")"
    export DBUS_SESSION_BUS_ADDRESS
}

# kivo FILE in the folder --folder names, with the sample dictionary and no kivo.dat; Qt's Wayland plugin, and no X
# display to fall back on. WAYLAND_DEBUG logs what the window says to the compositor.
start_kivo() {
    mkdir -- "$tmp/work"
    cp -- "$root/data/kivo.dic" "$tmp/work/"
    printf 'The little cat eats a big fish with my friend.\nI love ねこ and the piano.\n' \
        >"$tmp/work/story.txt"
    (cd "$tmp/work" && exec env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WAYLAND_DEBUG=1 "$kivo" --folder . story.txt >"$tmp/kivo.log" 2>&1) &
    kivo_pid=$!
    started+=("$kivo_pid")
}

window() { "$accessibility" "$@" 2>>"$tmp/accessibility.log"; }

input_holds_the_file() { wait_for 10 input_is_the_file; }
input_is_the_file() { cmp -s "$tmp/work/story.txt" <(window text 翻訳したい文 && echo); }

# The window's output holds the first sentence that kivo-translate makes of the same text.
output_holds_the_first_sentence() {
    local first
    first="$(cd "$tmp/work" && "$build/kivo-translate" --level "$level" story.txt | head -n1)"
    [[ -n $first ]] && wait_for 10 output_contains "$first"
}
output_contains() { grep -qF -- "$1" <(window text 翻訳した文); }

close_window() {
    kill -TERM "$kivo_pid"
    local status=0
    wait "$kivo_pid" || status=$?
    unset 'started[-1]'
    return "$status"
}

told_the_compositor() {  # told_the_compositor PATTERN: a request that WAYLAND_DEBUG logged
    grep -qE -- "-> $1" "$tmp/kivo.log"
}

start_weston
start_session_bus
start_kivo
check "the window's text boxes are on the accessibility bus" window text 翻訳した文 >/dev/null
check "the input box holds the text of the file named on the command line" input_holds_the_file
check "the level slider takes $level" window set-value 翻訳レベル "$level"
check "the level slider shows $level" test "$(window value 翻訳レベル)" == "$level"
check "the start button translates the text" window press 翻訳開始\(T\)
check "the output shows kivo-translate's first sentence of the text" output_holds_the_first_sentence
check "the window closes on SIGTERM with status 0" close_window
check "the window saved level $level in kivo.dat" cmp -s "$tmp/work/kivo.dat" <(printf ' %s \r\n' "$level")
check "the window was a Wayland toplevel titled Kivo" told_the_compositor 'xdg_toplevel@[0-9]+\.set_title\("Kivo"\)'
check "the window drew into a Wayland buffer" told_the_compositor 'wl_surface@[0-9]+\.attach\(wl_buffer@'
# shellcheck disable=SC2154 # counted by check-helpers.sh
[[ $failed -eq 0 ]] || sed 's/^/accessibility: /' "$tmp/accessibility.log" >&2
finish_checks wayland-smoke-test
