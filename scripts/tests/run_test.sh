#!/usr/bin/env bash
# make run's script against a built service, with a stand-in desktop host that
# exits at once (as if its window were closed): the service must be gone when
# the script returns, and a port that is already taken must fail with a
# message naming the port and the CORVANE_LISTEN setting. Without a stand-in
# the host runs from the demo's application folder (with its marker) and a
# host restarted by an update keeps the service. `--configure` passes the
# demo's update key to CMake, creating the key pair once, and configures
# again only when the key changed.
# Usage: run_test.sh BUILD_DIR (the folder holding service/corvane-service)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: run_test.sh BUILD_DIR}
service="$build/service/corvane-service"
[ -x "$service" ] || { echo "no service at $service" >&2; exit 1; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

work=$(mktemp -d)
started=()
failures=0
finish() {
  for p in "${started[@]}"; do kill "$p" 2>/dev/null; done
  # Anything of ours that the script under test left behind.
  for p in $(pgrep -f -- "$work/" 2>/dev/null); do kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p
  for _ in $(seq 100); do
    p=$((20000 + RANDOM % 30000))
    listening "$p" || { echo "$p"; return 0; }
  done
  return 1
}

# The stand-in host notes what the service answered, then exits at once.
cat >"$work/fake-host" <<'HOST'
#!/usr/bin/env bash
curl -fs "http://$CORVANE_LISTEN/main/health" >"$FAKE_HOST_MARK" 2>&1
exit 0
HOST
chmod +x "$work/fake-host"

run_script() {  # PORT LOG: runs run.sh as `make run` would, with a display set
  CORVANE_LISTEN="127.0.0.1:$1" CORVANE_DATA="$work/data" CORVANE_HOST_BIN="$work/fake-host" \
    FAKE_HOST_MARK="$work/host-ran" DISPLAY=:fake WAYLAND_DISPLAY= \
    timeout 150 "$root/scripts/run.sh" "$build" >"$2" 2>&1
}

# 1. The host exits: the script ends and takes the service with it.
port=$(free_port) || { echo "no free port" >&2; exit 1; }
run_script "$port" "$work/run1.log"
status=$?
[ "$status" -eq 0 ] || fail "run.sh ended with status $status"
grep -q "Corvane is running" "$work/run1.log" || fail "no 'Corvane is running' line"
grep -q '"ok":true' "$work/host-ran" 2>/dev/null || fail "the host did not see a healthy service"
listening "$port" && fail "something still listens on port $port after the host exited"
left=$(pgrep -f -- "$work/data" || true)
[ -z "$left" ] || fail "the service is still running after the host exited (pids $left)"

# 2. A taken port: an older service still holds it.
port=$(free_port) || { echo "no free port" >&2; exit 1; }
"$service" --listen "127.0.0.1:$port" --data "$work/other" >"$work/other.log" 2>&1 &
started+=($!)
for _ in $(seq 300); do listening "$port" && break; sleep 0.1; done
listening "$port" || { echo "the occupying service did not start" >&2; cat "$work/other.log" >&2; exit 1; }
rm -f "$work/host-ran"
run_script "$port" "$work/run2.log"
status=$?
[ "$status" -ne 0 ] || fail "run.sh succeeded on a taken port"
grep -q "Port $port" "$work/run2.log" || fail "the message does not name port $port"
grep -q "CORVANE_LISTEN" "$work/run2.log" || fail "the message does not name CORVANE_LISTEN"
grep -q "Corvane is running" "$work/run2.log" && fail "it claimed to be running"
[ -e "$work/host-ran" ] && fail "the host was started"
kill -0 "${started[0]}" 2>/dev/null || fail "the older service was stopped"

# 3. The demo's own application folder, and a host that restarts itself
#    (as after an update) before the first one exits.
mkdir -p "$work/build/service" "$work/build/host"
ln -s "$(cd "$(dirname "$service")" && pwd)/corvane-service" "$work/build/service/corvane-service"
cat >"$work/build/host/corvane" <<'HOST'
#!/bin/bash
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -e "$FAKE_HOST_MARK.first" ]; then
  echo "$0" >"$FAKE_HOST_MARK.first"
  [ -f "$here/.corvane-app" ] && echo marker >>"$FAKE_HOST_MARK.first"
  setsid "$0" </dev/null >/dev/null 2>&1 &
  exit 0
