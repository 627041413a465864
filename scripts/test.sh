#!/usr/bin/env bash
# The whole test suite on a fresh Debian machine: installs what is missing,
# builds, runs every test, then runs the unit tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
jobs=${KELVO_JOBS:-$(nproc)}

bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

bash scripts/build.sh build-asan -DKELVO_SANITIZE=address -DKELVO_BUILD_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 600 -LE peer)
