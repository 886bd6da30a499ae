#!/usr/bin/env bash
# Runs a validator and fails if it fails or says anything at all: its warnings and hints count.
set -euo pipefail
out=$("$@" 2>&1) || { printf '%s\n' "$out"; exit 1; }
[ -z "$out" ] || { printf '%s\n' "$out"; exit 1; }
