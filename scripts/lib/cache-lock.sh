# shellcheck shell=bash
# A cache folder that several runs on one machine share. One run at a time checks and builds,
# under the cache's lock; a second run waits, then finds the first one's parts current and only
# reads them. Each part is built in a private folder beside it and renamed into place, so that
# no run ever sees a part half made, and a part in use is never emptied while it is current.
#
#   source scripts/lib/cache-lock.sh
#   cache_lock CACHE
#       Takes CACHE's lock (CACHE/.lock, flock(1)), waiting while another run holds it, and holds
#       it until this shell ends. Sets the shell's EXIT trap.
#   cache_provide PART CURRENT BUILD [ARG...]
#       Under the lock: when `CURRENT PART` succeeds, PART is reused as it is. Otherwise
#       `BUILD STAGE WORK [ARG...]` fills STAGE, a new empty folder beside PART, with WORK, another,
#       for what the build needs on the way (it is removed afterwards); `CURRENT STAGE` must then
#       succeed, and STAGE replaces PART by a rename.
#
# Meant for scripts run with set -e: a failing BUILD ends the script, and the EXIT trap removes
# its private folders. Programs that BUILD leaves running (a wine server) hold the lock until they
# end, as they inherit its descriptor: close it for them with {cache_lock_fd}>&-.

cache_lock_fd=
cache_locked=
cache_pending=()

cache_lock() {
    local cache=$1
    mkdir -p "$cache"
    exec {cache_lock_fd}>>"$cache/.lock"
    if ! flock -n "$cache_lock_fd"; then
        echo "waiting for another run to finish with $cache" >&2
        flock "$cache_lock_fd"
    fi
    cache_locked=$cache
    trap cache_remove_pending EXIT
}

# What a run that ends early leaves: its private folders.
cache_remove_pending() {
    local stage
    for stage in "${cache_pending[@]}"; do
        rm -rf "$stage"
    done
}

cache_provide() {
    local part=$1 current=$2 build=$3
    shift 3
    if [[ -z $cache_locked ]]; then
        echo "cache_provide $part: the cache is not locked (cache_lock first)" >&2
        return 1
    fi
    local parent name
    parent=$(dirname "$part")
    name=$(basename "$part")
    # Left by a run that was killed; while this run holds the lock, no other is making them.
    rm -rf "$parent/.$name.new."* "$parent/.$name.work."* "$parent/.$name.old."*
    if [[ -e $part ]] && "$current" "$part"; then
        echo "$name: reusing $part"
        return 0
    fi

    local stage work
    stage=$(mktemp -d "$parent/.$name.new.XXXXXX")
    work=$(mktemp -d "$parent/.$name.work.XXXXXX")
    cache_pending+=("$stage" "$work")
    # mktemp makes the folder private; once in place it is as readable as any other the user makes.
    chmod "$(printf '%o' $((0777 & ~0$(umask))))" "$stage"
    "$build" "$stage" "$work" "$@"
    if ! "$current" "$stage"; then
        echo "$name: the build in $stage did not make what $current checks" >&2
        return 1
    fi
    # A directory cannot be renamed over one that holds files, so a stale part is moved aside
    # first; between the two renames its name is missing for an instant.
    if [[ -e $part || -L $part ]]; then
        local old
        old=$(mktemp -u "$parent/.$name.old.XXXXXX")
        mv -T "$part" "$old"
        mv -T "$stage" "$part"
        rm -rf "$old"
    else
        mv -T "$stage" "$part"
    fi
    rm -rf "$work"
}
