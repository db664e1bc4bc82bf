#!/usr/bin/env bash
# Starts the app built in the given build folder and ends with the app's own exit status. When the
# build points the app at this machine (service host localhost), it first starts the local demo
# service on https://localhost:443 with a certificate made on the spot, which the web engine trusts
# for that host alone, and stops the service and removes the certificate when the app ends, however
# it ends. The service's request log stays in the build folder.
#
# Where user namespaces allow it, the service and the app run in a network of their own, whose
# loopback nobody else shares: port 443 needs no privileges there and the machine's port 443 stays
# free. The window still reaches the display, whose sockets live in the file system.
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

# A network of its own: a user namespace holding it brings its loopback up and opens port 443 to
# every program, then hands over to this script again as the same user as before.
if [ -z "${WEBVIEW_RUN_PRIVATE_NETWORK:-}" ] && command -v ip >/dev/null &&
   unshare --user --map-root-user --net true 2>/dev/null; then
  export WEBVIEW_RUN_PRIVATE_NETWORK=1
  exec unshare --user --map-root-user --net -- sh -c '
    ip link set lo up && echo 443 > /proc/sys/net/ipv4/ip_unprivileged_port_start &&
    exec unshare --map-user="$1" --map-group="$2" -- "$3" "$4"' sh "$(id -u)" "$(id -g)" "$0" "$build"
fi

scratch=$(mktemp -d)
requests="$build/requests.log"
: > "$requests"
service_pid=
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

"$build/support/make_certificate" "$scratch"

"$service" --cert "$scratch/cert.pem" --key "$scratch/key.pem" --port 443 --log "$requests" 2>"$scratch/service.out" &
service_pid=$!
for _ in $(seq 100); do
  grep -q serving "$scratch/service.out" && break
  kill -0 "$service_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q serving "$scratch/service.out"; then
  cat "$scratch/service.out" >&2
  status=0
  kill -0 "$service_pid" 2>/dev/null || wait "$service_pid" || status=$?
  if [ "$status" -eq 3 ]; then
    cat >&2 <<MSG
The demo service may not listen on port 443 without privileges, and this machine offers no user
namespaces to give it a network of its own. Allow it once, then run again:
  sudo setcap cap_net_bind_service=+ep $service
or let unprivileged programs use low ports:
  sudo sysctl net.ipv4.ip_unprivileged_port_start=443
MSG
  fi
  exit 1
fi
where="on this machine"
[ -n "${WEBVIEW_RUN_PRIVATE_NETWORK:-}" ] && where="in a network of its own, for the app alone"
echo "Demo service on https://localhost/page/application-mobile, $where; requests logged to $requests"

status=0
WEBVIEW_DEV_TRUST_CERT="$scratch/cert.pem" WEBVIEW_DEV_TRUST_HOST=localhost "$app" || status=$?
exit "$status"
