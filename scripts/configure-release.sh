#!/usr/bin/env bash
# Configures build/, the one Release build of scripts/run.sh and scripts/test.sh:
# every target (the simulator, the tests, the data generator, the benchmarks),
# warnings are errors. Both commands configure it here with the same options,
# so whichever runs second compiles nothing the first compiled.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSIGNSIM_WERROR=ON -DSIGNSIM_WINDOW=ON -DSIGNSIM_TESTS=ON \
  -DSIGNSIM_BENCHMARKS=ON -DSIGNSIM_SANITIZE= -DSIGNSIM_FUZZ=OFF >/dev/null
