#!/usr/bin/env bash
# Runs one Windows executable under Wine with the project's private prefix.
# CTest uses it as the cross-compiling emulator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/wine-env.sh"
# A test that plays the client over serial lines runs with the native line
# peer, which makes the lines (VX_LINE_PEER names the peer program).
if [ -n "${VX_LINE_PEER:-}" ]; then
  exec "$root/tests/tools/linepeer/run-with-peer.sh" "$VX_LINE_PEER" "$@"
fi
exec wine "$@"
