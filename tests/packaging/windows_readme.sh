#!/usr/bin/env bash
# What a Windows user reads: the README shipped in the zip and the installer, and drenvik-cli's
# --help there. Both speak of Windows (no Debian, sudo or signals), and every session they show
# at the cmd prompt ("> " lines, each followed by what it writes) gives exactly that under Wine's
# cmd, one document's sessions in order in one folder. PowerShell's are not run: Wine has none.
#   windows_readme.sh <README.txt> <drenvik-cli.exe>      (WINEPREFIX set)
set -euo pipefail
readme=$1 cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# Splits a document into its cmd sessions: work/<name>.N.cmd, work/<name>.N.expected.
split_sessions() {
  awk -v prefix="$work/$2" '
    /^ +> / {
      if (!inside) { n++; inside = 1; match($0, /^ +/); indent = RLENGTH
        print "@echo off" > (prefix "." n ".cmd"); printf "" > (prefix "." n ".expected") }
      print substr($0, indent + 3) > (prefix "." n ".cmd"); next
    }
    inside && substr($0, 1, indent) ~ /^ +$/ && length($0) > indent {
      print substr($0, indent + 1) > (prefix "." n ".expected"); next
    }
    { inside = 0 }
  ' "$1"
}

# Runs the sessions of one document in a fresh folder holding drenvik-cli.exe.
run_sessions() {
  local name=$1 dir=$work/$1 session got
  mkdir "$dir"
  cp "$cli" "$dir/drenvik-cli.exe"
  for session in "$work/$name".*.cmd; do
    [ -e "$session" ] || { fail "$name: no session at the cmd prompt"; return; }
    got=$(cd "$dir" && { wine cmd /c "$(winepath -w "$session")" 2>&1 || true; } | tr -d '\r')
    if [ "$got" != "$(cat "${session%.cmd}.expected")" ]; then
      fail "$name: $(sed 1d "$session" | tr '\n' ';' | tr -d '\r') gave
$got
not
$(cat "${session%.cmd}.expected")"
    fi
  done
}

tr -d '\r' <"$readme" >"$work/readme.txt"
for word in sudo apt-get Debian 'man drenvik' SIGINT '\$ ' '](docs/'; do
  if grep -q -- "$word" "$work/readme.txt"; then fail "README.txt speaks of $word"; fi
done
for want in 'Start menu' PowerShell 'What it keeps' Uninstall; do
  grep -q "$want" "$work/readme.txt" || fail "README.txt does not speak of $want"
done
split_sessions "$work/readme.txt" readme
run_sessions readme

wine "$cli" --help | tr -d '\r' >"$work/help.txt"
for word in SIGINT SIGTERM SIGHUP signal\(s\) "printf" '\$ '; do
  if grep -q -- "$word" "$work/help.txt"; then fail "--help speaks of $word"; fi
done
for want in Ctrl+C Ctrl+Break 'closing the console' PowerShell; do
  grep -q "$want" "$work/help.txt" || fail "--help does not speak of $want"
done
split_sessions "$work/help.txt" help
run_sessions help
exit $status
