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

# Bounded runs of the libFuzzer targets (fuzz/fuzz_*.cpp), built with clang.
cmake -S "$root" -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELVO_BUILD_FUZZ=ON -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target kelvo_fuzz_targets
for target in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/${name#fuzz_}" ] && seeds=("fuzz/corpus/${name#fuzz_}")
  "$target" -max_total_time=20 -seed=1 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ "$work" "${seeds[@]}"
  rm -rf "$work"
done
