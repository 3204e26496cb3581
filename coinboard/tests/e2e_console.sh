#!/usr/bin/env bash
# The console game in a real 80x24 terminal (tmux): the first screen, moving
# the cursor, playing, taking back, saving and loading, a missing file, two
# computers playing to the end message, "F", Ctrl-C, SIGTERM and a terminal
# that is too small; the keypad and unknown sequences under each common TERM,
# a whole game played with hints, the stop key, the hint against --analyse,
# the mouse, Esc in the dialogues, Ctrl-L and a resize, a terminal that
# cannot place its cursor. Every way out must leave the terminal as it was.
# Usage: e2e_console.sh PATH/TO/coinboard
set -u
export LC_ALL=C.UTF-8  # so that the screen's box lines count as one character each
bin=$(realpath "$1")
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d)
# Finished games are recorded in the test's own folder, never in the home
# directory of whoever runs the tests.
export XDG_DATA_HOME="$work/data"
export HOME="$work/home"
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

# Waits until the program in session $1 has ended and the shell has written
# its status and then the terminal's modes.
wait_exit() {
    local end=$((SECONDS + ${2:-10}))
    while ((SECONDS < end)); do
        [ -s "$work/$1.status" ] && [ -s "$work/$1.stty" ] && return 0
        sleep 0.2
    done
    fail "$1 did not end"
    return 1
}

# The terminal after the program: line discipline back to cooked mode with
# echo, the normal screen, a visible cursor, no mouse reports, the keypad
# and the cursor keys in their normal modes.
check_restored() {
    grep -qw icanon "$work/$1.stty" && grep -qw echo "$work/$1.stty" || fail "$1: terminal modes not restored"
    [ "$(tm display -p -t "$1" '#{alternate_on}#{cursor_flag}')" = "01" ] || fail "$1: screen or cursor not restored"
    [ "$(tm display -p -t "$1" '#{mouse_any_flag}#{keypad_flag}#{keypad_cursor_flag}')" = "000" ] ||
        fail "$1: mouse or keypad mode left on"
}

# The shell ignores Ctrl-C so that it outlives the game and records how it
# ended; the game gets the signal's default back, since an ignored signal
# stays ignored.
# The record of results goes to $XDG_DATA_HOME as the caller has it.
start() {  # session width height [TERM [options...]]
    tm new-session -d -s "$1" -x "${2:-80}" -y "${3:-24}" \
        "trap '' INT; cd '$work' && XDG_DATA_HOME='$XDG_DATA_HOME' TERM=${4:-tmux-256color} env --default-signal=INT '$bin' --seed 42 ${*:5}; echo \$? > '$work/$1.status'; stty -a > '$work/$1.stty'; sleep 60"
}

keys() { tm send-keys -t "$1" "${@:2}"; }
type_line() { tm send-keys -t "$1" -l "$2"; tm send-keys -t "$1" Enter; }
# The options' last question, who gives the hint: a (the side's algorithm) or x (Expert).
hint_by() { wait_for "$1" "Conseil par : (A)lgorithme du joueur / (X) Expert"; keys "$1" "$2"; }

# Sets both sides of session $1 to the computer at depth 1 without a time
# limit (AlphaBeta, then Minimax): a whole game in a moment. The Options
# ask who gives the hint last.
quick_computers() {
    keys "$1" o o a
    wait_for "$1" "Profondeur:"
    type_line "$1" 1
    wait_for "$1" "Temps (s):"
    type_line "$1" 0
    keys "$1" o m
    wait_for "$1" "Profondeur:"
    type_line "$1" 1
    wait_for "$1" "Temps (s):"
    type_line "$1" 0
}

# The cell text of square (col, row): columns 6*col to 6*col+2 of line 2*row+1.
label() {
    local text
    text=$(line "$1" $((2 * $3 + 1)))
    echo "${text:$((6 * $2 - 1)):3}"
}
board() { screen "$1" | sed -n 2,20p; }
# Bytes in hexadecimal, as a terminal would send them.
bytes() { tm send-keys -t "$1" -H "${@:2}"; }

# The square under the blinking cursor, as "col row", from the cell where
# the blink starts.
cursor_square() {
    tm capture-pane -p -e -t "$1" | perl -CS -ne '
        if (/\e\[(?:[0-9;]*;)?5(?:;[0-9;]*)?m/) {
            (my $before = $`) =~ s/\e\[[0-9;]*m//g;
            my $x = length($before) + 1;
            print int($x / 6), " ", ($. - 1) / 2, "\n";
            exit;
        }'
}
# Waits until the cursor stands on "col row".
wait_cursor() {
    local end=$((SECONDS + ${3:-5}))
    while ((SECONDS < end)); do
        [ "$(cursor_square "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    fail "$1: the cursor is on $(cursor_square "$1"), not $2"
    return 1
}
# The number of squares without a coin (the cursor's blocks count as one).
empty_squares() {
    local n=0 row col l
    for row in 1 2 3 4 5 6 7 8 9; do
        for col in 1 2 3 4 5 6 7 8 9; do
            l=$(label "$1" $col $row)
            [ "$l" = "   " ] || [ "$l" = "███" ] || [ "$l" = "▒▒▒" ] && n=$((n + 1))
        done
    done
    echo $n
}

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
line g 22 | grep -q "^         Partie sauvée : partie.PRT *$" || fail "no save confirmation: $(line g 22)"

# Back to the start, then "C" loads the saved game: the same board again.
# The moves taken back are asked about first.
keys g r
sleep 0.5
keys g c
wait_for g "Abandonner la partie en cours ? (O/N)"
keys g o
wait_for g "Nom du fichier"
type_line g partie
wait_for g "^         Partie chargée : partie.PRT *$"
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
wait_for g "Temps (s):"
type_line g 0
wait_for g "Joueur 2: (H)umain ou (O)rdinateur ?"
keys g o m
wait_for g "Profondeur:"
type_line g 1
wait_for g "Temps (s):"
type_line g 0
hint_by g a
wait_for g "J'ai .*< Appuyez sur une touche... >" 30
line g 2 | grep -q "ORDI 1    ORDI 2" || fail "the panels should say ORDI 1 and ORDI 2: $(line g 2)"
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

# --- Each common TERM: the keypad moves, unknown sequences do nothing -----
for term in xterm xterm-256color tmux-256color linux vt100; do
    k=k_$term
    start "$k" 80 24 "$term"
    wait_for "$k" "(F)in" || continue
    wait_cursor "$k" "5 5"
    keys "$k" KP8
    wait_cursor "$k" "5 4"
    keys "$k" KP3
    wait_cursor "$k" "6 5"
    before=$(screen "$k")
    # ESC [ 99 ~, ESC [ 1 ; 9 Z, ESC O z, and Home, which does nothing.
    bytes "$k" 1b 5b 39 39 7e 1b 5b 31 3b 39 5a 1b 4f 7a
    keys "$k" Home
    sleep 0.3
    [ "$(screen "$k")" = "$before" ] || fail "$term: an unknown sequence changed the screen"
    wait_cursor "$k" "6 5"
    # ESC [ F is End, which opens the options; Esc leaves them.
    bytes "$k" 1b 5b 46
    wait_for "$k" "Joueur 1: (H)umain ou (O)rdinateur ?"
    keys "$k" Escape
    sleep 0.3
    [ "$(screen "$k")" = "$before" ] || fail "$term: Esc did not leave the options as they were"
    keys "$k" f
    wait_exit "$k" && { [ "$(cat "$work/$k.status")" = 0 ] || fail "$term: status $(cat "$work/$k.status")"; }
    check_restored "$k"
done

# --- A whole game in 80x24, each move the hint's -------------------------
# Side 1's hint and side 2 both search AlphaBeta at depth 2; line 25 is
# never needed.
start w 80 24
wait_for w "(F)in"
keys w o o a
wait_for w "Profondeur:"
type_line w 2
wait_for w "Temps (s):"
type_line w 0
wait_for w "Joueur 2"
keys w h
hint_by w a
keys w o h
wait_for w "Joueur 2"
keys w o a
wait_for w "Profondeur:"
type_line w 2
wait_for w "Temps (s):"
type_line w 0
hint_by w a
sleep 0.3
# Waits until the screen holds still with no hint shown: the game then
# waits for a key, at the human's turn or at the end message.
settle() {
    local end=$((SECONDS + 5)) a b
    a=$(screen "$1")
    while ((SECONDS < end)); do
        sleep 0.1
        b=$(screen "$1")
        [ "$a" = "$b" ] && ! echo "$b" | grep -q "Conseil" && return 0
        a=$b
    done
}
moves=0
while ((moves < 45)) && ! line w 22 | grep -q "J'ai"; do
    keys w '?'
    wait_for w "Conseil : " 5 || break
    keys w Enter
    moves=$((moves + 1))
    settle w
done
wait_for w "J'ai .*< Appuyez sur une touche... >" 10
echo "--- the end of a game played with hints in 80x24 ($moves moves) ---"
screen w
keys w f
wait_exit w && { [ "$(cat "$work/w.status")" = 0 ] || fail "whole game: status $(cat "$work/w.status")"; }
check_restored w

# --- The hint names the square that --analyse gives ----------------------
start h
wait_for h "(F)in"
keys h KP8 Enter
wait_for h "Noeuds" 30
end=$((SECONDS + 30))
until line h 13 | grep -q '[1-9]' || ((SECONDS > end)); do sleep 0.2; done
keys h s
wait_for h "Nom du fichier"
type_line h indice
sleep 0.3
keys h '?'
if wait_for h "Conseil : [A-I][1-9]" 30; then
    hinted=$(line h 22 | sed 's/.*Conseil : \([A-I][1-9]\).*/\1/')
    analysed=$("$bin" --analyse "$work/indice.PRT" --algorithm A --depth 10 | sed 's/.*"square":"\([A-I][1-9]\)".*/\1/')
    [ "$hinted" = "$analysed" ] || fail "the hint says $hinted, --analyse $analysed"
    col=$(($(printf '%d' "'${analysed:0:1}") - 64))
    wait_cursor h "$col ${analysed:1:1}"
fi
keys h x
sleep 0.3
[ -z "$(line h 22 | tr -d ' ')" ] || fail "the hint stayed after a key: $(line h 22)"
keys h f
wait_exit h

# --- The hint by Expert, chosen in the options ------------------------------
# Both sides human, no time limit: Expert searches its 1 s (AlphaBeta at 10,
# the side's own, answers at once), then names a square next to the marker
# and puts the cursor on it.
start hx
wait_for hx "(F)in"
keys hx o h h
hint_by hx x
sleep 0.3
[ -z "$(line hx 22 | tr -d ' ')" ] || fail "the options left line 22 as $(line hx 22)"
keys hx '?'
asked=$(date +%s%N)
if wait_for hx "^         Conseil : [A-I][1-9]  (Eval [^)]*) *$" 10; then
    ms=$((($(date +%s%N) - asked) / 1000000))
    ((ms >= 500 && ms < 4000)) || fail "the hint by Expert took ${ms} ms, not its second"
    hinted=$(line hx 22 | sed 's/.*Conseil : \([A-I][1-9]\).*/\1/')
    col=$(($(printf '%d' "'${hinted:0:1}") - 64))
    row=${hinted:1:1}
    ((col >= 4 && col <= 6 && row >= 4 && row <= 6)) || fail "the hint by Expert names $hinted, no neighbour of E5"
    wait_cursor hx "$col $row"
fi
keys hx f
wait_exit hx

# --- Esc stops a deep search; the game goes on ----------------------------
# One thread keeps the search long enough to be stopped on any machine.
start z 80 24 tmux-256color --threads 1
wait_for z "(F)in"
keys z o h o m
wait_for z "Profondeur:"
type_line z 13
wait_for z "Temps (s):"
type_line z 0
hint_by z a
keys z KP8 Enter
wait_for z "Je réfléchis... [0-9]*,[0-9] s  < Échap : jouer tout de suite >" 5
sleep 1
keys z Escape
wait_for z "JOUEUR" 3
wait_for z "^         ORDI prend [A-I][1-9] : ... *$" 3 || fail "the thinking line stayed after the stop"
line z 13 | grep -q '[1-9]' || fail "no node count after the stop: $(line z 13)"
[ "$(empty_squares z)" = 3 ] || fail "after the stop $(empty_squares z) squares are empty, not 3"
# The game stays usable: "R" takes both moves back.
keys z r
sleep 0.3
[ "$(empty_squares z)" = 1 ] || fail "take back after the stop left $(empty_squares z) empty squares"
wait_cursor z "5 5"
keys z f
wait_exit z && { [ "$(cat "$work/z.status")" = 0 ] || fail "after the stop: status $(cat "$work/z.status")"; }
check_restored z

# --- Ctrl-Z and fg in a shell with job control ----------------------------
# Stopped, the game leaves the shell a plain terminal (cooked modes, the
# normal screen, a cursor, no mouse reports that clicks would type); fg
# brings the modes and the whole screen back. Once on the first screen, once
# while the computer thinks on four threads (then ended by SIGTERM).
modes() { tm display -p -t "$1" '#{alternate_on}#{mouse_any_flag}#{keypad_flag}#{cursor_flag}'; }
for when in first thinking; do
    j=j_$when
    tm new-session -d -s "$j" -x 80 -y 24 "cd '$work' && TERM=tmux-256color PS1='$ ' bash --norc -i"
    sleep 0.3
    type_line "$j" "'$bin' --seed 42 --threads 4; echo \$? > '$work/$j.status'; stty -a > '$work/$j.stty'"
    wait_for "$j" "(F)in" || continue
    if [ "$when" = thinking ]; then
        keys "$j" o h o m
        wait_for "$j" "Profondeur:"
        type_line "$j" 14
        wait_for "$j" "Temps (s):"
        type_line "$j" 0
        hint_by "$j" a
        keys "$j" KP8 Enter
        wait_for "$j" "Je réfléchis" 5
    fi
    before=$(board "$j")
    keys "$j" C-z
    wait_for "$j" "Stopped" 5
    [ "$(modes "$j")" = 0001 ] || fail "$when: after Ctrl-Z the terminal is in modes $(modes "$j"), not 0001"
    type_line "$j" "stty -a > '$work/$j.stopped'"
    sleep 0.3
    grep -qw icanon "$work/$j.stopped" && grep -qw echo "$work/$j.stopped" || fail "$when: the shell got raw modes"
    type_line "$j" fg
    wait_for "$j" "(F)in" 5
    [ "$(modes "$j")" = 1110 ] || fail "$when: after fg the terminal is in modes $(modes "$j"), not 1110"
    [ "$(board "$j")" = "$before" ] || { fail "$when: the board was not drawn again after fg"; screen "$j"; }
    if [ "$when" = first ]; then
        keys "$j" f
    else
        pkill -TERM -P "$(tm display -p -t "$j" '#{pane_pid}')" -x coinboard
    fi
    wait_exit "$j" 15
    check_restored "$j"
done

# --- The mouse: a click brings the cursor, a second one takes the square --
start m
wait_for m "(F)in"
[ "$(tm display -p -t m '#{mouse_sgr_flag}')" = 1 ] || fail "the game did not ask for the mouse"
e4=$(label m 5 4)
bytes m 1b 5b 3c 30 3b 33 30 3b 39 4d 1b 5b 3c 30 3b 33 30 3b 39 6d  # press and release on E4
wait_cursor m "5 4"
bytes m 1b 5b 4d 20 3e 29 1b 5b 4d 23 3e 29  # the short form, also on E4: 30 + 32, 9 + 32
wait_for m "Noeuds" 30
[ "$(label m 5 4)" != "$e4" ] || fail "the second click did not take E4"
keys m f
wait_for m "Abandonner la partie en cours ? (O/N)"
keys m o
wait_exit m
start n 80 24 tmux-256color --no-mouse
wait_for n "(F)in"
[ "$(tm display -p -t n '#{mouse_any_flag}')" = 0 ] || fail "--no-mouse still asked for the mouse"
keys n f
wait_exit n

# --- Esc at the save and load prompts; Ctrl-L and a resize redraw --------
start d
wait_for d "(F)in"
keys d x  # takes "F1 : aide" away
sleep 0.3
first=$(screen d)
keys d s
wait_for d "Nom du fichier"
tm send-keys -t d -l "rien"
keys d Escape
sleep 0.3
[ -e "$work/rien.PRT" ] && fail "Esc at the save prompt wrote a file"
[ "$(screen d)" = "$first" ] || fail "Esc at the save prompt left the screen changed"
keys d c
wait_for d "Nom du fichier"
tm send-keys -t d -l "partie"
keys d Escape
sleep 0.3
[ "$(screen d)" = "$first" ] || fail "Esc at the load prompt changed the game"
printf 'du texte par-dessus' > "$(tm display -p -t d '#{pane_tty}')"
sleep 0.2
keys d C-l
sleep 0.3
[ "$(screen d)" = "$first" ] || fail "Ctrl-L did not repair the screen"
tm resize-window -t d -x 100 -y 30
sleep 0.3
[ "$(screen d | head -24)" = "$first" ] || { fail "the screen was not redrawn after a resize"; screen d; }
keys d f
wait_exit d && { [ "$(cat "$work/d.status")" = 0 ] || fail "status $(cat "$work/d.status")"; }
check_restored d

# --- Esc on every thread: a deep search ends at once, every algorithm ----
# Depth 100 on all the machine's threads: a task that missed the stop
# would search for minutes. "Arrêt..." shows as soon as Esc is taken.
threads=$(nproc)
for algorithm in m a s p i; do
    k=esc_$algorithm
    start "$k" 80 24 tmux-256color --threads "$threads"
    wait_for "$k" "(F)in" || continue
    keys "$k" o h o "$algorithm"
    wait_for "$k" "Profondeur:"
    type_line "$k" 100
    wait_for "$k" "Temps (s):"
    type_line "$k" 0
    hint_by "$k" a
    keys "$k" KP8 Enter
    wait_for "$k" "Je réfléchis... [0-9]*,[0-9] s" 5 || continue
    sleep 2
    keys "$k" Escape
    sent=$(date +%s%N)
    wait_for "$k" "Arrêt\.\.\.\|ORDI prend" 2
    wait_for "$k" "ORDI prend [A-I][1-9] : " 3
    ms=$((($(date +%s%N) - sent) / 1000000))
    # The screen is polled every 0.2 s: a second is a generous bound.
    ((ms < 1000)) || fail "$algorithm on $threads threads: the move came ${ms} ms after Esc"
    [ "$(empty_squares "$k")" = 3 ] || fail "$algorithm: after Esc $(empty_squares "$k") squares are empty, not 3"
    keys "$k" f
    wait_for "$k" "Abandonner la partie en cours ? (O/N)"
    keys "$k" o
    wait_exit "$k"
    check_restored "$k"
done

# --- The end of a game between computers: R, S, O and F on its board -----
# key, what line 22 shows after it
while read -r key expect; do
    k=end_$key
    start "$k"
    wait_for "$k" "F1 : aide" || continue
    quick_computers "$k"
    hint_by "$k" a
    wait_for "$k" "J'ai .*< Appuyez sur une touche... >" 30 || continue
    finished=$(board "$k")
    case $key in
        r) keys "$k" r  # taken back, played again by the computers: the same end
           wait_for "$k" "J'ai .*< Appuyez" 10
           [ "$(board "$k")" = "$finished" ] || fail "R at the end: the computers did not end the same way" ;;
        s) keys "$k" s
           wait_for "$k" "$expect"
           type_line "$k" fini
           wait_for "$k" "Partie sauvée : fini.PRT  < Appuyez sur une touche... >" 5
           keys "$k" x  # the note's key; the end message comes back
           wait_for "$k" "J'ai .*< Appuyez" 5
           [ -f "$work/fini.PRT" ] || fail "S at the end saved nothing"
           [ "$(board "$k")" = "$finished" ] || fail "S at the end changed the board" ;;
        o) keys "$k" o
           wait_for "$k" "$expect"
           [ "$(board "$k")" = "$finished" ] || fail "O at the end changed the board"
           keys "$k" h h a  # both human: the end message is the players' now
           wait_for "$k" "Le jeu est fini !" 5 ;;
        x) keys "$k" x  # any other key deals again, as the computers play on
           sleep 0.5
           [ "$(board "$k")" != "$finished" ] || fail "a key at the end did not deal again" ;;
    esac
    [ "$key" = x ] && { keys "$k" C-c; wait_exit "$k"; continue; }
    keys "$k" f
    wait_exit "$k" && { [ "$(cat "$work/$k.status")" = 0 ] || fail "F at the end: status $(cat "$work/$k.status")"; }
    check_restored "$k"
done <<'EOF'
r -
s Nom du fichier
o Joueur 1: (H)umain ou (O)rdinateur ?
x -
EOF

# --- Line 22 as a player sees it: help, saves, the computer's move, the ---
# --- marker, the move list, redo and the question before N and F -------
start p
wait_for p "F1 : aide"
keys p F1
wait_for p "Aide"
screen p | grep -q "F3 .*rejouer un coup repris" || fail "the help does not list F3"
keys p x
wait_for p "(F)in"
[ -z "$(line p 22 | tr -d ' ')" ] || fail "line 22 after the help: $(line p 22)"
# Enter on E4: the computer replies and says which square it took.
e4=$(label p 5 4)
keys p Up Enter
wait_for p "ORDI prend [A-I][1-9] : " 30
taken=$(line p 22 | sed 's/.*ORDI prend \([A-I][1-9]\) : \(...\).*/\1 \2/')
col=$(($(printf '%d' "'${taken:0:1}") - 64))
[ "$(label p $col "${taken:1:1}")" = "███" ] || fail "the cursor is not on the computer's square $taken"
# The cursor leaves the marker: the marker shows as ▒▒▒.
keys p KP4
sleep 0.3
[ -z "$(line p 22 | tr -d ' ')" ] || fail "the computer's move stayed after a key: $(line p 22)"
[ "$(label p $col "${taken:1:1}")" = "▒▒▒" ] || fail "the marker on $taken shows '$(label p $col "${taken:1:1}")'"
# Saving: an empty name is refused, a name is confirmed.
keys p s
wait_for p "Nom du fichier"
keys p Enter
wait_for p "Nom vide : la partie n'est pas sauvée."
[ -e "$work/.PRT" ] && fail "an empty name saved .PRT"
keys p s
wait_for p "Nom du fichier"
type_line p deux
wait_for p "Partie sauvée : deux.PRT"
# F2: both moves listed, Esc leaves.
keys p F2
wait_for p "Coups de la partie"
line p 3 | grep -q "^ *1   Joueur 1   E4     $e4 " || fail "the list's first move: $(line p 3)"
line p 4 | grep -q "^ *2   Joueur 2   ${taken:0:2}     ${taken:3:3} " || fail "the list's second move: $(line p 4)"
keys p Escape
wait_for p "(F)in"
# R takes both moves back, F3 plays them again; the list says so.
before_r=$(board p)
keys p r
sleep 0.3
[ "$(empty_squares p)" = 1 ] || fail "R left $(empty_squares p) empty squares"
keys p F3
sleep 0.3
[ "$(board p | sed 's/▒▒▒/   /; s/███/   /')" = "$(echo "$before_r" | sed 's/▒▒▒/   /; s/███/   /')" ] ||
    fail "F3 did not play the two moves again"
# Saved just now: N deals at once. After a move, N and F ask first.
keys p n
sleep 0.3
line p 22 | grep -q "Abandonner" && fail "N asked though the game was saved"
wait_for p "F1 : aide"
keys p Up Enter
wait_for p "ORDI prend" 30
while read -r key answer expect; do
    keys p "$key"
    wait_for p "Abandonner la partie en cours ? (O/N)" || continue
    keys p "$answer"
    sleep 0.3
    case $expect in
        kept) [ "$(empty_squares p)" = 3 ] || fail "$key then $answer: the game was not kept" ;;
        dealt) wait_for p "F1 : aide"; [ "$(empty_squares p)" = 1 ] || fail "N then O did not deal again" ;;
    esac
done <<'EOF'
n n kept
f Escape kept
n o dealt
EOF
keys p f
wait_exit p && { [ "$(cat "$work/p.status")" = 0 ] || fail "status $(cat "$work/p.status")"; }
check_restored p

# --- On vt100 the cursor over a coin shows in reverse video --------------
start v 80 24 vt100
wait_for v "(F)in"
keys v Up
sleep 0.3
tm capture-pane -p -e -t v | sed -n 9p | grep -q $'\e\\[[0-9;]*7m[^\e]*'"$(label v 5 4)" ||
    fail "vt100: the cursor on E4 is not in reverse video"
tm capture-pane -p -e -t v | sed -n 7p | grep -q $'\e\\[7m' && fail "vt100: the board is in reverse video"
keys v f
wait_exit v

# --- A time limit: the computer plays the deepest depth done in time ----
start tl 80 24 tmux-256color --threads 1
wait_for tl "(F)in"
keys tl o h o a
wait_for tl "Profondeur:"
type_line tl 100
wait_for tl "Temps (s):"
type_line tl 2
hint_by tl a
keys tl KP8 Enter
started=$SECONDS
wait_for tl "ORDI prend" 10
((SECONDS - started <= 4)) || fail "a 2 s limit took $((SECONDS - started)) s"
depth=$(line tl 7 | sed -n 's/.*Prof:\([0-9]*\).*/\1/p')
[ -n "$depth" ] && ((depth > 1 && depth < 100)) || fail "the panel's depth under a limit: $(line tl 7)"
keys tl f
wait_for tl "Abandonner"
keys tl o
wait_exit tl
check_restored tl

# --- Every prompt shows what is typed, with the cursor --------------------
# TERM, keys that open the prompt, the prompt; "abc", Backspace, "d" shows "abd"
# right after the prompt with the cursor behind it; a long line scrolls
# within line 22, column 80 left free; Esc leaves with line 22 blank and
# the cursor hidden again.
long=$(printf 'abcdefghij%.0s' 1 2 3 4 5 6 7 8)
n=0
while IFS='|' read -r term opening prompt; do
    n=$((n + 1))
    k=echo_$n
    start "$k" 80 24 "$term"
    wait_for "$k" "(F)in" || continue
    for key in $opening; do
        case $key in
            ENTER3) type_line "$k" 3 ;;
            *) keys "$k" "$key" ;;
        esac
    done
    wait_for "$k" "$prompt" || continue
    tm send-keys -t "$k" -l abc
    keys "$k" BSpace
    tm send-keys -t "$k" -l d
    wait_for "$k" "^         $prompt abd *$" 3
    [ "$(tm display -p -t "$k" '#{cursor_flag} #{cursor_x} #{cursor_y}')" = "1 $((9 + ${#prompt} + 4)) 21" ] ||
        fail "$term $prompt: the cursor is at $(tm display -p -t "$k" '#{cursor_flag} #{cursor_x} #{cursor_y}')"
    tm send-keys -t "$k" -l "$long"
    room=$((79 - 10 - ${#prompt} - 1))
    wait_for "$k" "^         $prompt ${long:$((${#long} - room))} *$" 3
    [ "$(tm display -p -t "$k" '#{cursor_x}')" = 78 ] || fail "$term $prompt: a long line left the cursor at $(tm display -p -t "$k" '#{cursor_x}')"
    [ -z "$(line "$k" 23 | tr -d ' ')" ] || fail "$term $prompt: the typing reached line 23"
    keys "$k" Escape
    sleep 0.3
    [ -z "$(line "$k" 22 | tr -d ' ')" ] || fail "$term $prompt: Esc left line 22 as $(line "$k" 22)"
    [ "$(tm display -p -t "$k" '#{cursor_flag}')" = 0 ] || fail "$term $prompt: the cursor stayed visible"
    keys "$k" Escape f
    wait_exit "$k"
done <<'TABLE'
xterm-256color|s|Nom du fichier (8 caractères sans extension) :
screen-256color|s|Nom du fichier (8 caractères sans extension) :
linux|s|Nom du fichier (8 caractères sans extension) :
tmux-256color|c|Nom du fichier (8 caractères sans extension) :
tmux-256color|o o a|Profondeur:
tmux-256color|o o a ENTER3|Temps (s):
TABLE

# --- Save names as typed ---------------------------------------------------
# name typed; what line 22 says; the file that exists after it ("-": none).
# Names are paths as typed; ".PRT" in any case is not added twice.
mkdir -p "$work/noms/dossier.PRT"
start sn
wait_for sn "(F)in"
while IFS='|' read -r typed said file; do
    [ "$typed" = LONG ] && typed=$(printf 'a%.0s' $(seq 300))
    keys sn s
    wait_for sn "Nom du fichier" || continue
    tm send-keys -t sn -l "$typed"
    keys sn Enter
    wait_for sn "^         $said" 3 || continue
    [ "$file" = - ] || [ -f "$work/$file" ] || fail "'$typed' did not save $file"
    keys sn x
    sleep 0.2
done <<'TABLE'
   |Nom vide : la partie n'est pas sauvée\.|-
noms/abc.PRT|Partie sauvée : noms/abc\.PRT *$|noms/abc.PRT
noms/Deux.prt|Partie sauvée : noms/Deux\.prt *$|noms/Deux.prt
noms/|Nom terminé par / : la partie n'est pas sauvée\.|-
noms/absent/b|Partie non sauvée : fichier ou dossier introuvable|-
LONG|Partie non sauvée : nom de fichier trop long|-
noms/dossier|Partie non sauvée : c'est un dossier  < Appuyez sur une touche\.\.\. >|-
TABLE
ls -a "$work" "$work/noms" | grep -q 'PRT\.PRT\|^ \.PRT\|^\.PRT' && fail "a name saved a second .PRT or a hidden file: $(ls -a "$work/noms")"
keys sn c
wait_for sn "Nom du fichier"
type_line sn noms/abc.PRT
wait_for sn "^         Partie chargée : noms/abc\.PRT *$" 3
keys sn f
wait_exit sn && { [ "$(cat "$work/sn.status")" = 0 ] || fail "save names: status $(cat "$work/sn.status")"; }

# --- Two computers with a 1 s limit, left in the middle -------------------
# IterPVS at depth 255 on both sides; 2 s into the game a key acts once the
# move being searched is played: key, then what follows, then what must hold.
two_computers() {
    keys "$1" o o i
    wait_for "$1" "Profondeur:"
    type_line "$1" 255
    wait_for "$1" "Temps (s):"
    type_line "$1" 1
    keys "$1" o i
    wait_for "$1" "Profondeur:"
    type_line "$1" 255
    wait_for "$1" "Temps (s):"
    type_line "$1" 1
    hint_by "$1" a
}
while read -r key then; do
    k=cc_$key$then
    start "$k"
    wait_for "$k" "(F)in" || continue
    two_computers "$k"
    sleep 2
    keys "$k" "$key"
    pressed=$SECONDS
    case $key$then in
        fo) wait_for "$k" "Abandonner la partie en cours ? (O/N)" 3
            keys "$k" o
            wait_exit "$k" 3 && { [ "$(cat "$work/$k.status")" = 0 ] || fail "F in the middle: status $(cat "$work/$k.status")"; }
            ((SECONDS - pressed <= 4)) || fail "F in the middle took $((SECONDS - pressed)) s to leave"
            check_restored "$k"
            continue ;;
        fn) wait_for "$k" "Abandonner la partie en cours ? (O/N)" 3
            keys "$k" n
            played=$(empty_squares "$k")
            sleep 2.5
            (($(empty_squares "$k") > played)) || fail "after F then N the computers did not play on" ;;
        o-) wait_for "$k" "Joueur 1: (H)umain ou (O)rdinateur ?" 3
            keys "$k" h h a
            sleep 0.5
            wait_for "$k" "JOUEUR 1  JOUEUR 2" 3
            before=$(board "$k")
            sleep 2
            [ "$(board "$k")" = "$before" ] || fail "O then two humans: the game went on" ;;
        s-) wait_for "$k" "Nom du fichier" 3
            type_line "$k" milieu
            wait_for "$k" "Partie sauvée : milieu.PRT  < Appuyez sur une touche... >" 3
            size=$(stat -c %s "$work/milieu.PRT" 2>/dev/null || echo 0)
            ((size > 113 && size < 150)) || fail "the save in the middle has $size bytes"
            before=$(board "$k")
            sleep 2
            [ "$(board "$k")" = "$before" ] || fail "the computers played on under the save's note"
            keys "$k" x
            sleep 2.5
            [ "$(board "$k")" != "$before" ] || fail "the computers did not play on after the note" ;;
        F1-) wait_for "$k" "Aide" 3
            sleep 1.5
            screen "$k" | grep -q "Aide" || fail "the help went away by itself"
            keys "$k" x
            wait_for "$k" "(F)in" 3 ;;
        F2-) wait_for "$k" "Coups de la partie" 3
            keys "$k" Escape
            wait_for "$k" "(F)in" 3 ;;
        F4-) wait_for "$k" "sultats des parties" 3
            keys "$k" Escape
            wait_for "$k" "(F)in" 3 ;;
    esac
    keys "$k" f
    wait_for "$k" "Abandonner la partie en cours ? (O/N)" 3
    keys "$k" o
    wait_exit "$k" 3
    check_restored "$k"
done <<'TABLE'
f o
f n
o -
s -
F1 -
F2 -
F4 -
TABLE

# --- The end message: only a key pressed after it answers it -------------
# A game saved two moves before its end is loaded and played out by two
# computers, with keys typed meanwhile; then the end message's keys:
# key, what shows then ("-": the message stays, the board kept).
seed_games=$(dirname "$0")/fuzz_load_game_seeds
{ head -c 111 "$seed_games/to_the_end"; printf '\034'; tail -c +113 "$seed_games/to_the_end" | head -c 28; } > "$work/presque.PRT"
start em
wait_for em "(F)in"
keys em c
wait_for em "Nom du fichier"
type_line em presque
wait_for em "Partie chargée : presque.PRT"
keys em o o a
wait_for em "Profondeur:"
type_line em 4
wait_for em "Temps (s):"
type_line em 1
keys em o a
wait_for em "Profondeur:"
type_line em 4
wait_for em "Temps (s):"
type_line em 1
hint_by em a
keys em x r ? n x
wait_for em "J'ai .*< Appuyez sur une touche... >" 20
finished=$(board em)
sleep 1
[ "$(board em)" = "$finished" ] || fail "a key typed during the game answered the end message"
while read -r key expect; do
    case $key in
        click) bytes em 1b 5b 3c 30 3b 33 30 3b 39 4d 1b 5b 3c 30 3b 33 30 3b 39 6d ;;
        *) keys em "$key" ;;
    esac
    case $expect in
        -) sleep 0.4 ;;
        *) wait_for em "$expect" 3
           keys em Escape ;;  # leaves the list; a key for the help
    esac
    wait_for em "J'ai .*< Appuyez sur une touche... >" 3
    [ "$(board em)" = "$finished" ] || fail "$key at the end message changed the board"
done <<'TABLE'
F1 Aide
F2 Coups de la partie
F4 sultats des parties
Up -
Left -
? -
Escape -
click -
TABLE
# C loads without asking (the game is over); Enter deals a new game.
keys em c
wait_for em "Nom du fichier"
type_line em presque
wait_for em "J'ai .*< Appuyez sur une touche... >" 20
keys em Enter
sleep 0.5
[ "$(board em)" != "$finished" ] || fail "Enter at the end message did not deal again"
keys em o h h a
sleep 0.3
keys em f
wait_exit em && { [ "$(cat "$work/em.status")" = 0 ] || fail "end message: status $(cat "$work/em.status")"; }

# --- The message of a terminal too small while the computer thinks --------
# Esc there stops the search (the move is played, Eval "--"); F, q and Esc
# at rest ask before a game is lost: key, answer, what follows.
start ts 80 24 tmux-256color --threads 1
wait_for ts "(F)in"
keys ts o h o a
wait_for ts "Profondeur:"
type_line ts 255
wait_for ts "Temps (s):"
type_line ts 0
hint_by ts a
keys ts Up Enter
sleep 1
tm resize-window -t ts -x 70 -y 24
wait_for ts "trop petite"
keys ts Escape
sleep 0.5
tm resize-window -t ts -x 80 -y 24
wait_for ts "ORDI prend [A-I][1-9]" 3
line ts 10 | grep -q "^.\{69\}    --" || fail "a stopped search's Eval: $(line ts 10)"
line ts 13 | grep -q '[1-9]' || fail "a stopped search's counts: $(line ts 13)"
[ "$(empty_squares ts)" = 3 ] || fail "Esc at the size message: $(empty_squares ts) squares empty, not 3"
while read -r key answer; do
    tm resize-window -t ts -x 70 -y 24
    wait_for ts "(F, q ou Échap pour quitter)" 3
    keys ts "$key"
    wait_for ts "Abandonner la partie en cours ? (O/N)" 3
    keys ts "$answer"
    case $answer in
        o) wait_exit ts 3 && { [ "$(cat "$work/ts.status")" = 0 ] || fail "left from the size message: status $(cat "$work/ts.status")"; } ;;
        *) wait_for ts "(F, q ou Échap pour quitter)" 3
           tm resize-window -t ts -x 80 -y 24
           wait_for ts "(F)in" 3 ;;
    esac
done <<'TABLE'
Escape n
f x
q o
TABLE
check_restored ts

# --- Terminals that cannot show the game ----------------------------------
# term, the reason given
for case in "dumb:TERM cannot place the cursor" "no-such-terminal:TERM is unknown or unset"; do
    term=${case%%:*}
    out=$(TERM=$term script -qec "'$bin' --seed 1" /dev/null 2>&1 </dev/null)
    echo "$out" | grep -q "cannot use this terminal (${case#*:})" || fail "TERM=$term: $out"
done

# --- Expert: on the panel, and Esc stops it on every thread ----------------
# Depth 100 without a time limit: only Esc ends its move.
threads=$(nproc)
k=esc_x
start "$k" 80 24 tmux-256color --threads "$threads"
if wait_for "$k" "(F)in"; then
    keys "$k" o h o x
    wait_for "$k" "Profondeur:"
    type_line "$k" 100
    wait_for "$k" "Temps (s):"
    type_line "$k" 0
    hint_by "$k" a
    wait_for "$k" "Expert" 2 || fail "the panel does not name Expert"
    keys "$k" KP8 Enter
    if wait_for "$k" "Je réfléchis... [0-9]*,[0-9] s" 5; then
        sleep 2
        keys "$k" Escape
        sent=$(date +%s%N)
        wait_for "$k" "ORDI prend [A-I][1-9] : " 3
        ms=$((($(date +%s%N) - sent) / 1000000))
        ((ms < 1000)) || fail "Expert on $threads threads: the move came ${ms} ms after Esc"
        [ "$(empty_squares "$k")" = 3 ] || fail "Expert: after Esc $(empty_squares "$k") squares are empty, not 3"
    fi
    keys "$k" f
    wait_for "$k" "Abandonner la partie en cours ? (O/N)"
    keys "$k" o
    wait_exit "$k"
    check_restored "$k"
fi

# --- The game's state under the panels, and the sides' names ------------
# The coins on the board as the screen shows them, in francs.
coins_shown() {
    local total=0 row col
    for row in 1 2 3 4 5 6 7 8 9; do
        for col in 1 2 3 4 5 6 7 8 9; do
            case $(label "$1" $col $row) in
                10c) total=$((total + 1)) ;; 20c) total=$((total + 2)) ;; 50c) total=$((total + 5)) ;;
                "1 F") total=$((total + 10)) ;; "2 F") total=$((total + 20)) ;; "5 F") total=$((total + 50)) ;;
                10F) total=$((total + 100)) ;; 20F) total=$((total + 200)) ;;
            esac
        done
    done
    echo "$((total / 10)).$((total % 10))"
}
# Both sides through O: h, or o, an algorithm letter, a depth and a time.
set_sides() {  # session side1... side2...
    local k=$1 b
    shift
    keys "$k" o
    for b in 1 2; do
        wait_for "$k" "Joueur $b: (H)umain ou (O)rdinateur ?"
        if [ "$1" = h ]; then
            keys "$k" h
            shift
        else
            keys "$k" o "$2"
            wait_for "$k" "Profondeur:"
            type_line "$k" "$3"
            wait_for "$k" "Temps (s):"
            type_line "$k" "$4"
            shift 4
        fi
    done
    hint_by "$k" a
}
state() { local text; text=$(line "$1" "$2"); echo "${text:60}"; }
# height, side 1 and side 2 (a human plays side 1), the titles on line 2
while read -r height two titles; do
    k=state_$height$two
    start "$k" 80 "$height"
    wait_for "$k" "F1 : aide" || continue
    [ "$two" = h ] && set_sides "$k" h h
    sleep 0.3
    line "$k" 2 | grep -q "$(echo "$titles" | tr _ ' ')" || fail "$k: titles '$(line "$k" 2)', not '$titles'"
    [ "$(state "$k" 20)" = "Coup 1" ] || fail "$k: line 20 '$(state "$k" 20)'"
    [ "$(state "$k" 21)" = "Reste $(coins_shown "$k")" ] ||
        fail "$k: line 21 '$(state "$k" 21)', the board holds $(coins_shown "$k")"
    keys "$k" Up Enter
    if [ "$two" = o ]; then
        wait_for "$k" "^         ORDI prend [A-I][1-9]" 30
        moves=3
    else
        sleep 0.3
        moves=2
    fi
    [ "$(state "$k" 20)" = "Coup $moves" ] || fail "$k: after a move line 20 '$(state "$k" 20)'"
    [ "$(state "$k" 21)" = "Reste $(coins_shown "$k")" ] ||
        fail "$k: after a move line 21 '$(state "$k" 21)', the board holds $(coins_shown "$k")"
    keys "$k" f
    wait_for "$k" "Abandonner la partie en cours ? (O/N)" && keys "$k" o
    wait_exit "$k"
done <<'EOF'
24 o JOUEUR_____ORDI
25 o JOUEUR_____ORDI
24 h JOUEUR_1__JOUEUR_2
25 h JOUEUR_1__JOUEUR_2
EOF

# Two computers with a time limit: the move line names the one that moved.
start state_cc
if wait_for state_cc "F1 : aide"; then
    set_sides state_cc o i 255 1 o i 255 1
    wait_for state_cc "^         ORDI [12] prend [A-I][1-9] : ... *$" 5
    line state_cc 2 | grep -q "ORDI 1    ORDI 2" || fail "two computers' titles: $(line state_cc 2)"
    keys state_cc f
    wait_for state_cc "Abandonner la partie en cours ? (O/N)" 3 && keys state_cc o
    wait_exit state_cc
fi

# --- Two computers: the end and its result, the record -------------------
# Each case in a data folder of its own, set up as named; what line 22
# says before the first end message ("-": nothing), and how many lines
# other than the games' the record keeps ("-": no record is written).
results_case() {
    local name=$1 setup=$2 said=$3 kept=$4 k=res_$1
    local dir="$work/res_$name"
    local file="$dir/coinboard/resultats.txt"
    mkdir -p "$dir"
    case $setup in
        fresh) ;;
        damaged) mkdir -p "$dir/coinboard"
                 printf 'pas une partie\n\xff\xfe\r\n2027-01-04T18:30:12Z H I:10:0 50.2' > "$file" ;;
        file) rm -rf "$dir"; echo x > "$dir" ;;  # a file where the folder would be
        fifo) mkdir -p "$dir/coinboard"; mkfifo "$file" ;;
        link) mkdir -p "$work/res_${name}_elsewhere"; ln -s "$work/res_${name}_elsewhere" "$dir/coinboard"
              file="$work/res_${name}_elsewhere/resultats.txt" ;;
    esac
    XDG_DATA_HOME="$dir" start "$k" 80 24
    wait_for "$k" "F1 : aide" || return
    set_sides "$k" o a 1 0 o m 1 0
    if [ "$said" = - ]; then
        wait_for "$k" "J'ai .*< Appuyez sur une touche... >" 30 || return
    else
        wait_for "$k" "^         $said  < Appuyez sur une touche... >" 30 || return
        keys "$k" x
        wait_for "$k" "J'ai .*< Appuyez sur une touche... >" 5 || return
    fi
    line "$k" 2 | grep -q "ORDI 1    ORDI 2" || fail "$k: titles '$(line "$k" 2)'"
    # The panel's result: both totals as the scores show them, and the winner.
    local s1 s2 winner
    s1=$(line "$k" 4 | awk '{print $(NF - 1)}')
    s2=$(line "$k" 4 | awk '{print $NF}')
    winner=$(awk -v a="$s1" -v b="$s2" 'BEGIN { print (a > b) ? "ORDI 1 gagne" : (a < b) ? "ORDI 2 gagne" : "Partie nulle" }')
    [ "$(state "$k" 20)" = "Fin : $s1 - $s2" ] || fail "$k: line 20 '$(state "$k" 20)' for $s1 $s2"
    [ "$(state "$k" 21)" = "$winner" ] || fail "$k: line 21 '$(state "$k" 21)', not $winner"
    # F2 at the message: the list ends with the result; F4 shows this game.
    keys "$k" F2
    if wait_for "$k" "Coups de la partie" 5; then
        local result="ORDI 1 $s1 - ORDI 2 $s2 : $(echo "$winner" | sed 's/Partie nulle/partie nulle/')"
        [ "$(screen "$k" | sed -n '3,23p' | grep -v '^ *$' | tail -1)" = "  $result" ] ||
            { fail "$k: the list's last line is not '$result'"; screen "$k"; }
        keys "$k" Escape
        wait_for "$k" "J'ai .*< Appuyez sur une touche... >" 5
    fi
    if [ "$kept" != - ]; then
        keys "$k" F4
        wait_for "$k" "sultats des parties" 5 &&
            { line "$k" 3 | grep -q "^  AlphaBeta 1         Minimax 1                 1 " || fail "$k: F4 at the end shows '$(line "$k" 3)'"; }
        keys "$k" Escape
        wait_for "$k" "J'ai .*< Appuyez sur une touche... >" 5
    fi
    # x deals a second game; its end says nothing more about the record.
    local first
    first=$(board "$k")
    keys "$k" x
    local end=$((SECONDS + 30))
    until [ "$(board "$k")" != "$first" ] && line "$k" 22 | grep -q "J'ai " || ((SECONDS > end)); do sleep 0.2; done
    wait_for "$k" "^         J'ai .*< Appuyez sur une touche... >" 1 || return
    if [ "$kept" = - ]; then
        [ -f "$file" ] && fail "$k: a record was written"
    else
        [ "$(grep -ac ' A:1:0 M:1:0 ' "$file")" = 2 ] || { fail "$k: the record holds"; cat -A "$file"; }
        grep -aq "^20[0-9-]*T[0-9:]*Z A:1:0 M:1:0 $s1 $s2\$" "$file" || fail "$k: no line for $s1 - $s2"
        [ "$(grep -av '^#' "$file" | grep -avc ' A:1:0 M:1:0 ')" = "$kept" ] || fail "$k: $kept other lines should be kept"
        [ "$setup" = damaged ] && { head -c 39 "$file" | cmp -s - <(printf 'pas une partie\n\xff\xfe\r\n2027-01-04T18:30:12Z') || fail "$k: the damaged lines changed"; }
        # Both sides human at the end, one move taken back: F4 at their
        # turn shows the pair's two games.
        keys "$k" o h h a
        wait_for "$k" "Le jeu est fini !" 5
        keys "$k" r
        sleep 0.3
        keys "$k" F4
        wait_for "$k" "sultats des parties" 5 &&
            { line "$k" 3 | grep -q "^  AlphaBeta 1         Minimax 1                 2 " || fail "$k: F4 shows '$(line "$k" 3)'"; }
        keys "$k" Escape
    fi
    keys "$k" C-c
    wait_exit "$k"
}
while read -r name setup said kept; do
    results_case "$name" "$setup" "$(echo "$said" | tr _ ' ')" "$kept"
done <<'EOF'
fresh fresh - 0
damaged damaged Résultats_:_3_lignes_abîmées_gardées 3
file file Résultat_non_gardé_:_chemin_refusé -
fifo fifo Résultat_non_gardé_:_pas_un_fichier -
link link - 0
EOF

# Two games ending at once into one record: both lines are kept.
mkdir -p "$work/res_both"
for k in both_1 both_2; do
    XDG_DATA_HOME="$work/res_both" start "$k" 80 24
    wait_for "$k" "F1 : aide"
    quick_computers "$k"
    wait_for "$k" "Conseil par :"
done
# The last answer of both at once: the same game, played the same way.
tm send-keys -t both_1 a && tm send-keys -t both_2 a
for k in both_1 both_2; do wait_for "$k" "J'ai .*< Appuyez" 30; done
[ "$(grep -c ' A:1:0 M:1:0 ' "$work/res_both/coinboard/resultats.txt")" = 2 ] ||
    { fail "two games ending at once left"; cat "$work/res_both/coinboard/resultats.txt"; }
for k in both_1 both_2; do keys "$k" f; wait_exit "$k"; done

# --- No thread for the search (a process limit of one) ---------------------
# The computer's move is searched on the game's own thread; the game goes
# on. Run as nobody, for whom the limit holds, where nobody can reach the
# program. A leak check at the end would need a thread of its own too.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null &&
    setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$bin"; then
    tm new-session -d -s nothread -x 80 -y 24 \
        "trap '' INT; cd / && TERM=tmux-256color XDG_DATA_HOME=/nonexistent ASAN_OPTIONS=detect_leaks=0 setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c 'ulimit -u 1 && exec \"\$@\"' limited '$bin' --seed 42; echo \$? > '$work/nothread.status'; stty -a > '$work/nothread.stty'; sleep 60"
    wait_for nothread "(F)in"
    keys nothread Up Enter
    wait_for nothread "ORDI prend [A-I][1-9] : " 30
    keys nothread f
    wait_for nothread "Abandonner la partie en cours ? (O/N)"
    keys nothread o
    wait_exit nothread
    [ "$(cat "$work/nothread.status" 2>/dev/null)" = 0 ] || fail "no thread for the search: status $(cat "$work/nothread.status" 2>/dev/null)"
    check_restored nothread
fi

if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "all console end-to-end checks passed"
