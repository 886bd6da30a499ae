#!/usr/bin/env bash
# Builds the .deb once, has lintian judge it, then runs both programs from the unpacked package
# and finds the page in it, when one was built.
#   deb.sh <build folder> [<drenvik.html>]
set -euo pipefail
build=$1 page=${2:-}
# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/xsession.sh
source "$(dirname "$0")/../../scripts/lib/xsession.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(echo "$work"/*.deb)
[ -f "$deb" ] || { echo "cpack made no .deb"; exit 1; }
dpkg-deb --field "$deb" Package Depends Section

lintian --fail-on error --allow-root --tag-display-limit 0 "$deb"

dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/drenvik-cli" --version
if [ -n "$page" ]; then
  cmp "$page" "$work/root/usr/share/drenvik/drenvik.html"
  echo "the page is in the package"
fi

# The window runs until it is closed: its main window shown on a private X server is a pass.
start_xvfb 800x600
no_session_bus
"$work/root/usr/bin/drenvik" 2>"$work/drenvik.log" &
pid=$!
pids+=("$pid")
shown() { xdotool search --all --onlyvisible --pid "$pid" --name '^Drenvik$'; }
alive() { kill -0 "$pid" 2>/dev/null; }
shown_or_ended() { shown || ! alive; }
wait_for shown_or_ended
if ! alive; then
  wait "$pid" && rc=0 || rc=$?
  echo "drenvik ended early (status $rc):"
  cat "$work/drenvik.log"
  exit 1
fi
shown >/dev/null || { echo "drenvik showed no window"; exit 1; }
echo "drenvik showed its window from the package"
