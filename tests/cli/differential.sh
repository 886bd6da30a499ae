#!/usr/bin/env bash
# Runs the Linux and the Windows drenvik-cli side by side on the sessions the README, the man page
# and --help show and on a table of hostile inputs, each in a fresh directory of the same files,
# and fails where their standard output, standard error or exit status differ in a single byte.
# The Windows one runs under Wine in WINEPREFIX.
#   differential.sh LINUX_CLI WINDOWS_CLI_EXE README.md drenvik-cli.h2m
set -euo pipefail
linux=$(realpath "$1") windows=$(realpath "$2") readme=$3 h2m=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")

# Each program is "drenvik-cli" on PATH, as a reader types it.
mkdir -p "$work/linux/bin" "$work/windows/bin"
ln -s "$linux" "$work/linux/bin/drenvik-cli"
printf '#!/bin/sh\nexec wine %q "$@"\n' "$windows" >"$work/windows/bin/drenvik-cli"
chmod +x "$work/windows/bin/drenvik-cli"
# Standard output appended to a file, as each system's own shell opens it: under Wine a file that
# a Linux shell opened has no volume serial, so Windows' cmd opens it, as on Windows.
# shellcheck disable=SC2016 # expanded by the shell that runs a row
echo 'append_out() { local file=$1; shift; "$@" >>"$file"; }' >"$work/linux/bin/functions"
# shellcheck disable=SC2016
printf 'append_out() { local file=$1; shift 2; wine cmd /c %q "$@" ">>" "$file"; }\n' \
  "$(wine winepath -w "$windows" 2>/dev/null)" >"$work/windows/bin/functions"

# shellcheck source=tests/cli/sessions.sh
source "$here/sessions.sh"
mkdir -p "$work/sessions"
extract_sessions "$linux" "$readme" "$h2m" "$work/sessions"

# The files the hostile rows read, made afresh for each program.
make_files() {
  printf 'QWERTYUIOPASDFG\n' >key.txt
  printf '\xEF\xBB\xBFQWERTYUIOPASDFG\r\n' >bomkey.txt
  printf 'attack at dawn\r\nhold the line\r\n' >crlf.txt
  printf '\xEF\xBB\xBFattack\r\n\xEF\xBB\xBF\r\n' >bommsg.txt
  printf 'ab\xFFcd\n\xE2\x82ef\n\xED\xA0\x80gh\n\xC0\xAFij\n\x80\x80kl\n\xF4\x90\x80\x80mn\n' >bad.txt
  head -c 3000000 /dev/zero | tr '\0' 'k' >long.txt
  printf '\n' >>long.txt
  printf 'RQYSW JVCSQ XGBDE\r\nYLQVN HZUXD FQBDE\r\n' >mine.txt
  printf 'attack at dawn\nhold the line\n' >messages.txt
  printf 'QWERTYUIOPASDFG\n' >'clé.txt'
  printf 'grüße aus trondheim\n' >'данные.txt'
  printf 'ABCDEFGHIJKLMNO\n' >'🔑.txt'
  # Each line break inside a line, in the key and in the input, and one cut by the 1 MiB piece.
  printf 'QWERT\vYUIOP\fASDFG\r\xC2\x85\xE2\x80\xA8\xE2\x80\xA9\n' >breakkey.txt
  printf 'attack\v at\f dawn\r\nhold\xC2\x85 the\xE2\x80\xA8line\xE2\x80\xA9\n' >breaks.txt
  printf 'RQYSW\vJVCSQ\xE2\x80\xA8XGBDE\r\nYLQVN HZUXD\xC2\x85FQBDE\n' >breakmine.txt
  { head -c 1048575 /dev/zero | tr '\0' 'k'; printf '\xE2\x80\xA8kk\xC2\x85k\n'; } >breaklong.txt
  printf '\v\xC2\x85\n' >breaksonly.txt
  mkdir sub
  ln key.txt link.txt
  : >empty.txt
}