fi
sleep 1
curl -fs "http://$CORVANE_LISTEN/main/health" >"$FAKE_HOST_MARK" 2>&1
HOST
chmod +x "$work/build/host/corvane"
port=$(free_port) || { echo "no free port" >&2; exit 1; }
rm -f "$work/host-ran"
CORVANE_LISTEN="127.0.0.1:$port" CORVANE_DATA="$work/data" CORVANE_DEMO_APP="$work/demo-app" \
  FAKE_HOST_MARK="$work/host-ran" DISPLAY=:fake WAYLAND_DISPLAY= \
  timeout 150 "$root/scripts/run.sh" "$work/build" >"$work/run3.log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "run.sh with the demo folder ended with status $status"
app="$work/demo-app/lib/corvane"
cmp -s "$app/corvane" "$work/build/host/corvane" || fail "the host was not put into $app"
[ "$(head -1 "$work/host-ran.first" 2>/dev/null)" = "$app/corvane" ] || fail "the host did not run from $app"
grep -qx marker "$work/host-ran.first" 2>/dev/null || fail "no .corvane-app beside the demo host"
grep -q '"ok":true' "$work/host-ran" 2>/dev/null || fail "the restarted host did not see a healthy service"
listening "$port" && fail "something still listens on port $port after the restarted host exited"

# 4. --configure: the demo key as a build setting, configured once.
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
printf '%s\n' "$@" >"$FAKE_CMAKE_ARGS"
while [ $# -gt 0 ]; do
  case $1 in
    -B) build=$2; shift ;;
    -DCORVANE_UPDATER_PUBKEY=*) key=${1#-DCORVANE_UPDATER_PUBKEY=} ;;
  esac
  shift
done
mkdir -p "$build" && touch "$build/build.ninja"
echo "CORVANE_UPDATER_PUBKEY:STRING=$key" >"$build/CMakeCache.txt"
CMAKE
chmod +x "$work/bin/cmake"
configure() {
  rm -f "$work/cmake-args"
  PATH="$work/bin:$PATH" CORVANE_DEMO_KEYS="$work/keys" FAKE_CMAKE_ARGS="$work/cmake-args" \
    "$root/scripts/run.sh" --configure "$work/release" >>"$work/configure.log" 2>&1 ||
    fail "run.sh --configure failed"
}
configure
pubkey=$(base64 -w0 "$work/keys/minisign.pub" 2>/dev/null)
[ "${#pubkey}" -eq 152 ] || fail "no demo public key of 152 Base64 characters (${#pubkey})"
[ -s "$work/keys/minisign.key" ] || fail "no demo secret key"
expected=$(printf '%s\n' -S . -B "$work/release" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCORVANE_UPDATER_PUBKEY=$pubkey")
[ "$(cat "$work/cmake-args" 2>/dev/null)" = "$expected" ] || fail "cmake was not called with the demo key"
keysum=$(cat "$work/keys/minisign.key" "$work/keys/minisign.pub" | md5sum)
configure
[ -e "$work/cmake-args" ] && fail "configured again though nothing changed"
[ "$(cat "$work/keys/minisign.key" "$work/keys/minisign.pub" | md5sum)" = "$keysum" ] || fail "the demo key changed"
echo "CORVANE_UPDATER_PUBKEY:STRING=another" >"$work/release/CMakeCache.txt"
configure
grep -qxF -- "-DCORVANE_UPDATER_PUBKEY=$pubkey" "$work/cmake-args" 2>/dev/null || fail "a changed key was not configured again"

if [ "$failures" -ne 0 ]; then
  for f in run1 run2 run3 configure; do echo "---- $f.log" >&2; cat "$work/$f.log" >&2; done
  exit 1
fi
echo "run.sh: host exit stops the service; a taken port is refused; the demo host runs from its own" \
  "application folder and survives a restart; the demo update key is a build setting"
