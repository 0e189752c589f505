#!/usr/bin/env bash
# Runs a command of this repository inside a Debian root of another release, as a contributor
# on that release would: the root is made with debootstrap (minbase, git added), and the
# command runs in a fresh clone of this repository's HEAD inside it, so that nothing of the
# host's build/ is shared.
#   scripts/debian-root.sh RELEASE COMMAND [ARGS...]    e.g. trixie scripts/test.sh
# The root is kept between runs, outside the clone, in $ORVANE_ROOTS/RELEASE (default
# /var/cache/orvane/roots): made once on a machine, remade when it is half-made (a run stopped
# while making it: the stamp written last is missing), made by another recipe (another release,
# mirror or package list), or older than $ORVANE_ROOT_DAYS days (default 30). The mirror is the
# host's own Debian mirror (its apt sources), or $ORVANE_DEBIAN_MIRROR.
#
# The command runs in a mount and process namespace of its own: /proc (the namespace's),
# /dev, /dev/pts and /sys are bound into the root there, with a /dev/shm of its own, and are
# unmounted when the command ends; whatever the command left running is ended with the
# namespace, and any mount it made inside the root goes with it, so none is ever left on the
# host, even after a kill. A root with a mount inside it on the host is never removed: the
# script stops and names the mount. Needs root (CI runs as root); takes a lock per release,
# so two runs take turns. Passes CI, TERM and the ORVANE_* settings into the root.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

if [ "$#" -lt 2 ]; then
    echo "usage: $0 RELEASE COMMAND [ARGS...]" >&2
    exit 2
fi
release="$1"
shift
if [ "$(id -u)" -ne 0 ]; then
    echo "${0##*/} makes and enters a Debian root, which needs root: run it as root" >&2
    exit 1
fi
"$repo/scripts/deps.sh" --debian-root
for tool in debootstrap unshare chroot flock; do
    if ! command -v "$tool" >/dev/null; then
        echo "${0##*/} needs $tool (Debian: debootstrap, util-linux, coreutils)" >&2
        exit 1
    fi
done

roots="${ORVANE_ROOTS:-/var/cache/orvane/roots}"
root="$roots/$release"
max_days="${ORVANE_ROOT_DAYS:-30}"

# The host's Debian mirror: the first URI of its apt sources that serves Debian itself (not its
# security archive), in either format of the sources.
host_mirror() {
    local uri
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed -nE 's#^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([a-z]+://[^[:space:]]*/debian)/?[[:space:]].*#\2#p' |
        head -n1)
    if [ -z "$uri" ]; then
        uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
            sed -nE 's#^URIs:.*[[:space:]]([a-z]+://[^[:space:]]*/debian)/?([[:space:]].*)?$#\1#p;
                     s#^URIs:[[:space:]]*([a-z]+://[^[:space:]]*/debian)/?$#\1#p' | head -n1)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}
mirror="${ORVANE_DEBIAN_MIRROR:-$(host_mirror)}"
# What the root is made of: a root made otherwise is remade.
base_packages="git ca-certificates"
recipe="release=$release mirror=$mirror variant=minbase packages=$base_packages"
stamp=".orvane-root"

# The mount points below `dir` in this namespace, deepest first.
mounts_under() {
    local dir
    dir="$(realpath -m "$1")"
    awk -v dir="$dir" '{ gsub(/\\040/, " ", $5); if ($5 == dir || index($5, dir "/") == 1) print $5 }' \
        /proc/self/mountinfo | sort -r
}

# Stops the script, naming them, when something is mounted inside `dir`.
refuse_if_mounted() {
    local dir="$1" mounted
    mounted="$(mounts_under "$dir")"
    if [ -n "$mounted" ]; then
        echo "${0##*/}: $dir has mounts inside it; it is not removed:" >&2
        echo "$mounted" | sed 's/^/    /' >&2
        echo "unmount them (umount PATH) and run again" >&2
        exit 1
    fi
}

