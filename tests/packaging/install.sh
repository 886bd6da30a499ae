#!/usr/bin/env bash
# Installs the build into a scratch root and checks that every file of the desktop integration lands.
set -euo pipefail
build=$1 app_id=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
missing=0
for f in bin/drenvik bin/drenvik-cli \
  share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/32x32/apps/$app_id.png share/icons/hicolor/scalable/apps/$app_id.svg \
  share/man/man1/drenvik-cli.1.gz share/man/man1/drenvik.1.gz share/doc/drenvik/copyright; do
  [ -s "$root/usr/$f" ] || { echo "missing: usr/$f"; missing=1; }
done
for f in bin/drenvik bin/drenvik-cli; do
  [ -x "$root/usr/$f" ] || { echo "not executable: usr/$f"; missing=1; }
done
zcat "$root/usr/share/man/man1/drenvik-cli.1.gz" | grep -q '^\.SH NAME' || { echo "man page has no NAME"; missing=1; }
exit $missing
