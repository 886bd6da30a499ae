# A private X session for the scripts that drive the built programs: an Xvfb of their own,
# openbox if they want a window manager, and everything they started stopped again on exit, by
# process id, last started first. Sourced after `set -euo pipefail`; sourcing makes $work, a
# directory of the script's own that goes with the rest.
# shellcheck shell=bash

work=$(mktemp -d)
pids=()
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT

# Polls a command for up to thirty seconds: a machine busy with a parallel build can take
# seconds to start a server, and success returns at once.
wait_for() {
  local deadline=$((SECONDS + 30))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "gave up waiting for: $*" >&2
      return 1
    fi
    sleep 0.05
  done
}

# start_xvfb <width>x<height> [log, default none]: sets DISPLAY. Xvfb picks a free display
# itself and writes its number once it accepts connections, so runs side by side never meet.
# -noreset: by default the server resets whenever its last client leaves and drops a client that
# connects in that moment, as the next step of a script does when a busy machine slows the server.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -dpi 96 -nolisten tcp -noreset 3>"$work/display" \
    2>"${2:-/dev/null}" &
  pids+=($!)
  wait_for test -s "$work/display" || return 1
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

# start_openbox [log, default none]: returns once openbox manages the screen.
# shellcheck disable=SC2120
start_openbox() {
  openbox --sm-disable >"${1:-/dev/null}" 2>&1 &
  pids+=($!)
  wait_for sh -c 'xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# Without an address the toolkit starts a session bus of its own for the display, which outlives
# the script; an address where nothing listens leaves it without one.
no_session_bus() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
}
