#!/usr/bin/env bash
# Runs the cipher benchmarks, then `openssl speed` for the same EVP ciphers
# and frame sizes, so both sets of figures come from one run on one machine.
# Usage: bench/TransformLib/run_with_openssl_speed.sh <build dir>
set -euo pipefail
build=${1:-build}
"$build/bench/TransformLib/transformlib_bench"
for cipher in aes-128-ctr aes-256-ctr; do
  openssl speed -evp "$cipher" -bytes 1024 -seconds 1 2>/dev/null | tail -2
  openssl speed -evp "$cipher" -bytes 65536 -seconds 1 2>/dev/null | tail -1
done
