# Sourced by the benchmarks in scripts/bench.d/: a private temporary folder, the
# service started with the demo data on a port of its own, the end-to-end
# interface built for it, the browser benchmarks run against it, the display and
# settings the host benchmarks share, and all of it stopped on exit.
# The caller sets bench_name (the prefix of its lines) before sourcing.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
bench_tmp=$(mktemp -d)
bench_service_pid=

bench_cleanup() {
  if [ -n "$bench_service_pid" ]; then
    kill "$bench_service_pid" 2>/dev/null
    wait "$bench_service_pid" 2>/dev/null
    bench_service_pid=
  fi
  stop_xvfb
  rm -rf "$bench_tmp"
}
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

bench_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The service to measure against: $CORVANE_SERVICE_BIN, else the one in the build
# folder $1, else a release or test build. Prints nothing and fails when none is built.
bench_find_service() {
  local candidate
  for candidate in "${CORVANE_SERVICE_BIN:-}" "$1/service/corvane-service" \
    "$bench_root/build/release/service/corvane-service" "$bench_root/build/test/service/corvane-service"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { echo "$candidate"; return 0; }
  done
  return 1
}

# Starts service $1 with the demo data on 127.0.0.1:$2, serving the interface in
# folder $3, and waits until it answers. Fails (with the service's log) when it
# does not start.
bench_start_service() {
  local service=$1 port=$2 web=$3
  mkdir -p "$bench_tmp/service-data"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$service" --listen "127.0.0.1:$port" --data "$bench_tmp/service-data" \
    --web "$web" --seed demo >"$bench_tmp/service.log" 2>&1 &
  bench_service_pid=$!
  for _ in $(seq 300); do
    curl -fs "http://127.0.0.1:$port/main/health" >/dev/null 2>&1 && return 0
    if ! kill -0 "$bench_service_pid" 2>/dev/null; then
      echo "$bench_name: the service failed to start" >&2
      cat "$bench_tmp/service.log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "$bench_name: the service did not answer in 30 s" >&2
  return 1
}

# Builds the end-to-end interface, starts service $1 with it on a free port and runs
# the Playwright benchmarks of e2e/bench/ against it; the other arguments go to
# Playwright (e.g. which bench files). Answers Playwright's status.
bench_run_browser() {
  local service=$1
  shift
  [ -d "$bench_root/web/node_modules" ] || (cd "$bench_root/web" && npm ci --no-audit --no-fund)
  [ -d "$bench_root/e2e/node_modules" ] || (cd "$bench_root/e2e" && npm ci --no-audit --no-fund)
  local port origin
  port=$(bench_free_port)
  origin="http://127.0.0.1:$port"
  # The interface's service addresses are fixed at build time, so this run gets a
  # build of its own that points at its own port.
  echo "$bench_name: building the interface for $origin"
  if ! (cd "$bench_root/web" && VITE_BASE_API_URL="$origin/main" VITE_BASE_WS_URL="ws://127.0.0.1:$port/main/ws" \
    VITE_CHAT_API_URL="$origin/chat" VITE_CHAT_WS_URL="ws://127.0.0.1:$port/chat/ws" \
    VITE_CDN_BASE_URL="$origin/cdn" VITE_WEB_APP_URL="$origin" \
    npx vite build --mode e2e --outDir "$bench_tmp/web" --emptyOutDir --logLevel error); then
    echo "$bench_name: the interface did not build" >&2
    return 1
  fi
  echo "$bench_name: service $service"
  bench_start_service "$service" "$port" "$bench_tmp/web" || return 1
  (cd "$bench_root/e2e" && CORVANE_BENCH_ORIGIN="$origin" npx playwright test -c bench/playwright.config.ts "$@")
}

# The host benchmarks' common ground: a private display (unless one is set), WebKit
# without GPU compositing, no accessibility bus, and web data kept under the
# temporary folder (subfolder $1) so each run starts cold.
bench_host_env() {
  start_xvfb 120 140
  export WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
  bench_web_data "$1"
}

# Points the web data, state and cache of the processes started next at
# $bench_tmp/$1; bench_clear_web_data empties them.
bench_web_data() {
  export XDG_DATA_HOME="$bench_tmp/$1/data" XDG_STATE_HOME="$bench_tmp/$1/state" XDG_CACHE_HOME="$bench_tmp/$1/cache"
}
bench_clear_web_data() {
  rm -rf "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
}

# Starts "$3..." with its output in file $2 and waits until a line of it matches
# $1; sets bench_pid to the process. Fails when it ends first or after 300 s.
bench_start_until() {
  local pattern=$1 out=$2
  shift 2
  "$@" >"$out" 2>&1 &
  bench_pid=$!
  for _ in $(seq 30000); do
    grep -q "$pattern" "$out" 2>/dev/null && return 0
    kill -0 "$bench_pid" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}

# Ends the process bench_start_until started (signal $1, TERM if none).
bench_stop() {
  [ -n "${bench_pid:-}" ] || return 0
  kill -"${1:-TERM}" "$bench_pid" 2>/dev/null
  wait "$bench_pid" 2>/dev/null
  bench_pid=
}
