#!/usr/bin/env bash
# Installs what is missing, builds the simulator and starts it on the bundled data set.
# The build is build/ in Release, the one scripts/test.sh builds everything in:
# the options that command set are kept, so after it nothing is built again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target signsim
exec build/bin/signsim
