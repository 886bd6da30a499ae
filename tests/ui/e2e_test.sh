#!/usr/bin/env bash
# Drives the built program in a real X server as a person would: real key events, the result
# read back through the clipboard, the window manager asked what it offers. Starts its own
# Xvfb and openbox and stops everything it started, by process id.
#   e2e_test.sh <path to drenvik> [protected|unprotected]
# "unprotected" (a Debug build) skips the check that other processes cannot read the program.
set -euo pipefail

program=$1
protection=${2:-protected}
for tool in Xvfb openbox xdotool xclip xprop xwininfo strace; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps test" >&2; exit 1; }
done

# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xsession.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || fail "missing python3-xlib: run scripts/deps test"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

start_xvfb 1024x768 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
# A key left down by a run cut short would reach whatever next uses this display's keyboard.
release_keys() { xdotool keyup Alt_L Control_L Shift_L Escape 2>/dev/null || true; }
# What runs under strace below, by process id: strace, given a program and a log file, holds off
# every signal until the last of them has ended.
strace_pid=
traced() {
  [ -n "$strace_pid" ] || return 0
  awk -v tracer="$strace_pid" '$1 == "TracerPid:" && $2 == tracer { split(FILENAME, p, "/"); print p[3] }' \
    /proc/[0-9]*/status 2>/dev/null
}
stop_traced() {
  local -a left
  mapfile -t left < <(traced)
  ((${#left[@]} == 0)) || kill "${left[@]}" 2>/dev/null || true
}
trap 'release_keys; stop_traced; stop_all' EXIT
no_session_bus

# The frame, as the window manager reports it round the window, must sit in the middle of the
# area given (x y width height; the whole 1024x768 screen unless given), to the pixel (sizes may
# be odd, hence the doubled coordinates).
frame_centred() {
  local frame x y w h
  local -a area
  read -r -a area <<<"${3:-0 0 1024 768}"
  frame=$({ xprop -id "$1" _NET_FRAME_EXTENTS; xwininfo -id "$1"; } |
    awk -F'[=,]' '/_NET_FRAME_EXTENTS/ { l = $2; r = $3; t = $4; b = $5 }
         /Absolute upper-left X/ { split($0, a, ":"); x = a[2] }
         /Absolute upper-left Y/ { split($0, a, ":"); y = a[2] }
         /Width:/ { split($0, a, ":"); w = a[2] } /Height:/ { split($0, a, ":"); h = a[2] }
         END { printf "%d %d %d %d", x - l, y - t, w + l + r, h + t + b }')
  read -r x y w h <<<"$frame"
  local dx=$((2 * (x - area[0]) + w - area[2])) dy=$((2 * (y - area[1]) + h - area[3]))
  ((dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)) ||
    fail "$2: frame ${w}x${h} at $x,$y is not centred on ${area[2]}x${area[3]} at ${area[0]},${area[1]}"
}

# The other users of the machine: when run as root, the program runs as nobody, who must be
# able to run it and reach the display.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  if ! "${as_user[@]}" test -x "$program" || ! "${as_user[@]}" xprop -root >/dev/null 2>&1; then
    echo "SKIP: nobody cannot run $program here, so the check that other users' processes cannot read it is left out"
    as_user=()
    protection=unchecked
  fi
fi

# Without a window manager there is no frame, and the window itself is centred.
"${as_user[@]}" env QT_QPA_PLATFORM=xcb "$program" >"$work/bare.log" 2>&1 &
bare_pid=$!
pids+=("$bare_pid")
bare=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$bare_pid" --name '^Drenvik$' |
  head -n1) || fail "no Drenvik window appeared without a window manager: $(cat "$work/bare.log")"
frame_centred "$bare" "without a window manager, the main window"
kill "$bare_pid"
wait "$bare_pid" 2>/dev/null || true

start_openbox "$work/openbox.log" || fail "openbox did not take over"

# Arguments the toolkit would act on if they were passed on: with them honoured the window
# would open nowhere, or the program would stop at once.
"${as_user[@]}" env QT_QPA_PLATFORM=xcb "$program" -platform offscreen -display :nowhere -style none \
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
wait_for xprop -id "$wid" -notype _NET_FRAME_EXTENTS || fail "openbox reports no frame"
frame_centred "$wid" "under openbox, the main window"

# Not dumpable: its /proc files belong to root, so no other process of the user can read its
# memory or attach to it.
if [ "$protection" = protected ]; then
  owner=$(stat -c %U "/proc/$program_pid/environ")
  [ "$owner" = root ] || fail "/proc/$program_pid/environ belongs to $owner: the program is dumpable"
  uid=$(awk '/^Uid:/ { print $2 }' "/proc/$program_pid/status")
  [ "$uid" -ne 0 ] || fail "the program runs as root, which proves nothing"
fi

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
# The functions field of the Motif hints, where a window says what it lets the user do; openbox
# offers a minimise and a close whatever a window asks, so what the window asks is checked.
mwm_minimize=8
mwm_maximize=16
mwm_close=32
motif_functions() { xprop -id "$1" _MOTIF_WM_HINTS | awk -F'[=,]' '{ gsub(/ /, "", $3); print $3 }'; }
# main_asks <when>: close and minimise, no maximise.
main_asks() {
  local functions
  functions=$(motif_functions "$wid")
  ((functions & mwm_close && functions & mwm_minimize && !(functions & mwm_maximize))) ||
    fail "$1, the main window's Motif functions are $functions, not close and minimise"
}
main_asks "shown"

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

# About and back, three times, closed by Alt+O, OK and the close box (the window manager's
# Alt+F4). Each time it is the same X window, centred, and afterwards the main window is active
# and takes its mnemonics again.
about_first=
for close in alt+o OK close-box; do
  xdotool key alt+a
  about=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$program_pid" --name '^About\.\.\.$' |
    head -n1) || fail "About did not open"
  about_first=${about_first:-$about}
  [ "$about" = "$about_first" ] || fail "About is window $about this time, $about_first the first"
  wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $about ]" || fail "About is not active"
  frame_centred "$about" "About, shown before $close"
  about_actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
  case "$about_actions" in
    *MAXIMIZE*) fail "the window manager offers to maximise About: $about_actions" ;;
    *_NET_WM_ACTION_CLOSE*) ;;
    *) fail "the window manager offers no close for About: $about_actions" ;;
  esac
  about_functions=$(motif_functions "$about")
  ((about_functions & mwm_close && !(about_functions & (mwm_minimize | mwm_maximize)))) ||
    fail "About's Motif functions are $about_functions, not close only"
  case $close in
    alt+o)
      # Escape is no key of About's. The program answers for the clipboard it holds (the
      # Result copied above) from its event loop, by when it has read the key sent before.
      xdotool key Escape
      clipboard_is 'FPDZB FZLXB' || fail "the clipboard holds '$(clipboard)' in About"
      xdotool search --all --onlyvisible --pid "$program_pid" --name '^About' >/dev/null ||
        fail "Escape closed About"
      xdotool key alt+o ;;
    # The middle of OK, in About's own coordinates.
    OK) xdotool mousemove --window "$about" 293 163 click 1 ;;
    close-box) xdotool key alt+F4 ;;
  esac
  wait_for sh -c "! xdotool search --all --onlyvisible --pid $program_pid --name '^About'" ||
    fail "$close did not close About"
  wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $wid ]" ||
    fail "main window not active after About closed by $close"
