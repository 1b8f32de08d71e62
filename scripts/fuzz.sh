#!/usr/bin/env bash
# Builds the data-file field reader's fuzz target with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer (the CMake target field_reader_fuzz, by clang 14
# in a build of its own), and runs it on tests/fuzz/corpus.
#
#   scripts/fuzz.sh [seconds] [extra libFuzzer options...]
#
# New interesting inputs go to build-fuzz/new-corpus; merge them into the kept
# corpus with FUZZ_MERGE=1 (keeps only inputs that add coverage). Crash inputs
# are written to build-fuzz/crash-*.
set -euo pipefail

seconds="${1:-60}"
shift || true
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
corpus="$root/tests/fuzz/corpus"
mkdir -p "$out" "$out/new-corpus" "$corpus"

# The compiler and the libFuzzer runtime are among the project's packages.
"$root/scripts/install-deps.sh"

echo "Building $out/field_reader_fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Debug -DSIGNSIM_FUZZ=ON \
    -DSIGNSIM_WINDOW=OFF -DSIGNSIM_TESTS=OFF -DSIGNSIM_BENCHMARKS=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target field_reader_fuzz

cd "$out"
if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    echo "Merging new inputs into $corpus"
    ./field_reader_fuzz -merge=1 "$corpus" "$out/new-corpus"
    exit 0
fi
echo "Fuzzing for $seconds seconds"
./field_reader_fuzz -max_total_time="$seconds" -max_len=512 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/" "$@" "$out/new-corpus" "$corpus"
