#!/usr/bin/env bash
# Runs every suite (ctest, Vitest, Playwright), prints each runner's summary and
# a total, and fails when any suite fails. Starts Xvfb when there is no display.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/test}
cd "$root"
mkdir -p artifacts

. "$root/scripts/lib/xvfb.sh"
start_xvfb 90 110
trap stop_xvfb EXIT
# Software rendering: without a GPU WebKitGTK paints nothing in compositing mode.
export WEBKIT_DISABLE_COMPOSITING_MODE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# The services the suites start (the host's window tests among them) hash new
# passwords at the lowest cost: sign-ins are most of a test's work otherwise.
export CORVANE_TEST_CHEAP_PASSWORD_HASHES=1

passed=0; failed=0; status=0
# Each stage's heading carries the time since the start, so a slow stage shows.
log() { printf '\n==== %s (at %dm%02ds) ====\n' "$*" $((SECONDS / 60)) $((SECONDS % 60)); }

# The end-to-end shards spend most of their time waiting on browsers and
# timers, so they start first and the C++ and Vitest suites run beside them at
# a lower priority, filling the idle processor time without slowing the
# browsers' frames much. The files are split over shards that run side by
# side, each with a service of its own (its own port and data folder); the e2e
# interface build talks to the service that serves it. Their ports stay clear of
# 18787, where the desktop host's window tests start a service of their own.
log "Playwright (end to end) started in the background"
shards=${CORVANE_E2E_SHARDS:-3}
pw_pids=()
for i in $(seq 1 "$shards"); do
  (cd e2e && CORVANE_E2E_PORT=$((18941 + 10 * (i - 1))) npx playwright test --shard="$i/$shards") \
    >"artifacts/playwright-$i.log" 2>&1 &
  pw_pids+=($!)
done

log "ctest (C++)"
nice -n 5 ctest --test-dir "$build" --output-on-failure -j 2 2>&1 | tee artifacts/ctest.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
if line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' artifacts/ctest.log | tail -1); then
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line"); bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
fi

log "Vitest (interface)"
(cd web && nice -n 5 npx vitest run) 2>&1 | tee artifacts/vitest.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
clean_vitest=$(sed -E 's/\x1b\[[0-9;]*m//g' artifacts/vitest.log | grep -E '^\s*Tests\s' | tail -1)
p=$(grep -oE '[0-9]+ passed' <<<"$clean_vitest" | grep -oE '[0-9]+'); f=$(grep -oE '[0-9]+ failed' <<<"$clean_vitest" | grep -oE '[0-9]+')
passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))

log "Playwright (end to end): waiting for the shards"
for i in $(seq 1 "$shards"); do
  wait "${pw_pids[$((i - 1))]}" || status=1
  printf -- '---- shard %s/%s ----\n' "$i" "$shards"
  cat "artifacts/playwright-$i.log"
  clean_pw=$(sed -E 's/\x1b\[[0-9;]*m//g' "artifacts/playwright-$i.log")
  p=$(grep -E '^\s+[0-9]+ passed' <<<"$clean_pw" | tail -1 | grep -oE '[0-9]+' | head -1)
  f=$(grep -E '^\s+[0-9]+ failed' <<<"$clean_pw" | tail -1 | grep -oE '[0-9]+' | head -1)
  passed=$((passed + ${p:-0})); failed=$((failed + ${f:-0}))
done

log "done"
[ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
echo "total: $passed passed, $failed failed"
exit "$status"
