#!/usr/bin/env bash
# The command line of ours, as a user runs it: the analysis of saved games,
# the refusals, the benchmark and the options.
# Usage: cli_test.sh PROGRAM GAMES_FOLDER
set -u
program=$1
games=$2
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect STATUS PATTERN -- command...: the exit status and a pattern that
# standard output and standard error together must match.
expect() {
    local status=$1 pattern=$2
    shift 3
    local out
    out=$("$@" 2>&1)
    local got=$?
    [ "$got" -eq "$status" ] || fail "$* exited $got, expected $status: $out"
    echo "$out" | grep -Eq -- "$pattern" || fail "$* printed '$out', expected /$pattern/"
}

json_field() { sed -E "s/.*\"$2\":\"?([^,\"}]*).*/\1/" <<<"$1"; }

expect 0 '^coinboard [0-9]+\.[0-9]+\.[0-9]+$' -- "$program" --version
expect 0 '--analyse FILE' -- "$program" --help

# Side 0 to move in a new game: its default is AlphaBeta, which must agree
# with Minimax on value and square.
line='^\{"algorithm":"A","depth":4,"value":-?[0-9]+,"best":[0-9]+,"square":"[A-I][1-9]","nodes":[0-9]+,"branches":[0-9]+,"leaves":[0-9]+,"seconds":[0-9.]+\}$'
expect 0 "$line" -- "$program" --analyse "$games/new_game" --depth 4
ab=$("$program" --analyse "$games/new_game" --depth 4)
mm=$("$program" --analyse "$games/new_game" --depth 4 --algorithm M)
[ "$(json_field "$ab" value)" = "$(json_field "$mm" value)" ] || fail "AlphaBeta $ab and Minimax $mm differ in value"
[ "$(json_field "$ab" best)" = "$(json_field "$mm" best)" ] || fail "AlphaBeta $ab and Minimax $mm differ in square"
best=$(json_field "$ab" best)
square=$(json_field "$ab" square)
letters=ABCDEFGHI
[ "${letters:$(((best - 1) / 10 - 1)):1}$(((best - 1) % 10))" = "$square" ] || fail "square $square is not index $best"
[ "$(json_field "$mm" nodes)" -ge "$(json_field "$ab" nodes)" ] || fail "AlphaBeta searched more nodes than Minimax"

# One move at depth 1: one node, a branch and a leaf per move.
expect 0 '"nodes":1,"branches":8,"leaves":8,' -- "$program" --analyse "$games/new_game" --depth 1 --algorithm m

# Side 1 (after nine moves) defaults to IterPVS, which plays AlphaBeta below depth 8.
expect 0 '"algorithm":"I","depth":8,' -- "$program" --analyse "$games/nine_moves" --depth 8
expect 0 '"algorithm":"A","depth":7,' -- "$program" --analyse "$games/nine_moves" --depth 7

# Refused files and finished games; a file that cannot be read says why,
# in the system's French words.
expect 2 'run-time error 100' -- "$program" --analyse "$games/cut_short"
expect 2 'run-time error 154' -- "$program" --analyse "$games/repeated_move"
expect 2 'no_such_game: fichier ou dossier introuvable \(run-time error 2\)' -- "$program" --analyse "$games/no_such_game"
expect 2 "/proc/self/mem: erreur d'entrée/sortie \\(run-time error 101\\)" -- "$program" --analyse /proc/self/mem
expect 2 "c'est un dossier \\(run-time error 5\\)" -- "$program" --analyse "$games"
expect 2 'nom de fichier trop long \(run-time error 3\)' -- "$program" --analyse "$(printf 'n%.0s' {1..300}).PRT"
expect 2 'game is over' -- "$program" --analyse "$games/to_the_end"

# Options that are not understood.
expect 2 '--depth needs a number' -- "$program" --analyse "$games/new_game" --depth 256
expect 2 '--algorithm needs one of' -- "$program" --analyse "$games/new_game" --algorithm Z
expect 2 '--seed needs a number' -- "$program" --seed -1
expect 2 'unknown option --colour' -- "$program" --colour
expect 2 'bench depth must be' -- "$program" bench 0
expect 2 '--threads needs a number' -- "$program" bench 3 --threads 0
expect 2 '--threads needs a number' -- "$program" --analyse "$games/new_game" --threads many
expect 2 '--reference goes with bench' -- "$program" --analyse "$games/new_game" --reference

