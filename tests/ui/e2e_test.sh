#!/usr/bin/env bash
# Drives the built program in a real X server as a person would: real key events, the result
# read back through the clipboard, the window manager asked what it offers. Starts its own
# Xvfb and openbox and stops everything it started, by process id.
#   e2e_test.sh <path to drenvik>
set -euo pipefail

program=$1
for tool in Xvfb openbox xdotool xclip xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps test" >&2; exit 1; }
done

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

# Polls a command for up to five seconds.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for xprop -root -notype _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
wait_for sh -c 'xprop -root -notype _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not take over"

# Arguments the toolkit would act on if they were passed on: with them honoured the window
# would open nowhere, or the program would stop at once.
QT_QPA_PLATFORM=xcb "$program" -platform offscreen -display :nowhere -style none \
  >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# Generous: on a machine just set up, the first programs to start may wait for the font cache.
wid=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$program_pid" --name '^Drenvik$' |
  head -n1) || fail "no Drenvik window appeared; program $(kill -0 "$program_pid" 2>/dev/null &&
  echo running || echo gone), its output: $(cat "$work/program.log")
windows: $(xwininfo -root -tree | grep -i drenvik)
openbox: $(cat "$work/openbox.log")"

size=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 276x231 ] || fail "window is $size, not 276x231"

actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in
  *_NET_WM_ACTION_CLOSE*) ;;
  *) fail "no allowed actions reported: $actions" ;;
esac
case "$actions" in
  *MAXIMIZE*) fail "the window manager offers to maximise: $actions" ;;
esac
case "$actions" in
  *_NET_WM_ACTION_MINIMIZE*) ;;
  *) fail "the window manager offers no minimise: $actions" ;;
esac
# The functions field of the Motif hints, where a window says what it lets the user do.
mwm_minimize=8
mwm_maximize=16
motif_functions() { xprop -id "$1" _MOTIF_WM_HINTS | awk -F'[=,]' '{ gsub(/ /, "", $3); print $3 }'; }
(($(motif_functions "$wid") & mwm_maximize)) && fail "the main window asks for a maximise function"

xdotool windowactivate --sync "$wid"
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# Focus starts in Message. Alt+H must not type an "h" in it.
xdotool type --delay 20 'meet at noon'
xdotool key --delay 50 alt+h ctrl+a ctrl+c
wait_for clipboard_is 'meet at noon' || fail "Message holds '$(clipboard)' after Alt+H"

# Key, then Tab on to Result and Encrypt from there by its mnemonic; the click lands a moment
# later, so copy until the ciphertext arrives.
xdotool key Tab
xdotool type --delay 20 'skyfallwintergreen'
xdotool key --delay 50 Tab Tab Tab alt+e
copied_is() { xdotool key --delay 20 ctrl+a ctrl+c && clipboard_is "$1"; }
wait_for copied_is 'FPDZB FZLXB' || fail "Result copied as '$(clipboard)', not 'FPDZB FZLXB'"

# About and back: afterwards the main window is active and takes its mnemonics again.
xdotool key alt+a
about=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$program_pid" --name '^About\.\.\.$' |
  head -n1) || fail "About did not open"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $about ]" || fail "About is not active"
about_actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
case "$about_actions" in
  *MAXIMIZE*) fail "the window manager offers to maximise About: $about_actions" ;;
esac
# openbox keeps offering to minimise whatever the window asks, so check what About asks for.
(($(motif_functions "$about") & (mwm_minimize | mwm_maximize))) &&
  fail "About asks for a minimise or maximise function"
xdotool key alt+o
wait_for sh -c "! xdotool search --all --onlyvisible --pid $program_pid --name '^About'" ||
  fail "Alt+O did not close About"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $wid ]" ||
  fail "main window not active after About closed"
# Focus is back in Result; Alt+C clears all, so Message then holds only what is typed next.
xdotool key alt+c
sleep 0.5 # the click lands about 100 ms after the key; typing before it would be cleared too
xdotool key --delay 50 shift+Tab shift+Tab shift+Tab shift+Tab
xdotool type x
xdotool key --delay 50 ctrl+a ctrl+c
wait_for clipboard_is x || fail "Message holds '$(clipboard)' after Alt+C, not 'x'"

# Closing the main window through the window manager ends the program; About exists, hidden.
xdotool key alt+F4
wait_for sh -c "! kill -0 $program_pid" || fail "program still running after its window closed"
wait "$program_pid" || fail "program exited with status $?"
echo "PASS"