done
xwininfo -id "$about_first" >/dev/null 2>&1 || fail "About's window $about_first is gone while hidden"
main_asks "after About"
# Focus is back in Result. Selecting the key offers it to every X client as the primary
# selection; Clear all takes that back, leaving the copied Result on the clipboard.
primary() { xclip -o -selection primary 2>/dev/null; }
primary_is() { [ "$(primary)" = "$1" ]; }
xdotool key --delay 50 shift+Tab shift+Tab shift+Tab ctrl+a
wait_for primary_is skyfallwintergreen || fail "selecting the key gave a primary of '$(primary)'"
xdotool key alt+c
wait_for sh -c "! xclip -o -selection primary 2>/dev/null | grep -q skyfall" ||
  fail "the key is still the primary selection after Alt+C: '$(primary)'"
clipboard_is 'FPDZB FZLXB' || fail "Alt+C took the copied Result off the clipboard: '$(clipboard)'"

# Nothing of the key comes back by undo: Key then holds only what is typed next. Copied from
# Key, that goes with the next Alt+C.
xdotool key ctrl+z
xdotool type k
xdotool key --delay 50 ctrl+a ctrl+c
wait_for clipboard_is k || fail "Key holds '$(clipboard)' after Alt+C and Ctrl+Z, not 'k'"
xdotool key alt+c
wait_for sh -c "[ -z \"\$(xclip -o -selection clipboard 2>/dev/null)\" ]" ||
  fail "Alt+C left the text copied from Key on the clipboard: '$(clipboard)'"

# The same for Message.
xdotool key shift+Tab ctrl+z
xdotool type x
xdotool key --delay 50 ctrl+a ctrl+c
wait_for clipboard_is x || fail "Message holds '$(clipboard)' after Alt+C and Ctrl+Z, not 'x'"

