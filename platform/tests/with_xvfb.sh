#!/usr/bin/env bash
# with_xvfb.sh COMMAND [ARGS...]: runs the command on an X server of its own.
# Exits with 77 (a skipped test) when Xvfb is not installed.
set -euo pipefail
command -v xvfb-run >/dev/null || { echo "with_xvfb.sh: xvfb-run is not installed" >&2; exit 77; }
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
