#!/usr/bin/env bash
# window_test.sh [--stdout TEXT] [--screenshot FILE.png] [--wait SECONDS]
#                [--sometimes-shows R,G,B | --mostly-shows R,G,B] PROGRAM [ARGS...]
#
# Starts PROGRAM with ARGS in a window on an X server of its own (Xvfb), waits
# for its window (named after the program), presses Shift alone and checks
# that the program keeps running, then presses a key and checks that it ends
# by itself with exit status 0. --stdout checks that its standard output
# holds TEXT; --screenshot saves the screen (while the program runs) as a
# PNG; --wait lets it run that long before the keys. --sometimes-shows and
# --mostly-shows take 20 screenshots while the program runs and check that
# the colour R,G,B (0 to 255 each) is on the screen in at least one of them,
# or in at least 15 (a frame that a loaded machine delays may be missing). Exits 77 (a skipped test) when Xvfb or xdotool is
# missing, or xwd or netpbm when a colour is to be checked.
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
colour=
colour_in=
while [ $# -gt 0 ]; do
    case "$1" in
        --stdout) expect_stdout=$2; shift 2 ;;
        --screenshot) screenshot=$2; shift 2 ;;
        --wait) wait_seconds=$2; shift 2 ;;
        --sometimes-shows) colour=$2; colour_in=some; shift 2 ;;
        --mostly-shows) colour=$2; colour_in=most; shift 2 ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || fail "usage: window_test.sh [--stdout TEXT] [--screenshot FILE.png] [--wait SECONDS] [--sometimes-shows R,G,B | --mostly-shows R,G,B] PROGRAM [ARGS...]"
if [ -n "$colour" ]; then
    [[ $colour =~ ^[0-9]+,[0-9]+,[0-9]+$ ]] || fail "a colour is R,G,B: $colour"
    for tool in xwd xwdtopnm pnmdepth ppmhist; do
        command -v "$tool" >/dev/null || { echo "window_test: $tool is not installed" >&2; exit 77; }
    done
fi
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

# Whether the screen holds the colour: the X server's screenshot at 8 bits a
# channel, as the lines "R G B luminance count" of its histogram.
screen_shows() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmdepth 255 2>/dev/null | ppmhist -noheader |
        awk -v c="$colour" 'BEGIN { split(c, v, ",") } $1 == v[1] && $2 == v[2] && $3 == v[3] { found = 1 } END { exit !found }'
}
if [ -n "$colour" ]; then
    shots=20
    seen=0
    for _ in $(seq "$shots"); do
        screen_shows && seen=$((seen + 1))
    done
    if [ "$colour_in" = most ] && [ "$seen" -lt 15 ]; then
        fail "the colour $colour was on the screen in only $seen of $shots screenshots"
    fi
    [ "$seen" -gt 0 ] || fail "the colour $colour was in none of $shots screenshots"
    echo "window_test: the colour $colour was on the screen in $seen of $shots screenshots"
fi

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
