#!/bin/bash
# check_fresh.sh WORK [JOBS]: the project as a new user meets it.  Builds a
# Debian 12 system with debootstrap in WORK (only git and make added; the
# host's Debian apt sources and its local CA certificates copied in, so apt
# and npm reach the registries as the host does), clones this checkout's
# HEAD into it and runs, each with its wall time and result:
#   as root:            make test
#   as a plain user:    make run (SDL's dummy driver, a pipe on standard
#                       input, a limit), then make test
# The system runs in namespaces of its own (mounts, processes), so whatever
# it mounted or started ends with it; WORK is removed at the end, also when
# a step fails or the run is interrupted.  Needs root (debootstrap).
set -u

work=${1:?usage: check_fresh.sh WORK [JOBS]}
jobs=${2:-4}
src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel) || exit 2
suite=bookworm
user=newcomer
run_limit=3600      # seconds for make run, packages and build included

# What it says goes to its standard output as it was at the start, also
# while a step's output goes to a log.
exec 3>&1
say() { printf 'check-fresh: %s\n' "$*" >&3; }

if [ "$(id -u)" != 0 ]; then
    say "needs root (debootstrap, chroot, mounts)" >&2
    exit 2
fi
for tool in debootstrap unshare pivot_root findmnt; do
    command -v "$tool" >/dev/null 2>&1 || { say "$tool is missing: run scripts/deps.sh fresh" >&2; exit 2; }
done
if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
    say "note: uncommitted changes are not part of the clone"
fi

work=$(realpath -m "$work")
root=$work/root
inner=""        # the process holding the system's namespaces
summary=()

# Nothing of the run stays: the namespaces' processes, then any mount left
# under WORK (there should be none outside the namespaces), then WORK.
cleanup() {
    trap - EXIT INT TERM HUP
    # unshare passes its end on to the namespaces' first process, and the
    # end of that one ends every process in there.
    if [ -n "$inner" ] && kill -0 "$inner" 2>/dev/null; then
        kill -KILL "$inner" 2>/dev/null
        wait "$inner" 2>/dev/null
    fi
    local m
    findmnt -rn -o TARGET | grep -F "$work" | sort -r | while read -r m; do
        umount -l "$m" 2>/dev/null
    done
    if [ -d "$work" ]; then
        rm -rf --one-file-system "$work"
        [ -d "$work" ] && say "could not remove $work" >&2
    fi
}
trap cleanup EXIT
trap 'say "interrupted"; cleanup; exit 130' INT
trap 'say "terminated"; cleanup; exit 143' TERM HUP

# in_ns COMMAND...: COMMAND in namespaces of its own (mounts, processes);
# when it ends, so does all it started, and its mounts go with them.  It
# runs in the background, so that a signal reaches the trap at once.
in_ns() {
    unshare --mount --propagation private --pid --fork --kill-child=SIGKILL "$@" &
    inner=$!
    wait "$inner"
    local rc=$?
    inner=""
    return $rc
}

# step WHAT COMMAND...: COMMAND with its wall time and result.
step() {
    local what=$1 started rc result
    shift
    say "$what ..."
    started=$(date +%s)
    "$@"
    rc=$?
    local took=$(( $(date +%s) - started ))
    if [ $rc = 0 ]; then result=passed; else result="FAILED (exit $rc)"; fi
    summary+=("$(printf '%-34s %-18s %4dm%02ds' "$what" "$result" $((took / 60)) $((took % 60)))")
    say "$what: $result in $((took / 60))m$((took % 60))s"
    return $rc
}

# The host's Debian sources for this suite (deb822 stanzas and one-line
# entries), on standard output; others (a vendor's node, say) stay out.
debian_sources() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && awk -v s="$suite" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ "^" s "(-updates|-security)?$") { print; next } }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && awk -v s="$suite" 'BEGIN { RS = ""; ORS = "\n\n" }
            { keep = 0; n = split($0, l, "\n")
              for (i = 1; i <= n; i++) if (l[i] ~ "^Suites:" && l[i] ~ "[ \t]" s "(-updates|-security)?([ \t]|$)") keep = 1
              if (keep && $0 !~ /(^|\n)Enabled: *no/) print }' "$f"
    done
}

# The first Debian archive of the host's sources: debootstrap's mirror.
mirror() {
    debian_sources | awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ "^[a-z]+://") { print $i; exit } }
                          $1 == "URIs:" && $2 !~ /security/ { print $2; exit }' | head -1
}

