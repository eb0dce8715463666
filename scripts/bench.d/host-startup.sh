#!/usr/bin/env bash
# Desktop host start-up, all in one run and cold (no stored web data):
#   - corvane from exec to its interface's load-finished log line;
#   - corvane from exec to the sign-in screen drawn (the host build with test
#     hooks reports it from the page);
#   - a bare WebKitGTK window loading the same built interface over HTTP, to the
#     sign-in screen drawn;
#   - a bare WebKitGTK window with an empty page, to that page drawn;
# and the size of the executable. Prints figures only; nothing here passes or fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build/release}
[[ "$build" = /* ]] || build="$root/$build"
host="$build/host/corvane"
hooks_host="$build/host/tests/corvane-e2e-host"
bare="$build/host/corvane-bare-webview"
service="$build/service/corvane-service"
runs=${CORVANE_BENCH_RUNS:-5}
if [ ! -x "$host" ] || [ ! -x "$bare" ]; then
  echo "host-startup: $host or $bare not built; skipped"
  exit 0
fi

. "$root/scripts/lib/xvfb.sh"
start_xvfb 120 140
tmp=$(mktemp -d)
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$tmp"
}
trap cleanup EXIT
export WEBKIT_DISABLE_COMPOSITING_MODE=1 NO_AT_BRIDGE=1 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" XDG_CACHE_HOME="$tmp/cache"

# Milliseconds from exec until a line matching $1 appears on stdout of "$2...".
time_until() {
  local pattern=$1; shift
  local out="$tmp/out.$$.$RANDOM"
  local start end pid
  start=$(date +%s%N)
  "$@" >"$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 3000); do
    if grep -q "$pattern" "$out" 2>/dev/null; then
      end=$(date +%s%N)
      kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
      echo $(((end - start) / 1000000))
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo "NA"
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "NA"; else print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "NA" || b == "NA" || b == 0) print "NA"; else printf "%.2f", a / b }'; }

# The bare window reads the interface from the service, as a browser would.
interface_url=
dist="$root/web/dist"
if [ -x "$service" ] && [ -f "$dist/index.html" ]; then
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$tmp/service"
  "$service" --listen "127.0.0.1:$port" --data "$tmp/service" --web "$dist" --seed demo >"$tmp/service.log" 2>&1 &
  service_pid=$!
  for _ in $(seq 300); do curl -fs "http://127.0.0.1:$port/main/health" >/dev/null 2>&1 && break; sleep 0.1; done
  interface_url="http://127.0.0.1:$port/login"
fi

# The host with test hooks runs this once loaded; it answers when the sign-in form is drawn.
painted_script='await new Promise((resolve) => { const seen = () => document.getElementById("login-password"); const check = () => seen() ? requestAnimationFrame(() => requestAnimationFrame(resolve)) : setTimeout(check, 5); check(); }); return "painted";'

host_loaded=(); host_painted=(); bare_app=(); bare_empty=()
for _ in $(seq "$runs"); do
  rm -rf "$tmp/data" "$tmp/state" "$tmp/cache"
  host_loaded+=("$(time_until 'main frame loaded: ' "$host")")
  if [ -x "$hooks_host" ]; then
    rm -rf "$tmp/data" "$tmp/state" "$tmp/cache"
    host_painted+=("$(CORVANE_START_PATH=/login CORVANE_TEST_SCRIPT="$painted_script" time_until 'test script result: ' "$hooks_host")")
  fi
  if [ -n "$interface_url" ]; then
    rm -rf "$tmp/data" "$tmp/state" "$tmp/cache"
    bare_app+=("$(CORVANE_BENCH_PAINTED_SELECTOR='#login-password' time_until '^painted' "$bare" "$interface_url")")
  fi
  rm -rf "$tmp/data" "$tmp/state" "$tmp/cache"
  bare_empty+=("$(time_until '^painted' "$bare")")
done

loaded_ms=$(printf '%s\n' "${host_loaded[@]}" | grep -v NA | median)
echo "host-startup: corvane start to interface load-finished (median of $runs): ${loaded_ms} ms  [runs: ${host_loaded[*]}]"
empty_ms=$(printf '%s\n' "${bare_empty[@]}" | grep -v NA | median)
if [ ${#host_painted[@]} -gt 0 ]; then
  painted_ms=$(printf '%s\n' "${host_painted[@]}" | grep -v NA | median)
  echo "host-startup: corvane start to sign-in screen drawn (median of $runs): ${painted_ms} ms  [runs: ${host_painted[*]}]"
else
  painted_ms=NA
  echo "host-startup: corvane start to sign-in screen drawn: $hooks_host not built; skipped"
fi
if [ ${#bare_app[@]} -gt 0 ]; then
  app_ms=$(printf '%s\n' "${bare_app[@]}" | grep -v NA | median)
  echo "host-startup: bare WebKitGTK window, the built interface over HTTP, to sign-in drawn (median of $runs): ${app_ms} ms  [runs: ${bare_app[*]}]"
else
  app_ms=NA
  echo "host-startup: bare window with the interface over HTTP: no service or web/dist; skipped"
fi
echo "host-startup: bare WebKitGTK window, empty page, to drawn (median of $runs): ${empty_ms} ms  [runs: ${bare_empty[*]}]"
echo "host-startup: corvane sign-in drawn vs bare interface window: $(ratio "$painted_ms" "$app_ms")x; vs bare empty page: $(ratio "$painted_ms" "$empty_ms")x; load-finished vs bare empty page: $(ratio "$loaded_ms" "$empty_ms")x"
size=$(stat -c %s "$host")
echo "host-startup: corvane executable size: $size bytes ($((size / 1024)) KiB)"
