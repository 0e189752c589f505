# shellcheck shell=bash
# Step "zip": the ZIP holds exactly orvane.exe, README and LICENSE; its README is the one
# written for whoever unpacks it; the orvane.exe unpacked from it opens its dialog under Wine
# (the startup_defaults end-to-end flow, with the Windows build's driver, built when missing).
check_zip() {
    local listing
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
    if strings -el "$work/zip/orvane.exe" | grep -x "$version" >/dev/null; then
        pass "the orvane.exe from the ZIP carries version $version in its version resource"
    else
        fail "the orvane.exe from the ZIP does not carry version $version"
    fi
    if strings "$work/zip/orvane.exe" | grep "assemblyIdentity type=\"win32\" name=\"Orvane.Orvane\" version=\"$version\"" >/dev/null; then
        pass "its manifest carries version $version"
    else
        fail "the manifest of the orvane.exe from the ZIP does not carry version $version"
    fi

    # The README: UTF-8 with a byte order mark and Windows line ends, for Notepad; the
    # version, the code page, the preset and the licence; no build steps, no pictures.
    local readme="$work/zip/README" text
    text=$(tr -d '\r' <"$readme")
    if [ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] &&
        [ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ]; then
        pass "the ZIP's README is UTF-8 with a byte order mark and Windows line ends"
    else
        fail "the ZIP's README lacks the byte order mark or a Windows line end"
    fi
    local missing=() needed
    for needed in "Orvane $version" "orvane.exe" "code page 932" "Vezuz.szp" "LICENSE"; do
        grep -qF "$needed" <<<"$text" || missing+=("\"$needed\"")
    done
    if grep -qiE 'cmake|scripts/|apt-get|\.png|\.md\b' <<<"$text"; then
        fail "the ZIP's README speaks of building or of files not in the ZIP:" \
            "$(grep -iE 'cmake|scripts/|apt-get|\.png|\.md\b' <<<"$text" | head -n3)"
    elif [ "${#missing[@]}" -gt 0 ]; then
        fail "the ZIP's README does not name ${missing[*]}"
    else
        pass "the ZIP's README speaks to its reader: version, start, preset, code page, licence"
    fi

    if [ ! -x build/windows/tests/e2e/driver.exe ]; then
        [ -f build/windows/CMakeCache.txt ] || cmake --preset windows >/dev/null
        cmake --build build/windows --target orvane_e2e_driver
    fi
    if tests/e2e/run_e2e.sh "$root/build/windows/wineprefix" \
        "$root/build/windows/tests/e2e/driver.exe" startup_defaults "$work/zip/orvane.exe" \
        "$work/e2e/startup_defaults"; then
        pass "the orvane.exe from the ZIP opens its dialog under Wine"
    else
        fail "the orvane.exe from the ZIP did not pass the startup flow under Wine"
    fi
}
