#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are
# present it returns at once without touching the package lists.
set -euo pipefail

# By name, every package whose files the build, the tests or the scripts use,
# even where the machine image already has it, so the install is complete on
# any Debian machine. Tools read these lists: keep comments outside them.

# Compilers and build tools; clang with its runtimes, libFuzzer and the
# sanitizers, builds the fuzz targets.
tools=(cmake ninja-build make pkg-config g++ clang libclang-rt-dev)
# Libraries the code links.
libraries=(libssl-dev libgmp-dev libtommath-dev libicu-dev libfmt-dev
  libroaring-dev libconcurrentqueue-dev libxxhash-dev libedit-dev)
# The SQL grammar and scanner generators; libfl-dev brings FlexLexer.h, which
# flex only recommends.
generators=(bison flex libfl-dev)
# Test and benchmark frameworks; SQLite is the scanner and parser benches' anchor,
# libpq the batch and fetch benches'.
frameworks=(libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libpq-dev)
# What the tests run or read: python3 runs the test peer and makes test tables;
# libpython3.11-testsuite holds Python's decimal test data; openssl makes
# certificates and serves TLS; tzdata holds the time-zone rules; locales holds
# the locale sources that the character-conversion tests compile; tmux runs
# kelsql at a terminal in its console tests.
test_tools=(python3 libpython3.11-testsuite openssl tzdata locales tmux)
packages=("${tools[@]}" "${libraries[@]}" "${generators[@]}" "${frameworks[@]}" "${test_tools[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
