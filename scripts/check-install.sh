#!/usr/bin/env bash
# Checks what a built build folder installs and packages:
#   scripts/check-install.sh BUILD_DIR
# It installs into a temporary prefix and runs the installed kivo-translate on the installed
# dictionary, checks the licence and release notes, validates the desktop entry and the AppStream
# metainfo, runs the installed kivo's options and the launcher, builds the two Debian packages,
# checks their files and dependencies, runs lintian on them (errors and warnings fail) and
# installs and removes them with dpkg in a scratch root.
set -euo pipefail

if (($# != 1)); then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app_id=io.github.kivo.Kivo

"$root/scripts/install-deps.sh" test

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
homepage="$(cache_value KIVO_HOMEPAGE_URL)"
with_window=false
[[ "$(cache_value KIVO_BUILD_UI)" == ON ]] && with_window=true

icon_sizes=(16 24 32 48 64 128 256)
packages=(kivo-translate)
$with_window && packages+=(kivo)

# Paths below the prefix that an installation must hold.
expected_files() {
    printf '%s\n' bin/kivo-translate share/kivo/kivo.dic share/man/man1/kivo-translate.1.gz \
        share/lintian/overrides/kivo-translate
    local package size
    for package in "${packages[@]}"; do
        printf '%s\n' "share/doc/$package/copyright" "share/doc/$package/changelog.gz"
    done
    if $with_window; then
        printf '%s\n' bin/kivo bin/kivo-launcher share/kivo/kivo.dat \
            share/man/man1/kivo.1.gz share/man/man1/kivo-launcher.1.gz \
            "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
            "share/icons/hicolor/scalable/apps/$app_id.svg"
        for size in "${icon_sizes[@]}"; do
            printf '%s\n' "share/icons/hicolor/${size}x$size/apps/$app_id.png"
        done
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
        for size in "${icon_sizes[@]}"; do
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

is_gzip_best() {  # is_gzip_best FILE: gzip at -9 without a name or time stamp, as Debian wants
    local header
    header="$(od -An -tx1 -N10 "$1" | tr -d ' \n')"
    [[ $header == 1f8b08000000000002* ]]
}

man_page_is_clean() {  # man_page_is_clean FILE: man reads it without a warning
    local warnings
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)"
    [[ -z $warnings ]] || {
        echo "$warnings" >&2
        return 1
    }
}

newest_release_notes() { zcat -- "$1" | head -n1; }

check_documents() {
    local page package
    for page in "$prefix"/share/man/man1/*; do
        check "${page#"$prefix/"} is gzipped for Debian" is_gzip_best "$page"
        check "man reads ${page#"$prefix/"} without warnings" man_page_is_clean "$page"
    done
    for package in "${packages[@]}"; do
        local docs="$prefix/share/doc/$package"
        check "$package's copyright file is DEP-5 with the Expat licence of the Kivo authors" \
            grep -qzP '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n(.*\n)*Copyright: [0-9]+ The Kivo authors\nLicense: Expat\n' \
            "$docs/copyright"
        check "$package's copyright file names the homepage $homepage" \
            grep -qx "Source: $homepage" "$docs/copyright"
        check "$package's changelog.gz is gzipped for Debian" is_gzip_best "$docs/changelog.gz"
        check "$package's newest release notes are for $version" \
            test "$(newest_release_notes "$docs/changelog.gz")" == "kivo ($version) unstable; urgency=medium"
    done
    check "the licence text in the copyright file is LICENSE's" \
        grep -qF "$(sed -n '/^Permission/{p;q}' "$root/LICENSE")" "$prefix/share/doc/kivo-translate/copyright"
}

desktop_key() {  # desktop_key KEY: the key's value in the installed desktop entry
    sed -n "s/^$1=//p" "$prefix/share/applications/$app_id.desktop"
}

check_desktop_files() {
    local desktop="$prefix/share/applications/$app_id.desktop"
    local metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
    check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
    check "appstreamcli accepts the metainfo" appstreamcli validate --no-net --pedantic "$metainfo"
    check "the desktop entry runs the installed launcher with the files" \
        test "$(desktop_key Exec)" == "kivo-launcher %F"
    check "the desktop entry's program is installed" is_executable "$prefix/bin/kivo-launcher"
    check "the desktop entry opens plain text" test "$(desktop_key MimeType)" == "text/plain;"
    check "the desktop entry's icon is the installed one" test "$(desktop_key Icon)" == "$app_id"
    check "the metainfo launches the desktop entry" \
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"
    check "the metainfo's newest release is $version" \
        test "$(grep -m1 -o '<release version="[^"]*"' "$metainfo")" == "<release version=\"$version\""
    check "the metainfo's licences are MIT and CC0-1.0" grep -qzP \
        '<metadata_license>CC0-1.0</metadata_license>\n *<project_license>MIT</project_license>' "$metainfo"
    check "the metainfo names the Kivo authors as developer" \
        grep -qzP '<developer id="[^"]+">\n *<name>The Kivo authors</name>' "$metainfo"
    check "the metainfo's homepage is $homepage" \
        grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo"
}

# Runs the installed kivo in an empty folder. Sets out and status; fails the check when the run
# left anything in its folder.
run_kivo_option() {  # run_kivo_option OPTION
    local cwd="$tmp/kivo-cwd"
    rm -rf -- "$cwd" && mkdir "$cwd"
    status=0
    out="$(cd "$cwd" && QT_QPA_PLATFORM=offscreen timeout 20 "$prefix/bin/kivo" "$1" 2>/dev/null)" ||
        status=$?
    [[ -z "$(ls -A "$cwd")" ]] || fail "kivo $1 wrote into its current folder"
}

check_window_options() {
    run_kivo_option --version
    check "kivo --version exits 0" test "$status" -eq 0
    check "kivo --version prints kivo $version" test "$out" == "kivo $version"
    run_kivo_option --help
    check "kivo --help exits 0" test "$status" -eq 0
    check "kivo --help prints the usage" grep -q '^Usage: .*kivo \[options\] \[FILE\.\.\.\]$' <<<"$out"
    run_kivo_option --no-such-option
    check "kivo with an unknown option exits 2" test "$status" -eq 2
}

# An installation moved away from the prefix it was installed to, whose kivo only records the
# folder it runs in.
make_recording_copy() {
    run_logged "$tmp/install-moved.log" cmake --install "$build" --prefix "$tmp/installed-here"
    mv -- "$tmp/installed-here" "$tmp/moved"
    printf '#!/bin/sh\npwd >"%s"\nprintf "%%s\\n" "$@" >"%s"\n' "$tmp/ran-in" "$tmp/ran-with" \
        >"$tmp/moved/bin/kivo"
}

run_recording_launcher() {  # run_recording_launcher HOME XDG_DATA_HOME [ARGUMENT...]
    rm -f -- "$tmp/ran-in" "$tmp/ran-with"
    mkdir -p -- "$1"
    HOME="$1" XDG_DATA_HOME="$2" "$tmp/moved/bin/kivo-launcher" "${@:3}"
}

run_launcher_in() {  # run_launcher_in FOLDER ARGUMENT...
    (cd -- "$1" && run_recording_launcher "$tmp/home1" "" "${@:2}")
}

recorded_folder() { cat -- "$tmp/ran-in" 2>/dev/null || true; }
recorded_arguments() { cat -- "$tmp/ran-with" 2>/dev/null || true; }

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

    # Files, as a file manager or a user in a terminal names them: kivo gets absolute paths.
    mkdir -p "$tmp/docs"
    check "launcher with files: exits 0" \
        run_launcher_in "$tmp/docs" notes.txt "-odd name.txt" /abs/x.txt sub/ねこ.txt
    check "launcher passes the files on as absolute paths after --" test "$(recorded_arguments)" == \
        "$(printf '%s\n' -- "$tmp/docs/notes.txt" "$tmp/docs/-odd name.txt" /abs/x.txt "$tmp/docs/sub/ねこ.txt")"
    local option
    for option in --help --version; do
        rm -rf -- "$tmp/home5"
        check "launcher $option: exits 0" run_recording_launcher "$tmp/home5" "" "$option"
        check "launcher $option: passes it on to kivo" test "$(recorded_arguments)" == "$option"
        check "launcher $option: creates no Kivo folder" test ! -e "$tmp/home5/.local/share/kivo"
    done

    # The real window: still running after a few seconds means it started and did not crash.
    local status=0
    mkdir -p "$tmp/home4"
    HOME="$tmp/home4" XDG_DATA_HOME="" QT_QPA_PLATFORM=offscreen \
        timeout 4 "$prefix/bin/kivo-launcher" >"$tmp/window.log" 2>&1 || status=$?
    check "launcher starts the real window (offscreen)" test "$status" -eq 124
}

deb_of() { echo "$build/${1}_${version}_$(dpkg --print-architecture).deb"; }
deb_field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }  # deb_field PACKAGE FIELD
deb_files() { dpkg-deb -c "$(deb_of "$1")" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | sort; }

# The files that cmake --install puts under a prefix for one component.
component_files() {  # component_files COMPONENT
    local dest="$tmp/component-$1"
    run_logged "$tmp/component-$1.log" cmake --install "$build" --component "$1" --prefix "$dest"
    (cd "$dest" && find . -type f -printf '%P\n' | sort)
}

programs_not_executable() {  # programs_not_executable PACKAGE: lists them
    dpkg-deb -c "$(deb_of "$1")" | awk '$1 !~ /^d/ && $NF ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x"'
}

check_package_contents() {
    local package
    for package in "${packages[@]}"; do
        check "cpack builds $(basename "$(deb_of "$package")")" test -f "$(deb_of "$package")"
        check "$package: package version is $version" test "$(deb_field "$package" Version)" == "$version"
        check "$package: package files are the $package component's under /usr" \
            diff -u <(component_files "$package") <(deb_files "$package")
        check "$package: programs are executable" test -z "$(programs_not_executable "$package")"
        check "$package: depends on the C++ runtime" grep -qF libstdc++6 <<<"$(deb_field "$package" Depends)"
    done
    (cd "$prefix" && find . -type f -printf '%P\n' | sort) >"$tmp/installed-files"
    for package in "${packages[@]}"; do deb_files "$package"; done | sort >"$tmp/deb-files"
    check "the packages together hold every installed file" \
        diff -u "$tmp/installed-files" "$tmp/deb-files"
}

check_package_dependencies() {
    check "kivo-translate does not depend on Qt" \
        test -z "$(grep -o 'libqt[^,]*' <<<"$(deb_field kivo-translate Depends)")"
    $with_window || return 0
    local depends dependency
    depends="$(deb_field kivo Depends)"
    for dependency in "kivo-translate (= $version)" libqt6widgets6 libqt6gui6 libqt6core6 \
        "fonts-ipafont-gothic | fonts-noto-cjk"; do
        check "kivo depends on $dependency" grep -qF "$dependency" <<<"$depends"
    done
}

# lintian as Debian runs it on uploads, and pedantic: every finding is shown, and errors and
# warnings fail. The override for kivo.dic's encoding must still match a finding (lintian reports
# an override that matches nothing).
check_lintian() {
    local debs=() package status=0
    for package in "${packages[@]}"; do debs+=("$(deb_of "$package")"); done
    lintian --pedantic --display-info --display-experimental --fail-on error,warning \
        -- "${debs[@]}" >"$tmp/lintian.log" 2>&1 || status=$?
    grep -v 'running with root privileges' "$tmp/lintian.log" | sed 's/^/lintian: /' || true
    check "lintian --pedantic finds no errors or warnings" test "$status" -eq 0
    check "lintian's override for kivo.dic's CP932 encoding is in use" \
        test -z "$(grep -E 'unused-override|mismatched-override' "$tmp/lintian.log")"
}

# dpkg runs in a scratch root so that the checks install nothing on this machine, whose own
# copies of kivo stay untouched. The root's package database is a copy of this machine's, so
# dependencies are checked against what is really installed and files owned by installed packages
# are not overwritten; no trigger interest is copied, so none of the machine's triggers run.
dpkg_root="$tmp/dpkg-root"
in_root() { dpkg --root="$dpkg_root" "$@" >>"$tmp/dpkg.log" 2>&1; }
fails_in_root() { ! in_root "$@"; }
package_status() { dpkg-query --root="$dpkg_root" -W -f='${Status}' "$1" 2>/dev/null || true; }
files_left_in_root() { find "$dpkg_root" -path "$dpkg_root/var" -prune -o -type f -print; }

make_dpkg_root() {
    local admin="$dpkg_root/var/lib/dpkg"
    mkdir -p -- "$admin/info" "$admin/updates" "$admin/triggers"
    cp /var/lib/dpkg/status "$admin/status"
    cp /var/lib/dpkg/info/*.list "$admin/info/"
    touch "$admin/available"
}

check_dpkg_round_trip() {
    local package debs=() removal=()
    for package in "${packages[@]}"; do
        debs+=("$(deb_of "$package")")
        removal=("$package" "${removal[@]}")
    done
    make_dpkg_root
    if $with_window; then
        check "dpkg refuses to set up kivo without kivo-translate" fails_in_root -i "$(deb_of kivo)"
        check "dpkg names the missing kivo-translate" grep -q 'depends on kivo-translate' "$tmp/dpkg.log"
        check "dpkg removes the half-installed kivo" in_root -r kivo
    fi
    check "dpkg installs ${packages[*]}" in_root -i "${debs[@]}"
    for package in "${packages[@]}"; do
        check "$package is installed" test "$(package_status "$package")" == "install ok installed"
    done
    check "the installed kivo-translate translates with the installed dictionary" \
        bash -c 'echo "I eat a fish." | "$1/usr/bin/kivo-translate" --dict "$1/usr/share/kivo/kivo.dic" >/dev/null' \
        _ "$dpkg_root"
    if $with_window; then
        check "dpkg refuses to remove kivo-translate while kivo needs it" fails_in_root -r kivo-translate
    fi
    check "dpkg removes ${removal[*]}" in_root -r "${removal[@]}"
    for package in "${packages[@]}"; do
        check "$package is gone" test "$(package_status "$package")" != "install ok installed"
    done
    check "removing the packages leaves no file behind" test -z "$(files_left_in_root)"
}

check_debian_packages() {
    rm -f -- "$build"/kivo_*.deb "$build"/kivo-translate_*.deb
    run_logged "$tmp/cpack.log" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
    check_package_contents
    check_package_dependencies
    check_lintian
    check_dpkg_round_trip
}

check_install_tree
check_translate
check_documents
if $with_window; then
    check_desktop_files
    check_window_options
    check_launcher
else
    echo "note: $build was configured without the window; its desktop files are not checked"
fi
check_debian_packages

echo "check-install: $passed passed, $failed failed"
((failed == 0))
