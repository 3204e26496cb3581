#!/usr/bin/env bash
# The terminal console in a real terminal (tmux): the keys of the DOS
# keyboard, the typed line, the glyphs and colours, on a 16-colour and on an
# 8-colour terminal.
# Usage: console_e2e.sh PATH/TO/console_keys
set -u
export LC_ALL=C.UTF-8
bin=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

sock="console_e2e_$$"
tm() { tmux -L "$sock" "$@"; }
trap 'tm kill-server 2>/dev/null' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
line() { tm capture-pane -p -t "$1" | sed -n "$2p"; }

wait_for() {
    local end=$((SECONDS + 10))
    while ((SECONDS < end)); do
        tm capture-pane -p -t "$1" | grep -q -- "$2" && return 0
        sleep 0.1
    done
    fail "no '$2' on the screen of $1"
    tm capture-pane -p -t "$1"
    return 1
}

run() {  # session TERM
    tm new-session -d -s "$1" -x 80 -y 25 "TERM=$2 '$bin'; echo status \$?; sleep 30"
    wait_for "$1" "0123456789ABCDEF" || return
    [ "$(line "$1" 1)" = "0123456789ABCDEF ┼─│█éè" ] || fail "$2: glyphs: $(line "$1" 1)"

    # Arrows, Home, End, PgUp, PgDn, Insert, Delete, F1, F10, F12, Enter,
    # Backspace, a typed é and a keypad digit.
    local k
    for k in Up Down Left Right Home End PPage NPage IC DC F1 F10 F12 Enter BSpace; do
        tm send-keys -t "$1" "$k"
        sleep 0.05
    done
    tm send-keys -t "$1" -l "é7"
    sleep 0.1
    tm send-keys -t "$1" KP8
    sleep 0.1
    tm send-keys -t "$1" q
    local want="0 72 0 80 0 75 0 77 0 71 0 79 0 73 0 81 0 82 0 83 0 59 0 68 0 134 13 8 130 55 56"
    wait_for "$1" "^>" || return
    [ "$(line "$1" 3 | sed 's/ *$//')" = "$want" ] || fail "$2: keys: $(line "$1" 3)"

    tm send-keys -t "$1" -l "abcx"
    tm send-keys -t "$1" BSpace Left
    tm send-keys -t "$1" -l "dé"
    tm send-keys -t "$1" Enter
    wait_for "$1" "fin" || return
    [ "$(line "$1" 6)" = "61 62 63 64 82 fin" ] || fail "$2: typed line: $(line "$1" 6)"
    [ "$(line "$1" 5 | sed 's/ *$//')" = "> abcdé" ] || fail "$2: echo: $(line "$1" 5)"
    tm capture-pane -p -e -t "$1" | sed -n 1p >"/tmp/console_e2e_$$_$1"
}

run full tmux-256color
# 16 colours: bright colours are the terminal's bright ones; yellow blinks.
grep -q $'\e\\[93m' "/tmp/console_e2e_$$_full" || fail "no bright yellow on a 16-colour terminal"
grep -q $'\e\\[5' "/tmp/console_e2e_$$_full" || fail "no blink"
run eight screen
# 8 colours: bright colours are drawn bold.
grep -q $'\e\\[1m' "/tmp/console_e2e_$$_eight" || fail "no bold for bright colours on an 8-colour terminal"
grep -q $'\e\\[9[0-7]m' "/tmp/console_e2e_$$_eight" && fail "bright colour codes sent to an 8-colour terminal"
rm -f "/tmp/console_e2e_$$_full" "/tmp/console_e2e_$$_eight"

tm send-keys -t full x
tm send-keys -t eight x
wait_for full "status 0"
wait_for eight "status 0"

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "all terminal console checks passed"
