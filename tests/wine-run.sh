#!/usr/bin/env bash
# Runs one Windows executable under Wine with the project's private prefix.
# CTest uses it as the cross-compiling emulator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tools/wine-env.sh"
exec wine "$@"
