#!/usr/bin/env bash
# Starts the reference service with the demo workspace and opens Corvane: the
# desktop host when a display is present, otherwise the browser address.
# Whatever way it ends (window closed, Ctrl+C, a failure), the service it
# started is stopped.
#
# The desktop host runs from an application folder of its own
# (var/demo-app/lib/corvane, with the marker the updater looks for), so an
# update offered by the demo service can be installed; a host restarted by an
# update keeps the service running until it ends too.
#
# `run.sh --configure BUILD` configures the release build once (again only
# when the demo signing key changed) with the demo's updater key, creating the
# key pair in var/demo-keys when missing: release builds take the key only as
# a build setting. Releases for the demo are signed with that key:
#   scripts/make-release.sh -a APP -v VERSION -k var/demo-keys/minisign.key -r var/demo/releases
#
# Settings: CORVANE_LISTEN (HOST:PORT, default 127.0.0.1:8787), CORVANE_DATA
# (data folder, default var/demo), CORVANE_DEMO_PASSWORD, CORVANE_DEMO_KEYS
# (default var/demo-keys), CORVANE_DEMO_APP (default var/demo-app).
# CORVANE_HOST_BIN replaces the desktop host executable (the script's own
# test uses a stand-in).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
configure=
if [ "${1:-}" = "--configure" ]; then
  configure=1
  shift
fi
build=${1:-build/release}
cd "$root"

if [ -n "$configure" ]; then
  keys=${CORVANE_DEMO_KEYS:-$root/var/demo-keys}
  if [ ! -s "$keys/minisign.key" ] || [ ! -s "$keys/minisign.pub" ]; then
    command -v minisign >/dev/null || { echo "minisign is not installed (scripts/install-deps.sh)" >&2; exit 1; }
    mkdir -p "$keys"
    # No password: it only signs the demo's own releases.
    minisign -G -W -f -p "$keys/minisign.pub" -s "$keys/minisign.key" >/dev/null
    echo "created the demo update signing key in $keys"
  fi
  pubkey=$(base64 -w0 "$keys/minisign.pub")
  if [ -f "$build/build.ninja" ] && grep -qxF "CORVANE_UPDATER_PUBKEY:STRING=$pubkey" "$build/CMakeCache.txt" 2>/dev/null; then
    exit 0
  fi
  exec cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCORVANE_UPDATER_PUBKEY=$pubkey"
fi
listen=${CORVANE_LISTEN:-127.0.0.1:8787}
data=${CORVANE_DATA:-$root/var/demo}
service_bin="$build/service/corvane-service"
host_bin=${CORVANE_HOST_BIN:-}
demo_app=
if [ -z "$host_bin" ]; then
  # Canonical, as a restarted host names its executable.
  demo_app=$(realpath -m "${CORVANE_DEMO_APP:-$root/var/demo-app}/lib/corvane")
  host_bin=$demo_app/corvane
fi
host_addr=${listen%:*}
port=${listen##*:}

service_pid=
host_pid=
log_dir=
# Runs once, from the EXIT trap; must not stop half-way, so nothing in it may
# fail the script (errexit is off here).
cleanup() {
  set +e
  trap - EXIT INT TERM
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  for p in $(restarted_hosts); do kill "$p" 2>/dev/null; done
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null
    # Give it a moment to shut down cleanly, then make sure.
    for _ in $(seq 50); do kill -0 "$service_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$service_pid" 2>/dev/null
  fi
  wait 2>/dev/null
  [ -n "$log_dir" ] && rm -rf "$log_dir"
  return 0
}
# Hosts started from the demo's application folder by an update's restart:
# processes whose program is that executable (not children of this script).
restarted_hosts() {
  [ -n "$demo_app" ] || return 0
  local p args
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" = "$$" ] && continue
    args=()
    mapfile -d "" -t args 2>/dev/null <"$p/cmdline" || continue
    if [ "${args[0]:-}" = "$host_bin" ] || [ "${args[1]:-}" = "$host_bin" ]; then echo "${p#/proc/}"; fi
  done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

port_taken() {
  echo "Port $port on $host_addr is already in use (is another Corvane service still running?)." >&2
  echo "Stop whatever listens there, or pick another address: CORVANE_LISTEN=127.0.0.1:8788 make run" >&2
  exit 1
}

# Answers only when something already listens there.
if (exec 3<>"/dev/tcp/$host_addr/$port") 2>/dev/null; then port_taken; fi

if [ ! -x "$service_bin" ]; then
  echo "no service executable at $service_bin (build it first: make build-release)" >&2
  exit 1
fi
mkdir -p "$data"
log_dir=$(mktemp -d)
# The service's output goes to the terminal and to a file: its "listening on"
# line is how this script knows the service it started holds the port.
"$service_bin" --listen "$listen" --data "$data" --web "$root/web/dist" --seed demo \
  > >(tee "$log_dir/service.log") 2>&1 &
service_pid=$!

ready=
for _ in $(seq 600); do
  if ! kill -0 "$service_pid" 2>/dev/null; then
    wait "$service_pid" 2>/dev/null || true
    sleep 0.2  # let tee write out the last lines
    if grep -q "Address already in use" "$log_dir/service.log"; then port_taken; fi
    echo "the service failed to start (its output is above)" >&2
    exit 1
  fi
  if grep -q "listening on" "$log_dir/service.log" &&
    curl -fs "http://$listen/main/health" >/dev/null 2>&1 && kill -0 "$service_pid" 2>/dev/null; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "the service did not answer at http://$listen/main/health within 60 seconds" >&2
  exit 1
fi

cat <<EOT

Corvane is running.
  Browser address: http://$listen/
  Demo accounts:   ada@demo.test (owner), grace@demo.test (admin),
                   linus@demo.test, margaret@demo.test
  Password:        ${CORVANE_DEMO_PASSWORD:-corvane-demo}
  Mail outbox:     $data/outbox/ (invitations, access requests)
Press Ctrl+C to stop.
EOT

# The built host goes into the demo's application folder (again when rebuilt,
# which also replaces a version an update installed there).
if [ -n "$demo_app" ] && [ -x "$build/host/corvane" ]; then
  mkdir -p "$demo_app"
  [ -f "$demo_app/.corvane-app" ] ||
    printf 'Corvane application folder: the updater replaces this whole folder.\n' >"$demo_app/.corvane-app"
  if ! cmp -s "$build/host/corvane" "$host_bin"; then
    cp "$build/host/corvane" "$host_bin.new" && mv -f "$host_bin.new" "$host_bin"
  fi
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$host_bin" ]; then
  "$host_bin" &
  host_pid=$!
  # Closing the window ends the host; the EXIT trap then stops the service.
  wait "$host_pid" || true
  host_pid=
  # An installed update restarts the host on its own: keep serving it (a
  # second look, as a process starting up may briefly show another name).
  while [ -n "$(restarted_hosts)" ] || { sleep 0.5; [ -n "$(restarted_hosts)" ]; }; do sleep 1; done
else
  wait "$service_pid" || true
fi
