#!/usr/bin/env bash
# Starts the loopback test peer (broker and engine over SQLite) and prints
# how to connect to it; runs until Ctrl-C or SIGTERM.
#
#   scripts/start-peer.sh SQLITE_FILE USER PASSWORD [DATABASE] [peer options...]
#
# Peer options are those of `python3 -m kelpeer --help` (ports, TLS, faults,
# rows per reply, protocol version, transcript).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 3 ]; then
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
db_file=$1 user=$2 password=$3
shift 3
database=test
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  database=$1
  shift
fi

state=$(mktemp -d)
ready="$state/ready.json"
cd "$root/tests/peer"
# PYTHON: the interpreter to run the peer with (python3 from PATH by default).
"${PYTHON:-python3}" -m kelpeer --database "$database" --db-path "$db_file" \
  --user "$user:$password" --port-file "$ready" "$@" >/dev/null &
peer=$!
trap 'kill -TERM "$peer" 2>/dev/null || true' INT TERM
trap 'rm -rf "$state"' EXIT

# The ready file appears once the peer listens (it is replaced atomically);
# a loaded machine may take a while, a peer that fails ends the wait.
until [ -s "$ready" ]; do
  if ! kill -0 "$peer" 2>/dev/null; then
    echo "the peer did not start" >&2
    wait "$peer" || true
    exit 1
  fi
  sleep 0.05
done

line=$(cat "$ready")
broker=$(sed -n 's/.*"broker_port": \([0-9]*\).*/\1/p' <<<"$line")
engine=$(sed -n 's/.*"engine_port": \([0-9]*\).*/\1/p' <<<"$line")
cat <<EOF
Test peer running (pid $peer) on SQLite file $db_file
  connect string: $database@127.0.0.1:$broker
  user:           $user
  broker port:    $broker   engine port: $engine
  e.g.            kelsql $database@127.0.0.1:$broker --user $user --password '...'
Stop it with Ctrl-C or: kill $peer
EOF
cat "$ready"
wait "$peer"
