#!/usr/bin/env bash
# The console game in a real 80x25 terminal (tmux): the first screen, moving
# the cursor, playing, taking back, saving and loading, a missing file, two
# computers playing to the end message, "F", Ctrl-C, SIGTERM and a terminal
# that is too small. Every way out must leave the terminal as it was.
# Usage: e2e_console.sh PATH/TO/coinboard
set -u
export LC_ALL=C.UTF-8  # so that the screen's box lines count as one character each
bin=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
sock="coinboard_e2e_$$"
tm() { tmux -L "$sock" "$@"; }
cleanup() { tm kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tm capture-pane -p -t "$1"; }
line() { screen "$1" | sed -n "$2p"; }

# Waits up to $3 seconds until the screen of session $1 matches the pattern $2.
wait_for() {
    local end=$((SECONDS + ${3:-10}))
    while ((SECONDS < end)); do
        screen "$1" | grep -q -- "$2" && return 0
        sleep 0.2
    done
    fail "no '$2' on the screen of $1"
    screen "$1"
    return 1
}

# Waits until the program in session $1 has ended and written its status.
wait_exit() {
    local end=$((SECONDS + ${2:-10}))
    while ((SECONDS < end)); do
        [ -s "$work/$1.status" ] && return 0
        sleep 0.2
    done
    fail "$1 did not end"
    return 1
}

# The terminal after the program: line discipline back to cooked mode with
# echo, the normal screen, a visible cursor.
check_restored() {
    grep -qw icanon "$work/$1.stty" && grep -qw echo "$work/$1.stty" || fail "$1: terminal modes not restored"
    [ "$(tm display -p -t "$1" '#{alternate_on}#{cursor_flag}')" = "01" ] || fail "$1: screen or cursor not restored"
}

# The shell ignores Ctrl-C so that it outlives the game and records how it ended.
start() {  # session width height
    tm new-session -d -s "$1" -x "${2:-80}" -y "${3:-25}" \
        "trap '' INT; cd '$work' && '$bin' --seed 42; echo \$? > '$work/$1.status'; stty -a > '$work/$1.stty'; sleep 60"
}

keys() { tm send-keys -t "$1" "${@:2}"; }
type_line() { tm send-keys -t "$1" -l "$2"; tm send-keys -t "$1" Enter; }

# The cell text of square (col, row): columns 6*col to 6*col+2 of line 2*row+1.
label() {
    local text
    text=$(line "$1" $((2 * $3 + 1)))
    echo "${text:$((6 * $2 - 1)):3}"
}
board() { screen "$1" | sed -n 2,20p; }

# --- A game against the computer -------------------------------------------
start g
wait_for g "(F)in" || exit 1
[ "$(line g 1)" = "      A     B     C     D     E     F     G     H     I" ] || fail "column letters: $(line g 1)"
[ "$(label g 5 5)" = "███" ] || fail "the cursor is not on the empty centre"
line g 2 | grep -q "JOUEUR     ORDI" || fail "panel titles: $(line g 2)"
first_e4=$(label g 5 4)

# Up moves the cursor onto E4, Enter takes its coin, the computer replies.
keys g Up
sleep 0.3
tm capture-pane -p -e -t g | sed -n 9p | grep -q $'\e\\[5m' || fail "the cursor does not blink on E4"
keys g Enter
wait_for g "Noeuds" 20
end=$((SECONDS + 30))
until line g 13 | grep -q '[1-9]' || ((SECONDS > end)); do sleep 0.2; done
[ "$(label g 5 4)" = "   " ] || [ "$(label g 5 4)" = "███" ] || fail "E4 still holds a coin after the move"
line g 4 | grep -q "0.0 .*0.0" && fail "no score after two moves: $(line g 4)"

# "R" takes back the computer's reply and the human's move.
keys g r
sleep 0.5
[ "$(label g 5 4)" = "$first_e4" ] || fail "take back did not give E4 back"
[ "$(label g 5 5)" = "███" ] || fail "take back did not put the cursor on the centre"
line g 4 | grep -q "   0.0       0.0" || fail "take back did not reset the scores: $(line g 4)"

