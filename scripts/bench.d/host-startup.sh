#!/usr/bin/env bash
# Desktop host start-up: time from exec to the interface's load-finished log
# line, against a bare WebKitGTK window loading an empty page; and the size of
# the executable. Prints figures only; nothing here passes or fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build/release}
[[ "$build" = /* ]] || build="$root/$build"
host="$build/host/corvane"
bare="$build/host/corvane-bare-webview"
runs=${CORVANE_BENCH_RUNS:-5}
if [ ! -x "$host" ] || [ ! -x "$bare" ]; then
  echo "host-startup: $host or $bare not built; skipped"
  exit 0
fi

. "$root/scripts/lib/xvfb.sh"
start_xvfb 120 140
tmp=$(mktemp -d)
cleanup() {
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
  for _ in $(seq 600); do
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

host_times=(); bare_times=()
for _ in $(seq "$runs"); do
  rm -rf "$tmp/data" "$tmp/state" "$tmp/cache"   # cold: no stored web data
  host_times+=("$(time_until 'main frame loaded: ' "$host")")
  bare_times+=("$(time_until '^loaded' "$bare")")
done

host_ms=$(printf '%s\n' "${host_times[@]}" | grep -v NA | median)
bare_ms=$(printf '%s\n' "${bare_times[@]}" | grep -v NA | median)
size=$(stat -c %s "$host")
echo "corvane start to interface loaded (median of $runs): ${host_ms} ms  [runs: ${host_times[*]}]"
echo "bare WebKitGTK window, empty page (median of $runs): ${bare_ms} ms  [runs: ${bare_times[*]}]"
echo "corvane executable size: $size bytes ($((size / 1024)) KiB)"
