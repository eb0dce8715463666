#!/usr/bin/env bash
# Realtime fan-out: 1,000 WebSocket clients on loopback in one channel; prints
# deliveries per second and post-to-delivery latency (p50/p99).
set -euo pipefail
build=${1:-build/release}
bin="$build/service/corvane_realtime_bench"
if [ ! -x "$bin" ]; then
  echo "realtime-fanout: $bin not built" >&2
  exit 1
fi
# Each client needs two descriptors (its end and the service's).
ulimit -n 8192 2>/dev/null || ulimit -n "$(ulimit -Hn)"
timeout 300 "$bin" "${REALTIME_BENCH_SOCKETS:-1000}" "${REALTIME_BENCH_MESSAGES:-200}"
