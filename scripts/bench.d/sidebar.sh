#!/usr/bin/env bash
# Sidebar: drawing 300 channels, 200 direct messages and 1,000 members' rows, and
# applying a 100-entry presence batch to it, in jsdom. Prints vitest's figures; no pass mark.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/web"
[ -d node_modules ] || npm ci --no-audit --no-fund
npx vitest bench --run --reporter=verbose messaging/channels/sidebar.bench.tsx