# A match of depth settings plays the same games for the same seed, on
# any number of jobs; the result is a line per setting and a JSON line.
games_file=$(mktemp)
m1=$("$program" match --first X:6 --second A:4 --games 6 --seed 7 --jobs 3 --games-file "$games_file" 2>/dev/null)
m2=$("$program" match --first X:6 --second A:4 --games 6 --seed 7 2>/dev/null)
[ -n "$m1" ] && [ "$m1" = "$m2" ] || fail "the same match twice: '$m1' then '$m2'"
tail -n 1 <<<"$m1" | grep -Eq '^\{"games": 6, "first": \{"setting": "X:6", "wins": [0-9]+, .*"score": [0-9.]+, "elo": -?[0-9]+, "elo_low": -?[0-9]+, "elo_high": -?[0-9]+, "margin": -?[0-9.]+\}, "second": \{"setting": "A:4",' ||
    fail "match's JSON line: $(tail -n 1 <<<"$m1")"
[ "$(wc -l <"$games_file")" -eq 6 ] && grep -Eq '^game 2  seed 7  side0 A:4  side1 X:6  score [0-9]+ [0-9]+  moves( [A-I][1-9])+$' "$games_file" ||
    fail "the games file: $(head -n 2 "$games_file")"
rm -f "$games_file"

# A games file that cannot be written is refused before the first game,
# with its reason; an even match shows both margins as +0.00.
scratch=$(mktemp -d)
mkfifo "$scratch/fifo"
for name in "$scratch" "$scratch/fifo" "$scratch/missing/games"; do
    out=$(timeout 10 "$program" match --first A:1 --second A:1 --games-file "$name" 2>&1)
    got=$?
    [ "$got" -eq 2 ] && grep -Eq "^coinboard: .*: (c'est un dossier|c'est un tube nommé|fichier ou dossier introuvable)" <<<"$out" &&
        ! grep -q '/2 games' <<<"$out" || fail "match --games-file $name exited $got: $out"
done
rm -rf "$scratch"
even=$("$program" match --first A:1 --second A:1 2>/dev/null)
[ "$(grep -c 'margin +0.00 F$' <<<"$even")" -eq 2 ] && grep -q '"margin": 0.00}}$' <<<"$even" ||
    fail "an even match's margins: $even"
expect 2 'a setting is a letter' -- "$program" match --first X:0 --second A:4
expect 2 'match needs --first and --second' -- "$program" match --first X:1s
expect 2 'go with match only' -- "$program" --games 4
expect 0 '"algorithm":"X",' -- "$program" --analyse "$games/new_game" --algorithm x --time 0.1

# The thread count changes nothing but the time.
one=$("$program" --analyse "$games/nine_moves" --depth 9 --algorithm M --threads 1)
four=$("$program" --analyse "$games/nine_moves" --depth 9 --algorithm M --threads 4)
[ "${one%,\"seconds*}" = "${four%,\"seconds*}" ] || fail "1 thread: $one, 4 threads: $four"
expect 0 '^6 positions, 3 threads' -- taskset -c 0-2 "$program" bench 3
expect 0 'ratio +[0-9.]+$' -- "$program" bench 3 --reference

# Threads the system refuses leave their work to the others: the same count,
# no crash. A process limit binds only a user other than root, so as root the
# check runs as nobody where nobody can reach the program.
if [ "$(id -u)" -ne 0 ]; then
    as_limited=(bash -c 'ulimit -u 3 && exec "$@"' limited)
elif command -v setpriv >/dev/null && setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$program"; then
    as_limited=(setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c 'ulimit -u 3 && exec "$@"' limited)
