#!/usr/bin/env bash
# The code's habits, as CI checks them: every C++ file formatted by .clang-format, and clang-tidy
# (.clang-tidy) clean on the core, the command-line tool and the window.
#   scripts/check-code.sh [BUILD_DIR]    BUILD_DIR holds compile_commands.json (default build/dev)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build/dev}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

if [[ ! -f $build/compile_commands.json ]]; then
    echo "check-code: $build/compile_commands.json is missing; configure that build first" >&2
    exit 2
fi
mapfile -t checked < <(git ls-files 'src/table/*.cpp' 'src/engine/*.cpp' 'src/cli/*.cpp' 'src/ui/*.cpp')
echo "clang-tidy: ${#checked[@]} files"
printf '%s\n' "${checked[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet
