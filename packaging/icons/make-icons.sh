#!/usr/bin/env bash
# Draws the hicolor PNGs of the Debian package from the program's own icon, res/orvane.ico
# (frames of 16 and 32 pixels). The icon is pixel art, so the larger sizes are whole-number
# enlargements of a frame without smoothing: 16 and 48 from the 16-pixel frame, 32, 64, 128
# and 256 from the 32-pixel one. The PNGs are committed; after changing the icon, run
#   packaging/icons/make-icons.sh [OUTPUT_DIR]
# (default: packaging/icons). scripts/package-check.sh checks the committed ones still match.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/packaging/icons}"
ico="$root/res/orvane.ico"
name=org.orvane.Orvane

for size in 16 32 48 64 128 256; do
    frame=1
    [ "$size" -eq 16 ] || [ "$size" -eq 48 ] && frame=0
    mkdir -p "$out/${size}x${size}"
    # No time stamps or other metadata: the same icon gives the same bytes.
    convert "${ico}[$frame]" -filter point -resize "${size}x${size}" -strip \
        -define png:exclude-chunks=date,time "PNG32:$out/${size}x${size}/$name.png"
done