fi
if [ -n "${as_limited+x}" ]; then
    all=$("$program" bench 11 --threads 15 | grep 'Nodes searched')
    expect 0 "^${all}\$" -- bash -c '"$@" | grep "Nodes searched"' limited "${as_limited[@]}" "$program" bench 11 --threads 15
    # Expert's helpers and a match's jobs: the same answer with the threads given.
    one=$("$program" --analyse "$games/nine_moves" --algorithm X --depth 6 --threads 1)
    many=$("${as_limited[@]}" "$program" --analyse "$games/nine_moves" --algorithm X --depth 6 --threads 15)
    got=$?
    [ "$got" -eq 0 ] && [ "${many%%,\"nodes*}" = "${one%%,\"nodes*}" ] || fail "Expert with threads refused exited $got: '$many', one thread: '$one'"
    one=$("$program" match --first A:3 --second M:2 --games 6 2>/dev/null)
    many=$("${as_limited[@]}" "$program" match --first A:3 --second M:2 --games 6 --jobs 6 2>/dev/null)
    got=$?
    [ "$got" -eq 0 ] && [ "$many" = "$one" ] || fail "a match with jobs refused exited $got: '$many', one job: '$one'"
fi

# Nothing on our own command line is ignored.
expect 2 'unexpected argument -d' -- "$program" --analyse "$games/new_game" -d 5
expect 2 'unexpected argument extra' -- "$program" --analyse "$games/new_game" extra
expect 2 'unexpected argument stray' -- "$program" --seed 3 stray
expect 2 '--seed does not go with bench' -- "$program" --seed 3 bench
expect 2 '--analyse does not go with bench' -- "$program" bench 3 --analyse "$games/new_game"
expect 2 '--analyse does not go with bench' -- "$program" --analyse "$games/new_game" bench
expect 2 'unexpected argument 3' -- "$program" 3 bench

# A lone -- ends the options: what follows is a word, whatever it is.
expect 0 '^6 positions' -- "$program" -- bench 2
expect 0 '^6 positions' -- "$program" bench -- 2
expect 0 '^6 positions' -- "$program" bench 2 --threads 2 --
expect 2 'unexpected argument --seed' -- "$program" -- --seed 3
expect 2 'bench takes at most one depth' -- "$program" bench 2 -- --reference
expect 2 'bench takes at most one depth' -- "$program" bench 3 4
expect 2 'go with --analyse only' -- "$program" --depth 4
expect 2 'does not go with --analyse' -- "$program" --analyse "$games/new_game" --seed 2

# An option given twice is refused, whichever it is.
expect 2 'option --analyse given twice' -- "$program" --analyse "$games/nine_moves" --analyse "$games/new_game"
expect 2 'option --depth given twice' -- "$program" --analyse "$games/new_game" --depth 2 --depth 3
expect 2 'option --no-mouse given twice' -- "$program" --no-mouse --seed 1 --no-mouse
expect 2 'option --threads given twice' -- "$program" bench 2 --threads 2 --threads 2

# An argument in a message shows its control characters, never sends them.
expect 2 'unknown option --\\x1b\[2J' -- "$program" $'--\e[2J'
out=$("$program" $'--\e[2J' 2>&1)
[[ $out != *$'\e'* ]] || fail "an escape byte reached the terminal: $out"

# A FIFO is refused at once instead of waiting for a writer; a name is shown
# with its control characters visible.
scratch=$(mktemp -d)
mkfifo "$scratch/fifo.PRT"
expect 2 'tube nommé \(FIFO\), pas un fichier ordinaire \(run-time error 5\)' -- timeout 10 "$program" --analyse "$scratch/fifo.PRT"
expect 2 'no\\x1b\[2Jsuch' -- "$program" --analyse "$scratch/no"$'\e'"[2Jsuch"
rm -rf "$scratch"

# The benchmark's totals.
expect 0 'Nodes/second    : [0-9]+' -- "$program" bench 3
out=$("$program" bench 3)
for label in 'Total time \(ms\) : [0-9]+' 'Nodes searched  : [0-9]+' '^I depth   3'; do
    echo "$out" | grep -Eq "$label" || fail "bench output lacks /$label/"
done

# Standard output that cannot take the text (a full disk, a closed
# descriptor) fails the run with one line on standard error.
for redirect in '>/dev/full' '>&-'; do
    for args in --help --version "--analyse $games/new_game --depth 2" 'bench 2'; do
        out=$(bash -c "\"\$0\" $args $redirect" "$program" 2>&1)
        got=$?
        [ "$got" -eq 1 ] && [ "$(wc -l <<<"$out")" -eq 1 ] &&
            grep -Eq '^coinboard: cannot write standard output: .+$' <<<"$out" ||
            fail "coinboard $args $redirect exited $got: $out"
    done
done

[ "$failures" -eq 0 ] && echo "all command-line checks passed"
exit "$failures"
