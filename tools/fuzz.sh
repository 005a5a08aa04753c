#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz (clang, in build/fuzz) and
# runs them.
#
#   tools/fuzz.sh NAME SECONDS [OPTION...]
#       fuzzes harness NAME for SECONDS. It starts from tests/fuzz/corpus/NAME
#       and keeps the inputs it finds in build/fuzz/corpus/NAME; a crash, leak
#       or undefined behaviour stops it and leaves the input in
#       build/fuzz/findings/NAME/. OPTIONs go to libFuzzer (-runs=N, -jobs=N).
#   tools/fuzz.sh --regress
#       runs every harness once over each input of its corpus (seconds).
#   tools/fuzz.sh --list
#       names the harnesses.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/fuzz
corpora=tests/fuzz/corpus
jobs="${VX_JOBS:-4}"

usage() {
  sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

harnesses() { ls "$corpora"; }

build() {
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVX_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs" --target fuzzers | grep -v '^\[' || true
  test "${PIPESTATUS[0]}" -eq 0
}

# The harnesses' scratch files go to memory when there is a RAM disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

case "${1:-}" in
  --list)
    harnesses
    ;;
  --regress)
    build
    for name in $(harnesses); do
      inputs=("$corpora/$name"/*)
      echo "fuzz_$name: ${#inputs[@]} inputs"
      "$build/tests/fuzz/fuzz_$name" "${inputs[@]}" >"$build/regress-$name.log" 2>&1 || {
        cat "$build/regress-$name.log" >&2
        echo "fuzz_$name failed on its corpus" >&2
        exit 1
      }
    done
    ;;
  ""|-*)
    usage
    ;;
  *)
    name="$1"
    seconds="${2:-}"
    [ -d "$corpora/$name" ] && [ -n "$seconds" ] || usage
    shift 2
    build
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    dict=()
    if [ -f "tests/fuzz/$name.dict" ]; then dict=(-dict="tests/fuzz/$name.dict"); fi
    exec "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$name/" "${dict[@]}" "$@" \
      "$build/corpus/$name" "$corpora/$name"
    ;;
esac
