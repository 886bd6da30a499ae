#!/usr/bin/env bash
# Start-up of drenvik.exe under Wine against a bare Win32 program with one label, both started
# the same way in one Xvfb with openbox: the wall time from the start of `wine` until the first
# window is mapped, as drenvik_time_to_map measures it from outside. One Wine server is kept
# running for all starts, so each figure is the program's own start and not the server's. The
# two take turns, in alternating order, and the medians are compared; then each stripped exe's
# size against its target.
#   windows_startup.sh <arch> <drenvik.exe> <bare.exe> <drenvik_time_to_map> <wine prefix> [runs, default 11]
set -euo pipefail

arch=$1
program=$2
bare=$3
probe=$4
export WINEPREFIX=$5 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
runs=${6:-11}
target=1.5

# shellcheck source-path=SCRIPTDIR source=../scripts/lib/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/xsession.sh"
start_xvfb 1024x768
start_openbox
wineboot -i
wineserver -w # the server wineboot started, before one that stays is started in its place
wineserver -p
trap 'wineserver -k 2>/dev/null || true; stop_all' EXIT

measure() { "$probe" wine "$1" 2>/dev/null | awk '{ print $1 }'; }
# The first starts fill the page cache and Wine's own caches; they are not counted.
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

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
awk -v a="$arch" -v p="$(median "$work/program")" -v b="$(median "$work/bare")" -v t="$target" -v n="$runs" 'BEGIN {
  r = p / b
  printf "%-6s start-up under Wine until mapped, medians of %d: %7.1f ms against %7.1f ms for a bare Win32 window: %.3f times (target at most %.2f) %s\n",
    a, n, p, b, r, t, (r <= t ? "met" : "MISSED")
}'
