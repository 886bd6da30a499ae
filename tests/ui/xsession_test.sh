#!/usr/bin/env bash
# The private X session holds whatever runs beside it: the server keeps its state and takes every
# client, however they come and go. A server that reset each time its last client left dropped a
# client arriving just then, which a busy machine made likely.
#   xsession_test.sh
set -euo pipefail
for tool in Xvfb xprop; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps test" >&2; exit 1; }
done

# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xsession.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

start_xvfb 320x240 "$work/xvfb.log" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
# Each xprop is the only client while it runs, so each one's leaving would have reset the server
# and taken the property with it.
xprop -root -f DRENVIK_SESSION 8s -set DRENVIK_SESSION kept || fail "cannot set a property"
for round in 1 2 3 4 5; do
  value=$(xprop -root -notype DRENVIK_SESSION 2>&1) || fail "client $round refused: $value"
  [ "$value" = 'DRENVIK_SESSION = "kept"' ] || fail "client $round: the server was reset: $value"
done
echo PASS
