#!/usr/bin/env bash
# Builds the Windows program and starts it under Wine.
set -euo pipefail
cd "$(dirname "$0")"
root="$PWD"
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
exec wine build/win/app/TolvaneServerWin.exe "$@"
