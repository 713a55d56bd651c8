#!/usr/bin/env bash
# Checks what a built build folder installs and packages:
#   scripts/check-install.sh BUILD_DIR
# It installs into a temporary prefix and runs the installed kivo-translate on the installed
# dictionary, validates the desktop entry and the AppStream metainfo, starts the launcher, and
# builds the Debian package and checks its file list and dependencies.
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app_id=io.github.kivo.Kivo

"$root/scripts/install-deps.sh"

tmp="$(mktemp -d)"
trap 'rm -rf -- "$tmp"' EXIT
prefix="$tmp/prefix"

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

cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
version="$(cache_value CMAKE_PROJECT_VERSION)"
with_window=false
[[ "$(cache_value KIVO_BUILD_UI)" == ON ]] && with_window=true

# Paths below the prefix that an installation must hold.
expected_files() {
    printf '%s\n' bin/kivo-translate share/kivo/kivo.dic share/kivo/kivo.dat \
        share/man/man1/kivo-translate.1
    if $with_window; then
        printf '%s\n' bin/kivo bin/kivo-launcher share/man/man1/kivo.1 \
            "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
            "share/icons/hicolor/32x32/apps/$app_id.png" \
            "share/icons/hicolor/48x48/apps/$app_id.png" \
            "share/icons/hicolor/scalable/apps/$app_id.svg"
    fi
}

# Runs a command with its output in a log, which is shown only when the command fails.
run_logged() {  # run_logged LOG COMMAND...
    local log="$1"
    shift
    if ! "$@" >"$log" 2>&1; then
        cat -- "$log" >&2
        echo "FAIL: $*" >&2
        exit 1
    fi
}

is_executable() { [[ -f "$1" && -x "$1" ]]; }

png_has_size() {  # png_has_size FILE WIDTH
    file -b "$1" | grep -q "^PNG image data, $2 x $2,"
}

check_install_tree() {
    run_logged "$tmp/install.log" cmake --install "$build" --prefix "$prefix"
    local path
    while read -r path; do
        check "installs $path" test -f "$prefix/$path"
    done < <(expected_files)
    for path in "$prefix"/bin/*; do
        check "${path#"$prefix/"} is executable" is_executable "$path"
    done
    if $with_window; then
        local size
        for size in 32 48; do
            path="share/icons/hicolor/${size}x$size/apps/$app_id.png"
            check "$path is ${size}x$size" png_has_size "$prefix/$path" "$size"
        done
    fi
}

# Runs the installed kivo-translate in an empty folder on the installed dictionary.
# Sets out and status; fails the check when the run wrote anything into its folder.
translate() {  # translate TEXT LEVEL
    local cwd="$tmp/translate-cwd"
    rm -rf -- "$cwd" && mkdir "$cwd"
    status=0
    out="$(cd "$cwd" && printf '%s\n' "$1" |
        "$prefix/bin/kivo-translate" --dict "$prefix/share/kivo/kivo.dic" --level "$2")" || status=$?
    [[ -z "$(ls -A "$cwd")" ]] || fail "kivo-translate wrote into its current folder"
}

has_non_ascii() { LC_ALL=C grep -q '[^ -~]' <<<"$1"; }

check_translate() {
    local dict="$prefix/share/kivo/kivo.dic" headwords
    # Every plain headword of the sample dictionary, so that the text is sure to make sentences.
    headwords="$("$prefix/bin/kivo-translate" --dump-dict --dict "$dict" |
        sed -n '2,$ s/^\["\([A-Za-z0-9]*\)".*/\1/p' | tr '\n' ' ')"
    check "the installed dictionary has plain headwords" test -n "$headwords"

    translate "$headwords" 3
    check "translating the headwords exits 0" test "$status" -eq 0
    check "translating the headwords prints Japanese" has_non_ascii "$out"

    translate "?! ... --- !!" inf
    check "text without words exits 1" test "$status" -eq 1
    check "text without words prints the nothing-translated message" has_non_ascii "$out"

    check "kivo-translate --version names $version" \
        test "$("$prefix/bin/kivo-translate" --version)" == "kivo-translate $version"
}

desktop_key() {  # desktop_key KEY: the key's value in the installed desktop entry
    sed -n "s/^$1=//p" "$prefix/share/applications/$app_id.desktop"
}

