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
bench_name=host-startup
. "$(dirname "$0")/../lib/bench.sh"
root=$bench_root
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
bench_host_env runs

# Milliseconds from exec until a line matching $1 appears in the output of "$2...".
time_until() {
  local pattern=$1 start end
  shift
  bench_clear_web_data
  start=$(date +%s%N)
  if bench_start_until "$pattern" "$bench_tmp/out" "$@"; then
    end=$(date +%s%N)
    bench_stop
    echo $(((end - start) / 1000000))
  else
    bench_stop KILL
    echo "NA"
  fi
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "NA"; else print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "NA" || b == "NA" || b == 0) print "NA"; else printf "%.2f", a / b }'; }

# The bare window reads the interface from the service, as a browser would.
interface_url=
dist="$root/web/dist"
if [ -x "$service" ] && [ -f "$dist/index.html" ]; then
  port=$(bench_free_port)
  bench_start_service "$service" "$port" "$dist"
  interface_url="http://127.0.0.1:$port/login"
fi

# The host with test hooks runs this once loaded; it answers when the sign-in form is drawn.
painted_script='await new Promise((resolve) => { const seen = () => document.getElementById("login-password"); const check = () => seen() ? requestAnimationFrame(() => requestAnimationFrame(resolve)) : setTimeout(check, 5); check(); }); return "painted";'

host_loaded=(); host_painted=(); bare_app=(); bare_empty=()
for _ in $(seq "$runs"); do
  host_loaded+=("$(time_until 'main frame loaded: ' "$host")")
  if [ -x "$hooks_host" ]; then
    host_painted+=("$(CORVANE_START_PATH=/login CORVANE_TEST_SCRIPT="$painted_script" time_until 'test script result: ' "$hooks_host")")
  fi
  if [ -n "$interface_url" ]; then
    bare_app+=("$(CORVANE_BENCH_PAINTED_SELECTOR='#login-password' time_until '^painted' "$bare" "$interface_url")")
  fi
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
