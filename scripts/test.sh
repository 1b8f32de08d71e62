#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#  1. every target (the simulator, the tests, the data generator, the
#     benchmarks) in the Release build that scripts/run.sh also uses, warnings
#     are errors, and all its tests: unit, data-set, fuzz-corpus, mutation and
#     window tests;
#  2. built with AddressSanitizer and UndefinedBehaviorSanitizer: the unit
#     tests (not the data-set or window tests), and the window checks of the
#     ends from outside (Ctrl+Break, the main window's destruction, its
#     connection's loss) in every state;
#  3. built with ThreadSanitizer: the unit tests, the window's unit tests, and
#     the window checks where the window's thread and the logic's meet (Pause,
#     Ctrl+Break, a close or destruction from outside, dialogs).
# Each window check starts a virtual X server of its own (Xvfb), so the window
# checks run side by side, and need no display. A sanitizer build proves the
# behaviour, not the speed: its checks hold ten times the shipped build's
# limits of time (see tests/window/check_support.h).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs="$(nproc)"

echo "== build everything in Release and test (warnings are errors)"
scripts/configure-release.sh
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== unit tests, and the window's ends from outside, with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DSIGNSIM_WERROR=ON -DSIGNSIM_WINDOW=ON \
  -DSIGNSIM_BENCHMARKS=OFF -DSIGNSIM_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 1200 -LE 'window|data')
# The window ended by Ctrl+Break, by its destruction or its connection's from
# outside: a sanitizer report ends with code 86, which the checks refuse. (Not
# the check of windows destroyed before they are mapped: in this unoptimised
# build the main window's destruction, sent as a dialog is made, often meets
# a frame being drawn, and the software driver then takes up to a second and
# a half to finish that frame. It runs in the other two builds.)
(cd build-asan && ASAN_OPTIONS=detect_leaks=0:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -R '^window[.](break|x-destroy|x-kill)([.][0-9]+)?$')

echo "== unit tests, and the window's checks of Pause, Ctrl+Break, outside close or destruction and dialogs, with ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIGNSIM_WERROR=ON -DSIGNSIM_WINDOW=ON \
  -DSIGNSIM_BENCHMARKS=OFF -DSIGNSIM_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target unit_tests window_unit_tests signsim window_check window_headless_page
# A report ends the process at once with code 86, which every check refuses.
# The software OpenGL driver's worker threads are not instrumented: it draws
# on the calling thread instead (LP_NUM_THREADS=0).
LP_NUM_THREADS=0 TSAN_OPTIONS=halt_on_error=1:exitcode=86 build-tsan/tests/unit_tests --gtest_brief=1
LP_NUM_THREADS=0 TSAN_OPTIONS=halt_on_error=1:exitcode=86 build-tsan/tests/window/window_unit_tests --gtest_brief=1
(cd build-tsan && LP_NUM_THREADS=0 TSAN_OPTIONS=halt_on_error=1:exitcode=86 \
  ctest --output-on-failure -j"$jobs" \
  -R '^window[.](pause|pause-order|pause-dialog|break|x-destroy|x-kill|gone-together|dialog|unmapped)([.][0-9]+)?$')
