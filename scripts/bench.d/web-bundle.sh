#!/usr/bin/env bash
# Sizes of the built interface: gzip of the scripts the sign-in screen loads, of
# those the workspace's first screen loads, of the whole build, and of the chunks
# loaded on first use. Builds the interface for production into a folder of its
# own. Prints figures only; nothing here passes or fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ -d "$root/web/node_modules" ] || (cd "$root/web" && npm ci --no-audit --no-fund)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! (cd "$root/web" && npx vite build --outDir "$tmp/web" --emptyOutDir --logLevel error); then
  echo "web-bundle: the interface did not build" >&2
  exit 1
fi
node "$root/scripts/bench.d/bundle-sizes.mjs" "$tmp/web"
