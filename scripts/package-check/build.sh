# shellcheck shell=bash
# Step "build": makes both packages with the `package` workflow preset, then makes them a
# second time from the same build (CPack only, into a folder of its own) and expects the
# same bytes: reproducible packages. Sets version, zip and deb.
check_build() {
    cmake --workflow --preset package

    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/package/CMakeCache.txt)
    local arch
    arch=$(dpkg --print-architecture)
    zip="$out/orvane-$version-win64.zip"
    deb="$out/orvane_${version}_$arch.deb"
    echo "version $version: $zip, $deb"
    [ -f "$zip" ] || fail "no $zip"
    [ -f "$deb" ] || fail "no $deb"
    [ "$failures" -eq 0 ] || exit 1

    # The file times the packages should carry: the caller's, else the last commit's.
    local epoch="${SOURCE_DATE_EPOCH:-}"
    [ -n "$epoch" ] || epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
    local again="$work/again"
    cpack --config build/package/CPackConfig.cmake -G DEB -B "$again" >"$work/cpack-again.log" 2>&1 &&
        cpack --config build/package/win64/CPackConfig.cmake -G ZIP -B "$again" \
            >>"$work/cpack-again.log" 2>&1 ||
        { cat "$work/cpack-again.log"; fail "CPack did not make the packages a second time"; }
    local package first second
    for package in "$deb" "$zip"; do
        first=$(sha256sum <"$package" | cut -d' ' -f1)
        second=$(sha256sum <"$again/${package##*/}" 2>/dev/null | cut -d' ' -f1 || true)
        if [ "$first" = "$second" ]; then
            pass "made twice, ${package##*/} is the same both times (sha256 $first)"
        else
            fail "made twice, ${package##*/} differs: sha256 $first, then ${second:-nothing}"
        fi
    done
    if [ -n "$epoch" ]; then
        local times
        times=$( (
            dpkg-deb --ctrl-tarfile "$deb" | tar -tv --full-time --utc
            dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc
        ) | awk '{print $4 " " $5}' | sort -u | tr '\n' ' ')
        local expected
        expected="$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S') "
        if [ "$times" = "$expected" ]; then
            pass "every file of the Debian package carries the time $expected(SOURCE_DATE_EPOCH $epoch)"
        else
            fail "the Debian package's files carry the times $times, not $expected"
        fi
        times=$(TZ=UTC unzip -Z -T "$zip" | awk '/^[-d]/ {print $7}' | sort -u | tr '\n' ' ')
        expected="$(date -u -d "@$epoch" '+%Y%m%d.%H%M%S') "
        if [ "$times" = "$expected" ]; then
            pass "every file of the ZIP carries the time $expected"
        else
            fail "the ZIP's files carry the times $times, not $expected"
        fi
    fi
}
