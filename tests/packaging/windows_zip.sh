#!/usr/bin/env bash
# The zip of one architecture, unpacked as a person would: its files, and of each program the
# image format, the DLLs it imports, the loader's hardening flags, the version, the manifest and
# the icon.
#   windows_zip.sh <zip> <i686|x86_64> <file version> <product version> [<drenvik.html>]
set -euo pipefail
zip=$1 arch=$2 file_version=$3 product_version=$4 page=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$*" >&2
  status=1
}

case $arch in
  i686) format="PE32 executable" machine="Intel 80386" manifest_arch=x86 triple=i686-w64-mingw32 ;;
  x86_64) format="PE32+ executable" machine="x86-64" manifest_arch=amd64 triple=x86_64-w64-mingw32 ;;
  *) echo "unknown architecture $arch" >&2; exit 2 ;;
esac
# Windows' own DLLs, present on every release since 7; anything else would have to be shipped.
allowed="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
ole32.dll oleacc.dll oleaut32.dll shell32.dll user32.dll uxtheme.dll"

unzip -q "$zip" -d "$work"
top=$(basename "$zip" .zip)
[ -d "$work/$top" ] || { echo "the zip does not unpack into $top/" >&2; exit 1; }
cd "$work/$top"

programs=()
for f in *; do
  case $f in
    drenvik.exe | drenvik-cli.exe) programs+=("$f") ;;
    drenvik.html) [ -n "$page" ] || fail "drenvik.html in the zip, yet no page was built" ;;
    README.txt | LICENSE.txt)
      # Text for Notepad: every line ends in CR LF.
      if grep -q $'[^\r]$' "$f"; then fail "$f: a line without CR LF"; fi
      ;;
    *) fail "unexpected in the zip: $f" ;;
  esac
done
for f in README.txt LICENSE.txt; do
  [ -s "$f" ] || fail "missing from the zip: $f"
done
[ ${#programs[@]} -gt 0 ] || fail "no program in the zip"
# The page exactly as built, which a browser opens from the unpacked folder.
if [ -n "$page" ] && ! cmp -s "$page" drenvik.html; then
  fail "drenvik.html: missing from the zip or not the page built"
fi

for exe in "${programs[@]}"; do
  subsystem=GUI
  [ "$exe" = drenvik-cli.exe ] && subsystem=console
  description=$(file -b "$exe")
  [[ $description == "$format ($subsystem) $machine"* ]] ||
    fail "$exe: '$description', not $format ($subsystem) $machine"

  headers=$("$triple-objdump" -p "$exe")
  while read -r dll; do
    grep -qixF "$dll" <<<"${allowed// /$'\n'}" || fail "$exe imports $dll, which is not a system DLL"
  done < <(awk '/DLL Name:/ { print $3 }' <<<"$headers")
  flags=(DYNAMIC_BASE NX_COMPAT)
  [ "$arch" = x86_64 ] && flags+=(HIGH_ENTROPY_VA)
  for flag in "${flags[@]}"; do
    grep -qw "$flag" <<<"$headers" || fail "$exe: no $flag"
  done
  if "$triple-objdump" -h "$exe" | grep -q '\.debug'; then fail "$exe: not stripped"; fi

  expected="FILEVERSION=$file_version
PRODUCTVERSION=$product_version.0.0
040904B0.FileVersion=$file_version
040904B0.ProductVersion=$product_version
040904B0.ProductName=Drenvik
040904B0.OriginalFilename=$exe
040904B0.InternalName=${exe%.exe}"
  version=$(wrestool -x --raw -t 16 "$exe" | python3 "$here/windows_version.py") ||
    fail "$exe: no version resource"
  while read -r line; do
    grep -qxF "$line" <<<"$version" || fail "$exe: version resource lacks $line"
  done <<<"$expected"
  grep -q '^040904B0\.FileDescription=.' <<<"$version" || fail "$exe: no FileDescription"

  manifest=$(wrestool -x --raw -t 24 -n 1 "$exe" | tr -s ' \n' ' ')
  for want in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    'level="asInvoker"' '>PerMonitorV2, PerMonitor<' "processorArchitecture=\"$manifest_arch\""; do
    grep -qF "$want" <<<"$manifest" || fail "$exe: manifest lacks $want"
  done

  wrestool -x -t 14 "$exe" >"$work/icon.ico" || fail "$exe: no icon"
  icons=$(icotool -l "$work/icon.ico" 2>&1)
  grep -q -- '--width=32 --height=32 --bit-depth=4 --palette-size=16' <<<"$icons" ||
    fail "$exe: no 32 x 32 icon in 16 colours: $icons"
done
exit $status
