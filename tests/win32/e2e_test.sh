#!/usr/bin/env bash
# Drives drenvik.exe under Wine as a person would: real key presses and a mouse click through the
# X server, the result read back through the clipboard, the window manager asked what it offers.
#   e2e_test.sh <prefix> <drenvik.exe>
set -euo pipefail
prefix=$1 program=$2
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
command -v xclip >/dev/null || fail "missing xclip: run scripts/deps test"
start_wine_session "$prefix" 96

wine "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
# Generous: the first start of a Wine session sets up its desktop.
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Drenvik$' | head -n1) ||
  fail "no Drenvik window appeared: $(cat "$work/program.log")"

size=$(xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 276x231 ] || fail "window is $size, not 276x231"
actions=$(xprop -id "$wid" _NET_WM_ALLOWED_ACTIONS)
case "$actions" in
  *MAXIMIZE*) fail "the window manager offers to maximise: $actions" ;;
esac
case "$actions" in
  *_NET_WM_ACTION_MINIMIZE*_NET_WM_ACTION_CLOSE* | *_NET_WM_ACTION_CLOSE*_NET_WM_ACTION_MINIMIZE*) ;;
  *) fail "the window manager offers no minimise or no close: $actions" ;;
esac
# The functions field of the Motif hints, where a window says what it lets the user do.
mwm_resize=2
mwm_minimize=8
mwm_maximize=16
motif_functions() { xprop -id "$1" _MOTIF_WM_HINTS | awk -F'[=,]' '{ gsub(/ /, "", $3); print $3 }'; }
(($(motif_functions "$wid") & (mwm_resize | mwm_maximize))) &&
  fail "the main window asks to be resized or maximised"

xdotool windowactivate --sync "$wid"
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# The focused field's whole text, through the clipboard; the keys land a moment later, so
# copy until it arrives.
copied_is() { xdotool key --delay 20 ctrl+a ctrl+c && clipboard_is "$1"; }

# Focus starts in Message. The first keys after the window is activated can arrive before Wine
# has given it the focus; a letter typed over the whole text until it shows there says they land.
keys_land() { xdotool key --delay 20 ctrl+a q && copied_is q; }
wait_for keys_land || fail "keys typed do not reach Message: '$(clipboard)'"
xdotool key --delay 20 ctrl+a BackSpace
# Alt+H must not type an "h" in it, and Enter and Escape neither add to it nor close the window.
xdotool type --delay 20 'meet at noon'
xdotool key --delay 50 alt+h Return Escape
wait_for copied_is 'meet at noon' || fail "Message holds '$(clipboard)' after Alt+H, Enter, Escape"

# Key, then on to Result past Encrypt and Decrypt, and Encrypt from there by its mnemonic.
xdotool key Tab
xdotool type --delay 20 'skyfallwintergreen'
xdotool key --delay 50 Tab Tab Tab alt+e

# Result is clicked into, as to copy it; typing changes nothing there.
xdotool mousemove --window "$wid" 100 171 click 1
xdotool type --delay 20 'x'
wait_for copied_is 'FPDZB FZLXB' || fail "Result copied as '$(clipboard)', not 'FPDZB FZLXB'"

# Back three stops is Key, on three more is Result again; past Help, which is disabled, About
# and Clear all, the focus comes round to Message.
xdotool key --delay 50 shift+Tab shift+Tab shift+Tab
wait_for copied_is 'skyfallwintergreen' || fail "three back from Result is not Key: '$(clipboard)'"
xdotool key --delay 50 Tab Tab Tab
wait_for copied_is 'FPDZB FZLXB' || fail "three on from Key is not Result: '$(clipboard)'"
xdotool key --delay 50 Tab Tab Tab
wait_for copied_is 'meet at noon' || fail "three on from Result is not Message: '$(clipboard)'"

# About, modal: the main window's Alt+C does nothing while it shows.
xdotool key alt+a
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^About\.\.\.$' | head -n1) ||
  fail "About did not open"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $about ]" || fail "About is not active"
(($(motif_functions "$about") & (mwm_resize | mwm_minimize | mwm_maximize))) &&
  fail "About asks to be resized, minimised or maximised"
xdotool key --delay 50 alt+c alt+o
wait_for sh -c "! xdotool search --onlyvisible --name '^About'" || fail "Alt+O did not close About"
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $wid ]" ||
  fail "main window not active after About closed"
# The focus is back on About, which Alt+A pressed: two on, past Clear all, is Message, which kept
# its text. The clipboard held that text already.
printf 'other' | xclip -selection clipboard
wait_for clipboard_is other || fail "cannot put a text on the clipboard"
xdotool key --delay 50 Tab Tab
wait_for copied_is 'meet at noon' || fail "two on from About, the focused field holds '$(clipboard)'"

# Clear all takes back what was copied from Message.
xdotool key alt+c
wait_for sh -c "[ -z \"\$(xclip -o -selection clipboard 2>/dev/null)\" ]" ||
  fail "Alt+C left the text copied from Message on the clipboard: '$(clipboard)'"

# The other keys for the clipboard, which an edit control handles by itself: Shift+Insert pastes
# all lines of a text without their breaks, Shift+Delete cuts, and Clear all takes back that cut
# too; Ctrl+Insert copies from Key.
xdotool mousemove --window "$wid" 100 35 click 1
printf 'meet\nat\r\nnoon' | xclip -selection clipboard
wait_for clipboard_is $'meet\nat\r\nnoon' || fail "cannot put a text on the clipboard"
xdotool key shift+Insert
wait_for copied_is 'meetatnoon' || fail "Shift+Insert pasted '$(clipboard)', not 'meetatnoon'"
xdotool key --delay 20 ctrl+a shift+Delete
wait_for clipboard_is 'meetatnoon' || fail "Shift+Delete did not cut: '$(clipboard)'"
xdotool key alt+c
wait_for sh -c "[ -z \"\$(xclip -o -selection clipboard 2>/dev/null)\" ]" ||
  fail "Alt+C left the text cut from Message on the clipboard: '$(clipboard)'"
xdotool mousemove --window "$wid" 100 83 click 1
xdotool type --delay 20 'wintergreen'
xdotool key --delay 20 ctrl+a ctrl+Insert
wait_for clipboard_is 'wintergreen' || fail "Ctrl+Insert did not copy from Key: '$(clipboard)'"
xdotool key alt+c
wait_for sh -c "[ -z \"\$(xclip -o -selection clipboard 2>/dev/null)\" ]" ||
  fail "Alt+C left the text copied from Key on the clipboard: '$(clipboard)'"

# Closing the main window through the window manager ends the program.
xdotool key alt+F4
wait_for sh -c "! kill -0 $program_pid" || fail "program still running after its window closed"
wait "$program_pid" || fail "program exited with status $?"
echo "PASS"
