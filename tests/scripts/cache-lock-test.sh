#!/usr/bin/env bash
# The shared cache's lock and private builds (scripts/lib/cache-lock.sh), on a temporary cache
# with a fake build step: what one run leaves in each starting state, then two runs at once.
#   cache-lock-test.sh CACHE_LOCK_SH
set -uo pipefail
library=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: takes the lock, provides PART with a fake build, then prints what it sees in PART.
# FAKE_BUILD says how the build goes (ok, fail: it stops half way, incomplete: it ends without
# the stamp); with GATE set, the build waits half way until that file exists.
cat >"$work/run.sh" <<'EOF'
set -euo pipefail
source "$1"
cache=$2
current() { [[ -f $1/stamp && $(<"$1/stamp") == new ]]; }
build() {
    echo "$$" >>"$cache.builds"
    echo scratch >"$2/scratch"
    echo new >"$1/part1"
    if [[ -n ${GATE:-} ]]; then
        local waited=0
        until [[ -e $GATE ]]; do
            sleep 0.05
            if ((++waited > 400)); then echo "the gate never opened" >&2; exit 3; fi
        done
    fi
    if [[ ${FAKE_BUILD:-ok} == fail ]]; then false; fi
    echo new >"$1/part2"
    if [[ ${FAKE_BUILD:-ok} != incomplete ]]; then echo new >"$1/stamp"; fi
}
cache_lock "$cache"
cache_provide "$cache/part" current build
echo "sees: $(cat "$cache/part/part1" "$cache/part/part2" | tr '\n' ' ')"
EOF

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# What a folder holds, as "file:line" words, hidden files included.
contents() {
    if [[ ! -d $1 ]]; then
        echo "(none)"
        return
    fi
    (cd "$1" && find . -type f -printf '%P\n' | sort | while read -r file; do
        printf '%s:%s ' "$file" "$(cat "$file")"
    done)
}
builds() {
    if [[ -f $1.builds ]]; then wc -l <"$1.builds"; else echo 0; fi
}

# Starting states of the cache.
empty() { :; }
# kept_part STAMP CACHE: a part made by an earlier run.
kept_part() {
    mkdir -p "$2/part"
    echo kept >"$2/part/part1"
    echo kept >"$2/part/part2"
    echo "$1" >"$2/part/stamp"
}
current_part() { kept_part new "$1"; }
stale_part() { kept_part old "$1"; }
killed_run() {
    stale_part "$1"
    mkdir -p "$1/.part.new.abc123" "$1/.part.work.abc124" "$1/.part.old.def456"
    echo half >"$1/.part.new.abc123/part1"
}

# name | starting state | FAKE_BUILD | exit status | builds | the part afterwards
rows=(
    "an empty cache is built|empty|ok|0|1|part1:new part2:new stamp:new "
    "a current part is reused, not built|current_part|ok|0|0|part1:kept part2:kept stamp:new "
    "a stale part is replaced|stale_part|ok|0|1|part1:new part2:new stamp:new "
    "a failing build leaves the stale part|stale_part|fail|1|1|part1:kept part2:kept stamp:old "
    "a build without its stamp is not put in place|stale_part|incomplete|1|1|part1:kept part2:kept stamp:old "
    "a killed run's folders are removed|killed_run|ok|0|1|part1:new part2:new stamp:new "
)
for row in "${rows[@]}"; do
    IFS='|' read -r name setup mode status count expected <<<"$row"
    cache=$work/$setup-$mode/cache
    mkdir -p "$cache"
    "$setup" "$cache"
    FAKE_BUILD=$mode bash "$work/run.sh" "$library" "$cache" >"$cache.out" 2>&1
    got=$?
    [[ $got == "$status" ]] || fail "$name: exit status $got, expected $status: $(cat "$cache.out")"
    [[ $(builds "$cache") == "$count" ]] || fail "$name: built $(builds "$cache") times, expected $count"
    [[ $(contents "$cache/part") == "$expected" ]] ||
        fail "$name: the part holds '$(contents "$cache/part")', expected '$expected'"
    leftover=$(find "$cache" -mindepth 1 -maxdepth 1 ! -name .lock ! -name part -printf '%f ')
    [[ -z $leftover ]] || fail "$name: left $leftover"
    seen="sees: $(cat "$cache/part/part1" "$cache/part/part2" | tr '\n' ' ')"
    if [[ $status == 0 ]] && ! grep -qxF "$seen" "$cache.out"; then
        fail "$name: the run did not see the complete part: $(cat "$cache.out")"
    fi
done

# Two runs at once: the second waits for the first one's build, then reuses it.
cache=$work/two/cache
mkdir -p "$cache"
export GATE=$work/two/gate
bash "$work/run.sh" "$library" "$cache" >"$work/two/first.out" 2>&1 &
first=$!
# wait_for WHAT TEST...: polls TEST for up to 20 s.
wait_for() {
    local what=$1 waited=0
    shift
    until "$@"; do
        sleep 0.05
        if ((++waited > 400)); then
            fail "two runs: $what did not happen"
            return 1
        fi
    done
}
wait_for "the first run's build starting" test -s "$cache.builds"
[[ ! -e $cache/part ]] || fail "two runs: the part is in place before its build ended"
bash "$work/run.sh" "$library" "$cache" >"$work/two/second.out" 2>&1 &
second=$!
wait_for "the second run waiting" grep -q "waiting for another run to finish with $cache" \
    "$work/two/second.out"
touch "$GATE"
wait "$first" || fail "two runs: the first run failed: $(cat "$work/two/first.out")"
wait "$second" || fail "two runs: the second run failed: $(cat "$work/two/second.out")"
[[ $(builds "$cache") == 1 ]] || fail "two runs: built $(builds "$cache") times, expected once"
grep -qx "part: reusing $cache/part" "$work/two/second.out" ||
    fail "two runs: the second run did not reuse the part: $(cat "$work/two/second.out")"
for run in first second; do
    grep -qx "sees: new new " "$work/two/$run.out" ||
        fail "two runs: the $run run did not see the complete part: $(cat "$work/two/$run.out")"
done

if ((failures > 0)); then
    exit 1
fi
echo "the cache's lock and private builds behave as expected"
