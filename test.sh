#!/usr/bin/env bash
# Builds all three builds and runs every test: native, sanitizer, Windows
# under Wine; and runs the fuzz harnesses over their corpora. Exits non-zero
# on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root="$PWD"
jobs="${VX_JOBS:-$(nproc)}"

tools/install-deps.sh

echo "== native build"
cmake -S . -B build/native -G Ninja >/dev/null
cmake --build build/native -j "$jobs"
echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$jobs"

echo "== sanitizer build (address, undefined)"
cmake -S . -B build/asan -G Ninja -DVX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/asan -j "$jobs"
echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzz harnesses over their corpora (clang, address, undefined)"
VX_JOBS="$jobs" tools/fuzz.sh --regress

echo "== Windows build"
cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DVX_RESCOMP="$root/build/native/tools/rescomp" -DVX_NATIVE_BUILD_DIR="$root/build/native" >/dev/null
cmake --build build/win -j "$jobs"

echo "== Windows tests under Wine"
source tools/wine-env.sh
# One test program at a time: every Wine program of the prefix shares one
# desktop and one clipboard, and the window, pixel and clipboard tests need
# them to themselves. A program that fails is run once more, since a loaded
# machine can starve Wine's start-up and the clipboard peer.
ctest --test-dir build/win --output-on-failure -j 1 --repeat until-pass:2
echo "== all tests passed"