make_system() {
    local m
    m=$(mirror)
    [ -n "$m" ] || m=http://deb.debian.org/debian
    mkdir -p "$root" || return 1
    # In namespaces of its own: the mounts debootstrap makes in the new
    # system go with it, however it ends.
    in_ns debootstrap --variant=minbase --include=git,make "$suite" "$root" "$m" >"$work/debootstrap.log" 2>&1 || {
        tail -20 "$work/debootstrap.log"
        return 1
    }
    # The host's Debian sources; one-line entries and stanzas each to their
    # own kind of file.  A host with none (not a Debian) gives the mirror's.
    local sources=$work/sources
    debian_sources >"$sources"
    if ! grep -q . "$sources"; then
        printf 'deb %s %s main\ndeb %s %s-updates main\ndeb %s-security %s-security main\n' \
            "$m" "$suite" "$m" "$suite" "$m" "$suite" >"$sources"
    fi
    rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
    grep '^deb ' "$sources" >"$root/etc/apt/sources.list" || rm "$root/etc/apt/sources.list"
    grep -v '^deb ' "$sources" | grep -q . &&
        grep -v '^deb ' "$sources" >"$root/etc/apt/sources.list.d/host.sources"
    # The local CA certificates, and the bundle they make on the host
    # (the ca-certificates package, when it comes, makes it again from them).
    mkdir -p "$root/usr/local/share/ca-certificates" "$root/etc/ssl/certs"
    cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null
    [ -f /etc/ssl/certs/ca-certificates.crt ] && cp /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/"
    cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
    chroot "$root" useradd --create-home --shell /bin/bash "$user" || return 1
    # The checkout's HEAD, once for root and once for the user.
    git clone -q --no-hardlinks "$src" "$root/root/shpview" &&
        git -C "$root/root/shpview" checkout -q "$(git -C "$src" rev-parse HEAD)" &&
        git clone -q --no-hardlinks "$src" "$root/home/$user/shpview" &&
        git -C "$root/home/$user/shpview" checkout -q "$(git -C "$src" rev-parse HEAD)" &&
        chroot "$root" chown -R "$user:$user" "/home/$user/shpview"
}

# inside AS COMMAND: COMMAND in a login-like environment of AS (root or the
# user) in the new system, with its own /proc, /sys and /dev, and a root
# of its own (pivot_root, so chromium's sandbox can make its namespaces).
# No display, no terminal on standard input unless given; the variables
# are those of a new login, and the host's way to its registries' TLS.
inside() {
    local as=$1 cmd=$2 home=/root
    [ "$as" = root ] || home=/home/$as
    local extra=()
    [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && extra+=("NODE_EXTRA_CA_CERTS=$NODE_EXTRA_CA_CERTS")
    in_ns /bin/sh -c '
        root=$1; shift
        mount --bind "$root" "$root" &&
        mount -t proc proc "$root/proc" &&
        mount --rbind /sys "$root/sys" &&
        mount --rbind /dev "$root/dev" &&
        mkdir -p "$root/.host" && cd "$root" && pivot_root . .host && umount -l /.host && rmdir /.host &&
        exec chroot / "$@"' sh "$root" \
        setpriv --reuid="$as" --regid="$as" --init-groups \
        env -i HOME="$home" USER="$as" LOGNAME="$as" SHELL=/bin/bash \
            PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin "${extra[@]}" \
            /bin/bash -c "cd ~/shpview && $cmd"
}

# All of it in one function, read whole before it runs: bash reads a
# script as it goes, and this one runs long enough for its file to change.
main() {
    say "a Debian 12 ($suite) system in $root; the clone: $(git -C "$src" log -1 --format='%h %s')"
    started=$(date +%s)
    status=0
    step "debootstrap (git, make)" make_system || status=1
    if [ $status = 0 ]; then
        step "root: make test" inside root "make JOBS=$jobs test </dev/null" || status=1
        step "$user: make run" inside "$user" \
            "printf 'q\\n' | SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout $run_limit make JOBS=$jobs run" || status=1
        step "$user: make test" inside "$user" "make JOBS=$jobs test </dev/null" || status=1
    fi
    took=$(( $(date +%s) - started ))
    say "summary (wall time):"
    printf '  %s\n' "${summary[@]}" >&3
    say "$([ $status = 0 ] && echo passed || echo FAILED) in $((took / 60))m$((took % 60))s; removing $work"
    return $status
}
main; exit
