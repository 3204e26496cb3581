#!/usr/bin/env bash
# The web pages in headless Chromium: builds the site (./run web --no-serve),
# serves it on a free port of 127.0.0.1, and drives each page with
# puppeteer-core (from npm, at a pinned version) through Debian's chromium,
# and runs axe-core (npm, pinned) on every page.
# vesko's page is compared with the desktop vesko of ./build (the README's
# test command builds it). Passes --measure on to print speed and size.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
web=${BUILD_DIR:-$top/build-web}
desktop=${DESKTOP_BUILD_DIR:-$top/build}
puppeteer=puppeteer-core@24.10.0
# The accessibility checker that the test runs on every page.
axe=axe-core@4.10.3

[ -x "$desktop/vesko/vesko" ] || { echo "browser test: no desktop vesko in $desktop (run ./run test first)" >&2; exit 1; }
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q 'install ok installed'; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium >&2
fi
"$top/run" web --no-serve >/dev/null

tools=$web/browser-test
if [ ! -f "$tools/.installed" ] || [ "$(cat "$tools/.installed")" != "$puppeteer $axe" ]; then
    mkdir -p "$tools"
    npm install --prefix "$tools" --no-save --no-package-lock --no-audit --no-fund --loglevel=error "$puppeteer" "$axe" >&2
    echo "$puppeteer $axe" >"$tools/.installed"
fi

# A port of the kernel's choosing, held by the server from the start.
port_file=$(mktemp)
python3 - "$web/site" "$port_file" <<'PY' &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
with open(sys.argv[2], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
PY
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$port_file"' EXIT
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.05; done
port=$(cat "$port_file")

cp "$top/web/tests/browser_test.mjs" "$tools/"
node "$tools/browser_test.mjs" "http://127.0.0.1:$port" "$desktop/vesko/vesko" "$@"
