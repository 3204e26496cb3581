#!/usr/bin/env bash
# packaging/check_package.sh PACKAGE.deb   checks a built package: its files,
# lintian without errors, every manual page's NAME and SYNOPSIS, and the
# desktop entries.
set -euo pipefail
deb=$1
fail() { echo "check_package: $*" >&2; exit 1; }

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's#^\./#/#')
expected=(/usr/bin/vesko /usr/games/coinboard /usr/games/cubex /usr/games/cube13h
          /usr/share/man/man1/vesko.1.gz /usr/share/man/man6/coinboard.6.gz
          /usr/share/man/man6/cubex.6.gz /usr/share/man/man6/cube13h.6.gz
          /usr/share/applications/coinboard.desktop /usr/share/applications/cubex.desktop
          /usr/share/applications/cube13h.desktop /usr/share/icons/hicolor/scalable/apps/coinboard.svg
          /usr/share/doc/dos-classics/copyright /usr/share/doc/dos-classics/changelog.gz)
for size in 16 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x$size/apps/cubex.png"
               "/usr/share/icons/hicolor/${size}x$size/apps/cube13h.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$contents" || fail "$deb lacks $file"
done
echo "check_package: the package holds the ${#expected[@]} expected files"

# The dependencies come from the libraries the programs link (dpkg-shlibdeps).
depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libncursesw6 libpng16-16 libgif7 libacl1 libattr1; do
    grep -q "\b$library\b" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
echo "check_package: depends on $depends"

status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports an error"
echo "check_package: lintian reports no error"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
for page in "$tree"/usr/share/man/man*/*.gz; do
    text=$(MANWIDTH=80 man -l "$page" 2>&1)
    for heading in NAME SYNOPSIS; do
        grep -q "^$heading\$" <<<"$text" || fail "$(basename "$page") has no $heading section"
    done
done
echo "check_package: every manual page shows its NAME and SYNOPSIS"
desktop-file-validate "$tree"/usr/share/applications/*.desktop
echo "check_package: the desktop entries are valid"
