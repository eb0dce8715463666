#!/usr/bin/env bash
# Task board in headless Chromium against the real service: time to open a
# board of 20 lists × 100 cards, and one cross-list drag step on it.
# Prints figures only; nothing here passes or fails.
set -uo pipefail
bench_name=task-board
. "$(dirname "$0")/../lib/bench.sh"
build=${1:-build/release}
[[ "$build" = /* ]] || build="$bench_root/$build"
if ! service=$(bench_find_service "$build"); then
  echo "task-board: no service executable built; skipped"
  exit 0
fi
CORVANE_BENCH_TASKS=1 bench_run_browser "$service" task-board.bench.ts
