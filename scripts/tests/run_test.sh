#!/usr/bin/env bash
# make run's script against a built service, with a stand-in desktop host that
# exits at once (as if its window were closed): the service must be gone when
# the script returns, and a port that is already taken must fail with a
# message naming the port and the CORVANE_LISTEN setting.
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

if [ "$failures" -ne 0 ]; then
  for f in run1 run2; do echo "---- $f.log" >&2; cat "$work/$f.log" >&2; done
  exit 1
fi
echo "run.sh: host exit stops the service; a taken port is refused"
