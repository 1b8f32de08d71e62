#!/usr/bin/env bash
# Builds the data-file field reader's fuzz target with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs it on tests/fuzz/corpus.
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

# The compiler and the libFuzzer runtime.
fuzzer_runtime() { find /usr/lib/llvm-14 -name 'libclang_rt.fuzzer-x86_64.a' 2>/dev/null | head -n 1; }
if ! command -v clang++-14 >/dev/null || [ -z "$(fuzzer_runtime)" ]; then
    echo "Installing clang 14 and its runtime libraries..."
    if [ "$(id -u)" = 0 ]; then sudo_cmd=""; else sudo_cmd="sudo"; fi
    $sudo_cmd apt-get update
    $sudo_cmd apt-get install -y clang-14 libclang-rt-14-dev
fi
cxx=clang++-14

echo "Building $out/field_reader_fuzz"
# shellcheck disable=SC2046
"$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -include "$root/tests/fuzz/source_location_compat.h" \
    -I"$root" \
    "$root/tests/fuzz/field_reader_fuzz.cpp" \
    "$root/sign/field_reader.cpp" "$root/sign/numeric.cpp" \
    $(ls "$root"/platform/*.cpp) "$root/tests/host/headless.cpp" \
    -o "$out/field_reader_fuzz"

cd "$out"
if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    echo "Merging new inputs into $corpus"
    ./field_reader_fuzz -merge=1 "$corpus" "$out/new-corpus"
    exit 0
fi
echo "Fuzzing for $seconds seconds"
./field_reader_fuzz -max_total_time="$seconds" -max_len=512 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$out/" "$@" "$out/new-corpus" "$corpus"
