#!/usr/bin/env bash
# Runs a command, and the Wine programs it starts, on one CPU.
#
#   tools/wine-one-cpu.sh COMMAND [ARGUMENTS...]
#
# A Windows program under Wine makes a round trip to the wineserver for most
# window-system calls, and a program serving a client makes tens of them per
# block. On different CPUs each round trip wakes a sleeping CPU, which on a
# virtual machine costs some 70 microseconds; on one CPU about 10. The first
# Wine program of a prefix starts its wineserver, which then runs on the same
# CPU; a wineserver already running for the prefix keeps its own. The CPU is
# the last one this script may use.
set -euo pipefail

cpus="$(taskset -pc $$)"
exec taskset -c "${cpus##*[ ,-]}" "$@"
