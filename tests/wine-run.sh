#!/usr/bin/env bash
# Runs one Windows executable under Wine with the project's private prefix.
# CTest uses it as the cross-compiling emulator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/wine-env.sh"
# No window manager runs on the test display, so the test programs' windows
# are not managed: Wine would otherwise wait two seconds for a window
# manager to withdraw every pop-up window that closes. Set once per program.
program="$(basename "$1")"
if ! grep -qiF "[Software\\\\Wine\\\\AppDefaults\\\\$program\\\\X11 Driver]" "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 || true
  wineserver -w || true
fi
# A test that plays the client over serial lines runs with the native line
# peer, which makes the lines (VX_LINE_PEER names the peer program).
if [ -n "${VX_LINE_PEER:-}" ]; then
  exec "$root/tests/tools/linepeer/run-with-peer.sh" "$VX_LINE_PEER" "$@"
fi
exec wine "$@"
