#!/usr/bin/env bash
# Start-up of the window program against a bare Qt window with one label, both started the same
# way in one Xvfb with openbox: the wall time from the fork until the first window is mapped and
# the CPU time the process has used at that moment, as drenvik_time_to_map measures them from
# outside. The two programs take turns (in alternating order, so neither always runs on the
# heels of the other) and the medians are compared; with valgrind installed, the instructions
# each runs until its window is mapped follow as a steadier figure.
#   startup.sh <drenvik> <drenvik_bare_window> <drenvik_time_to_map> [runs, default 21]
set -euo pipefail

program=$1
bare=$2
probe=$3
runs=${4:-21}
target=1.10

# shellcheck source-path=SCRIPTDIR source=../scripts/lib/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/xsession.sh"
start_xvfb 1024x768
start_openbox
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

measure() { "$probe" "$@" 2>/dev/null; }
# The first starts fill the page cache and the font cache; they are not counted.
measure "$program" >/dev/null
measure "$bare" >/dev/null
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    measure "$program" >>"$work/program"
    measure "$bare" >>"$work/bare"
  else
    measure "$bare" >>"$work/bare"
    measure "$program" >>"$work/program"
  fi
done

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { awk -v c="$2" '{ print $c }' "$1" | median; }
report() {
  local what=$1 column=$2 unit=$3 p b
  p=$(column_median "$work/program" "$column")
  b=$(column_median "$work/bare" "$column")
  awk -v what="$what" -v p="$p" -v b="$b" -v u="$unit" -v t="$target" 'BEGIN {
    r = p / b
    printf "%-36s %9.1f %s against %9.1f %s: %.3f times (target at most %.2f) %s\n",
      what, p, u, b, u, r, t, (r <= t ? "met" : "MISSED")
  }'
}
echo "Start-up until the main window is mapped, medians of $runs runs each, against a bare Qt window:"
report "wall time" 1 ms
report "CPU time at the map" 2 ms

if command -v valgrind >/dev/null; then
  instructions() {
    "$probe" --signal TERM valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 |
      awk '/Collected :/ { print $NF }'
  }
  p=$(instructions "$program")
  b=$(instructions "$bare")
  awk -v p="$p" -v b="$b" 'BEGIN {
    printf "%-36s %9.1f M  against %9.1f M : %.3f times\n", "instructions until the map", p / 1e6, b / 1e6, p / b
  }'
fi
