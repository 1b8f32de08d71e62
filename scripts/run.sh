#!/usr/bin/env bash
# Installs what is missing, builds the simulator and starts it on the bundled data set.
# The build is build/ in Release, the one scripts/test.sh builds everything in,
# configured alike by scripts/configure-release.sh; only the simulator and its
# data set beside it are built here, so before or after that command nothing is
# compiled twice.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/configure-release.sh
cmake --build build -j"$(nproc)" --target signsim
exec build/bin/signsim
