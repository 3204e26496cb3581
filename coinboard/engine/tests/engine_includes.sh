#!/usr/bin/env bash
# The engine's layer: no file of coinboard/engine/ includes a header of the
# game (coinboard/ outside engine/), of the console or screen (platform/
# beyond platform_core), or of the terminal and window libraries. The
# include root is the whole repository, so the build alone would not tell.
# Usage: engine_includes.sh REPOSITORY
#        engine_includes.sh --self-test REPOSITORY   (the check on copies
#        of the engine, each given one include it must refuse)
set -u

# check REPOSITORY: prints every include the engine may not have; fails
# when there is one.
check() {
    local top=$1 bad=0
    # The headers of platform_core, the only platform library the engine
    # links: one header for each of its sources.
    local core
    core=$(tr '\n' ' ' <"$top/platform/CMakeLists.txt" |
           sed -n 's/.*add_library(platform_core STATIC \([^)]*\)).*/\1/p' | tr ' ' '\n' | sed -n 's/\.cpp$/.h/p')
    if [ -z "$core" ]; then
        echo "engine_includes: platform_core's sources not found in $top/platform/CMakeLists.txt"
        return 1
    fi
    local file line name
    while IFS= read -r -d '' file; do
        while IFS= read -r line; do
            name=${line#*:}
            name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//' <<<"$name")
            case $name in
                \"coinboard/engine/*) continue ;;
                \"coinboard/*) ;;
                \"platform/*)
                    local header=${name#\"platform/}
                    header=${header%\"*}
                    grep -qxF "$header" <<<"$core" && continue
                    ;;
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
    for include in '"coinboard/screen.h"' '"coinboard/game_file.h"' '"platform/console.h"' \
                   '"platform/window.h"' '<ncurses.h>' '<SDL.h>' '"../screen.h"'; do
        copy=$(mktemp -d)
        mkdir -p "$copy/coinboard" "$copy/platform"
        cp -r "$top/coinboard/engine" "$copy/coinboard/"
        cp "$top/coinboard/screen.h" "$copy/coinboard/"
        cp "$top/platform/CMakeLists.txt" "$copy/platform/"
        echo "#include $include" >>"$copy/coinboard/engine/search.h"
        out=$(check "$copy")
        grep -qF "search.h" <<<"$out" || { echo "FAIL: #include $include was let through"; failures=1; }
        rm -rf "$copy"
    done
    exit $failures
fi

check "$1"
