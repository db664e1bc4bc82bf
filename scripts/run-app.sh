#!/usr/bin/env bash
# Starts the app built in the given build folder. When the build points the app at this machine
# (service host localhost), it first starts the local demo service on https://localhost:443 with a
# certificate made on the spot, which the web engine trusts for that host alone, and stops the
# service when the app ends.
set -euo pipefail
build=$1
app="$build/iosApp/iosApp"
service="$build/demo/demo_service"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to open the app's window on. On a machine without one, try: xvfb-run -a make run" >&2
  exit 1
fi

host=$(sed -n 's/^WEBVIEW_SERVICE_HOST:STRING=//p' "$build/CMakeCache.txt")
if [ "$host" != "localhost" ]; then
  exec "$app"
fi

scratch=$(mktemp -d)
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1" \
  -keyout "$scratch/key.pem" -out "$scratch/cert.pem" 2>/dev/null

"$service" --cert "$scratch/cert.pem" --key "$scratch/key.pem" --port 443 --log "$scratch/requests.log" &
service_pid=$!
sleep 0.3
if ! kill -0 "$service_pid" 2>/dev/null; then
  wait "$service_pid" && status=0 || status=$?
  service_pid=
  if [ "$status" -eq 3 ]; then
    cat >&2 <<MSG
The demo service may not listen on port 443 without privileges. Allow it once, then run again:
  sudo setcap cap_net_bind_service=+ep $service
or let unprivileged programs use low ports:
  sudo sysctl net.ipv4.ip_unprivileged_port_start=443
MSG
  fi
  exit 1
fi
echo "Demo service on https://localhost/page/application-mobile (requests logged to $scratch/requests.log)"

WEBVIEW_DEV_TRUST_CERT="$scratch/cert.pem" WEBVIEW_DEV_TRUST_HOST=localhost "$app" || true
