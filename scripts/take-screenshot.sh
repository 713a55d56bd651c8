#!/usr/bin/env bash
# Takes the README's screenshot of the real window: installs the build into a scratch prefix,
# starts the installed window under Xvfb (so it runs on the sample
# dictionary in a scratch home folder), translates a short English text and saves the window.
#   scripts/take-screenshot.sh BUILD_DIR [OUTPUT]     (OUTPUT defaults to docs/screenshot.png)
set -euo pipefail

if (($# < 1 || $# > 2)); then
    echo "usage: $0 BUILD_DIR [OUTPUT]" >&2
    exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
output="${2:-$root/docs/screenshot.png}"
sample_text="Hello! I love you. The little cat eats a big fish in the house, and my friend plays the piano."

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing: run scripts/install-deps.sh test" >&2
        exit 1
    }
done

tmp="$(mktemp -d)"
xvfb_pid=""
kivo_pid=""
cleanup() {
    [[ -z "$kivo_pid" ]] || kill "$kivo_pid" 2>/dev/null || true
    [[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf -- "$tmp"
}
trap cleanup EXIT

start_xvfb() {
    # -displayfd picks a free display and writes its number once the server is ready.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    xvfb_pid=$!
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        if [[ -s "$tmp/display" ]]; then
            DISPLAY=":$(head -n1 "$tmp/display")"
            export DISPLAY
            return
        fi
        sleep 0.1
    done
    cat "$tmp/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
}

start_window() {
    cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
    [[ -x "$tmp/prefix/bin/kivo" ]] || {
        echo "$build has no window: configure it with -DKIVO_BUILD_UI=ON" >&2
        exit 1
    }
    mkdir "$tmp/home"
    HOME="$tmp/home" XDG_CONFIG_HOME="" XDG_DATA_HOME="" "$tmp/prefix/bin/kivo" >"$tmp/kivo.log" 2>&1 &
    kivo_pid=$!
    window="$(timeout 20 xdotool search --sync --onlyvisible --classname '^kivo$' | head -n1)"
    [[ -n "$window" ]] || {
        cat "$tmp/kivo.log" >&2
        echo "the window did not appear" >&2
        exit 1
    }
}

translate_sample_text() {
    # Without a window manager the keyboard follows the pointer: a click into the input box
    # (the upper text box of the translate page) puts the text there; Alt+T is the start button.
    xdotool mousemove --window "$window" 200 80 click 1
    xdotool type --delay 10 "$sample_text"
    xdotool key alt+t
    sleep 1
}

start_xvfb
start_window
translate_sample_text
mkdir -p -- "$(dirname -- "$output")"
import -window "$window" "$output"
echo "wrote $output"
