#!/usr/bin/env bash
# Message actions in headless Chromium against the real service: hovering 50 items
# and toggling a reaction in the channel of 5,000 messages, with paint times and
# how many message items React rendered for them.
# Prints figures only; nothing here passes or fails.
set -uo pipefail
bench_name=message-hover
. "$(dirname "$0")/../lib/bench.sh"
build=${1:-build/release}
[[ "$build" = /* ]] || build="$bench_root/$build"
if ! service=$(bench_find_service "$build"); then
  echo "message-hover: no service executable built; skipped"
  exit 0
fi
CORVANE_BENCH_MESSAGE_HOVER=1 bench_run_browser "$service" message-hover.bench.ts
