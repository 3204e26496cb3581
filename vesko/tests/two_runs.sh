#!/usr/bin/env bash
# Two vesko runs at once on two files in one directory, again and again; then
# runs stopped by SIGTERM or SIGHUP halfway. Every run must either rewrite its
# own file correctly with status 0, or leave it untouched with status 1 and a
# message; a stopped run leaves the file as it was or rewritten, and nothing
# else behind.
# Usage: two_runs.sh VESKO [SMALL_TRIES [LARGE_TRIES [LARGE_MB]]]
set -u
vesko=$(realpath "$1")
small_tries=${2:-300}
large_tries=${3:-3}
large_mb=${4:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    [ "$failures" -lt 20 ] && echo "FAIL: $*"
    failures=$((failures + 1))
}

# make_file NAME VALUE LINES LINE_BYTES: a scene whose values depend on VALUE,
# padded with long comment lines.
make_file() {
    local name=$1 value=$2 lines=$3 bytes=$4
    {
        printf '#declare R=%s\r\n#declare D=0 //[2*R + PI]\r\n' "$value"
        local pad
        pad=$(head -c "$bytes" /dev/zero | tr '\0' "$(printf '%s' "$value" | head -c 1)")
        for ((i = 0; i < lines; i++)); do printf '// %s\r\n' "$pad"; done
    } >"$name"
}

# The expected result of each file, from a run of its own elsewhere.
expected_of() {
    mkdir -p "$work/solo"
    cp "$1" "$work/solo/x.inc"
    (cd "$work/solo" && "$vesko" x.inc >/dev/null) || fail "solo run on $1"
    mv "$work/solo/x.inc" "$1.expected"
}

# check NAME STATUS OUTPUT: rewritten with 0, or untouched with 1 and a message.
check() {
    local name=$1 status=$2 output=$3
    if [ "$status" -eq 0 ]; then
        cmp -s "$name" "$name.expected" || fail "$name: status 0 but not its own result"
    elif [ "$status" -eq 1 ]; then
        cmp -s "$name" "$name.original" || fail "$name: status 1 but changed"
        grep -q '^Erreur: ' <<<"$output" || fail "$name: status 1 without a message"
    else
        fail "$name: status $status"
    fi
}

# leftovers: anything in the directory besides the scenes and their copies.
leftovers() {
    find "$1" -mindepth 1 -maxdepth 1 ! -name '*.inc' ! -name '*.original' ! -name '*.expected' | head -3
}

# scenes DIR LINES BYTES NAME VALUE...: a fresh DIR with the scenes, their
# originals and their expected results.
scenes() {
    local dir=$1 lines=$2 bytes=$3
    shift 3
    rm -rf "$dir"
    mkdir -p "$dir"
    while [ $# -gt 0 ]; do
        make_file "$dir/$1.inc" "$2" "$lines" "$bytes"
        cp "$dir/$1.inc" "$dir/$1.inc.original"
        expected_of "$dir/$1.inc"
        shift 2
    done
}

pair() {
    local tries=$1 lines=$2 bytes=$3
    local dir=$work/pair
    scenes "$dir" "$lines" "$bytes" a 2 b 7
    local ok=0
    for ((t = 0; t < tries; t++)); do
        cp "$dir/a.inc.original" "$dir/a.inc"
        cp "$dir/b.inc.original" "$dir/b.inc"
        (cd "$dir" && "$vesko" a.inc >"$work/out.a" 2>&1; echo $? >"$work/status.a") &
        (cd "$dir" && "$vesko" b.inc >"$work/out.b" 2>&1; echo $? >"$work/status.b") &
        wait
        local before=$failures
        check "$dir/a.inc" "$(cat "$work/status.a")" "$(cat "$work/out.a")"
        check "$dir/b.inc" "$(cat "$work/status.b")" "$(cat "$work/out.b")"
        [ -z "$(leftovers "$dir")" ] || fail "left behind: $(leftovers "$dir")"
        [ "$failures" -eq "$before" ] && ok=$((ok + 1))
    done
    echo "two runs at once, $tries tries on $((lines * (bytes + 5) / 1024)) KiB files: $ok correct"
}

stopped() {
    local tries=$1 lines=$2 bytes=$3
    local dir=$work/stopped
    scenes "$dir" "$lines" "$bytes" s 3
    local killed=0
    for ((t = 0; t < tries; t++)); do
        local signal=TERM
        [ $((t % 2)) -eq 1 ] && signal=HUP
        cp "$dir/s.inc.original" "$dir/s.inc"
        (cd "$dir" && exec "$vesko" s.inc >/dev/null 2>&1) &
        local pid=$!
        sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
        kill -"$signal" "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        local status=$?
        if [ "$status" -gt 128 ]; then
            killed=$((killed + 1))
            [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal ended vesko with $status"
            cmp -s "$dir/s.inc" "$dir/s.inc.original" || cmp -s "$dir/s.inc" "$dir/s.inc.expected" ||
                fail "SIG$signal left a mixed file"
        else
            check "$dir/s.inc" "$status" ""
        fi
        [ -z "$(leftovers "$dir")" ] || fail "SIG$signal left behind: $(leftovers "$dir")"
    done
    echo "runs stopped by SIGTERM or SIGHUP: $killed of $tries stopped, nothing left behind"
}

pair "$small_tries" 40 60
[ "$large_tries" -gt 0 ] && pair "$large_tries" 400 $((large_mb * 1024 * 1024 / 400))
[ "$large_tries" -gt 0 ] && stopped $((large_tries * 4)) 400 $((large_mb * 1024 * 1024 / 400))

[ "$failures" -eq 0 ] && echo "all runs correct"
[ "$failures" -eq 0 ]
