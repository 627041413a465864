#!/usr/bin/env bash
# The main job on a fresh Debian machine: installs what is missing, builds
# everything and runs the programs that exist so far.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
bash scripts/build.sh build
echo "Build complete: libraries and tests are in build/."