# Removes a root, or a half-made one, unless something is mounted inside it.
remove_root() {
    local dir="$1"
    [ -e "$dir" ] || return 0
    refuse_if_mounted "$dir"
    # --one-file-system: a mount made after the look above stops the removal there.
    rm -rf --one-file-system "$dir"
}

root_is_current() {
    [ -f "$root/$stamp" ] || return 1
    [ "$(sed -n 1p "$root/$stamp")" = "$recipe" ] || return 1
    [ -z "$(find "$root/$stamp" -mtime +"$max_days")" ] || return 1
    chroot "$root" /bin/true 2>/dev/null
}

make_root() {
    local new="$root.new"
    # The old root goes once the new one is whole: checked first, so as not to make one for
    # nothing.
    refuse_if_mounted "$root"
    echo "Making the Debian $release root in $root (debootstrap from $mirror)"
    remove_root "$new"
    mkdir -p "$roots"
    if ! debootstrap --variant=minbase "$release" "$new" "$mirror" >"$roots/$release.log" 2>&1; then
        echo "debootstrap failed; its log, $roots/$release.log, ends:" >&2
        tail -n 20 "$roots/$release.log" >&2
        exit 1
    fi
    # The release's updates too, from the same mirror, as an installed machine has them.
    echo "deb $mirror $release main" >"$new/etc/apt/sources.list"
    echo "deb $mirror $release-updates main" >>"$new/etc/apt/sources.list"
    inside "$new" bash -c "apt-get -q update -qq && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends $base_packages >/dev/null"
    echo "$recipe" >"$new/$stamp"
    remove_root "$root"
    mv "$new" "$root"
}

# Runs a command in the root `dir`, in a mount and PID namespace of its own. The namespace's
# first process binds what the root needs, runs the command and unmounts again; when it ends,
# the kernel ends every process left in the namespace, and the namespace's mounts go with it.
inside() {
    local dir="$1"
    shift
    unshare --mount --pid --fork --propagation private bash -c '
        set -euo pipefail
        dir="$1"
        shift
        unbind() {
            local point
            for point in dev/shm dev/pts dev sys proc; do
                if mountpoint -q "$dir/$point"; then
                    umount "$dir/$point" 2>/dev/null || umount -l "$dir/$point"
                fi
            done
        }
        trap unbind EXIT
        mount -t proc proc "$dir/proc"
        mount --bind /dev "$dir/dev"
        mount --bind /dev/pts "$dir/dev/pts"
        mkdir -p "$dir/dev/shm"
        mount -t tmpfs -o mode=1777,nosuid,nodev shm "$dir/dev/shm"
        mount --bind /sys "$dir/sys"
        cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
        status=0
        chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            LANG=C.UTF-8 "$@" || status=$?
        exit "$status"
    ' inside "$dir" "$@"
}

# One run at a time for each root.
mkdir -p "$roots"
exec 8>"$roots/$release.lock"
if ! flock -n 8; then
    echo "Another run uses the $release root: waiting for it"
    flock 8
fi

# What a run stopped while making a root left.
remove_root "$root.new"
if ! root_is_current; then
    [ -e "$root" ] && echo "The $release root in $root is stale or half-made: it is made again"
    make_root
fi

# A fresh clone of HEAD, without the host's build/ (a clone has none) or anything untracked,
# and an empty /tmp, as on a machine just started.
work="/root/orvane"
remove_root "$root$work"
remove_root "$root/tmp"
mkdir -m 1777 "$root/tmp"
git clone --quiet --no-hardlinks "$repo" "$root$work"

passed=()
for name in $(compgen -e); do
    case "$name" in CI | TERM | ORVANE_*) passed+=("$name=${!name}") ;; esac
done
echo "In the Debian $release root ($(cat "$root/etc/debian_version")): $*"
inside "$root" "${passed[@]}" bash -c 'cd "$0" && exec "$@"' "$work" "$@"