# Play again and save: 111 cells, the move count 2, E4 (55), the reply.
keys g Up Enter
end=$((SECONDS + 30))
until [ "$(label g 5 4)" = "   " ] && line g 2 | grep -q "JOUEUR" && line g 13 | grep -q '[1-9]' || ((SECONDS > end)); do sleep 0.2; done
sleep 0.5
saved_board=$(board g)
keys g s
wait_for g "Nom du fichier (8 caract"
type_line g partie
sleep 0.5
if [ -f "$work/partie.PRT" ]; then
    bytes=($(od -An -v -tu1 "$work/partie.PRT"))
    [ ${#bytes[@]} -eq 114 ] || fail "partie.PRT has ${#bytes[@]} bytes, not 114"
    [ "${bytes[0]}" = 9 ] && [ "${bytes[55]}" = 8 ] && [ "${bytes[110]}" = 9 ] || fail "board bytes: ${bytes[*]:0:12}..."
    [ "${bytes[111]}" = 2 ] || fail "move count byte is ${bytes[111]}"
    [ "${bytes[112]}" = 55 ] || fail "first move byte is ${bytes[112]}, not 55 (E4)"
    case $((bytes[113] - 55)) in -11 | -10 | -9 | -1 | 1 | 9 | 10 | 11) ;; *) fail "reply ${bytes[113]} is not next to E4" ;; esac
else
    fail "no partie.PRT"
fi
[ -z "$(line g 22 | tr -d ' ')" ] || fail "line 22 not blanked after saving: $(line g 22)"

# Back to the start, then "C" loads the saved game: the same board again.
keys g r
sleep 0.5
keys g c
wait_for g "Nom du fichier"
type_line g partie
sleep 0.5
[ "$(board g)" = "$saved_board" ] || { fail "the loaded board differs from the saved one"; board g; }

# A missing file: the error line waits for a key, then the game goes on.
keys g c
wait_for g "Nom du fichier"
type_line g absent
wait_for g "Erreur 2 : fichier introuvable  < Appuyez sur une touche... >"
keys g x
sleep 0.3
[ -z "$(line g 22 | tr -d ' ')" ] || fail "the error line was not blanked: $(line g 22)"
[ "$(board g)" = "$saved_board" ] || fail "the game changed after a failed load"

# Options: both sides computers at depth 1, so a whole game plays itself.
keys g o
wait_for g "Joueur 1: (H)umain ou (O)rdinateur ?"
keys g o a
wait_for g "Profondeur:"
type_line g 1
wait_for g "Joueur 2: (H)umain ou (O)rdinateur ?"
keys g o m
wait_for g "Profondeur:"
type_line g 1
wait_for g "J'ai .*< Appuyez sur une touche... >" 30
line g 2 | grep -q " ORDI      ORDI" || fail "both panels should say ORDI: $(line g 2)"
echo "--- the end of a game between two computers ---"
screen g
keys g f
wait_exit g && { [ "$(cat "$work/g.status")" = 0 ] || fail "F ended with status $(cat "$work/g.status")"; }
check_restored g

# --- Ctrl-C and SIGTERM during the game ------------------------------------
start c
wait_for c "(F)in" && keys c C-c
wait_exit c && { [ "$(cat "$work/c.status")" = 130 ] || fail "Ctrl-C status $(cat "$work/c.status")"; }
check_restored c

start t
if wait_for t "(F)in"; then
    shell=$(tm display -p -t t '#{pane_pid}')
    game=$(pgrep -P "$shell" -x coinboard)
    [ -n "$game" ] && kill -TERM "$game"
fi
wait_exit t && { [ "$(cat "$work/t.status")" = 143 ] || fail "SIGTERM status $(cat "$work/t.status")"; }
check_restored t

# --- A terminal that is too small, then made big enough: 80x24 will do ---
start s 60 20
wait_for s "trop petite : il faut 80 x 24, elle fait 60 x 20"
keys s x  # a key typed at the warning is dropped
tm resize-window -t s -x 80 -y 24
wait_for s "(F)in"
keys s f
wait_exit s && { [ "$(cat "$work/s.status")" = 0 ] || fail "status $(cat "$work/s.status") after the resize"; }
check_restored s

# ... and "q" leaves from the warning.
start q 79 30
wait_for q "trop petite : il faut 80 x 24, elle fait 79 x 30"
keys q q
wait_exit q && { [ "$(cat "$work/q.status")" = 0 ] || fail "q at the warning: status $(cat "$work/q.status")"; }
check_restored q

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "all console end-to-end checks passed"
