#!/usr/bin/env bash
# Channel view in headless Chromium against the real service: time to show a
# channel of 5,000 loaded messages, and to append one live message to it.
# Prints figures only; nothing here passes or fails.
set -uo pipefail
bench_name=channel-render
. "$(dirname "$0")/../lib/bench.sh"
build=${1:-build/release}
[[ "$build" = /* ]] || build="$bench_root/$build"
if ! service=$(bench_find_service "$build"); then
  echo "channel-render: no service executable built; skipped"
  exit 0
fi
bench_run_browser "$service"
