# shellcheck shell=bash
# Sourced by examples.sh and differential.sh: the typed sessions ("$ command" lines, each followed
# by what it writes) that the README, the man page and --help show, one file each.
#   extract_sessions DRENVIK_CLI README.md drenvik-cli.h2m WORKDIR
# writes WORKDIR/readme.N, WORKDIR/man.N and WORKDIR/help.N, numbered from 1.

# Splits standard input, one session a line block, into files named after the document.
split_sessions() {
  awk -v prefix="$1" '
    /^\$ / && !inside { inside = 1; n++ }
    inside && /^$/ { inside = 0; next }
    inside { print > (prefix "." n) }
  '
}

extract_sessions() {
  local cli=$1 readme=$2 h2m=$3 work=$4
  # README: indented blocks that start with a typed command.
  awk '/^    / { sub(/^    /, ""); print; next } { print "" }' "$readme" |
    split_sessions "$work/readme"
  # Man page: the lines between .RS and .RE, with the roff escapes undone.
  awk '/^\.RS/ { inside = 1; next } /^\.RE/ { inside = 0; print ""; next } inside' "$h2m" |
    sed -e 's/\\-/-/g' -e 's/\\e/\\/g' | split_sessions "$work/man"
  # --help: the indented lines under "Examples:".
  "$cli" --help | awk '/^Examples:$/ { inside = 1; next } inside && !/^  / { inside = 0 }
    inside { sub(/^  /, ""); print }' | split_sessions "$work/help"
}
