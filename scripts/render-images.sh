#!/usr/bin/env bash
# Renders the window's pictures from their drawings: src/ui/images/*.svg -> *.png at the size each
# drawing declares and *@2x.png at twice that, for screens with a pixel ratio of 2, and the
# program icon at the sizes the window and its icon box choose from. The program reads only the
# PNGs (through its resource file).
set -euo pipefail

images="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src/ui/images" && pwd)"
command -v rsvg-convert >/dev/null || {
    echo "rsvg-convert is missing: run scripts/install-deps.sh run" >&2
    exit 1
}
for svg in "$images"/*.svg; do
    rsvg-convert --format=png --output="${svg%.svg}.png" "$svg"
    [[ $(basename "$svg") == kivo-icon.svg ]] && continue
    rsvg-convert --format=png --zoom=2 --output="${svg%.svg}@2x.png" "$svg"
done
for size in 16 24 48 64 128 256; do
    rsvg-convert --format=png --width="$size" --height="$size" \
        --output="$images/kivo-icon-$size.png" "$images/kivo-icon.svg"
done
