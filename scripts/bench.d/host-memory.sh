#!/usr/bin/env bash
# Memory of the desktop host with the demo workspace's 5,000-message #history
# channel open and scrolled to the top and back: the proportional set size (PSS,
# /proc/PID/smaps_rollup) of the host and its WebKit processes, next to a bare
# WebKitGTK window that opens the same interface from the service's address and
# does the same. Under Xvfb. Prints figures only; nothing here passes or fails.
set -uo pipefail
bench_name=host-memory
. "$(dirname "$0")/../lib/bench.sh"
root=$bench_root
build=${1:-build/release}
[[ "$build" = /* ]] || build="$root/$build"
hooks_host="$build/host/tests/corvane-e2e-host"
bare="$build/host/corvane-bare-webview"
service="$build/service/corvane-service"
dist="$root/web/dist-e2e"
# The end-to-end interface build (which the host with test hooks embeds) talks to this port.
port=${CORVANE_E2E_PORT:-18787}
origin="http://127.0.0.1:$port"
password=${CORVANE_DEMO_PASSWORD:-corvane-demo}
for need in "$hooks_host" "$bare" "$service"; do
  [ -x "$need" ] || { echo "host-memory: $need not built; skipped"; exit 0; }
done
[ -f "$dist/index.html" ] || { echo "host-memory: $dist not built (make web-e2e); skipped"; exit 0; }
if curl -fs "$origin/main/health" >/dev/null 2>&1; then
  echo "host-memory: something already answers on port $port; skipped"
  exit 0
fi

bench_host_env host
bench_start_service "$service" "$port" "$dist"

script=$(sed -e "s|__ORIGIN__|$origin|g" -e "s|__PASSWORD__|$password|g" "$root/scripts/bench.d/open-history.js")
printf '%s' "$script" >"$bench_tmp/open-history.js"

# PSS in KiB of a process and every process below it.
tree_pss() {
  local pids=("$1") all=() pid
  while [ ${#pids[@]} -gt 0 ]; do
    pid=${pids[0]}; pids=("${pids[@]:1}")
    all+=("$pid")
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do pids+=("$child"); done
  done
  local total=0 each=()
  for pid in "${all[@]}"; do
    local kib
    kib=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null)
    [ -n "$kib" ] || continue
    total=$((total + kib))
    each+=("$(tr -d '\0' </proc/"$pid"/comm 2>/dev/null):$((kib / 1024))")
  done
  echo "$total ${each[*]}"
}

# Runs "$2..." until a line matching $1, then measures it; answers "KiB parts" or "NA".
measure() {
  local pattern=$1 out="$bench_tmp/out" result="NA"
  shift
  if bench_start_until "$pattern" "$out" "$@"; then
    if grep -m1 "$pattern" "$out" | grep -q '"error"'; then
      grep -m1 "$pattern" "$out" >&2
    else
      sleep 1
      result=$(tree_pss "$bench_pid")
    fi
  fi
  bench_stop
  echo "$result"
}

mib() { awk -v k="$1" 'BEGIN { if (k == "NA") print "NA"; else printf "%.1f", k / 1024 }'; }

host=$(CORVANE_START_PATH=/login CORVANE_TEST_SCRIPT="$script" measure 'test script result: ' "$hooks_host")
bench_web_data bare
bare_result=$(measure '^script result: ' "$bare" "$origin/login" "$bench_tmp/open-history.js")
# The host turns on media capture and WebRTC for calls; the same window with those on.
bench_web_data bare-media
media_result=$(CORVANE_BENCH_MEDIA=1 measure '^script result: ' "$bare" "$origin/login" "$bench_tmp/open-history.js")

read -r host_kib host_parts <<<"$host"
read -r bare_kib bare_parts <<<"$bare_result"
echo "host-memory: corvane with #history (5,000 messages) open, scrolled to the top and back: PSS $(mib "$host_kib") MiB  [MiB per process: ${host_parts:-}]"
echo "host-memory: bare WebKitGTK window, same interface from the service, same steps: PSS $(mib "$bare_kib") MiB  [MiB per process: ${bare_parts:-}]"
read -r media_kib media_parts <<<"$media_result"
echo "host-memory: the same bare window with media capture and WebRTC on, as the host has them for calls: PSS $(mib "$media_kib") MiB  [MiB per process: ${media_parts:-}]"
