# The window tests' own Wine session: a prefix only they use, one test at a time (ctest's resource
# lock), at the DPI the test asks for, on an X server of its own with openbox; on exit every key
# is released and the prefix's Wine server stopped. Sourced after `set -euo pipefail`;
#   start_wine_session <prefix> <dpi>
# shellcheck shell=bash

# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xsession.sh"

for tool in wine Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps windows" >&2; exit 1; }
done
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

stop_wine_session() {
  xdotool keyup Alt_L Shift_L Control_L Return Escape Tab Insert Delete 2>/dev/null || true
  "$wineserver" -k 2>/dev/null || true
  stop_all
}
trap stop_wine_session EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

start_wine_session() {
  export WINEPREFIX=$1
  unset DISPLAY
  # A Wine server still running is an earlier one's, whose desktop is on another display: each
  # session starts one of its own.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  # Wine reads these when a session starts, so they are set with no display and the server
  # stopped again before the session proper: the DPI, and for the faces Windows has and Wine
  # lacks, the metric-compatible ones of fonts-liberation2, so that texts take the room they
  # would take on Windows.
  local dpi
  dpi=$(printf '%08x' "$2")
  cat >"$work/session.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:$dpi

[HKEY_CURRENT_CONFIG\Software\Fonts]
"LogPixels"=dword:$dpi

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"
REG
  wine regedit /S "$(winepath -w "$work/session.reg")" >/dev/null 2>&1 ||
    fail "cannot set up $WINEPREFIX"
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  start_xvfb 1024x768 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  start_openbox "$work/openbox.log" || fail "openbox did not take over"
}
