#!/usr/bin/env bash
# Builds the .deb once, has lintian judge it, then runs both programs from the unpacked package.
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$(echo "$work"/*.deb)
[ -f "$deb" ] || { echo "cpack made no .deb"; exit 1; }
dpkg-deb --field "$deb" Package Depends Section

lintian --fail-on error --allow-root --tag-display-limit 0 "$deb"

dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/drenvik-cli" --version

# The window runs until it is closed: alive after two seconds is a pass.
QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/drenvik" &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { wait "$pid" && rc=0 || rc=$?; echo "drenvik ended early (status $rc)"; pid=; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "drenvik ran offscreen from the package"
