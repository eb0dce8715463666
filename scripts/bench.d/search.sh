#!/usr/bin/env bash
# Full-text search: indexes 200,000 messages and prints search latency p50/p99
# for common and rare words, a prefix, and from:/in: filters (target p99 <= 50 ms).
set -euo pipefail
build=${1:-build/release}
bin="$build/service/corvane_search_bench"
if [ ! -x "$bin" ]; then
  echo "search: $bin not built" >&2
  exit 1
fi
timeout 600 "$bin" "${SEARCH_BENCH_MESSAGES:-200000}" "${SEARCH_BENCH_RUNS:-200}"
