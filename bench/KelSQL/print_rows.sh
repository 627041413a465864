#!/usr/bin/env bash
# Times kelsql printing ROWS rows (default 1,000,000) as a table and
# vertically, beside psql printing the same rows from a local PostgreSQL in
# the same run (Debian's postgresql package; installed when missing).
# kelsql reads from the loopback test peer over a SQLite file filled
# beforehand; both programs write to /dev/null.
#
#   bench/KelSQL/print_rows.sh [ROWS]      (after scripts/build.sh build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
rows=${1:-1000000}
kelsql=$root/build/src/KelSQL/kelsql
[ -x "$kelsql" ] || { echo "build kelsql first (scripts/build.sh build)" >&2; exit 1; }
if ! ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  apt-get install -y postgresql >/dev/null
fi
pgbin=$(dirname "$(ls /usr/lib/postgresql/*/bin/initdb | sort -V | tail -1)")

state=$(mktemp -d)
chmod 755 "$state"
peer=""
cleanup() {
  [ -n "$peer" ] && kill -TERM "$peer" 2>/dev/null || true
  [ -f "$state/pg/postmaster.pid" ] && su postgres -c "$pgbin/pg_ctl -D $state/pg -m fast stop" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT

# The same rows for both: an integer, a text and a decimal.
fill="create table big (id integer, name varchar(40), amount decimal(12,2))"
python3 - "$state/bench.sqlite" "$rows" "$fill" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute(sys.argv[3])
db.executemany("insert into big values (?, ?, ?)",
               ((i, "name %d" % i, (i * 37 % 100000) / 100) for i in range(1, int(sys.argv[2]) + 1)))
db.commit()
PY

password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
python3 "$root/tests/peer/peer.py" --database bench --db-path "$state/bench.sqlite" \
  --user "bench:$password" --rows-per-reply 1000 --port-file "$state/ready.json" >/dev/null 2>&1 &
peer=$!
for _ in $(seq 1 100); do [ -s "$state/ready.json" ] && break; sleep 0.1; done
port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["broker_port"])' "$state/ready.json")

mkdir "$state/pg" && chown postgres "$state/pg"
su postgres -c "$pgbin/initdb -D $state/pg -A trust -U postgres" >/dev/null
su postgres -c "$pgbin/pg_ctl -D $state/pg -o \"-k $state/pg -c listen_addresses=''\" -l $state/pg/log start -w" >/dev/null
psql=(psql -h "$state/pg" -U postgres -X -q)
"${psql[@]}" -c "$fill" -c "insert into big select i, 'name ' || i, (i * 37 % 100000) / 100.0 from generate_series(1, $rows) i"

# Wall seconds and CPU seconds (user + system) of one run; stdout to /dev/null.
measure() {
  /usr/bin/time -f "%e %U %S" -o "$state/time" "$@" >/dev/null
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$state/time"
}
query="select id, name, amount from big order by id;"
echo "$query" > "$state/query.sql"
login=(bench@127.0.0.1:$port --user bench --password "$password")
read -r k_table k_table_cpu < <(measure "$kelsql" "${login[@]}" --file "$state/query.sql")
read -r k_vertical k_vertical_cpu < <(measure "$kelsql" "${login[@]}" --file "$state/query.sql" --vertical-output)
read -r p_table p_table_cpu < <(measure "${psql[@]}" -c "$query")
read -r p_vertical p_vertical_cpu < <(measure "${psql[@]}" -x -c "$query")

# Wall time includes the servers (the test peer is Python); CPU time is the
# client's own work: fetching, converting and printing.
echo "$rows rows"
printf '%-10s %10s %10s %8s %12s %12s %8s\n' layout kelsql_s psql_s ratio kelsql_cpu_s psql_cpu_s ratio
for layout in table vertical; do
  eval "kw=\$k_$layout kc=\$k_${layout}_cpu pw=\$p_$layout pc=\$p_${layout}_cpu"
  printf '%-10s %10.2f %10.2f %8.1f %12.2f %12.2f %8.1f\n' "$layout" "$kw" "$pw" \
    "$(echo "$kw / $pw" | bc -l)" "$kc" "$pc" "$(echo "$kc / ($pc + 0.005)" | bc -l)"
done
