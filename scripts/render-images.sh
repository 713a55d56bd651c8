#!/usr/bin/env bash
# Renders the window's pictures from their drawings: src/ui/images/*.svg -> *.png at the size each
# drawing declares. The program reads only the PNGs (through its resource file).
set -euo pipefail

images="$(cd "$(dirname "${BASH_SOURCE[0]}")/../src/ui/images" && pwd)"
command -v rsvg-convert >/dev/null || {
    echo "rsvg-convert is missing: run scripts/install-deps.sh run" >&2
    exit 1
}
for svg in "$images"/*.svg; do
    rsvg-convert --format=png --output="${svg%.svg}.png" "$svg"
done
