# Sourced by scripts that need a display: without one, starts a private Xvfb
# on the first free display number in [$1, $2] and exports DISPLAY. The
# caller stops it with `stop_xvfb` (e.g. from its EXIT trap).
xvfb_pid=
start_xvfb() {
  [ -n "${DISPLAY:-}" ] && return 0
  local disp=
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { disp=$n; break; }
  done
  [ -n "$disp" ] || { echo "no free display number in $1..$2" >&2; return 1; }
  Xvfb ":$disp" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$disp"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$disp" ] && break; sleep 0.1; done
}
stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}
