#!/usr/bin/env bash
# Signals during a headless recording: SIGINT and SIGTERM end the run as a
# key would (the clip complete, status 0); the others kill cubex as they
# would have without us, with the older clip kept and no working file left.
# Usage: signals.sh PATH/TO/cubex
set -u
set -m  # jobs of their own, with SIGINT and SIGQUIT not ignored
cubex=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
leftovers() { find . -maxdepth 1 -name '.r.gif.record-*' | tr '\n' ' '; }

# signal  status  what r.gif holds afterwards
while read -r signal status clip; do
    echo old >r.gif
    "$cubex" --headless --record r.gif >out 2>&1 &
    pid=$!
    for ((t = 0; t < 100; t++)); do
        [ -n "$(leftovers)" ] && break
        sleep 0.05
    done
    [ -n "$(leftovers)" ] || fail "$signal: no working file while cubex records"
    sleep 0.3
    kill -"$signal" "$pid"
    wait "$pid" 2>/dev/null
    got=$?
    [ "$status" = killed ] && status=$((128 + $(kill -l "$signal")))
    [ "$got" -eq "$status" ] || fail "$signal: status $got, expected $status: $(cat out)"
    case $clip in
        old) [ "$(cat r.gif)" = old ] || fail "$signal: the older clip is gone" ;;
        new) head -c6 r.gif | grep -q GIF89a || fail "$signal: no complete clip" ;;
    esac
    [ -z "$(leftovers)" ] || fail "$signal left $(leftovers)"
done <<'TABLE'
QUIT killed old
PIPE killed old
HUP killed old
USR1 killed old
INT 0 new
TERM 0 new
TABLE

[ "$failures" -eq 0 ] && echo "every signal took its course"
exit "$failures"
