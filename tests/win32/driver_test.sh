#!/usr/bin/env bash
# Runs the Win32 driver test against the built program in the window tests' Wine session.
#   driver_test.sh <prefix> <dpi> <driver.exe> <drenvik.exe> [gtest options...]
set -euo pipefail
prefix=$1 dpi=$2 driver=$3 program=$4
shift 4
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
start_wine_session "$prefix" "$dpi"
wine "$driver" "$(winepath -w "$program")" "$@"
