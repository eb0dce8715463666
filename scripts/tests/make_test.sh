#!/usr/bin/env bash
# The Makefile's build steps, run in a scratch copy of the tree with stand-ins
# for npm, npx, cmake and the scripts (each notes its call): the interface is
# built again only when one of its sources changes, and `make run` builds only
# the service and the desktop host.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

tree="$work/tree"
mkdir -p "$tree/scripts" "$tree/web/app" "$tree/web/node_modules" "$tree/e2e/node_modules" "$tree/bin"
cp "$root/Makefile" "$tree/"
calls="$work/calls"
stub() {  # NAME BODY: a stand-in on PATH (or under scripts/) that notes its arguments
  printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n%s\n' "$(basename "$1")" "$calls" "${2:-}" >"$1"
  chmod +x "$1"
}
stub "$tree/scripts/install-deps.sh"
stub "$tree/scripts/run.sh"
stub "$tree/scripts/test-all.sh"
stub "$tree/bin/cmake" 'case "$*" in *corvane-demo-next*) mkdir -p build/release/host && echo next >build/release/host/corvane-demo-next ;; esac'
stub "$tree/scripts/make-release.sh"
stub "$tree/bin/npx" 'mkdir -p dist-e2e && echo e2e >dist-e2e/index.html'
stub "$tree/bin/npm" '[ "$1" = run ] && mkdir -p dist && echo app >dist/index.html; true'
old='2020-01-01 00:00'
for f in web/package.json web/package-lock.json web/index.html web/app/main.tsx e2e/package-lock.json; do
  echo "{}" >"$tree/$f"
  touch -d "$old" "$tree/$f"
done

in_tree() { (cd "$tree" && PATH="$tree/bin:$PATH" make --no-print-directory "$@" >>"$work/make.log" 2>&1); }
count() { grep -c -- "$1" "$calls" 2>/dev/null || true; }

in_tree web || fail "the first 'make web' failed"
[ "$(count 'npm run build')" = 1 ] || fail "the first 'make web' did not build the interface once"
in_tree web || fail "the second 'make web' failed"
[ "$(count 'npm run build')" = 1 ] || fail "an unchanged interface was built again"

# Clock-independent: the built output is one hour past the sources, then a
# source is edited another hour later.
touch -d "$old" "$tree/web/node_modules/.installed"
touch -d '2020-01-01 01:00' "$tree/web/dist/index.html"
in_tree web
[ "$(count 'npm run build')" = 1 ] || fail "an unchanged interface was built again (older build)"
touch -d '2020-01-01 02:00' "$tree/web/app/main.tsx"
in_tree web
[ "$(count 'npm run build')" = 2 ] || fail "a changed source did not rebuild the interface"

rm -rf "$tree/web/dist"
in_tree web
[ "$(count 'npm run build')" = 3 ] || fail "a missing build was not made again"

: >"$calls"
in_tree run || fail "'make run' failed"
[ "$(count 'npm run build')" = 0 ] || fail "'make run' built an unchanged interface"
build_line=$(grep -- 'cmake --build' "$calls")
[ -n "$build_line" ] || fail "'make run' did not build"
grep -q -- '--target corvane-service corvane$' <<<"$build_line" || fail "'make run' builds more than it runs: $build_line"
grep -q 'run.sh build/release' "$calls" || fail "'make run' did not start run.sh"

# `make test` on a fresh clone installs the end-to-end suite's packages
# before running the suites.
: >"$calls"
rm -f "$tree/e2e/node_modules/.installed"
in_tree test || fail "'make test' failed"
grep -q 'npm ci' "$calls" && [ "$(grep -n 'test-all.sh' "$calls" | cut -d: -f1)" -gt "$(grep -n 'npm ci' "$calls" | tail -1 | cut -d: -f1)" ] \
  || fail "'make test' did not install the end-to-end packages before running the suites"
[ -f "$tree/e2e/node_modules/.installed" ] || fail "'make test' left the end-to-end packages uninstalled"

# `make demo-update` signs the next-version build where the demo serves releases.
: >"$calls"
in_tree demo-update || fail "'make demo-update' failed"
grep -q -- '--target corvane-demo-next$' "$calls" || fail "'make demo-update' did not build the next-version app"
grep -q -- 'make-release.sh -a var/demo-next -v 0.1.87 -k var/demo-keys/minisign.key' "$calls" \
  || fail "'make demo-update' did not sign the next-version app with the demo key"
[ "$(cat "$tree/var/demo-next/corvane" 2>/dev/null)" = next ] || fail "'make demo-update' released something else"

if [ "$failures" -ne 0 ]; then
  echo "---- calls" >&2; cat "$calls" >&2
  echo "---- make" >&2; cat "$work/make.log" >&2
  exit 1
fi
echo "Makefile: the interface builds only when changed; make run builds only what it runs"
