#!/usr/bin/env bash
# The whole test suite on a fresh Debian machine: installs what is missing,
# builds, runs every test, then runs the unit tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Each stage's wall time and CPU time (user+sys of every process it waited
# for), printed as a table at the end, so a slow run shows where it went.
stage_rows=() stage_name="" stage_wall=0 stage_cpu=0 stage_times=$(mktemp)
stage() {
  # `times` in this shell itself (a subshell starts from zero): its second
  # line is the user and system time of every child reaped so far.
  times >"$stage_times"
  local now cpu
  now=$(date +%s.%N)
  cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] } print t }' "$stage_times")
  if [ -n "$stage_name" ]; then
    stage_rows+=("$(awk -v n="$stage_name" -v w="$now" -v w0="$stage_wall" -v c="$cpu" -v c0="$stage_cpu" \
      'BEGIN { printf "%-22s %8.1f %8.1f", n, w - w0, c - c0 }')")
  fi
  stage_name=$1 stage_wall=$now stage_cpu=$cpu
}
stage_table() {
  stage ""
  printf '%-22s %8s %8s\n' stage "wall s" "cpu s"
  printf '%s\n' "${stage_rows[@]}"
  rm -f "$stage_times"
}
trap stage_table EXIT
stage setup
bash scripts/setup-deps.sh
jobs=${KELVO_JOBS:-$(nproc)}
# Most tests wait on the test peer or on a child program far more than they
# compute (the peer's own tests: 25 s of CPU in 68 s of test time), so two
# tests run per core.
test_jobs=$((jobs * 2))
# The interpreter itself, not a version manager's wrapper in its place.
python=$(python3 -c 'import sys; print(sys.executable)')

stage build
bash scripts/build.sh build
stage tests
(cd build && ctest --output-on-failure -j "$test_jobs" --timeout 600)

stage asan-build
bash scripts/build.sh build-asan -DKELVO_SANITIZE=address -DKELVO_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
stage asan-tests
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$test_jobs" --timeout 600 -LE peer)

# The foundation tests once more under ThreadSanitizer: a small build of that
# one test program. Some kernels place memory where TSan cannot work with
# address-space randomisation on; the run then goes without it.
stage tsan-build
bash scripts/build.sh build-tsan --target foundation_tests -DKELVO_SANITIZE=thread -DKELVO_BUILD_BENCH=OFF
stage tsan-tests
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
# And the C library's one threaded case: threads with statements of their own
# on one shared connection, against the test peer.
stage tsan-c-build
cmake --build build-tsan -j "$jobs" --target c_fault_program
stage tsan-c-test
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" KELVO_SOURCE_DIR="$root" \
  "${tsan_prefix[@]}" "$python" "$root/tests/CDriver/c_faults_test.py" tests/CDriver/c_fault_program \
  shared-connection-threads)

# Bounded runs of the libFuzzer targets (fuzz/fuzz_*.cpp), built with clang.
stage fuzz-build
bash scripts/build.sh build-fuzz --target kelvo_fuzz_targets -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKELVO_BUILD_FUZZ=ON -DKELVO_BUILD_BENCH=OFF
# As many at a time as there are jobs, each for its full time; each target's
# output is shown whole once it ends.
fuzz_one() {
  local target=$1 name work status=0
  name=$(basename "$target")
  work=$(mktemp -d)
  local seeds=()
  [ -d "fuzz/corpus/${name#fuzz_}" ] && seeds=("fuzz/corpus/${name#fuzz_}")
  "$target" -max_total_time=20 -seed=1 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/ "$work" "${seeds[@]}" \
    >"build-fuzz/$name.log" 2>&1 || status=$?
  rm -rf "$work"
  echo "== $name (exit $status)"
  cat "build-fuzz/$name.log"
  return "$status"
}
export -f fuzz_one
stage fuzz-runs
printf '%s\0' build-fuzz/fuzz/fuzz_* | xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$1"' fuzz_one
