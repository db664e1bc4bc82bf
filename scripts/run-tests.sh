#!/usr/bin/env bash
# Runs every test of a build folder. Tests labelled `engine` need a display, so the whole run
# goes under a private X server; the rest do not care.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
export GTK_A11Y=none GSK_RENDERER=cairo NO_AT_BRIDGE=1
export LSAN_OPTIONS="suppressions=$root/cmake/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="suppressions=$root/cmake/ubsan.supp:print_stacktrace=1:halt_on_error=1"
# Whatever the tests keep (their temporary folders and home included, certificate keys among them)
# lives in one scratch folder, removed here even when a test crashes or CTest kills it.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/run"
export TMPDIR="$scratch/tmp" HOME="$scratch/home"
mkdir -p "$XDG_RUNTIME_DIR" "$TMPDIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?

# CTest names the skipped tests; their reasons are in its log, one line after gtest's "Skipped".
reasons=$(awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
               skipped { line = test ": " $0; if (!(line in seen)) { seen[line]; print "  " line }; skipped = 0 }
               /: Skipped$/ { skipped = 1 }' "$build/Testing/Temporary/LastTest.log" 2>/dev/null || true)
if [ -n "$reasons" ]; then
  echo "Why tests were skipped:"
  echo "$reasons"
fi
exit "$status"
