#!/usr/bin/env bash
# Renders the 48x48 program icon for the desktop menu from the window's drawing, with the same
# tool as scripts/render-images.sh (which renders the 32x32 one at the drawing's own size).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v rsvg-convert >/dev/null || {
    echo "rsvg-convert is missing: run scripts/install-deps.sh" >&2
    exit 1
}
rsvg-convert --format=png --width=48 --height=48 \
    --output="$root/packaging/icons/kivo-icon-48.png" "$root/src/ui/images/kivo-icon.svg"
