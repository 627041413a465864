#!/usr/bin/env bash
# The main job on a fresh Debian machine: installs what is missing, builds
# kelsql, starts the loopback test peer (Python, nothing to build) on a fresh
# SQLite file with a local account, and opens kelsql on it. Leave kelsql
# with QUIT, EXIT or Ctrl-D; the peer stops with it. The tests and
# benchmarks are built by scripts/test.sh, in the same tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
jobs=${KELVO_JOBS:-$(nproc)}
# The tree and flags of scripts/test.sh, so its build reuses this one.
cmake -S "$root" -B build -G Ninja \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$jobs" --target kelsql
echo "Build complete: kelsql is build/src/KelSQL/kelsql."

state=$(mktemp -d)
# A fresh account for this run only; the peer listens on 127.0.0.1 alone.
user=demo
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
python3 tests/peer/peer.py --database demo --db-path "$state/demo.sqlite" \
  --user "$user:$password" --port-file "$state/ready.json" >/dev/null 2>"$state/peer.log" &
peer=$!
trap 'kill -TERM "$peer" 2>/dev/null || true; wait "$peer" 2>/dev/null || true; rm -rf "$state"' EXIT
for _ in $(seq 1 100); do
  [ -s "$state/ready.json" ] && break
  if ! kill -0 "$peer" 2>/dev/null; then
    echo "the test peer did not start:" >&2
    cat "$state/peer.log" >&2
    exit 1
  fi
  sleep 0.1
done
port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["broker_port"])' "$state/ready.json")

echo "kelsql on database demo at 127.0.0.1:$port (SQLite file $state/demo.sqlite)."
echo "Leave with QUIT, EXIT or Ctrl-D at the SQL> prompt; HELP lists the statements."
# The password goes in a private configuration file, not on the command line
# where every local user's process list would show it.
(umask 077 && printf 'user %s\npassword %s\n' "$user" "$password" > "$state/kelsql.config")
status=0
build/src/KelSQL/kelsql "demo@127.0.0.1:$port" --config "$state/kelsql.config" || status=$?
exit "$status"
