#!/usr/bin/env bash
# Runs the benchmarks and prints their figures. Not part of `make test`.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
cd "$root"
ran=0
for b in "$root"/scripts/bench.d/*.sh; do
  [ -e "$b" ] || continue
  echo "==== $(basename "$b" .sh) ===="
  bash "$b" "$build" || echo "benchmark $(basename "$b") failed"
  ran=$((ran + 1))
done
echo "benchmarks run: $ran"
