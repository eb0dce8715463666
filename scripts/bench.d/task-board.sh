#!/usr/bin/env bash
# Task board in headless Chromium against the real service: time to open a
# board of 20 lists × 100 cards, and one cross-list drag step on it.
# Prints figures only; nothing here passes or fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build/release}
[[ "$build" = /* ]] || build="$root/$build"
service=${CORVANE_SERVICE_BIN:-}
if [ -z "$service" ]; then
  for candidate in "$build/service/corvane-service" "$root/build/release/service/corvane-service" "$root/build/test/service/corvane-service"; do
    [ -x "$candidate" ] && { service=$candidate; break; }
  done
fi
if [ -z "$service" ] || [ ! -x "$service" ]; then
  echo "task-board: no service executable built; skipped"
  exit 0
fi
[ -d "$root/web/node_modules" ] || (cd "$root/web" && npm ci --no-audit --no-fund)
[ -d "$root/e2e/node_modules" ] || (cd "$root/e2e" && npm ci --no-audit --no-fund)

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
origin="http://127.0.0.1:$port"
tmp=$(mktemp -d)
service_pid=
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null
    wait "$service_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# The interface's service addresses are fixed at build time: a build of its own for this port.
echo "task-board: building the interface for $origin"
if ! (cd "$root/web" && VITE_BASE_API_URL="$origin/main" VITE_BASE_WS_URL="ws://127.0.0.1:$port/main/ws" \
  VITE_CHAT_API_URL="$origin/chat" VITE_CHAT_WS_URL="ws://127.0.0.1:$port/chat/ws" \
  VITE_CDN_BASE_URL="$origin/cdn" VITE_WEB_APP_URL="$origin" \
  npx vite build --mode e2e --outDir "$tmp/web" --emptyOutDir --logLevel error); then
  echo "task-board: the interface did not build" >&2
  exit 1
fi

mkdir -p "$tmp/data"
echo "task-board: service $service"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$service" --listen "127.0.0.1:$port" --data "$tmp/data" \
  --web "$tmp/web" --seed demo >"$tmp/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 300); do
  curl -fs "$origin/main/health" >/dev/null 2>&1 && break
  kill -0 "$service_pid" 2>/dev/null || { echo "task-board: the service failed to start" >&2; cat "$tmp/service.log" >&2; exit 1; }
  sleep 0.1
done

cd "$root/e2e" && CORVANE_BENCH_ORIGIN="$origin" CORVANE_BENCH_TASKS=1 npx playwright test -c bench/playwright.config.ts task-board.bench.ts
