# shellcheck shell=bash
# Step "deb": the Debian package's files and control data, and what lintian,
# desktop-file-validate, appstreamcli and man make of them. The validators' output goes to
# build/packages/.
check_deb() {
    dpkg-deb -x "$deb" "$work/deb"
    local path
    for path in /usr/bin/orvane /usr/share/applications/org.orvane.Orvane.desktop \
        /usr/share/metainfo/org.orvane.Orvane.metainfo.xml /usr/share/man/man1/orvane.1.gz \
        /usr/share/doc/orvane/copyright /usr/share/doc/orvane/changelog.gz \
        /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/org.orvane.Orvane.png; do
        [ -f "$work/deb$path" ] || fail "the package lacks $path"
    done
    local depends recommends
    depends=$(dpkg-deb -f "$deb" Depends)
    recommends=$(dpkg-deb -f "$deb" Recommends)
    echo "Depends: $depends"
    echo "Recommends: $recommends"
    # Either Japanese face the window asks for will do.
    case ", $depends," in *", fonts-ipafont-gothic | fonts-noto-cjk,"*libqt6widgets6*)
        pass "the dependencies name the Qt libraries and either Japanese font" ;;
    *) fail "the dependencies lack the Qt libraries or the choice of Japanese fonts" ;;
    esac
    # The Qt release it was built with, by the name this Debian release's Qt gives it.
    case ", $depends," in *", qt6-base-private-abi (= "*")"* | *", qt6-base-abi (= "*")"*)
        pass "the dependencies name the Qt release it was built with" ;;
    *) fail "the dependencies do not name the Qt release (qt6-base-private-abi or qt6-base-abi)" ;;
    esac
    local recommended
    for recommended in qt6-wayland qt6-translations-l10n; do
        case ", $recommends," in *", $recommended,"*) pass "it recommends $recommended" ;;
        *) fail "it does not recommend $recommended" ;;
        esac
    done
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
        fail "package version $(dpkg-deb -f "$deb" Version)"
    grep -q "<release version=\"$version\"" \
        "$work/deb/usr/share/metainfo/org.orvane.Orvane.metainfo.xml" ||
        fail "the AppStream data has no release $version"
    local changelog_version
    changelog_version=$(dpkg-parsechangelog -l "$work/deb/usr/share/doc/orvane/changelog.gz" -S Version)
    [ "$changelog_version" = "$version" ] || fail "the changelog's last entry is $changelog_version"
    head -n1 "$work/deb/usr/share/doc/orvane/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in the machine-readable format"

    # Lintian's notice that it runs as root (as CI does) is about this check, not a finding.
    local lintian_status=0
    lintian --display-info --pedantic --fail-on error "$deb" >"$work/lintian.txt" 2>&1 ||
        lintian_status=$?
    grep -vx 'running with root privileges is not recommended!' "$work/lintian.txt" \
        >"$out/lintian.txt" || true
    if [ "$lintian_status" -eq 0 ]; then
        pass "lintian reports no error ($(wc -l <"$out/lintian.txt") lines: $out/lintian.txt)"
        sed 's/^/    /' "$out/lintian.txt"
    else
        fail "lintian reports errors (exit status $lintian_status):"
        sed 's/^/    /' "$out/lintian.txt"
    fi

    local desktop="$work/deb/usr/share/applications/org.orvane.Orvane.desktop"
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
    local manwarnings
    manwarnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$work/deb/usr/share/man/man1/orvane.1.gz" 2>&1 >/dev/null)
    [ -z "$manwarnings" ] && pass "the manual page formats without warnings" || fail "man: $manwarnings"
    # The installed program is in /usr/bin, where no user puts a preset.
    if zcat "$work/deb/usr/share/man/man1/orvane.1.gz" | grep '/usr/bin/Vezuz' >/dev/null; then
        fail "the manual page tells users to put a preset into /usr/bin"
    else
        pass "the manual page sends no preset to /usr/bin"
    fi
}
