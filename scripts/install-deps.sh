#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

common=(cmake ninja-build make pkg-config clang-19 libclang-rt-19-dev
        libglib2.0-dev libgtk-4-dev libwebkitgtk-6.0-dev libsoup-3.0-dev
        libspdlog-dev libfmt-dev libx11-dev)
test_only=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openssl bubblewrap)
run_only=(openssl xvfb xauth iproute2)

case "${1:-test}" in
  test) wanted=("${common[@]}" "${test_only[@]}") ;;
  run)  wanted=("${common[@]}" "${run_only[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
