#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine.
#   ./run.sh [--com N=DEVICE]... [program arguments...]
# COM ports are links to this machine's serial devices (tools/com-links.sh):
# --com N=DEVICE links COM N to DEVICE (N=pty: to a new pseudo-terminal
# pair); without --com, COM 1 is linked to the first USB serial adapter, or
# to a new pair whose client end is printed. Wine's processes run on one
# CPU (tools/wine-one-cpu.sh), where their round trips to the wineserver are
# cheapest.
set -euo pipefail
cd "$(dirname "$0")"
root="$PWD"
com_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --com) [ $# -ge 2 ] || { echo "usage: ./run.sh [--com N=DEVICE]... [arguments...]" >&2; exit 2; }
           com_options+=(--com "$2"); shift 2 ;;
    --com=*) com_options+=("$1"); shift ;;
    *) break ;;
  esac
done
tools/install-deps.sh
cmake -S . -B build/native -G Ninja >/dev/null
cmake --build build/native -j "$(nproc)"
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DVX_RESCOMP="$root/build/native/tools/rescomp" >/dev/null
cmake --build build/win -j "$(nproc)"
if [ ! -f build/win/app/TolvaneServerWin.exe ]; then
  echo "The foundation and its tests are built; the server program itself does not exist yet."
  exit 0
fi
source tools/wine-env.sh
exec tools/wine-one-cpu.sh tools/com-links.sh "${com_options[@]}" -- wine build/win/app/TolvaneServerWin.exe "$@"
