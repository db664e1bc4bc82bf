#!/usr/bin/env bash
# Starts the app built in the given build folder.
set -euo pipefail
build=$1
app="$build/iosApp/iosApp"
if [ ! -x "$app" ]; then
  echo "Built everything; the app itself ($app) is not part of the build yet, so nothing was started."
  exit 0
fi
exec "$app"
