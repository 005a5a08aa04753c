#!/usr/bin/env bash
# Writes the harnesses' seed corpora into tests/fuzz/corpus/ from the test
# fixtures (SeedCorpus.cpp builds them as the unit tests do), replacing the
# seeds made before; inputs kept for findings (named finding-*) stay.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVX_FUZZ=ON >/dev/null
cmake --build "$build" -j "${VX_JOBS:-4}" --target fuzz-seeds >/dev/null
rm -f tests/fuzz/corpus/*/seed-*
"$build/tests/fuzz/fuzz-seeds" tests/fuzz/corpus
