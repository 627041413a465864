#!/usr/bin/env bash
# The main job on a fresh Debian machine: installs what is missing, builds
# kelsql, kelloader and the two shared libraries (what README.md uses),
# starts the loopback test peer (Python, nothing to build) on a fresh SQLite
# file with a local account, and opens kelsql on it. Leave kelsql with QUIT,
# EXIT or Ctrl-D; the peer stops with it. The tests and benchmarks are built
# by scripts/test.sh, in the same tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
# The tree of scripts/test.sh, so its build reuses this one.
bash scripts/build.sh build --target kelsql --target kelloader --target KelRemote --target kelclient
echo "Build complete: kelsql is build/src/KelSQL/kelsql, kelloader build/src/KelLoader/kelloader."

state=$(mktemp -d)
# A fresh account for this run only; the peer listens on 127.0.0.1 alone.
user=demo
password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
bash scripts/start-peer.sh "$state/demo.sqlite" "$user" "$password" demo >"$state/peer.out" 2>"$state/peer.log" &
peer=$!
trap 'kill -TERM "$peer" 2>/dev/null || true; wait "$peer" 2>/dev/null || true; rm -rf "$state"' EXIT
# start-peer.sh prints the peer's ready line (JSON) once it listens.
until grep -q '^{' "$state/peer.out"; do
  if ! kill -0 "$peer" 2>/dev/null; then
    echo "the test peer did not start:" >&2
    cat "$state/peer.log" >&2
    exit 1
  fi
  sleep 0.1
done
port=$(python3 -c 'import json, sys; print(json.loads(sys.stdin.readline())["broker_port"])' \
  < <(grep '^{' "$state/peer.out"))

echo "kelsql on database demo at 127.0.0.1:$port (SQLite file $state/demo.sqlite)."
echo "Leave with QUIT, EXIT or Ctrl-D at the SQL> prompt; HELP lists the statements."
# The password goes in a private configuration file, not on the command line
# where every local user's process list would show it.
(umask 077 && printf 'user %s\npassword %s\n' "$user" "$password" > "$state/kelsql.config")
status=0
build/src/KelSQL/kelsql "demo@127.0.0.1:$port" --config "$state/kelsql.config" || status=$?
exit "$status"
