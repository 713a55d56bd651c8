#!/usr/bin/env bash
# Checks what a built build folder installs and packages:
#   scripts/check-install.sh BUILD_DIR
# It installs into a temporary prefix and runs the installed kivo-translate on the installed
# dictionary, checks the licence, the release notes and the manual pages, compares the installed
# files with README's list of them, validates the desktop entry and the AppStream metainfo, runs
# the installed kivo's options and the folder it keeps its files in, installs twice into a scratch
# ~/.local that holds an earlier version's user files, with the user's edits in between, builds
# the two Debian packages, checks their files and dependencies, runs lintian on them (errors and
# warnings fail) and installs and removes them with dpkg in a scratch root, once more where this
# machine's package database lists them as installed.
#   scripts/check-install.sh --dpkg-only BUILD_DIR
# runs only the dpkg checks, on the packages already built in BUILD_DIR.
set -euo pipefail

dpkg_only=false
if [[ ${1-} == --dpkg-only ]]; then
    dpkg_only=true
    shift
fi
if (($# != 1)); then
    echo "usage: $0 [--dpkg-only] BUILD_DIR" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app_id=io.github.kivo.Kivo
# shellcheck source=scripts/check-helpers.sh
source "$root/scripts/check-helpers.sh"

$dpkg_only || "$root/scripts/install-deps.sh" test

tmp="$(mktemp -d)"
trap 'rm -rf -- "$tmp"' EXIT
prefix="$tmp/prefix"
# Qt's runtime folder, which it would otherwise make in /tmp.
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 -- "$XDG_RUNTIME_DIR"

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

# README's table of the installed files: a line "PATTERN PACKAGE" for each row, PATTERN a path
# below the prefix in which * stands for any part of it.
readme_rows() {
    # shellcheck disable=SC2016 # the backquotes are README's
    sed -n 's/^| `\([^`]*\)` | \(kivo[a-z-]*\) |.*/\1 \2/p' "$root/README.md"
}

# Compares the files that one package installs, a list in FILE, with README's table: prints each
# file that the table misses or gives to another package, and each of the package's rows that
# matches no file.
readme_disagreements() {  # readme_disagreements PACKAGE FILE
    local patterns=() owners=() pattern owner file at
    while read -r pattern owner; do
        patterns+=("$pattern")
        owners+=("$owner")
    done < <(readme_rows)
    local used=()
    while read -r file; do
        owner=""
        for at in "${!patterns[@]}"; do
            # shellcheck disable=SC2053 # the pattern is a glob
            if [[ $file == ${patterns[at]} ]]; then
                owner=${owners[at]}
                used[at]=1
            fi
        done
        [[ $owner == "$1" ]] || echo "README's table gives $file to '${owner:-no package}'"
    done <"$2"
    for at in "${!patterns[@]}"; do
        [[ ${owners[at]} != "$1" || -n ${used[at]-} ]] || echo "README's row ${patterns[at]} matches no file"
    done
}

is_executable() { [[ -f "$1" && -x "$1" ]]; }

# The files that cmake --install puts under a prefix for one component, one path a line.
component_files() {  # component_files COMPONENT
    local dest="$tmp/component-$1"
    if [[ ! -f $dest.files ]]; then
        run_logged "$tmp/component-$1.log" cmake --install "$build" --component "$1" --prefix "$dest"
        (cd "$dest" && find . -type f -printf '%P\n' | sort) >"$dest.files"
    fi
    cat -- "$dest.files"
}

agrees_with_readme() {  # agrees_with_readme PACKAGE
    local disagreements
    disagreements="$(readme_disagreements "$1" <(component_files "$1"))"
    [[ -z $disagreements ]] || {
        echo "$disagreements" >&2
        return 1
    }
}

png_has_size() {  # png_has_size FILE WIDTH
    file -b "$1" | grep -q "^PNG image data, $2 x $2,"
}

check_install_tree() {
    run_logged "$tmp/install.log" cmake --install "$build" --prefix "$prefix"
    local package path
    check "README's table lists installed files" test -n "$(readme_rows)"
    for package in "${packages[@]}"; do
        check "$package installs exactly the files that README's table gives it" \
            agrees_with_readme "$package"
    done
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
        "$prefix/bin/kivo-translate" --dict "$prefix/share/kivo-samples/kivo.dic" --level "$2" \
            2>"$tmp/translate-stderr")" || status=$?
    err="$(cat "$tmp/translate-stderr")"
    [[ -z "$(ls -A "$cwd")" ]] || fail "kivo-translate wrote into its current folder"
}

has_non_ascii() { LC_ALL=C grep -q '[^ -~]' <<<"$1"; }

# Whether kivo-translate, run without --dict in an empty folder with the HOME and XDG_DATA_DIRS
# given, reads the dictionary SAMPLE.
finds_sample() {  # finds_sample KIVO_TRANSLATE HOME XDG_DATA_DIRS SAMPLE
    local cwd="$tmp/lookup-cwd"
    mkdir -p -- "$cwd" "$2"
    cmp -s <(cd "$cwd" && HOME="$2" XDG_CONFIG_HOME="" XDG_DATA_HOME="" XDG_DATA_DIRS="$3" "$1" --dump-dict) \
        <("$1" --dump-dict --dict "$4")
}

check_translate() {
    local dict="$prefix/share/kivo-samples/kivo.dic" headwords
    # Every plain headword of the sample dictionary, so that the text is sure to make sentences.
    headwords="$("$prefix/bin/kivo-translate" --dump-dict --dict "$dict" |
        sed -n '2,$ s/^\["\([A-Za-z0-9]*\)".*/\1/p' | tr '\n' ' ')"
    check "the installed dictionary has plain headwords" test -n "$headwords"

    translate "$headwords" 3
    check "translating the headwords exits 0" test "$status" -eq 0
    check "translating the headwords prints Japanese" has_non_ascii "$out"

    translate "?! ... --- !!" inf
    check "text without words exits 1" test "$status" -eq 1
    check "text without words writes nothing to standard output" test -z "$out"
    check "text without words says so on standard error" has_non_ascii "$err"

    check "kivo-translate without --dict finds the sample in a data folder of XDG_DATA_DIRS" \
        finds_sample "$prefix/bin/kivo-translate" "$tmp/empty-home" "$tmp/nowhere:$prefix/share" "$dict"
    check "kivo-translate without --dict finds its own install's sample, whatever XDG_DATA_DIRS says" \
        finds_sample "$prefix/bin/kivo-translate" "$tmp/empty-home" "$tmp/nowhere" "$dict"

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

# name(section) of an installed manual page: share/man/man5/kivo.dic.5.gz is kivo.dic(5).
page_title() {
    local name
    name="$(basename -- "$1" .gz)"
    echo "${name%.*}(${name##*.})"
}

# The Kivo pages that a page's SEE ALSO names, one name(section) a line.
kivo_pages_seen_also() {  # kivo_pages_seen_also PAGE
    zcat -- "$1" | sed -n '/^\.SH SEE ALSO/,/^\.SH /s/^\.BR \(kivo[^ ]*\) (\([0-9]\)).*/\1(\2)/p' | sort
}

sees_every_other_page() {  # sees_every_other_page PAGE
    local page
    diff -u <(for page in "$prefix"/share/man/man*/*; do
        [[ $page == "$1" ]] || page_title "$page"
    done | sort) <(kivo_pages_seen_also "$1")
}

check_documents() {
    local page package
    for page in "$prefix"/share/man/man*/*; do
        check "${page#"$prefix/"} is gzipped for Debian" is_gzip_best "$page"
        check "man reads ${page#"$prefix/"} without warnings" man_page_is_clean "$page"
        check "$(page_title "$page")'s SEE ALSO names every other Kivo page" sees_every_other_page "$page"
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
    check "the desktop entry runs the installed kivo with the files" \
        test "$(desktop_key Exec)" == "kivo %F"
    check "the desktop entry's program is installed" is_executable "$prefix/bin/kivo"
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

same_file() { cmp -s "$1" "$2"; }

# The real window of the installation under PREFIX, started in an empty folder with HOME (unset
# when "-") and XDG_CONFIG_HOME as given, and closed after a few seconds by SIGTERM, which it
# handles as a close: exit status 0. Its standard error goes to $tmp/window.err. Fails when the
# run left anything in the folder it started in.
run_window() {  # run_window PREFIX HOME [XDG_CONFIG_HOME]
    local cwd="$tmp/window-cwd" environment=(env -u HOME) status=0
    rm -rf -- "$cwd" && mkdir "$cwd"
    [[ $2 == - ]] || environment+=("HOME=$2")
    (cd "$cwd" && "${environment[@]}" XDG_CONFIG_HOME="${3-}" XDG_DATA_HOME="" \
        XDG_DATA_DIRS="$tmp/no-data" QT_QPA_PLATFORM=offscreen \
        timeout --preserve-status -s TERM 4 "$1/bin/kivo" 2>"$tmp/window.err") || status=$?
    [[ -z "$(ls -A "$cwd")" ]] || {
        echo "kivo left $(ls -A "$cwd") in the folder it started in" >&2
        return 1
    }
    return "$status"
}

# One line on standard error that names what is wrong.
says_in_one_line() {  # says_in_one_line WORD
    [[ $(wc -l <"$tmp/window.err") -eq 1 ]] && grep -q "^kivo: .*$1" "$tmp/window.err"
}

# kivo's own folder, from an installation that was moved after it was installed: it finds its
# samples beside itself.
check_window_folder() {
    run_logged "$tmp/install-moved.log" cmake --install "$build" --prefix "$tmp/installed-here"
    mv -- "$tmp/installed-here" "$tmp/moved"
    local samples="$tmp/moved/share/kivo-samples" case name home config folder status
    # name | HOME | XDG_CONFIG_HOME | the Kivo folder that kivo must make and fill
    local cases=(
        "XDG_CONFIG_HOME empty|$tmp/home1||$tmp/home1/.config/kivo"
        "XDG_CONFIG_HOME set|$tmp/home2|$tmp/config|$tmp/config/kivo"
        "XDG_CONFIG_HOME relative|$tmp/home3|relative|$tmp/home3/.config/kivo"
        "HOME unset, XDG_CONFIG_HOME set|-|$tmp/config2|$tmp/config2/kivo"
    )
    for case in "${cases[@]}"; do
        IFS='|' read -r name home config folder <<<"$case"
        [[ $home == - ]] || mkdir -p -- "$home"
        check "kivo, $name: the window starts in an empty folder, leaves it empty and closes on SIGTERM" \
            run_window "$tmp/moved" "$home" "$config"
        check "kivo, $name: copies the sample kivo.dic into $folder" \
            same_file "$samples/kivo.dic" "$folder/kivo.dic"
        check "kivo, $name: has kivo.dat in $folder" test -f "$folder/kivo.dat"
    done

    # name | HOME | XDG_CONFIG_HOME | a word the one-line message must hold
    cases=(
        "HOME and XDG_CONFIG_HOME unset|-||HOME"
        "HOME relative|relative-home||HOME"
    )
    for case in "${cases[@]}"; do
        IFS='|' read -r name home config word <<<"$case"
        status=0
        run_window "$tmp/moved" "$home" "$config" || status=$?
        check "kivo, $name: exits 2" test "$status" -eq 2
        check "kivo, $name: says so in one line" says_in_one_line "$word"
    done
}

# A user of an earlier version that kept kivo.dic and kivo.dat in ~/.local/share/kivo, which is
# also where an install into ~/.local put the samples: installing this version into ~/.local
# touches neither file, the first start takes both into ~/.config/kivo, the window reads the
# user's level, and a second install and start keep the user's edits.
check_upgrade_keeps_user_files() {
    local home="$tmp/user" old="$tmp/user/.local/share/kivo" folder="$tmp/user/.config/kivo"
    mkdir -p -- "$old"
    printf 'My own dict Ver.9,訳語,品詞\r\ncat,ねこ,1\r\n' >"$old/kivo.dic"
    printf ' 12 \r\n' >"$old/kivo.dat"
    cp -- "$old/kivo.dic" "$tmp/own.dic" && cp -- "$old/kivo.dat" "$tmp/own.dat"
    run_logged "$tmp/upgrade-1.log" cmake --install "$build" --prefix "$home/.local"
    check "installing into ~/.local over the old layout keeps the old kivo.dic" same_file "$tmp/own.dic" "$old/kivo.dic"
    check "installing into ~/.local over the old layout keeps the old kivo.dat" same_file "$tmp/own.dat" "$old/kivo.dat"
    check "kivo-translate without --dict reads the user's old kivo.dic" \
        finds_sample "$home/.local/bin/kivo-translate" "$home" "" "$old/kivo.dic"
    check "the first start after the upgrade: the window starts, leaves its start folder empty and closes on SIGTERM" \
        run_window "$home/.local" "$home"
    check "the first start took the user's kivo.dic into ~/.config/kivo" same_file "$tmp/own.dic" "$folder/kivo.dic"
    check "the window read and saved the user's level 12 in ~/.config/kivo" same_file "$tmp/own.dat" "$folder/kivo.dat"
    check "the old folder's kivo.dic is left as it was" same_file "$tmp/own.dic" "$old/kivo.dic"
    check "kivo-translate without --dict reads the user's kivo.dic in ~/.config/kivo" \
        finds_sample "$home/.local/bin/kivo-translate" "$home" "" "$folder/kivo.dic"
    [[ -d $folder ]] || return 0

    printf 'kivo,きぼう,3\r\n' >>"$folder/kivo.dic"
    printf '9' >"$folder/kivo.dat"
    cp -- "$folder/kivo.dic" "$tmp/edited.dic"
    run_logged "$tmp/upgrade-2.log" cmake --install "$build" --prefix "$home/.local"
    check "installing again keeps the user's kivo.dic" same_file "$tmp/edited.dic" "$folder/kivo.dic"
    check "installing again keeps the user's kivo.dat" test "$(cat -- "$folder/kivo.dat")" == 9
    rm -f -- "$folder/kivo.dat" "$old/kivo.dat"
    check "the window starts again after the second install" run_window "$home/.local" "$home"
    check "the window kept the user's kivo.dic" same_file "$tmp/edited.dic" "$folder/kivo.dic"
    check "a kivo.dat gone from both folders comes from the sample" \
        same_file "$home/.local/share/kivo-samples/kivo.dat" "$folder/kivo.dat"
    check "the installed sample kivo.dic is still the sample" \
        same_file "$root/data/kivo.dic" "$home/.local/share/kivo-samples/kivo.dic"
    check "the installed sample kivo.dat is still the sample" \
        same_file "$root/data/kivo.dat" "$home/.local/share/kivo-samples/kivo.dat"
}

deb_of() { echo "$build/${1}_${version}_$(dpkg --print-architecture).deb"; }
deb_field() { dpkg-deb -f "$(deb_of "$1")" "$2"; }  # deb_field PACKAGE FIELD
deb_files() { dpkg-deb -c "$(deb_of "$1")" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./usr/||' | sort; }

# The members of a package's control archive, on one line: maintainer scripts would be among them.
control_members() {  # control_members PACKAGE
    dpkg-deb --ctrl-tarfile "$(deb_of "$1")" | tar -t | sed -n 's|^\./\(.\)|\1|p' | sort | tr '\n' ' '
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
        # So that installing, upgrading or removing it can touch nothing but its own files.
        check "$package: has no maintainer scripts" test "$(control_members "$package")" == "control md5sums "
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
    check "kivo recommends qt6-wayland" grep -qw qt6-wayland <<<"$(deb_field kivo Recommends)"
    check "kivo recommends qt6-translations-l10n, Qt's own texts in Japanese" \
        grep -qw qt6-translations-l10n <<<"$(deb_field kivo Recommends)"
}

# lintian as Debian runs it on uploads, and pedantic: every finding is shown, and errors and
# warnings fail. The override for the sample dictionary's encoding must still match a finding (lintian reports
# an override that matches nothing).
check_lintian() {
    local debs=() package status=0
    for package in "${packages[@]}"; do debs+=("$(deb_of "$package")"); done
    lintian --pedantic --display-info --display-experimental --fail-on error,warning \
        -- "${debs[@]}" >"$tmp/lintian.log" 2>&1 || status=$?
    grep -v 'running with root privileges' "$tmp/lintian.log" | sed 's/^/lintian: /' || true
    check "lintian --pedantic finds no errors or warnings" test "$status" -eq 0
    check "lintian's override for the Shift-JIS sample dictionary is in use" \
        test -z "$(grep -E 'unused-override|mismatched-override' "$tmp/lintian.log")"
}

# dpkg runs in a scratch root so that the checks install nothing on this machine, whose own
# copies of kivo stay untouched. The root's package database holds only stand-ins for what the
# packages depend on besides each other, so what this machine has installed changes nothing, and
# no trigger of the machine's runs.
dpkg_root="$tmp/dpkg-root"
in_root() { dpkg --root="$dpkg_root" "$@" >>"$tmp/dpkg.log" 2>&1; }
fails_in_root() { ! in_root "$@"; }
package_status() { dpkg-query --root="$dpkg_root" -W -f='${Status}' "$1" 2>/dev/null || true; }
files_left_in_root() { find "$dpkg_root" -path "$dpkg_root/var" -prune -o -type f -print; }

# "NAME (>= VERSION)" a line for each package that ours depend on, the first of alternatives,
# with the highest version asked for.
dependencies() {
    local package
    for package in "${packages[@]}"; do deb_field "$package" Depends | tr ',' '\n'; done |
        sed 's/|.*//; s/^ *//; s/ *$//' | grep -v '^kivo' | sort -V -r | awk '!seen[$1]++'
}

# An installed package in the status file's format, at the version asked for.
stand_in_entry() {  # stand_in_entry NAME [(OP VERSION)]
    local wanted
    wanted="$(sed -n 's/^(\(>=\|=\) \(.*\))$/\2/p' <<<"${2-}")"
    printf 'Package: %s\nStatus: install ok installed\nMaintainer: %s\nArchitecture: %s\n' \
        "$1" "stand-in <stand-in@localhost>" "$(dpkg --print-architecture)"
    printf 'Version: %s\nDescription: stand-in for a dependency\n\n' "${wanted:-1}"
}

make_dpkg_root() {
    local admin="$dpkg_root/var/lib/dpkg" name wanted
    mkdir -p -- "$admin/info" "$admin/updates" "$admin/triggers"
    while read -r name wanted; do
        stand_in_entry "$name" "$wanted"
        touch "$admin/info/$name.list"
    done < <(dependencies) >"$admin/status"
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
    check "dpkg installs ${packages[*]} again over themselves" in_root -i "${debs[@]}"
    for package in "${packages[@]}"; do
        check "$package is installed" test "$(package_status "$package")" == "install ok installed"
    done
    # shellcheck disable=SC2016 # expanded by the inner shell
    check "the installed kivo-translate translates with the installed dictionary" \
        bash -c 'echo "I eat a fish." | "$1/usr/bin/kivo-translate" --dict "$1/usr/share/kivo-samples/kivo.dic" >/dev/null' \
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

# This machine's package database with our packages added as installed.
database_with_kivo_installed() {
    local package
    cat /var/lib/dpkg/status
    for package in "${packages[@]}"; do
        echo
        dpkg-deb -f "$(deb_of "$package")"
        echo "Status: install ok installed"
    done
}

# The dpkg checks once more where this machine seems to have Kivo installed: in a private mount
# namespace, which alone sees the database above in place of the machine's.
dpkg_checks_beside_installed_kivo() {
    database_with_kivo_installed >"$tmp/machine-status"
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --propagation private -- bash -c \
        'mount --bind -- "$1" /var/lib/dpkg/status && exec "${@:2}"' _ "$tmp/machine-status" \
        "$root/scripts/check-install.sh" --dpkg-only "$build"
}

check_debian_packages() {
    rm -f -- "$build"/kivo_*.deb "$build"/kivo-translate_*.deb
    run_logged "$tmp/cpack.log" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
    check_package_contents
    check_package_dependencies
    check_lintian
    check_dpkg_round_trip
    check "the dpkg checks pass while this machine's database lists ${packages[*]} as installed" \
        dpkg_checks_beside_installed_kivo
}

if $dpkg_only; then
    check_dpkg_round_trip
    finish_checks "check-install --dpkg-only"
    exit
fi
check_install_tree
check_translate
check_documents
if $with_window; then
    check_desktop_files
    check_window_options
    check_window_folder
else
    echo "note: $build was configured without the window; its desktop files are not checked"
fi
if $with_window; then
    check_upgrade_keeps_user_files
fi
check_debian_packages
finish_checks check-install
