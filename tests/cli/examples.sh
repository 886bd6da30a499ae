#!/usr/bin/env bash
# Replays the typed sessions that the README, the man page and --help show ("$ command" lines, each
# followed by what it writes) with the built drenvik-cli first on PATH, and fails where the
# program writes anything else. The sessions of one document run in order in one directory, as a
# reader following along would type them.
#   examples.sh DRENVIK_CLI README.md drenvik-cli.h2m
set -euo pipefail
cli=$1 readme=$2 h2m=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PATH="$(cd "$(dirname "$cli")" && pwd):$PATH"
export PATH
failed=0

# Each session file becomes a script that prints every "$ command" line before running it, so
# its whole output must equal the session file. `s` carries each command's status over the
# printing to the next, for "echo $?".
replay() {
  local doc=$1 session=$2 script=$work/script
  mkdir -p "$work/$doc"
  printf 'exec 2>&1\ns=0\n' >"$script"
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      printf 'printf "%%s\\n" %q\n(exit $s); %s\ns=$?\n' "$line" "${line#\$ }" >>"$script"
    fi
  done <"$session"
  (cd "$work/$doc" && bash "$script") >"$session.out" || true
  if ! diff -u --label "$doc: as shown" --label "$doc: as run" "$session" "$session.out"; then
    failed=1
  fi
}

# shellcheck source=tests/cli/sessions.sh
source "$(dirname "$0")/sessions.sh"
extract_sessions "$cli" "$readme" "$h2m" "$work"

for doc in readme man help; do
  n=1
  while [[ -e $work/$doc.$n ]]; do
    replay "$doc" "$work/$doc.$n"
    n=$((n + 1))
  done
  echo "$doc: sessions replayed: $((n - 1))"
  [[ $n -gt 1 ]] || failed=1
done
exit $failed
