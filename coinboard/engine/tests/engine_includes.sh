#!/usr/bin/env bash
# The engine's layer: no file of coinboard/engine/ includes a header of the
# game (coinboard/ outside engine/), of platform/ beyond its system and
# files rooms (the platform libraries the engine links: the console and the
# screen stay out), or of the terminal and window libraries. The
# include root is the whole repository, so the build alone would not tell.
# Usage: engine_includes.sh REPOSITORY
#        engine_includes.sh --self-test REPOSITORY   (the check on copies
#        of the engine, each given one include it must refuse)
set -u

# check REPOSITORY: prints every include the engine may not have; fails
# when there is one.
check() {
    local top=$1 bad=0
    local file line name
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            name=${line#*:}
            name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//' <<<"$name")
            case $name in
                \"coinboard/engine/*) continue ;;
                \"coinboard/*) ;;
                \"platform/system/*|\"platform/files/*) continue ;;
                \"platform/*) ;;
                \"*)
                    # Beside the including file, inside the engine.
                    local local_name=${name#\"}
                    local_name=${local_name%\"*}
                    [ -f "$(dirname "$file")/$local_name" ] && [[ $local_name != *..* ]] && continue
                    ;;
                \<*curses*|\<SDL*|\<term.h\>*|\<termios.h\>*) ;;
                *) continue ;;
            esac
            echo "${file#"$top"/}:${line%%:*}: $name"
            bad=1
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
    done < <(find "$top/coinboard/engine" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
    return $bad
}

if [ "${1:-}" = "--self-test" ]; then
    top=$2
    failures=0
    check "$top" >/dev/null || { echo "FAIL: the engine as it is was refused"; failures=1; }
    for include in '"coinboard/screen.h"' '"coinboard/game_file.h"' '"platform/terminal/console.h"' \
                   '"platform/video/window.h"' '<ncurses.h>' '<SDL.h>' '"../screen.h"'; do
        copy=$(mktemp -d)
        mkdir -p "$copy/coinboard"
        cp -r "$top/coinboard/engine" "$copy/coinboard/"
        cp "$top/coinboard/screen.h" "$copy/coinboard/"
        echo "#include $include" >>"$copy/coinboard/engine/search.h"
        out=$(check "$copy")
        grep -qF "search.h" <<<"$out" || { echo "FAIL: #include $include was let through"; failures=1; }
        rm -rf "$copy"
    done
    exit $failures
fi

check "$1"
