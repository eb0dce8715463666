#!/usr/bin/env bash
# Starts the reference service with the demo workspace and opens Corvane: the
# desktop host when a display is present, otherwise the browser address.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
cd "$root"
listen=${CORVANE_LISTEN:-127.0.0.1:8787}
data=${CORVANE_DATA:-$root/var/demo}
mkdir -p "$data"

"$build/service/corvane-service" --listen "$listen" --data "$data" --web "$root/web/dist" --seed demo &
service_pid=$!
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  kill "$service_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT INT TERM

for _ in $(seq 100); do
  curl -fs "http://$listen/main/health" >/dev/null 2>&1 && break
  kill -0 "$service_pid" 2>/dev/null || { echo "the service failed to start" >&2; exit 1; }
  sleep 0.1
done

cat <<EOT

Corvane is running.
  Browser address: http://$listen/
  Demo accounts:   ada@demo.test (owner), grace@demo.test (admin),
                   linus@demo.test, margaret@demo.test
  Password:        ${CORVANE_DEMO_PASSWORD:-corvane-demo}
Press Ctrl+C to stop.
EOT

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/host/corvane" ]; then
  "$build/host/corvane" &
  host_pid=$!
  wait "$host_pid" || true
else
  wait "$service_pid"
fi
