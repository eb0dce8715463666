#!/usr/bin/env bash
# Message store: inserting one message in order against re-sorting 10,000 messages.
# Prints vitest's figures (operations per second, mean time); it sets no pass mark.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/web"
[ -d node_modules ] || npm ci --no-audit --no-fund
npx vitest bench --run --reporter=verbose messaging/messageOrder.bench.ts
