#!/usr/bin/env bash
# Pasting 1 MiB in 20,000 lines: the composer's decision (code or not, which
# language) in Node, then the paste into the channel composer in headless Chromium
# against the real service, from the paste event to the editor showing the text.
# Prints figures only; nothing here passes or fails.
set -uo pipefail
bench_name=composer-paste
. "$(dirname "$0")/../lib/bench.sh"
build=${1:-build/release}
[[ "$build" = /* ]] || build="$bench_root/$build"
[ -d "$bench_root/web/node_modules" ] || (cd "$bench_root/web" && npm ci --no-audit --no-fund)
# The verbose reporter prints the figures' table also when the output is not a terminal.
(cd "$bench_root/web" && npx vitest bench --run --reporter=verbose messaging/composer/codeDetection.bench.ts) ||
  echo "composer-paste: the detection benchmark failed"
if ! service=$(bench_find_service "$build"); then
  echo "composer-paste: no service executable built; browser part skipped"
  exit 0
fi
CORVANE_BENCH_COMPOSER_PASTE=1 bench_run_browser "$service" composer-paste.bench.ts
