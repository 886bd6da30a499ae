#!/usr/bin/env bash
# Silent installs and uninstalls of one installer, as the user, in a Wine prefix of its own: the
# files, the Start menu entry and the uninstall key appear and go again; with the companion
# aboard, /ADDTOPATH adds its folder to the user's PATH once, whatever the PATH's length and type,
# and the uninstaller gives the PATH back unit for unit; an install over a running Drenvik of the
# other architecture changes nothing until it is closed, and then replaces both programs.
#   windows_install.sh <setup.exe> <wine prefix> <the other architecture's setup.exe>
# Without the other one (a build of one architecture), the running Drenvik is of this one.
set -euo pipefail
setup=$(realpath "$1")
other_setup=$setup
if [ -f "$3" ]; then
  other_setup=$(realpath "$3")
else
  echo "no $3: the running Drenvik is of this architecture"
fi
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Drenvik'
work=$(mktemp -d)
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
cli_pid=""
stop() {
  [ -z "$cli_pid" ] || kill "$cli_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT

wineboot -i
unix_path() { winepath -u "$(wine cmd /c echo "$1" | tr -d '\r')"; }
local_appdata=$(unix_path '%LOCALAPPDATA%')
start_menu=$(unix_path '%APPDATA%')/Microsoft/Windows/Start\ Menu/Programs
dir=$local_appdata/Programs/Drenvik
windir=$(winepath -w "$dir")
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
key_exists() { wine reg query "$key" >/dev/null 2>&1; }

# The PATH passes through files that regedit reads and writes, exact at any length.
set_path() { # <type|absent> <text>
  printf '%s' "$2" >"$work/value.txt"
  python3 "$here/windows_path_value.py" write "$1" "$work/value.txt" "$work/set.reg"
  wine regedit /S "$(winepath -w "$work/set.reg")"
}
# The type of the PATH, a line feed and its text.
path_now() {
  rm -f "$work/now.reg"
  wine regedit /E "$(winepath -w "$work/now.reg")" 'HKEY_CURRENT_USER\Environment'
  python3 "$here/windows_path_value.py" read "$work/now.reg"
}
expect_path() { # <what> <type|absent> <text>
  local want
  if [ "$2" = absent ]; then want=absent$'\n'; else want="$2"$'\n'"$3"; fi
  path_now >"$work/got"
  if ! printf '%s' "$want" | cmp -s - "$work/got"; then
    fail "$1: the PATH is $(head -c 100 "$work/got" | tr '\n' ' ')... ($(wc -c <"$work/got") bytes), not $(printf '%s' "$want" | head -c 100 | tr '\n' ' ')... ($(printf '%s' "$want" | wc -c) bytes)"
  fi
}

# A run that failed half-way leaves its install behind; the uninstaller is what removes it.
if [ -e "$dir" ] || key_exists; then
  echo "a former install is still in the prefix; remove $WINEPREFIX" >&2
  exit 1
fi

# The uninstaller copies itself away and returns at once; what it does shows when the folder is
# gone.
wait_gone() {
  local deadline=$((SECONDS + 60))
  while [ -e "$1" ]; do
    ((SECONDS < deadline)) || { fail "still there a minute after uninstalling: $1"; return; }
    sleep 0.1
  done
}

# install_and_check <expected exit status> <setup> [option]...
install_and_check() {
  local expected=$1 exe=$2 got=0
  shift 2
  wine "$exe" /S "$@" || got=$?
  [ "$got" = "$expected" ] || fail "$(basename "$exe") /S $*: exit status $got, not $expected"
  programs=()
  for f in drenvik.exe drenvik-cli.exe; do
    [ -f "$dir/$f" ] && programs+=("$f")
  done
  [ ${#programs[@]} -gt 0 ] || fail "no program installed in $dir"
  for f in README.txt LICENSE.txt Uninstall.exe; do
    [ -s "$dir/$f" ] || fail "not installed: $f"
  done
  # Nothing else: the PATH helper stays in the setup's temporary folder.
  for f in "$dir"/*; do
    case ${f##*/} in drenvik.exe | drenvik-cli.exe | README.txt | LICENSE.txt | Uninstall.exe) ;;
      *) fail "installed and not expected: ${f##*/}" ;; esac
  done
  if [ -f "$dir/drenvik.exe" ]; then
    [ -s "$start_menu/Drenvik.lnk" ] || fail "no Start menu entry"
    grep -qa 'drenvik.exe' "$start_menu/Drenvik.lnk" || fail "the Start menu entry does not start drenvik.exe"
  fi
  [ "$(value "$key" DisplayName)" = Drenvik ] || fail "uninstall key: no DisplayName"
  [ "$(value "$key" QuietUninstallString)" = "\"$windir\\Uninstall.exe\" /S" ] ||
    fail "uninstall key: QuietUninstallString is '$(value "$key" QuietUninstallString)'"
}

uninstall_and_check() {
  wine "$dir/Uninstall.exe" /S
  wait_gone "$dir"
  wait_gone "$start_menu/Drenvik.lnk"
  ! key_exists || fail "the uninstall key stays"
}

