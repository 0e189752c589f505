#!/usr/bin/env bash
# Makes the packages (the `package` workflow preset) and tries them as a user would, in named
# steps (scripts/package-check/STEP.sh):
#   build      both packages made, then made again from the same build: the same bytes, and
#              every file stamped with SOURCE_DATE_EPOCH (else the last commit's time)
#   icons      the hicolor PNGs still match res/orvane.ico
#   zip        the ZIP holds exactly orvane.exe, README and LICENSE, and the orvane.exe
#              unpacked from it opens its dialog under Wine (the startup_defaults flow)
#   deb        lintian finds no error in the Debian package; the desktop entry, the AppStream
#              data and the manual page pass their validators
#   installed  `apt-get install ./orvane_<version>_<arch>.deb` installs it; /usr/bin/orvane
#              opens its window under Xvfb and ends with status 0 when "閉じる" is clicked;
#              the menu entry's Exec line starts the same program; `apt-get remove` leaves
#              none of its files behind, and what the install brought goes with it
#   scripts/package-check.sh [STEP...]   (default: all of them, in this order)
# The install step never replaces or removes a package the machine had: it is skipped, with
# one line saying why, when orvane is installed already or the install would change another
# package; two checks at once take turns at it. It installs system-wide, so it runs as root
# (as CI does) or with sudo; the package is removed again however the check ends. Writes the
# installed window's screenshot and the validators' output to build/packages/.
set -euo pipefail
# No "grep -q" at the end of a pipe here: it stops reading at the first match, and under
# pipefail the writer's broken pipe then fails the test, more often the fewer cores there are.
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
. "$root/scripts/lib/root.sh"
. "$root/scripts/lib/xvfb.sh"

steps=("$@")
[ "${#steps[@]}" -gt 0 ] || steps=(build icons zip deb installed)
for step in "${steps[@]}"; do
    [ -f "$root/scripts/package-check/$step.sh" ] || {
        echo "no such step: $step (steps: build icons zip deb installed)" >&2
        exit 2
    }
done

"$root/scripts/deps.sh"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

work="$(mktemp -d)"
out="$root/build/packages"
for step in build icons zip deb installed; do
    . "$root/scripts/package-check/$step.sh"
done

cleanup() {
    local status=$?
    cleanup_installed
    stop_xvfb
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Every step needs the packages: made here unless the build step is left out, then taken
# from build/packages/ as an earlier check left them.
if [[ " ${steps[*]} " != *" build "* ]]; then
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/package/CMakeCache.txt)
    zip="$out/orvane-$version-win64.zip"
    deb="$out/orvane_${version}_$(dpkg --print-architecture).deb"
fi
for step in "${steps[@]}"; do
    echo "---- $step"
    "check_$step"
done

if [ "$failures" -ne 0 ]; then
    echo "The package check found $failures failures."
    exit 1
fi
echo "The package check passed."
