#!/usr/bin/env bash
# A silent install and uninstall of one installer, as the user, in a Wine prefix of its own: the
# files, the Start menu entry and the uninstall key appear and go again, and with the companion
# aboard, /ADDTOPATH adds its folder to the user's PATH and the uninstaller takes out only that.
#   windows_install.sh <setup.exe> <wine prefix>
set -euo pipefail
setup=$(realpath "$1")
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Drenvik'
status=0
fail() {
  echo "$*" >&2
  status=1
}
stop() { wineserver -k 2>/dev/null || true; }
trap stop EXIT

wineboot -i
unix_path() { winepath -u "$(wine cmd /c echo "$1" | tr -d '\r')"; }
local_appdata=$(unix_path '%LOCALAPPDATA%')
start_menu=$(unix_path '%APPDATA%')/Microsoft/Windows/Start\ Menu/Programs
dir=$local_appdata/Programs/Drenvik
value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { $1 = $2 = ""; sub(/^ +/, ""); print }'; }
key_exists() { wine reg query "$key" >/dev/null 2>&1; }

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

install_and_check() {
  wine "$setup" /S "$@"
  programs=()
  for f in drenvik.exe drenvik-cli.exe; do
    [ -f "$dir/$f" ] && programs+=("$f")
  done
  [ ${#programs[@]} -gt 0 ] || fail "no program installed in $dir"
  for f in README.txt LICENSE.txt Uninstall.exe; do
    [ -s "$dir/$f" ] || fail "not installed: $f"
  done
  if [ -f "$dir/drenvik.exe" ]; then
    [ -s "$start_menu/Drenvik.lnk" ] || fail "no Start menu entry"
    grep -qa 'drenvik.exe' "$start_menu/Drenvik.lnk" || fail "the Start menu entry does not start drenvik.exe"
  fi
  [ "$(value "$key" DisplayName)" = Drenvik ] || fail "uninstall key: no DisplayName"
  [ "$(value "$key" QuietUninstallString)" = "\"$(winepath -w "$dir")\\Uninstall.exe\" /S" ] ||
    fail "uninstall key: QuietUninstallString is '$(value "$key" QuietUninstallString)'"
}

uninstall_and_check() {
  wine "$dir/Uninstall.exe" /S
  wait_gone "$dir"
  wait_gone "$start_menu/Drenvik.lnk"
  ! key_exists || fail "the uninstall key stays"
}

install_and_check
uninstall_and_check

if [[ " ${programs[*]} " == *" drenvik-cli.exe "* ]]; then
  others='C:\Tools;C:\More tools'
  wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$others" /f >/dev/null
  install_and_check /ADDTOPATH
  windir=$(winepath -w "$dir")
  [ "$(value 'HKCU\Environment' Path)" = "$others;$windir" ] ||
    fail "PATH after install: '$(value 'HKCU\Environment' Path)'"
  uninstall_and_check
  [ "$(value 'HKCU\Environment' Path)" = "$others" ] ||
    fail "PATH after uninstall: '$(value 'HKCU\Environment' Path)'"
  # Without the option the PATH is left alone.
  install_and_check
  [ "$(value 'HKCU\Environment' Path)" = "$others" ] || fail "PATH changed without /ADDTOPATH"
  uninstall_and_check
fi
exit $status