check_desktop_files() {
    local desktop="$prefix/share/applications/$app_id.desktop"
    local metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
    check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
    check "appstreamcli accepts the metainfo" appstreamcli validate --no-net "$metainfo"
    check "the desktop entry runs the installed launcher" \
        is_executable "$prefix/bin/$(desktop_key Exec)"
    check "the desktop entry's icon is the installed one" test "$(desktop_key Icon)" == "$app_id"
    check "the metainfo launches the desktop entry" \
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
    check "the metainfo's newest release is $version" \
        test "$(grep -m1 -o '<release version="[^"]*"' "$metainfo")" == "<release version=\"$version\""
}

# An installation moved away from the prefix it was installed to, whose kivo only records the
# folder it runs in.
make_recording_copy() {
    run_logged "$tmp/install-moved.log" cmake --install "$build" --prefix "$tmp/installed-here"
    mv -- "$tmp/installed-here" "$tmp/moved"
    printf '#!/bin/sh\npwd >"%s"\n' "$tmp/ran-in" >"$tmp/moved/bin/kivo"
}

run_recording_launcher() {  # run_recording_launcher HOME XDG_DATA_HOME
    rm -f -- "$tmp/ran-in"
    mkdir -p -- "$1"
    HOME="$1" XDG_DATA_HOME="$2" "$tmp/moved/bin/kivo-launcher"
}

recorded_folder() { cat -- "$tmp/ran-in" 2>/dev/null || true; }

same_file() { cmp -s "$1" "$2"; }

check_launcher() {
    local samples="$prefix/share/kivo" case name home xdg folder
    # name | HOME | XDG_DATA_HOME | the Kivo folder the launcher must prepare and start kivo in
    local cases=(
        "XDG_DATA_HOME empty|$tmp/home1||$tmp/home1/.local/share/kivo"
        "XDG_DATA_HOME set|$tmp/home2|$tmp/xdg|$tmp/xdg/kivo"
        "XDG_DATA_HOME relative|$tmp/home3|relative|$tmp/home3/.local/share/kivo"
    )
    make_recording_copy
    for case in "${cases[@]}"; do
        IFS='|' read -r name home xdg folder <<<"$case"
        check "launcher, $name: exits 0" run_recording_launcher "$home" "$xdg"
        check "launcher, $name: starts kivo in $folder" test "$(recorded_folder)" == "$folder"
        check "launcher, $name: copies the sample kivo.dic" \
            same_file "$samples/kivo.dic" "$folder/kivo.dic"
        check "launcher, $name: copies the sample kivo.dat" \
            same_file "$samples/kivo.dat" "$folder/kivo.dat"
    done

    folder="$tmp/home1/.local/share/kivo"
    echo "user,ユーザー,4" >"$folder/kivo.dic"
    echo " 12 " >"$folder/kivo.dat"
    cp -- "$folder/kivo.dic" "$tmp/own.dic" && cp -- "$folder/kivo.dat" "$tmp/own.dat"
    check "launcher with the user's own files: exits 0" run_recording_launcher "$tmp/home1" ""
    check "launcher keeps the user's own kivo.dic" same_file "$tmp/own.dic" "$folder/kivo.dic"
    check "launcher keeps the user's own kivo.dat" same_file "$tmp/own.dat" "$folder/kivo.dat"

    # The real window: still running after a few seconds means it started and did not crash.
    local status=0
    mkdir -p "$tmp/home4"
    HOME="$tmp/home4" XDG_DATA_HOME="" QT_QPA_PLATFORM=offscreen \
        timeout 4 "$prefix/bin/kivo-launcher" >"$tmp/window.log" 2>&1 || status=$?
    check "launcher starts the real window (offscreen)" test "$status" -eq 124
}

deb_field() { sed -n "s/^ $1: //p" "$tmp/deb-info"; }

check_debian_package() {
    rm -f -- "$build"/kivo_*.deb
    run_logged "$tmp/cpack.log" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
    deb="$build/kivo_${version}_$(dpkg --print-architecture).deb"
    check "cpack builds $(basename "$deb")" test -f "$deb"
    dpkg-deb -I "$deb" >"$tmp/deb-info"
    dpkg-deb -c "$deb" >"$tmp/deb-contents"

    check "package name is kivo" test "$(deb_field Package)" == kivo
    check "package version is $version" test "$(deb_field Version)" == "$version"
    local depends
    depends="$(deb_field Depends)"
    if $with_window; then
        local dependency
        for dependency in libqt6widgets6 libqt6gui6 libqt6core6 "fonts-ipafont-gothic | fonts-noto-cjk"; do
            check "package depends on $dependency" grep -qF "$dependency" <<<"$depends"
        done
    fi
    check "package depends on the C++ runtime" grep -qF libstdc++6 <<<"$depends"

    # The package holds under /usr exactly the files that cmake --install puts under the prefix.
    awk '$1 !~ /^d/ { print $NF }' "$tmp/deb-contents" | sed 's|^\./usr/||' | sort >"$tmp/deb-files"
    (cd "$prefix" && find . -type f -printf '%P\n' | sort) >"$tmp/installed-files"
    check "package files are the installed files under /usr" \
        diff -u "$tmp/installed-files" "$tmp/deb-files"
    check "package programs are executable" \
        test -z "$(awk '$1 !~ /^d/ && $NF ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x"' "$tmp/deb-contents")"
}

check_install_tree
check_translate
if $with_window; then
    check_desktop_files
    check_launcher
else
    echo "note: $build was configured without the window; its desktop files are not checked"
fi
check_debian_package

echo "check-install: $passed passed, $failed failed"
((failed == 0))
