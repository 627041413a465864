#!/usr/bin/env bash
# The whole test suite on a fresh Debian machine: installs what is missing,
# builds, runs every test, then runs the unit tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer, the foundation tests and the
# C library's threaded case under ThreadSanitizer, and the fuzz targets.
#
# The test runs keep about 1.2 cores of 2 busy (they wait on the test peer
# and on child programs), so the next trees build beside them: the sanitizer tree beside the plain tests,
# the ThreadSanitizer and fuzz trees beside the sanitizer tests. (Not at a
# lower priority: on a loaded machine that starves the build behind every
# other process there.) A background build's output is shown whole once it
# ends.
#
# At the end a table gives each stage's wall time and CPU time (user+sys of
# every process it ran), also after a failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

stage_dir=$(mktemp -d)
run_start=$(date +%s.%N)
background_pid="" background_log=""

# timed NAME COMMAND...: runs COMMAND in a subshell and adds its row to the
# table. A subshell's `times` counts its own children alone.
timed() {
  local name=$1; shift
  (
    start=$(date +%s.%N)
    trap 'stage_row "$name" "$start" "$?"' EXIT
    "$@"
  )
}
stage_row() {
  local times_file="$stage_dir/times.$BASHPID"
  times >"$times_file"
  awk -v n="$1" -v w0="$2" -v w="$(date +%s.%N)" -v s="$3" -v bg="$(background_mark)" '
    NR == 2 { c = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); c += a[1] * 60 + a[2] } }
    END { printf "%-16s %8.1f %8.1f%s%s\n", n, w - w0, c, bg, (s == 0 ? "" : "  (failed)") }' \
    "$times_file" >>"$stage_dir/rows"
}
background_mark() { [ "${in_background:-0}" = 1 ] && echo "  (beside tests)" || true; }

# beside LOG COMMAND...: starts COMMAND in the background, in a process group
# of its own, with its output in LOG; joined waits for it.
beside() {
  local log=$1; shift
  mkdir -p "$(dirname "$log")"
  set -m
  ( in_background=1; "$@" ) >"$log" 2>&1 &
  set +m
  background_pid=$! background_log=$log
}
joined() {
  local status=0
  wait "$background_pid" || status=$?
  background_pid=""
  cat "$background_log"
  return "$status"
}

finish() {
  local status=$?
  if [ -n "$background_pid" ]; then
    kill -- -"$background_pid" 2>/dev/null || true
    wait "$background_pid" 2>/dev/null || true
  fi
  times >"$stage_dir/times.total"
  echo
  printf '%-16s %8s %8s\n' stage "wall s" "cpu s"
  cat "$stage_dir/rows" 2>/dev/null || true
  awk -v w0="$run_start" -v w="$(date +%s.%N)" '
    NR == 2 { c = 0; for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); c += a[1] * 60 + a[2] } }
    END { printf "%-16s %8.1f %8.1f\n", "total", w - w0, c }' "$stage_dir/times.total"
  rm -rf "$stage_dir"
  exit "$status"
}
trap finish EXIT

timed setup bash scripts/setup-deps.sh
jobs=${KELVO_JOBS:-$(nproc)}
# Most tests wait on the test peer or on a child program far more than they
# compute (the peer's own tests: 25 s of CPU in 68 s of test time), so two
# tests run per core.
test_jobs=$((jobs * 2))
# The interpreter itself, not a version manager's wrapper in its place.
python=$(python3 -c 'import sys; print(sys.executable)')
# Each CTest entry carries its own time limit, sized for its work in its tree
# on a loaded machine (cmake/KelvoTargets.cmake), so ctest is given none.

timed build bash scripts/build.sh build

# The sanitizer trees build at -O1: the checks and the reports' lines are
# the same, the compile far cheaper.
sanitized_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
asan_build() {
  bash scripts/build.sh build-asan -DKELVO_SANITIZE=address -DKELVO_BUILD_BENCH=OFF "${sanitized_flags[@]}"
}
beside build-asan/build.log timed asan-build asan_build
plain_tests() { cd build && ctest --output-on-failure -j "$test_jobs"; }
timed tests plain_tests
joined

# The foundation tests once more under ThreadSanitizer (a small build of that
# one test program), the C library's threaded case, and bounded runs of the
# libFuzzer targets (fuzz/fuzz_*.cpp), built with clang.
tsan_build() {
  bash scripts/build.sh build-tsan --target foundation_tests --target c_fault_program \
    -DKELVO_SANITIZE=thread -DKELVO_BUILD_BENCH=OFF "${sanitized_flags[@]}"
}
fuzz_build() {
  bash scripts/build.sh build-fuzz --target kelvo_fuzz_targets -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKELVO_BUILD_FUZZ=ON -DKELVO_BUILD_BENCH=OFF
}
beside_asan_tests() { timed tsan-build tsan_build; timed fuzz-build fuzz_build; }
beside build-tsan/build.log beside_asan_tests
# Not the peer's own tests nor the structure checks: they run no code of
# this tree.
asan_tests() {
  cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$test_jobs" -LE 'peer|structure'
}
timed asan-tests asan_tests
joined

# Some kernels place memory where TSan cannot work with address-space
# randomisation on; the run then goes without it.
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
tsan_tests() {
  (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    "${tsan_prefix[@]}" ctest --output-on-failure -j "$jobs" -L foundation)
  # Threads with statements of their own on one shared connection, against
  # the test peer.
  (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" KELVO_SOURCE_DIR="$root" \
    "${tsan_prefix[@]}" "$python" "$root/tests/CDriver/c_faults_test.py" tests/CDriver/c_fault_program \
    shared-connection-threads)
}
timed tsan-tests tsan_tests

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
fuzz_runs() { printf '%s\0' build-fuzz/fuzz/fuzz_* | xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_one "$1"' fuzz_one; }
timed fuzz-runs fuzz_runs
