#!/usr/bin/env bash
# The data-folder mutation run: builds the mutation harness with
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-mutation, unless
# MUTATION_BUILD_DIR says otherwise) and runs the whole system over mutated
# copies of the data set for the given time, then prints a summary: cases per
# mutation kind, crashes, sanitizer reports, hangs, slowest cases and the
# seeds that found something, with their folders kept.
#
#   scripts/mutation.sh [minutes] [first-seed]    run (15 minutes from seed 1)
#   scripts/mutation.sh --replay SEED [options]   one seed in the foreground
#
# MUTATION_JOBS (half the processors), MUTATION_LIMIT (60 seconds per case)
# and MUTATION_KINDS (all; or safe, or kinds separated by commas) tune a run.
# The exit code is 1 when a case found something. Cases are kept in
# <build>/mutation-cases, the summary in <build>/mutation-summary.txt.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MUTATION_BUILD_DIR:-$root/build-mutation}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIGNSIM_WERROR=ON \
        -DSIGNSIM_WINDOW=OFF -DSIGNSIM_TESTS=ON -DSIGNSIM_BENCHMARKS=OFF \
        -DSIGNSIM_SANITIZE=address,undefined
fi
cmake --build "$build" --target data_mutation -j "$(nproc)"
harness="$build/tests/mutation/data_mutation"
cases="$build/mutation-cases"

if [ "${1:-}" = "--replay" ]; then
    shift
    exec "$harness" --kinds "${MUTATION_KINDS:-all}" --limit "${MUTATION_LIMIT:-60}" --work "$cases/replay" \
        --replay "$@"
fi

minutes="${1:-15}"
first_seed="${2:-1}"
jobs="${MUTATION_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}"
rm -rf "$cases"
mkdir -p "$cases"
status=0
"$harness" --minutes "$minutes" --first-seed "$first_seed" --jobs "$jobs" \
    --limit "${MUTATION_LIMIT:-60}" --kinds "${MUTATION_KINDS:-all}" --work "$cases" \
    | tee "$build/mutation-summary.txt" || status=$?
exit "$status"
