#!/usr/bin/env bash
# Runs a Windows test executable under Wine with the native line peer on the
# far end of a pseudo-terminal COM port.
#   run-with-peer.sh PEER TEST.exe [arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
source "$root/tools/wine-env.sh"
peer="$1"
shift
mkdir -p "$WINEPREFIX/dosdevices"
exec "$peer" --dosdevices "$WINEPREFIX/dosdevices" -- wine "$@"