# Each row: a name, then a command run by bash in the directory of files.
rows=(
  "bom-key|echo attack | drenvik-cli encrypt --key-file bomkey.txt"
  "bom-input|drenvik-cli encrypt --key-file key.txt bommsg.txt"
  "crlf-input|drenvik-cli encrypt --key-file key.txt crlf.txt"
  "crlf-check|drenvik-cli encrypt --key-file bomkey.txt --check mine.txt messages.txt"
  "crlf-show-work|drenvik-cli encrypt --key-file key.txt --show-work crlf.txt"
  "malformed-utf8|drenvik-cli encrypt --key-file key.txt bad.txt"
  "malformed-utf8-decrypt|drenvik-cli decrypt --key-file key.txt bad.txt"
  "malformed-utf8-key|printf 'Q\xFFW\xED\xA0\x80E\n' | drenvik-cli encrypt --key-file - crlf.txt"
  "long-line|drenvik-cli encrypt --key-file key.txt long.txt | cksum"
  "long-line-over-limit|drenvik-cli encrypt --key-file key.txt --max-line 1M crlf.txt long.txt"
  "non-ascii-key-name|drenvik-cli encrypt --key-file clé.txt данные.txt"
  "non-ascii-names-missing|drenvik-cli encrypt --key-file 🔑.txt nicht-da-ü.txt"
  "non-ascii-key-missing|echo x | drenvik-cli encrypt --key-file ключ.txt"
  "astral-name|drenvik-cli decrypt --key-file 🔑.txt 🔑.txt"
  "same-file-dot-path|drenvik-cli encrypt --key-file key.txt ./key.txt"
  "same-file-dotdot-path|drenvik-cli encrypt --key-file sub/../key.txt key.txt"
  "same-file-hard-link|drenvik-cli encrypt --key-file key.txt link.txt"
  "same-file-hand-file|drenvik-cli encrypt --key-file key.txt --check messages.txt messages.txt"
  "stdout-is-input|append_out messages.txt drenvik-cli encrypt --key-file key.txt messages.txt"
  "stdout-is-key|append_out key.txt drenvik-cli encrypt --key-file link.txt crlf.txt"
  "stdout-is-other-file|append_out out.txt drenvik-cli encrypt --key-file key.txt crlf.txt; cat out.txt"
  "folder-as-input|drenvik-cli encrypt --key-file key.txt sub"
  "empty-key|echo x | drenvik-cli encrypt --key-file empty.txt"
  "usage-error|drenvik-cli encrypt --key-file"
  "strict|printf 'a1b\n' | drenvik-cli encrypt --strict --key-file key.txt"
  "break-cr|printf 'att\rack\n' | drenvik-cli encrypt --strict --key-file key.txt"
  "break-lf|printf 'QWERT\nYUIOP\n' | drenvik-cli encrypt --key-file - crlf.txt"
  "break-vt|printf 'attack at dawn\v\n' | drenvik-cli encrypt --strict --key-file key.txt"
  "break-ff|printf '\fattack\n' | drenvik-cli encrypt --strict --key-file key.txt"
  "break-nel|printf 'att\xC2\x85ack\n' | drenvik-cli encrypt --strict --key-file key.txt"
  "break-ls|printf 'attack\xE2\x80\xA8\n' | drenvik-cli encrypt --strict --key-file key.txt"
  "break-ps|printf '\xE2\x80\xA9attack\n' | drenvik-cli encrypt --strict --key-file key.txt"
  "breaks-key-and-input|drenvik-cli encrypt --key-file breakkey.txt breaks.txt"
  "breaks-decrypt|drenvik-cli decrypt --key-file breakkey.txt breakmine.txt"
  "breaks-check|drenvik-cli encrypt --key-file breakkey.txt --check breakmine.txt breaks.txt"
  "breaks-show-work|drenvik-cli encrypt --key-file breakkey.txt --show-work --check breakmine.txt breaks.txt"
  "break-cut-by-piece|drenvik-cli encrypt --key-file key.txt breaklong.txt | cksum"
  "breaks-only-key|drenvik-cli encrypt --key-file breaksonly.txt crlf.txt"
)

# What one program does: run in dir, outputs and status into out.
run() {
  local program=$1 dir=$2 command=$3 out=$4
  (cd "$dir" && PATH="$work/$program/bin:$PATH" bash -c "source $work/$program/bin/functions
$command" >"$out.stdout" 2>"$out.stderr") &&
    status=0 || status=$?
  echo "$status" >"$out.status"
}

# The sessions as typed, in order in one directory per document; each command's status follows
# its output, so that a difference in any of them shows.
session_script() {
  local line
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      printf '%s\necho "[status $?]"\n' "${line#\$ }"
    fi
  done <"$1"
}

compare() {
  local name=$1 base=$2 part same=yes
  for part in stdout stderr status; do
    if ! cmp -s "$work/linux/$base.$part" "$work/windows/$base.$part"; then
      same=no
      echo "-- $name: $part differs"
      diff -u --label linux --label windows "$work/linux/$base.$part" \
        "$work/windows/$base.$part" | head -20 | cat -A
    fi
  done
  printf '%-32s %s\n' "$name" "$([[ $same == yes ]] && echo agree || echo DIFFER)"
  [[ $same == yes ]]
}

failed=0
rowcount=0
for doc in readme man help; do
  for program in linux windows; do
    mkdir -p "$work/$program/$doc"
  done
  n=1
  while [[ -e $work/sessions/$doc.$n ]]; do
    session_script "$work/sessions/$doc.$n" >"$work/sessions/$doc.$n.sh"
    for program in linux windows; do
      run "$program" "$work/$program/$doc" "bash $work/sessions/$doc.$n.sh" \
        "$work/$program/$doc.$n"
    done
    compare "$doc session $n" "$doc.$n" || failed=1
    rowcount=$((rowcount + 1))
    n=$((n + 1))
  done
done

for row in "${rows[@]}"; do
  name=${row%%|*}
  for program in linux windows; do
    mkdir -p "$work/$program/$name"
    (cd "$work/$program/$name" && make_files)
    run "$program" "$work/$program/$name" "${row#*|}" "$work/$program/$name"
  done
  compare "$name" "$name" || failed=1
  rowcount=$((rowcount + 1))
done
echo "rows compared: $rowcount"
exit $failed
