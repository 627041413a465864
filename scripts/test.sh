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

# The foundation tests once more under ThreadSanitizer: a small build of that
# one test program. Some kernels place memory where TSan cannot work with
# address-space randomisation on; the run then goes without it.
cmake -S "$root" -B build-tsan -G Ninja -DKELVO_SANITIZE=thread -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target foundation_tests
tsan_prefix=()
tsan_probe=(build-tsan/tests/Foundation/foundation_tests --gtest_list_tests)
if ! "${tsan_probe[@]}" >/dev/null 2>&1; then
  tsan_prefix=(setarch "$(uname -m)" -R)
  if ! "${tsan_prefix[@]}" "${tsan_probe[@]}" >/dev/null 2>&1; then
    echo "ThreadSanitizer cannot run on this machine:" >&2
    "${tsan_probe[@]}" 2>&1 | head -5 >&2
    exit 1
  fi
fi
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "${tsan_prefix[@]}" ctest --output-on-failure -j "$jobs" --timeout 600 -L foundation)
