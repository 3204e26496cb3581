#!/usr/bin/env bash
# The rooms of platform/ stand one above the other: system at the bottom,
# then files, then terminal and video side by side. A unit of a room (its
# tests aside) includes headers of its own room and of the rooms below it
# only. The include root is the whole repository, so the build alone would
# not tell.
# Usage: room_includes.sh REPOSITORY
#        room_includes.sh --self-test REPOSITORY   (the check on copies of
#        platform/, each given one include it must refuse)
set -u

# The height of a room; terminal and video stand at the same height and so
# may not include each other.
height() {
    case $1 in
        system) echo 0 ;;
        files) echo 1 ;;
        terminal | video) echo 2 ;;
        *) echo -1 ;;
    esac
}

# check REPOSITORY: prints every include a room may not have; fails when
# there is one, or when a unit stands outside the rooms.
check() {
    local top=$1 bad=0 file room line name to
    while IFS= read -r -d '' file; do
        room=${file#"$top"/platform/}
        room=${room%%/*}
        if [ "$(height "$room")" -lt 0 ]; then
            echo "platform/${file#"$top"/platform/}: not in a room"
            bad=1
            continue
        fi
        while IFS= read -r line; do
            name=$(sed -nE 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"platform\/([^/"]+)\/.*/\1/p' <<<"$line")
            [ -n "$name" ] || continue
            to=$name
            [ "$to" = "$room" ] && continue
            [ "$(height "$to")" -ge 0 ] && [ "$(height "$to")" -lt "$(height "$room")" ] && continue
            echo "platform/${file#"$top"/platform/}:${line%%:*}: a $room unit includes the $to room"
            bad=1
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
    done < <(find "$top/platform" -mindepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) -not -path '*/tests/*' -print0)
    return $bad
}

if [ "${1:-}" = "--self-test" ]; then
    top=$2
    failures=0
    check "$top" >/dev/null || { echo "FAIL: the rooms as they are were refused"; failures=1; }
    for case in 'system/runtime.h "platform/files/files.h"' 'files/files.h "platform/video/palette.h"' \
                'terminal/console.h "platform/video/display.h"' 'video/palette.h "platform/terminal/console.h"' \
                'files/replacement.h "platform/nowhere/x.h"'; do
        copy=$(mktemp -d)
        cp -r "$top/platform" "$copy/"
        target=${case%% *}
        echo "#include ${case#* }" >>"$copy/platform/$target"
        out=$(check "$copy")
        grep -qF "platform/$target:" <<<"$out" || { echo "FAIL: #include ${case#* } in $target was let through"; failures=1; }
        rm -rf "$copy"
    done
    copy=$(mktemp -d)
    cp -r "$top/platform" "$copy/"
    touch "$copy/platform/loose.cpp"
    check "$copy" | grep -qF "platform/loose.cpp: not in a room" || { echo "FAIL: a unit outside the rooms was let through"; failures=1; }
    rm -rf "$copy"
    exit $failures
fi

check "$1"
