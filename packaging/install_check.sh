#!/usr/bin/env bash
# packaging/install_check.sh PACKAGE.deb   installs the package as a user
# would, runs each program's --version from PATH, removes the package and
# checks that none of its files is left.
set -euo pipefail
deb=$(realpath "$1")
fail() { echo "install_check: $*" >&2; exit 1; }
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
mapfile -t files < <(dpkg -L dos-classics | while read -r f; do [ -f "$f" ] && echo "$f"; done)
# vesko is in every PATH; the games are in /usr/games, which Debian puts in
# the PATH of every user but root.
[ "$(vesko --version)" = "vesko $(dpkg-query -W -f='${Version}' dos-classics)" ] || fail "vesko --version"
for program in coinboard cubex cube13h; do
    out=$(cd / && "${sudo[@]}" runuser -u nobody -- sh -lc "command -v $program && $program --version" 2>&1) || true
    grep -q "^/usr/games/$program\$" <<<"$out" || fail "$program is not found in PATH: $out"
    grep -q "^$program [0-9]" <<<"$out" || fail "$program --version: $out"
done
echo "install_check: installed; vesko, coinboard, cubex and cube13h run from PATH"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq dos-classics >/dev/null
for f in "${files[@]}"; do
    [ ! -e "$f" ] || fail "$f is left after removal"
done
echo "install_check: removed; none of its ${#files[@]} files is left"
