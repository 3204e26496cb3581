#!/usr/bin/env bash
# Signals that end vesko halfway through a file: each leaves the file as it
# was and no working file, and still ends vesko as it would have without us
# (killed by that signal). vesko is held in mid-run by a screen that is not
# read: a file of failing expressions fills the pipe while the working file
# is open.
# Usage: signals.sh PATH/TO/vesko
set -u
set -m  # jobs of their own, with SIGINT and SIGQUIT not ignored
vesko=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
leftovers() { find . -maxdepth 1 -name '.q.inc.vesko-*' | tr '\n' ' '; }

for ((i = 0; i < 20000; i++)); do echo "#declare X$i = 0; //[SQRT(0-$i)]"; done > original.inc

# A reader that stops at once: the next screen line raises SIGPIPE.
cp original.inc q.inc
"$vesko" --pov37 q.inc | head -c1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq $((128 + $(kill -l PIPE))) ] || fail "PIPE: status $status"
cmp -s q.inc original.inc || fail "PIPE: q.inc changed"
[ -z "$(leftovers)" ] || fail "PIPE left $(leftovers)"

# A signal from outside while the screen is full.
for signal in HUP INT QUIT ALRM TERM USR1 USR2 XCPU VTALRM PROF ABRT; do
    cp original.inc q.inc
    rm -f screen && mkfifo screen
    sleep 60 <screen &  # holds the screen open without reading it
    holder=$!
    "$vesko" --pov37 q.inc >screen 2>/dev/null &
    pid=$!
    for ((t = 0; t < 100; t++)); do
        [ -n "$(leftovers)" ] && grep -q pipe_write "/proc/$pid/wchan" 2>/dev/null && break
        sleep 0.1
    done
    [ -n "$(leftovers)" ] || fail "$signal: no working file while vesko runs"
    kill -"$signal" "$pid"
    wait "$pid" 2>/dev/null
    status=$?
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "$signal: status $status"
    cmp -s q.inc original.inc || fail "$signal: q.inc changed"
    [ -z "$(leftovers)" ] || fail "$signal left $(leftovers)"
done

[ "$failures" -eq 0 ] && echo "every signal cleaned up"
exit "$failures"
