#!/usr/bin/env bash
# Builds the client side with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $TRAVO_SANITIZE_BUILD_DIR) and runs the library's, kit's, windows' and
# host's suites there; any report fails the run. Expects the environment scripts/test.sh sets.
set -euo pipefail
cd "$(dirname "$0")/.."
DIR=${TRAVO_SANITIZE_BUILD_DIR:-build-asan}
JOBS=${TRAVO_JOBS:-$(nproc)}
# The instrumentation raises warnings of its own; the main build holds the no-warning line.
cmake -S . -B "$DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAVO_SANITIZE=ON -DTRAVO_WERROR=OFF
cmake --build "$DIR" -j "$JOBS"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$DIR"
ctest --output-on-failure -j "$JOBS" --timeout 900
