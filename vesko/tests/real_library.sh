#!/usr/bin/env bash
# The real POV-Ray 3.7 library through vesko --pov37: every include file is
# accepted and a second run changes nothing; scenes that include the
# processed files render pixel for pixel like the same scenes with the
# original ones; and the values vesko computes with POV-Ray's functions are
# the doubles POV-Ray computes itself.
# Usage: real_library.sh VESKO SCENE_DIR VALUES_DIR
set -euo pipefail
vesko=$1
scenes=$2
values=$3
library=/usr/share/povray-3.7/include
if [ ! -d "$library" ] || ! command -v povray >/dev/null || ! command -v pngtopnm >/dev/null; then
    echo "skipped: needs povray, povray-includes and netpbm"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every file of the library (maps, fonts and images too), the .inc files processed.
cp -r "$library" "$work/processed"
cp -r "$library" "$work/original"
count=0
for file in "$work"/processed/*.inc; do
    if ! (cd "$work/processed" && "$vesko" --pov37 "$(basename "$file")" >"$work/screen" 2>&1); then
        echo "refused: $(basename "$file")"
        cat "$work/screen"
        exit 1
    fi
    count=$((count + 1))
done
[ "$count" -gt 0 ]
cp -r "$work/processed" "$work/second"
for file in "$work"/second/*.inc; do
    (cd "$work/second" && "$vesko" --pov37 "$(basename "$file")" >/dev/null 2>&1)
    cmp "$file" "$work/processed/$(basename "$file")"
done
echo "$count include files accepted, a second run changes nothing"

# POV-Ray reads only this empty INI: the library is found through +L alone.
: >"$work/empty.ini"
export POVINI=$work/empty.ini
render() {  # render SCENE LIBRARY OUTPUT
    (cd "$work" && povray +I"$1" +L"$2" +O"$3" +W64 +H48 +WT1 -D +FN -GA >/dev/null 2>&1)
}
mkdir "$work/nowhere"
for scene in "$scenes"/*.pov; do
    name=$(basename "$scene" .pov)
    cp "$scene" "$work/"
    # Without the library the scene cannot be read: the includes come from +L.
    if render "$name.pov" "$work/nowhere" "$work/$name-none.png"; then
        echo "$name renders without the library"
        exit 1
    fi
    render "$name.pov" "$work/original" "$work/$name-original.png"
    render "$name.pov" "$work/processed" "$work/$name-processed.png"
    pngtopnm "$work/$name-original.png" >"$work/$name-original.pnm"
    pngtopnm "$work/$name-processed.png" >"$work/$name-processed.pnm"
    if ! cmp -s "$work/$name-original.pnm" "$work/$name-processed.pnm"; then
        echo "$name: the processed library renders differently"
        exit 1
    fi
    echo "$name: pixel for pixel the same"
done

# values.inc: expressions in comments that vesko computes; check_values.pov
# has POV-Ray compute the same expressions and stop at the first difference.
mkdir "$work/values"
cp "$values"/* "$work/values/"
(cd "$work/values" && "$vesko" --pov37 values.inc >/dev/null)
cp "$work/values/values.inc" "$work/values/first.inc"
(cd "$work/values" && "$vesko" --pov37 values.inc >/dev/null)
cmp "$work/values/values.inc" "$work/values/first.inc"
if ! (cd "$work/values" && povray +Icheck_values.pov +L. +W16 +H12 +WT1 -D -F >"$work/povray.log" 2>&1); then
    grep -A1 "Parse Error" "$work/povray.log" || tail -5 "$work/povray.log"
    exit 1
fi
echo "values.inc: every value is the double POV-Ray computes"
