#!/usr/bin/env bash
# What a screen reader is told, asked through the accessibility bus as one asks it: the built
# program in its own X server and its own D-Bus session, so the bus is private to this run.
# Stops everything it started, by process id.
#   a11y_test.sh <path to drenvik>
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xdotool xclip dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps test" >&2; exit 1; }
done
# The accessibility bindings are Debian's, for Debian's interpreter, whatever python comes first.
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "missing the Atspi bindings: run scripts/deps test" >&2; exit 1; }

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

fail() { echo "FAIL: $*" >&2; exit 1; }

wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for sh -c 'xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not take over"

# The session bus, the accessibility bus it starts on demand and their sockets all live in
# this run's own directory.
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" dbus-run-session -- \
  /usr/bin/python3 "$here/a11y_test.py" "$program" >"$work/session.log" 2>&1 || {
  grep -v -e '^dbus-daemon' -e 'SpiRegistry daemon is running' "$work/session.log" >&2
  exit 1
}
echo "PASS"
