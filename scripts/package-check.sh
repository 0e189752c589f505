#!/usr/bin/env bash
# Makes the packages (the `package` workflow preset) and tries them as a user would:
#  - the hicolor PNGs still match res/orvane.ico;
#  - the ZIP holds exactly orvane.exe, README and LICENSE, and the orvane.exe unpacked from
#    it opens its dialog under Wine (the startup_defaults end-to-end flow);
#  - lintian finds no error in the Debian package; the desktop entry, the AppStream data and
#    the manual page pass their validators;
#  - `apt-get install ./orvane_<version>_<arch>.deb` installs it; /usr/bin/orvane opens its
#    window under Xvfb and ends with status 0 when "閉じる" is clicked; the menu entry's Exec
#    line starts the same program; `apt-get remove` leaves none of its files behind.
# Runs as root (as CI does) or with sudo, because it installs the package; the package is
# removed again however the check ends. Needs the Windows build's e2e driver (build/windows,
# built here when missing). Writes the installed window's screenshot and the validators'
# output to build/packages/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

"$root/scripts/deps.sh"

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt_() {
    # Other builds on the machine may hold the package manager's lock for a while.
    sudo_ env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@"
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

work="$(mktemp -d)"
xvfb=""
installed=""
cleanup() {
    local status=$?
    if [ -n "$installed" ]; then
        echo "Removing the orvane package installed by this check"
        apt_ remove orvane >/dev/null 2>&1 || true
    fi
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

cmake --workflow --preset package

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/package/CMakeCache.txt)
arch=$(dpkg --print-architecture)
out="$root/build/packages"
zip="$out/orvane-$version-win64.zip"
deb="$out/orvane_${version}_$arch.deb"
echo "version $version: $zip, $deb"
[ -f "$zip" ] || fail "no $zip"
[ -f "$deb" ] || fail "no $deb"
[ "$failures" -eq 0 ] || exit 1

# ---- the icons: drawn from res/orvane.ico -------------------------------------------------
packaging/icons/make-icons.sh "$work/icons"
for png in "$work"/icons/*/*.png; do
    committed="packaging/icons/${png#"$work"/icons/}"
    differing=$(compare -metric AE "$png" "$committed" null: 2>&1 || true)
    if [ "$differing" = "0" ]; then
        pass "$committed matches res/orvane.ico"
    else
        fail "$committed differs from res/orvane.ico in $differing pixels: run packaging/icons/make-icons.sh"
    fi
done

# ---- the ZIP ------------------------------------------------------------------------------
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
if [ "$listing" = "LICENSE README orvane.exe " ]; then
    pass "the ZIP holds exactly: $listing"
else
    fail "the ZIP holds: $listing"
fi
mkdir -p "$work/zip"
unzip -q "$zip" -d "$work/zip"
if tr -d '\r' <"$work/zip/LICENSE" | cmp -s - LICENSE; then
    pass "the ZIP's LICENSE is LICENSE"
else
    fail "the ZIP's LICENSE differs from LICENSE"
fi
if strings -el "$work/zip/orvane.exe" | grep -qx "$version"; then
    pass "the orvane.exe from the ZIP carries version $version in its version resource"
else
    fail "the orvane.exe from the ZIP does not carry version $version"
fi
if grep -q '^Download and install' "$work/zip/README" && ! grep -q '^#' "$work/zip/README"; then
    pass "the ZIP's README is the plain-text README"
else
    fail "the ZIP's README is not the plain-text form of README.md"
fi

if [ ! -x build/windows/tests/e2e/driver.exe ]; then
    [ -f build/windows/CMakeCache.txt ] || cmake --preset windows >/dev/null
    cmake --build build/windows --target orvane_e2e_driver
fi
if tests/e2e/run_e2e.sh "$root/build/windows/wineprefix" "$root/build/windows/tests/e2e/driver.exe" \
    startup_defaults "$work/zip/orvane.exe" "$work/e2e/startup_defaults"; then
    pass "the orvane.exe from the ZIP opens its dialog under Wine"
else
    fail "the orvane.exe from the ZIP did not pass the startup flow under Wine"
fi

# ---- the Debian package: its contents and the validators -----------------------------------
dpkg-deb -x "$deb" "$work/deb"
for path in /usr/bin/orvane /usr/share/applications/org.orvane.Orvane.desktop \
    /usr/share/metainfo/org.orvane.Orvane.metainfo.xml /usr/share/man/man1/orvane.1.gz \
    /usr/share/doc/orvane/copyright /usr/share/doc/orvane/changelog.gz \
    /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/org.orvane.Orvane.png; do
    [ -f "$work/deb$path" ] || fail "the package lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in *fonts-ipafont-gothic*libqt6widgets6* | *libqt6widgets6*fonts-ipafont-gothic*)
    pass "the dependencies name the CJK font and the Qt libraries" ;;
*) fail "the dependencies lack the CJK font or the Qt libraries" ;;
esac
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
grep -q "<release version=\"$version\"" "$work/deb/usr/share/metainfo/org.orvane.Orvane.metainfo.xml" ||
    fail "the AppStream data has no release $version"
changelog_version=$(dpkg-parsechangelog -l "$work/deb/usr/share/doc/orvane/changelog.gz" -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's last entry is $changelog_version"
head -n1 "$work/deb/usr/share/doc/orvane/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"

lintian_status=0
lintian --display-info --pedantic --fail-on error "$deb" >"$out/lintian.txt" 2>&1 || lintian_status=$?
echo "lintian (exit status $lintian_status):"
sed 's/^/    /' "$out/lintian.txt"
[ "$lintian_status" -eq 0 ] && pass "lintian reports no error" || fail "lintian reports errors"

desktop="$work/deb/usr/share/applications/org.orvane.Orvane.desktop"
if desktop-file-validate "$desktop" >"$out/desktop-file-validate.txt" 2>&1; then
    pass "desktop-file-validate: $(wc -l <"$out/desktop-file-validate.txt") lines of output"
else
    fail "desktop-file-validate: $(cat "$out/desktop-file-validate.txt")"
fi
if appstreamcli validate --no-net "$work/deb/usr/share/metainfo/org.orvane.Orvane.metainfo.xml" \
    >"$out/appstreamcli.txt" 2>&1; then
    pass "appstreamcli validate: $(tr -s '\n' ' ' <"$out/appstreamcli.txt")"
else
    fail "appstreamcli validate: $(cat "$out/appstreamcli.txt")"
fi
manwarnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$work/deb/usr/share/man/man1/orvane.1.gz" 2>&1 >/dev/null)
[ -z "$manwarnings" ] && pass "the manual page formats without warnings" || fail "man: $manwarnings"

# ---- installed: the program runs, the menu entry starts it, removal leaves nothing ----------
if dpkg-query -W -f='${Status}' orvane 2>/dev/null | grep -q "ok installed"; then
    echo "An orvane package is already installed: removing it first"
    apt_ remove orvane >/dev/null
fi
installed=yes
apt_ install "$deb"
dpkg-query -W -f='${Status} ${Version}\n' orvane
dpkg -L orvane >"$work/files"
grep -qx /usr/bin/orvane "$work/files" || fail "dpkg -L does not list /usr/bin/orvane"

displayfile="$work/display"
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$displayfile" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do [ -s "$displayfile" ] && break; sleep 0.05; done
[ -s "$displayfile" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"

# Starts a command in an empty folder with a home of its own (no preset there), waits for
# its window, checks the title, optionally saves a screenshot, clicks "閉じる" and expects
# the process to end with status 0.
run_and_close() {
    local what="$1" shot="$2"
    shift 2
    local folder pid window title width height status
    folder=$(mktemp -d "$work/run.XXXXXX")
    mkdir -p "$folder/home" "$folder/runtime"
    chmod 700 "$folder/runtime"
    (cd "$folder" && exec env HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" \
        XDG_RUNTIME_DIR="$folder/runtime" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$@") \
        >"$folder/log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --pid "$pid" --name '^Orvane' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "$what: no window titled Orvane appeared"
        cat "$folder/log"
        kill "$pid" 2>/dev/null || true
        return
    fi
    title=$(xdotool getwindowname "$window")
    case "$title" in "Orvane Ver 1.00      "?*) pass "$what: window \"$title\"" ;;
    *) fail "$what: window title \"$title\"" ;;
    esac
    sleep 1 # let the controls paint
    eval "$(xdotool getwindowgeometry --shell "$window")"
    width=$WIDTH height=$HEIGHT
    if [ -n "$shot" ]; then
        import -window root -crop "${width}x${height}+${X}+${Y}" +repage "$shot"
        echo "screenshot of the window: $shot"
    fi
    # "閉じる" sits at 286,252 (50 by 14) in the 343 by 274 dialog units of template 130;
    # the window scales them to pixels, so click the button's centre in proportion.
    xdotool mousemove --window "$window" $((width * 311 / 343)) $((height * 259 / 274)) click 1
    status=""
    for _ in $(seq 150); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" && status=0 || status=$?
            break
        fi
        sleep 0.1
    done
    if [ -z "$status" ]; then
        fail "$what: still running after \"閉じる\" was clicked"
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    elif [ "$status" -eq 0 ]; then
        pass "$what: \"閉じる\" ended it with status 0"
    else
        fail "$what: ended with status $status"
        cat "$folder/log"
    fi
}

run_and_close "/usr/bin/orvane" "$out/orvane-linux-installed.png" /usr/bin/orvane

desktop=/usr/share/applications/org.orvane.Orvane.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n1)
# The entry's field codes (%f, %U...) stand for files handed over by the menu: none here.
read -ra command <<<"${exec_line//%[a-zA-Z]/}"
resolved=$(realpath "$(command -v "${command[0]}")")
if [ "$resolved" = /usr/bin/orvane ]; then
    pass "the menu entry's Exec line ($exec_line) names /usr/bin/orvane"
else
    fail "the menu entry's Exec line ($exec_line) names $resolved"
fi
run_and_close "the menu entry's Exec line" "" "${command[@]}"

apt_ remove orvane
installed=""
left=0
while IFS= read -r path; do
    [ "$path" = "/." ] && continue
    if [ -L "$path" ] || [ -f "$path" ]; then
        fail "left behind after removal: $path"
        left=$((left + 1))
    elif [ -d "$path" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
        fail "a folder of no other package left behind after removal: $path"
        left=$((left + 1))
    fi
done <"$work/files"
[ "$left" -eq 0 ] && pass "apt-get remove left none of the $(wc -l <"$work/files") paths behind"
dpkg-query -W -f='${Status}\n' orvane 2>/dev/null | grep -q "ok installed" &&
    fail "the package is still installed"

if [ "$failures" -ne 0 ]; then
    echo "The package check found $failures failures."
    exit 1
fi
echo "The package check passed."
