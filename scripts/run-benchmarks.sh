#!/usr/bin/env bash
# Runs every benchmark built in the given build folder.
set -euo pipefail
build=$1
export GTK_A11Y=none GSK_RENDERER=cairo NO_AT_BRIDGE=1
shopt -s nullglob
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench")"
  "$bench"
done
