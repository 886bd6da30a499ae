#!/usr/bin/env bash
# Holds CONTRIBUTING.md's file tables to the folders they describe: every file of a folder of code
# (its CMakeLists.txt and dot files aside) has a row in the table headed "File in `<folder>/`",
# and every file a row names is there. A cell names files in backticks, "name.h/.cpp" both.
# A folder of code is a top-level one holding C++; the benchmarks, the fuzzer and the tests are
# told of as a whole in the layout table instead.
#   tables.sh <source root>
set -euo pipefail
root=$1
guide=$root/CONTRIBUTING.md
exempt='^(bench|fuzz|tests)$'

# The project's files below a folder (the whole tree for "."), relative to it: those git tracks
# or would track, as they are in the working tree; every file where this is no git checkout.
files_in() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root/$1" && git ls-files --cached --others --exclude-standard | sort -u |
      while read -r file; do [ -e "$file" ] && echo "$file"; done)
  else
    # The build folders .gitignore leaves out.
    (cd "$root/$1" && find . -type f ! -path './build*' ! -path './out/*' | sed 's|^\./||' | sort)
  fi
}

mapfile -t folders < <(files_in . | sed -nE 's#^([^/]*)/.*\.(cpp|h)$#\1#p' | sort -u |
  grep -Ev "$exempt")

# The files a folder's table names, one a line, or nothing when it has no table.
named() {
  awk -v header="| File in \`$1/\`" '
    index($0, header) == 1 { inside = 1; next }
    inside && !/^\|/ { exit }
    inside && !/^\|-/ {
      split($0, cells, "|")
      rest = cells[2]
      while (match(rest, /`[^`]*`/)) {
        name = substr(rest, RSTART + 1, RLENGTH - 2)
        rest = substr(rest, RSTART + RLENGTH)
        if (match(name, /\.[a-z]+\/\.[a-z]+$/)) {
          stem = substr(name, 1, RSTART - 1)
          split(substr(name, RSTART), exts, "/")
          print stem exts[1]
          print stem exts[2]
        } else {
          print name
        }
      }
    }' "$guide"
}

status=0
for folder in "${folders[@]}"; do
  table="the table \"File in \`$folder/\`\" of CONTRIBUTING.md"
  mapfile -t rows < <(named "$folder" | sort -u)
  if [ ${#rows[@]} -eq 0 ]; then
    echo "$folder/ has no table: add $table, a row for each of its files"
    status=1
    continue
  fi
  mapfile -t files < <(files_in "$folder" | grep -Ev '(^|/)(CMakeLists\.txt|\.[^/]*)$')
  while read -r file; do
    echo "$folder/$file has no row in $table: add one saying what it holds"
    status=1
  done < <(comm -23 <(printf '%s\n' "${files[@]}") <(printf '%s\n' "${rows[@]}"))
  while read -r file; do
    echo "$table names $folder/$file, which is not there: mend or drop its row"
    status=1
  done < <(comm -13 <(printf '%s\n' "${files[@]}") <(printf '%s\n' "${rows[@]}"))
done
[ $status = 0 ] && echo "every file of ${folders[*]} has its row"
exit $status