install_and_check 0 "$setup"
# The setup and the uninstaller each say what they are, where Windows shows a file's description.
describes() { # <exe> <what>
  local version
  version=$(wrestool -x --raw -t 16 "$1" | python3 "$here/windows_version.py")
  grep -qix "040904b0\.FileDescription=Drenvik [0-9.]* $2" <<<"$version" ||
    fail "$(basename "$1") does not describe itself as the $2: $(grep -i FileDescription <<<"$version")"
}
describes "$setup" setup
describes "$dir/Uninstall.exe" uninstaller
# The README is the one for Windows users, in Notepad's line ends.
grep -q 'PowerShell' "$dir/README.txt" || fail "README.txt is not the Windows one"
if grep -q $'[^\r]$' "$dir/README.txt"; then fail "README.txt: a line without CR LF"; fi
uninstall_and_check

if [[ " ${programs[*]} " == *" drenvik-cli.exe "* ]]; then
  # A PATH of entries "C:\Tools\t1;C:\Tools\t2;..." about <length> characters long, with an
  # entry of the user's own that Windows expands when it reads the PATH.
  long_path() {
    local text='%USERPROFILE%\bin' i=1
    while ((${#text} < $1)); do
      text+=";C:\\Tools\\t$i"
      i=$((i + 1))
    done
    printf '%s' "$text"
  }
  # Each row: a name, the PATH's type (or absent) and its text.
  rows=(
    "short|REG_EXPAND_SZ|C:\\Tools;C:\\More tools"
    "long|REG_EXPAND_SZ|$(long_path 1900)"
    "longest|REG_EXPAND_SZ|$(long_path 32000)"
    "plain-text|REG_SZ|$(long_path 1100);"
    "empty|REG_SZ|"
    "absent|absent|"
  )
  for row in "${rows[@]}"; do
    IFS='|' read -r name type old <<<"$row"
    set_path "$type" "$old"
    with=$windir
    if [ -n "$old" ]; then with="${old%;};$windir"; [ "${old: -1}" = ";" ] && with+=";"; fi
    [ "$type" = absent ] && added_type=REG_EXPAND_SZ || added_type=$type
    install_and_check 0 "$setup" /ADDTOPATH
    expect_path "$name: after the install" "$added_type" "$with"
    install_and_check 0 "$setup" /ADDTOPATH
    expect_path "$name: after a second install" "$added_type" "$with"
    uninstall_and_check
    expect_path "$name: after the uninstall" "$type" "$old"
  done

  # Named already by an entry that Windows expands: not added again, and left by the uninstall.
  own='%LOCALAPPDATA%\Programs\Drenvik;C:\Tools'
  set_path REG_EXPAND_SZ "$own"
  install_and_check 0 "$setup" /ADDTOPATH
  expect_path "already named unexpanded: after the install" REG_EXPAND_SZ "$own"
  uninstall_and_check
  expect_path "already named unexpanded: after the uninstall" REG_EXPAND_SZ "$own"

  # No room for the folder: the PATH stays as it is, the setup says so in its exit status.
  full=$(long_path $((32767 - ${#windir})))
  full=${full:0:$((32767 - ${#windir}))}
  set_path REG_EXPAND_SZ "$full"
  install_and_check 3 "$setup" /ADDTOPATH
  expect_path "no room: after the install" REG_EXPAND_SZ "$full"
  uninstall_and_check
  expect_path "no room: after the uninstall" REG_EXPAND_SZ "$full"

  # Without the option the PATH is left alone.
  set_path REG_EXPAND_SZ 'C:\Tools'
  install_and_check 0 "$setup"
  expect_path "without /ADDTOPATH" REG_EXPAND_SZ 'C:\Tools'
  uninstall_and_check
fi

# Over a running Drenvik of the other architecture: refused with nothing changed, and once it is
# closed, both programs replaced. drenvik-cli waits for its input for as long as the pipe is open.
if [[ " ${programs[*]} " == *" drenvik-cli.exe "* ]]; then
  install_and_check 0 "$other_setup"
  printf 'QWERTYUIOPASDFG\n' >"$work/key.txt"
  mkfifo "$work/input"
  wine "$dir/drenvik-cli.exe" encrypt --key-file "$(winepath -w "$work/key.txt")" \
    <"$work/input" >"$work/cli.out" 2>&1 &
  cli_pid=$!
  exec 7>"$work/input"
  printf 'attack at dawn\n' >&7
  deadline=$((SECONDS + 60))
  until grep -q 'RQYSW JVCSQ XGBDE' "$work/cli.out"; do
    ((SECONDS < deadline)) || { fail "drenvik-cli did not start: $(cat "$work/cli.out")"; break; }
    sleep 0.1
  done
  before=$(cd "$dir" && sha256sum ./*)
  install_and_check 2 "$setup"
  [ "$(cd "$dir" && sha256sum ./*)" = "$before" ] || fail "an install over a running drenvik-cli changed files"
  exec 7>&-
  wait "$cli_pid" || fail "drenvik-cli ended with status $?"
  cli_pid=""
  install_and_check 0 "$setup"
  for f in "${programs[@]}"; do
    cmp -s "$dir/$f" <(unzip -p "${setup%-setup.exe}.zip" "$(basename "${setup%-setup.exe}")/$f") ||
      fail "after an install over the other architecture, $f is not this one's"
  done
  uninstall_and_check
fi
exit $status
