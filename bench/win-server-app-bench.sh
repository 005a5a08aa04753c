#!/usr/bin/env bash
# Runs WinServerAppBench: the real TolvaneServerWin.exe under Wine, idle with
# a port open and serving a client at full speed, started on one CPU as
# run.sh starts it (tools/wine-one-cpu.sh); --launcher= measures it with
# Wine's processes spread over the CPUs. Builds what is missing of the native
# and Windows builds first (as test.sh configures them).
#   bench/win-server-app-bench.sh [--idle-seconds=N] [--rounds=N] [--launcher=]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
jobs="${VX_JOBS:-4}"
cmake -S . -B build/native -G Ninja >/dev/null
cmake --build build/native -j "$jobs" --target rescomp WinServerAppBench
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DVX_RESCOMP="$root/build/native/tools/rescomp" -DVX_NATIVE_BUILD_DIR="$root/build/native" >/dev/null
cmake --build build/win -j "$jobs" --target TolvaneServerWin win-peek
source tools/wine-env.sh
exec build/native/bench/WinServerAppBench --program="$root/build/win/app/TolvaneServerWin.exe" \
  --peek="$root/build/win/tests/tools/win-peek.exe" --links="$root/tools/com-links.sh" \
  --launcher="$root/tools/wine-one-cpu.sh" \
  --pictures="$root/build/win/tests/pictures" "$@"
