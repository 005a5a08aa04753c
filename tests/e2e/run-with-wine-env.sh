#!/usr/bin/env bash
# Runs a native command in the project's Wine environment (prefix, display),
# so that the Windows programs it starts under Wine find them.
#   run-with-wine-env.sh COMMAND [arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/tools/wine-env.sh"
exec "$@"
