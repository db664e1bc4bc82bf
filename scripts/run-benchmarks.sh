#!/usr/bin/env bash
# Runs every benchmark built in the given build folder. Some open windows, so without a display
# they run under a private X server.
set -euo pipefail
build=$1
export GTK_A11Y=none GSK_RENDERER=cairo NO_AT_BRIDGE=1
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${WEBVIEW_BENCH_UNDER_XVFB:-}" ]; then
  export WEBVIEW_BENCH_UNDER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
shopt -s nullglob
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench")"
  "$bench"
done
