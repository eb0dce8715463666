#!/usr/bin/env bash
# Message display: the display work behind a channel of 2,000 messages, one in five
# with a 30-line code block whose language is guessed, and one more arriving, in jsdom.
# Prints vitest's figures; no pass mark.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/web"
[ -d node_modules ] || npm ci --no-audit --no-fund
npx vitest bench --run --reporter=verbose messaging/render/codeChannel.bench.ts
