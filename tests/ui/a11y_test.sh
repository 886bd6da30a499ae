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

# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/xsession.sh
source "$here/../../scripts/lib/xsession.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

start_xvfb 1024x768 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
start_openbox "$work/openbox.log" || fail "openbox did not take over"

# The session bus, the accessibility bus it starts on demand and their sockets all live in
# this run's own directory.
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" dbus-run-session -- \
  /usr/bin/python3 "$here/a11y_test.py" "$program" >"$work/session.log" 2>&1 || {
  grep -v -e '^dbus-daemon' -e 'SpiRegistry daemon is running' "$work/session.log" >&2
  exit 1
}
echo "PASS"
