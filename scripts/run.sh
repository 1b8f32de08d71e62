#!/usr/bin/env bash
# Installs what is missing, builds the simulator and starts it on the bundled data set.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSIGNSIM_TESTS=OFF -DSIGNSIM_BENCHMARKS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target signsim
exec build/bin/signsim
