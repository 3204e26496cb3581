#!/usr/bin/env bash
# with_xvfb.sh COMMAND [ARGS...]: runs the command on an X server of its own.
# Exits with 77 (a skipped test) when Xvfb is not installed.
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "with_xvfb.sh: xvfb-run is not installed" >&2; exit 77; }
# Each run starts its search for a free server number elsewhere, so that
# tests started together do not race for the same one. Without -noreset the
# server resets whenever its last client leaves, and a window opened in that
# moment finds no display.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
