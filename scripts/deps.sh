#!/usr/bin/env bash
# Installs what building and testing Orvane needs on Debian, only what is missing, and
# generates the locales that Wine's code pages need (ja_JP, en_US, de_DE). Safe to run again.
#   scripts/deps.sh                everything the builds and tests need
#   scripts/deps.sh --run          what scripts/run.sh needs for the Linux program
#   scripts/deps.sh --run-windows  what scripts/run.sh --windows needs
#   scripts/deps.sh --debian-root  what scripts/debian-root.sh needs to make a Debian root
# Installing needs root: it runs as root or through sudo. When another install holds the
# package manager's lock, it waits for it.
set -euo pipefail
. "$(dirname "$0")/lib/root.sh"

# Every name is a package of Debian 12 and 13 alike: libclang-rt-dev is the runtime (the
# sanitizers' and the fuzzer's) of the release's own clang, whichever version that is, and the
# formatter is clang-format 19 on both (scripts/format.sh).
packages=(
    build-essential cmake ninja-build clang libclang-rt-dev clang-format-19
    libgtest-dev googletest
    mingw-w64 wine wine64 xvfb imagemagick
    locales fonts-noto-cjk fonts-ipafont-gothic fonts-wine
    pkgconf qt6-base-dev qt6-base-private-dev libwayland-dev qt6-qpa-plugins libgl-dev icewm
    qt6-wayland weston mutter kwin-wayland kwin-style-breeze
    dpkg-dev lintian desktop-file-utils appstream unzip xdotool man-db
    dosfstools fusefat fuse3 exfat-fuse exfatprogs attr
    qt6-translations-l10n python3-pyatspi at-spi2-core dbus libxdamage-dev
    libx11-dev
)
# Building and starting the program needs less than the tests: the native Linux program
# (Qt 6 Widgets; its xcb and offscreen platform plugins; a Japanese font), or the Windows one
# under Wine. fonts-wine (only recommended by Wine) draws the glyphs of the frame Wine paints
# itself, such as the close box. The Qt program's fixed-size windows take back a maximise on
# their Wayland toplevel (qt6-base-private-dev, libwayland-dev, found by pkgconf); the tests
# run it under the compositors of the desktops (weston, mutter, kwin-wayland) through Qt's
# Wayland plugin (qt6-wayland), and KDE's frame in their screenshots is Breeze's
# (kwin-style-breeze, only recommended by kwin).
if [ "${1:-}" = "--run" ]; then
    packages=(build-essential cmake ninja-build pkgconf qt6-base-dev qt6-base-private-dev
        libwayland-dev qt6-qpa-plugins libgl-dev xvfb xauth fonts-ipafont-gothic)
elif [ "${1:-}" = "--run-windows" ]; then
    packages=(cmake ninja-build mingw-w64 wine wine64 xvfb locales fonts-noto-cjk
        fonts-ipafont-gothic fonts-wine)
elif [ "${1:-}" = "--debian-root" ]; then
    packages=(debootstrap)
elif [ -n "${1:-}" ]; then
    echo "usage: $0 [--run | --run-windows | --debian-root]" >&2
    exit 2
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep "install ok installed" >/dev/null; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt_get_update
    apt_get install -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The native program needs no particular locale, nor does debootstrap.
if [ "${1:-}" = "--run" ] || [ "${1:-}" = "--debian-root" ]; then
    exit 0
fi

# Wine takes its ANSI code page from LANG: ja_JP.UTF-8 gives code page 932, the machine the
# program was made for; en_US.UTF-8 and de_DE.UTF-8 give 1252, the machines on which the
# manifest must choose 932 for the program itself (the end-to-end flows run in each).
for name in ja_JP en_US de_DE; do
    if ! locale -a 2>/dev/null | grep -i "^$name\.utf-\?8\$" >/dev/null; then
        echo "Generating the $name.UTF-8 locale"
        if ! grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
            echo "$name.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
        fi
        as_root locale-gen >/dev/null
    fi
done

# A Shift JIS locale, so that the double-byte rules (a second byte equal to "\" or "|") are
# tried on Linux too. localedef warns that Shift JIS is not ASCII-compatible and exits with 1
# although the locale is complete: whether it is listed afterwards is what counts.
if ! locale -a 2>/dev/null | grep -i '^ja_JP\.sjis$' >/dev/null; then
    echo "Generating the ja_JP.SJIS locale"
    as_root localedef -c -f SHIFT_JIS -i ja_JP ja_JP.SJIS >/dev/null 2>&1 || true
    if ! locale -a 2>/dev/null | grep -i '^ja_JP\.sjis$' >/dev/null; then
        echo "cannot generate the ja_JP.SJIS locale" >&2
        exit 1
    fi
fi
