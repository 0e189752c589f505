# shellcheck shell=bash
# Sourced by the scripts that change the system (installing packages, generating locales):
#   as_root COMMAND [ARGS...]   runs the command as root: directly when this is root, else
#                               through sudo
#   apt_get ARGS...             apt-get as root, without questions, waiting for the package
#                               manager's lock while another install holds it
#   apt_get_update              apt-get update as root, quietly, waiting likewise for the
#                               lock of the package lists
# Without root and without sudo, as_root stops the script with one line that says what to
# run as root instead: the script itself, with the arguments it had when it sourced this.

orvane_invocation="$0${*:+ $*}"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "${0##*/} needs root and there is no sudo: run \"$orvane_invocation\" as root" \
            "(for example: su -c '$orvane_invocation'), then try again" >&2
        exit 1
    fi
}

# How long to wait for another apt-get or dpkg to finish, in seconds.
ORVANE_APT_LOCK_TIMEOUT="${ORVANE_APT_LOCK_TIMEOUT:-600}"

apt_get() {
    as_root env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes apt-get -y -q \
        -o DPkg::Lock::Timeout="$ORVANE_APT_LOCK_TIMEOUT" "$@"
}

# DPkg::Lock::Timeout covers dpkg's lock; the package lists have a lock of their own that
# apt-get update does not wait for, so a held one is tried again.
apt_get_update() {
    local output waited=0
    # In English, whatever the locale, to tell the lock from other failures.
    while ! output=$(as_root env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -q update -qq 2>&1); do
        if ! grep -q 'Could not get lock' <<<"$output" ||
            [ "$waited" -ge "$ORVANE_APT_LOCK_TIMEOUT" ]; then
            echo "$output" >&2
            return 1
        fi
        [ "$waited" -eq 0 ] && echo "Another apt-get holds the package lists: waiting for it"
        sleep 5
        waited=$((waited + 5))
    done
    [ -z "$output" ] || echo "$output"
}
