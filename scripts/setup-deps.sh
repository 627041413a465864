#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: when all are
# present it returns at once without touching the package lists.
set -euo pipefail

packages=(
  cmake g++ clang pkg-config make
  libssl-dev openssl libgmp-dev libtommath-dev libicu-dev libfmt-dev
  libroaring-dev libconcurrentqueue-dev libxxhash-dev libedit-dev
  bison flex libfl-dev libgtest-dev libgmock-dev libbenchmark-dev
  ninja-build python3 libpython3.11-testsuite tmux
)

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
