#!/usr/bin/env bash
# window_test.sh [--stdout TEXT] [--screenshot FILE.png] [--wait SECONDS] PROGRAM [ARGS...]
#
# Starts PROGRAM with ARGS in a window on an X server of its own (Xvfb), waits
# for its window (named after the program), presses Shift alone and checks
# that the program keeps running, then presses a key and checks that it ends
# by itself with exit status 0. --stdout checks that its standard output
# holds TEXT; --screenshot saves the screen (while the program runs) as a
# PNG; --wait lets it run that long before the keys. Exits 77 (a skipped
# test) when Xvfb or xdotool is missing.
set -uo pipefail

fail() { echo "window_test: $*" >&2; exit 1; }

if [ -z "${WINDOW_TEST_INNER:-}" ]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "window_test: $tool is not installed" >&2; exit 77; }
    done
    # Each run starts its search for a free server number elsewhere, so that
    # tests started together do not race for the same one.
    WINDOW_TEST_INNER=1 exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

expect_stdout=
screenshot=
wait_seconds=0.5
while [ $# -gt 0 ]; do
    case "$1" in
        --stdout) expect_stdout=$2; shift 2 ;;
        --screenshot) screenshot=$2; shift 2 ;;
        --wait) wait_seconds=$2; shift 2 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || fail "usage: window_test.sh [--stdout TEXT] [--screenshot FILE.png] [--wait SECONDS] PROGRAM [ARGS...]"
program=$1
shift
name=$(basename "$program")

output=$(mktemp)
trap 'rm -f "$output"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT
"$program" "$@" >"$output" 2>&1 &
pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
[ -n "$window" ] || { cat "$output" >&2; fail "no window named $name appeared"; }
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep "$wait_seconds"

xdotool key --clearmodifiers Shift_L
sleep 0.5
kill -0 "$pid" 2>/dev/null || { cat "$output" >&2; fail "$name ended on Shift alone"; }

if [ -n "$screenshot" ]; then
    if command -v import >/dev/null; then
        import -window root "$screenshot" || fail "cannot take the screenshot"
    else
        echo "window_test: no screenshot: ImageMagick's import is not installed" >&2
    fi
fi

xdotool key space
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "$name still runs 10 s after the key"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || { cat "$output" >&2; fail "$name ended with status $status"; }
if [ -n "$expect_stdout" ] && ! grep -qF -- "$expect_stdout" "$output"; then
    cat "$output" >&2
    fail "the output of $name lacks: $expect_stdout"
fi
echo "window_test: $name ran in a window, ignored Shift and ended on a key with status 0"
