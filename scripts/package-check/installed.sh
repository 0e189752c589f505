# shellcheck shell=bash
# Step "installed": `apt-get install ./orvane_<version>_<arch>.deb`; /usr/bin/orvane opens its
# window under a private Xvfb and ends with status 0 when "閉じる" is clicked; the menu
# entry's Exec line starts the same program; `apt-get remove` leaves none of its files
# behind; and the dependencies the install brought are taken away again.
#
# It never removes or replaces a package the machine had: when orvane is installed already,
# or the install would upgrade or remove any package, it skips the step and says so. Only
# one check at a time does this step on a machine (a lock), so that two runs neither see
# each other's package nor take it away under each other.

# Packages the install brought in that were not there before, and whether orvane is in:
# what cleanup_installed undoes.
installed_added=()
installed_orvane=""
installed_before="$work/states-before"

# apt-get with its running commentary kept in a file, shown whole when it fails.
apt_logged() {
    if ! apt_get "$@" >"$work/apt.log" 2>&1; then
        cat "$work/apt.log"
        return 1
    fi
}

cleanup_installed() {
    if [ -n "$installed_orvane" ]; then
        echo "Removing the orvane package installed by this check"
        apt_get remove orvane >/dev/null 2>&1 || true
        installed_orvane=""
    fi
    if [ "${#installed_added[@]}" -gt 0 ]; then
        # Purged when there was nothing of them before; left with their old configuration
        # files when those were there.
        local purge=() remove=() package
        for package in "${installed_added[@]}"; do
            if grep -qx "$package config-files" "$installed_before" 2>/dev/null; then
                remove+=("$package")
            else
                purge+=("$package")
            fi
        done
        echo "Removing the ${#installed_added[@]} packages the install brought: ${installed_added[*]}"
        [ "${#purge[@]}" -eq 0 ] || apt_get purge "${purge[@]}" >/dev/null 2>&1 ||
            echo "could not remove ${purge[*]}" >&2
        [ "${#remove[@]}" -eq 0 ] || apt_get remove "${remove[@]}" >/dev/null 2>&1 ||
            echo "could not remove ${remove[*]}" >&2
        installed_added=()
    fi
}

check_installed() {
    local lock=/run/lock/orvane-package-check.lock
    [ -w /run/lock ] || lock="${TMPDIR:-/tmp}/orvane-package-check.lock"
    exec 7>>"$lock"
    if ! flock -n 7; then
        echo "Another package check is installing orvane on this machine: waiting for it"
        flock 7
    fi

    local state
    state=$(dpkg-query -W -f='${db:Status-Status}' orvane 2>/dev/null || true)
    case "$state" in "" | not-installed | config-files) ;;
    *)
        echo "SKIPPED: installing: this machine has orvane installed already ($state)," \
            "and the check does not replace it"
        exec 7>&-
        start_unpacked
        return
        ;;
    esac

    # What the install would do, without doing it: new packages only, or nothing at all.
    local plan changed
    plan=$(apt-get install -s -q "$deb" 2>&1) || {
        echo "$plan"
        fail "apt-get cannot install $deb"
        exec 7>&-
        return
    }
    changed=$(sed -n -e 's/^Inst \([^ ]*\) \[.*/\1/p' -e 's/^Remv \([^ ]*\).*/\1/p' <<<"$plan" |
        tr '\n' ' ')
    if [ -n "$changed" ]; then
        echo "SKIPPED: installing: it would upgrade or remove packages this machine has" \
            "($changed), and the check does not change them"
        exec 7>&-
        start_unpacked
        return
    fi
    local new
    new=$(sed -n 's/^Inst \([^ ]*\) (.*/\1/p' <<<"$plan" | grep -vx orvane | tr '\n' ' ' || true)
    dpkg-query -W -f='${Package} ${db:Status-Status}\n' >"$installed_before" 2>/dev/null || true

    installed_orvane=yes
    read -ra installed_added <<<"$new"
    apt_logged install "$deb"
    echo "Installed: orvane $(dpkg-query -W -f='${Version} (${Status})' orvane)" \
        "${installed_added[*]:+and what it brought: ${installed_added[*]}}"
    dpkg -L orvane >"$work/files"
    grep -qx /usr/bin/orvane "$work/files" || fail "dpkg -L does not list /usr/bin/orvane"

    start_xvfb 1280x1024 "$work/xvfb.log" || { fail "Xvfb did not start"; return; }

    run_and_close "/usr/bin/orvane" "$out/orvane-linux-installed.png" /usr/bin/orvane

    local desktop=/usr/share/applications/org.orvane.Orvane.desktop exec_line resolved
    exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n1)
    # The entry's field codes (%f, %U...) stand for files handed over by the menu: none here.
    local command
    read -ra command <<<"${exec_line//%[a-zA-Z]/}"
    resolved=$(realpath "$(command -v "${command[0]}")")
    if [ "$resolved" = /usr/bin/orvane ]; then
        pass "the menu entry's Exec line ($exec_line) names /usr/bin/orvane"
    else
        fail "the menu entry's Exec line ($exec_line) names $resolved"
    fi
    run_and_close "the menu entry's Exec line" "" "${command[@]}"
    stop_xvfb

    apt_logged remove orvane
    installed_orvane=""
    local left=0 path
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
    dpkg-query -W -f='${Status}\n' orvane 2>/dev/null | grep "ok installed" >/dev/null &&
        fail "the package is still installed"
    cleanup_installed
    exec 7>&-
}

# In place of the install: the package's program unpacked into a folder of the check's own,
# started and closed, when the machine has the libraries it needs.
start_unpacked() {
    local unpacked="$work/unpacked"
    rm -rf "$unpacked"
    dpkg-deb -x "$deb" "$unpacked"
    if ldd "$unpacked/usr/bin/orvane" | grep 'not found' >/dev/null; then
        echo "SKIPPED: starting the unpacked program: this machine lacks libraries it needs"
        return
    fi
    start_xvfb 1280x1024 "$work/xvfb.log" || { fail "Xvfb did not start"; return; }
    run_and_close "the package's orvane, unpacked (not installed)" "" "$unpacked/usr/bin/orvane"
    stop_xvfb
}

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