# Vertical tab and form feed are line breaks like the others: typed, they give nothing; pasted
# over a selection, they are dropped, and Ctrl+Z brings back what the paste replaced. Message
# holds "x" here.
xdotool key ctrl+a
xdotool type --delay 20 $'QW\vER\fT'
wait_for copied_is QWERT || fail "VT and FF typed into Message gave '$(clipboard)', not 'QWERT'"
xclip -quiet -selection clipboard -i <<<$'AS\vDF\fG' >/dev/null 2>&1 &
pids+=($!)
wait_for clipboard_is $'AS\vDF\fG' || fail "xclip did not take the clipboard"
xdotool key --delay 50 ctrl+a ctrl+v
wait_for copied_is ASDFG || fail "VT and FF pasted into Message gave '$(clipboard)', not 'ASDFG'"
xdotool key ctrl+z
wait_for copied_is QWERT || fail "Ctrl+Z after the paste gave '$(clipboard)', not 'QWERT'"
# A keystream of A moves every letter on by one.
xdotool key Tab ctrl+a
xdotool type --delay 20 $'AA\vAA\fA'
xdotool key --delay 50 Tab Tab Tab alt+e
wait_for copied_is RXFSU || fail "QWERT with a key of AAAAA typed with VT and FF gave '$(clipboard)'"
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab
# Ctrl+K's key text is a vertical tab, yet the key is the field's own: it deletes to the end.
xdotool key --delay 20 Home Right Right ctrl+k
wait_for copied_is QW || fail "Ctrl+K after QW in Message left '$(clipboard)', not 'QW'"

# Closing the main window through the window manager ends the program; About exists, hidden.
xdotool key alt+F4
wait_for sh -c "! kill -0 $program_pid" || fail "program still running after its window closed"
wait "$program_pid" || fail "program exited with status $?"

# A dock that takes a strip along the left and the top edge: the frame is centred on what is
# left of the screen, the area the window manager names.
/usr/bin/python3 "$here/strut_dock.py" 100 40 &
pids+=($!)
wait_for sh -c "xprop -root _NET_WORKAREA | grep -q '= 100, 40, 924, 728'" ||
  fail "the dock took no part of the screen: $(xprop -root _NET_WORKAREA)"
"${as_user[@]}" env QT_QPA_PLATFORM=xcb "$program" >"$work/docked.log" 2>&1 &
docked_pid=$!
pids+=("$docked_pid")
docked=$(timeout 30 xdotool search --all --sync --onlyvisible --pid "$docked_pid" --name '^Drenvik$' |
  head -n1) || fail "no Drenvik window appeared beside the dock: $(cat "$work/docked.log")"
wait_for xprop -id "$docked" -notype _NET_FRAME_EXTENTS || fail "openbox reports no frame"
frame_centred "$docked" "beside a dock, the main window" "100 40 924 728"
xdotool windowactivate --sync "$docked" key alt+a
docked_about=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$docked_pid" --name '^About\.\.\.$' |
  head -n1) || fail "About did not open beside the dock"
frame_centred "$docked_about" "beside a dock, About" "100 40 924 728"
kill "$docked_pid"
wait "$docked_pid" 2>/dev/null || true

# Started as in a bare X session or over ssh -X, without a session bus and without a runtime
# folder, the program starts no process, writes no file, and leaves nothing behind: strace
# follows every process it would start, and ends only when the last of them has. Home and
# temporary folders of its own start empty, so that anything made there is made anew.
mkdir "$work/home" "$work/tmp"
env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR HOME="$work/home" TMPDIR="$work/tmp" \
  QT_QPA_PLATFORM=xcb strace -f -qq -o "$work/strace.log" -e trace=%file,%process,bind "$program" \
  >"$work/bare-session.log" 2>&1 &
strace_pid=$!
pids+=("$strace_pid")
bare_session=$(timeout 30 xdotool search --all --sync --onlyvisible --name '^Drenvik$' | head -n1) ||
  fail "no Drenvik window appeared under strace: $(cat "$work/bare-session.log")"
xdotool windowactivate --sync "$bare_session"
xdotool type --delay 20 'abc'
xdotool key --delay 50 ctrl+a ctrl+c alt+a
timeout 10 xdotool search --all --sync --onlyvisible --name '^About\.\.\.$' >/dev/null ||
  fail "About did not open under strace"
xdotool key alt+o
wait_for sh -c "[ \"\$(xdotool getactivewindow)\" = $bare_session ]" || fail "About did not close under strace"
xdotool key alt+F4
wait_for sh -c "! kill -0 $strace_pid" ||
  fail "still running after the program's window closed: $(ps -o pid=,args= -p "$(traced | paste -sd,)")"
wait "$strace_pid" || fail "the program exited with status $? under strace: $(cat "$work/bare-session.log")"
started=$(grep -E '^[0-9]+ +(execve|execveat|fork|vfork|clone|clone3)\(' "$work/strace.log" |
  grep -v CLONE_THREAD | grep -v -F "execve(\"$program\"" || true)
[ -z "$started" ] || fail "the program started a process: $started"
# Every call that makes, changes or removes a file, and did.
written=$(grep -E '^[0-9]+ +(open|openat|openat2|creat)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC).* = [0-9]+$|^[0-9]+ +(mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|mknod|mknodat|truncate|chmod|fchmodat|chown|fchownat|utimensat|bind)\(.* = 0$' \
  "$work/strace.log" | grep -v -e '"/dev/null"' -e 'sun_path=@' || true)
[ -z "$written" ] || fail "the program wrote to the file system: $written"
made=$(find "$work/home" "$work/tmp" -mindepth 1)
[ -z "$made" ] || fail "the program left files behind: $made"
echo "PASS"
