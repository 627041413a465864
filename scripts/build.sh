#!/usr/bin/env bash
# Configures and builds one tree:
#
#   scripts/build.sh DIR [--target NAME]... [cmake options...]
#
# DIR is the build tree (made if missing); each --target builds that target
# alone (every target without one). The cmake options go to the configure
# step, after the defaults: a release build with line tables only (-g1), file
# and line in reports and backtraces at a fraction of the compile time of
# full debug information, and warnings as errors (KELVO_WERROR).
# KELVO_JOBS: parallel jobs (all cores by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ "${1#-}" != "$1" ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
dir=$1; shift
jobs=${KELVO_JOBS:-$(nproc)}
targets=() options=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ] && [ $# -ge 2 ]; then
    targets+=(--target "$2"); shift 2
  else
    options+=("$1"); shift
  fi
done
cmake -S "$root" -B "$dir" -G Ninja -DKELVO_WERROR=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  "${options[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
