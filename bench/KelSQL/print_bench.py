#!/usr/bin/env python3
"""Times kelsql printing a large result as a table and vertically, beside
psql printing the same rows from a throwaway local PostgreSQL cluster in the
same run, at one or more table sizes (1M rows by default).

    python3 bench/KelSQL/print_bench.py [--kelsql build/src/KelSQL/kelsql]
        [--rows 10000,100000,1000000] [--repeat 3] [--warmup 1]
        [--rows-per-reply 1000] [--no-peer] [--summary FILE]

kelsql reads `SELECT * FROM t;` from a piped script and psql runs
`psql -c 'SELECT * FROM t'`; both write to /dev/null. Client CPU
(user + sys of the client process alone, from wait4) is what the client
code controls; wall time of kelsql against the Python test peer is mostly
the peer producing and encrypting rows, so kelsql also reads the same rows
from kelvo_mini_engine (bench/KelLoader, a C++ loopback engine that
generates them: `SELECT * FROM typed_N;`), where its wall is its own.

Before any timing, every row kelsql prints, from the peer and from the mini
engine, is compared with the same row as psql prints it (a failure ends the
run); doubles are compared by value, as the two print them differently (see
DOUBLE_NOTE). After an untimed warm-up round the cases run alternated, one
of each per round (backwards every other round), and each figure is reported
as the median with its range over the rounds; the ratios are those of each
round, their median and range.

PostgreSQL comes from Debian's postgresql package (installed with apt-get
when missing). The cluster lives in a temporary folder, listens on a free
127.0.0.1 port only and runs as the `postgres` user when started as root.
The peer and the cluster are stopped on every way out, Ctrl-C included.
Not a test: CTest does not run it.
"""

import argparse
import csv
import datetime
import decimal
import itertools
import os
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from benchlib import (DATABASE, PASSWORD, ROOT, USER, alternate, log, psql_argv,  # noqa: E402
                      ratio_entry, spread, start_mini_engine, start_peer, start_postgres, stop_process,
                      timed, unwind_on_signals, unwinding, write_summary)

SQL = "SELECT * FROM t"

# The same columns on both sides; the peer maps the declared SQLite types.
SQLITE_TABLE = ("CREATE TABLE t (id INTEGER, big BIGINT, name VARCHAR(40), "
                "amount DECIMAL(12,2), ratio DOUBLE, day DATE)")
PG_TABLE = ("CREATE TABLE t (id integer, big bigint, name varchar(40), "
            "amount numeric(12,2), ratio double precision, day date)")


WORDS = ("alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf")
FIRST_DAY = datetime.date(2000, 1, 1)


def row(i):
    """Row i of typical widths: ids, large integers, names of varying
    length, money amounts, fractions and dates over ~27 years."""
    cents = (i * 7919) % 100_000_000 - 20_000_000
    sign = "-" if cents < 0 else ""
    return (i,
            (i * 2_654_435_761) % (1 << 48) - (1 << 40),
            "%s-%s-%d" % (WORDS[i % 7], WORDS[(i // 7) % 7], i * 31 % 100_000),
            "%s%d.%02d" % (sign, abs(cents) // 100, abs(cents) % 100),
            i / 7.0,
            (FIRST_DAY + datetime.timedelta(days=i % 10_000)).isoformat())


def make_data(work, count):
    db = os.path.join(work, "bench.sqlite")
    csv_path = os.path.join(work, "rows.csv")
    con = sqlite3.connect(db)
    con.execute(SQLITE_TABLE)
    with open(csv_path, "w", newline="") as f:
        out = csv.writer(f)

        def both():
            for r in map(row, range(1, count + 1)):
                out.writerow(r)
                yield r
        con.executemany("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)", both())
    con.commit()
    con.close()
    return db, csv_path


# ------------------------------------------------------------------ run

# How each client prints a double (the ratio column of t): psql, with
# PostgreSQL 15's default extra_float_digits of 1, prints the shortest text
# that reads back to the same double (0.14285714285714285); kelsql prints
# 16 significant digits (0.1428571428571428), which may differ from it in the
# last digit and need not read back to the same double.
DOUBLE_NOTE = ("doubles: psql prints the shortest text that reads back to the same double "
               "(extra_float_digits 1);\n"
               "         kelsql prints 16 significant digits, so the last digit may differ")


def kelsql_rows(path):
    """The rows of kelsql's table output: lines of six fields whose first is
    a number (headers, rules and the echoed statement are not)."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if len(fields) == 6 and fields[0].lstrip("-").isdigit():
                yield fields


def psql_rows(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            yield line.rstrip("\n").split("|")


def compare_rows(what, kelsql_argv, script, env, pg_port, count, work):
    """Every row kelsql prints against the same row as psql prints it from
    PostgreSQL: the same values in the same order, decimals equal in value,
    doubles equal to within their 16th significant digit. Returns (rows,
    doubles printed alike, decimals printed otherwise)."""
    ours, theirs = os.path.join(work, "rows-kelsql.txt"), os.path.join(work, "rows-psql.txt")
    with open(script) as stdin, open(ours, "w") as out:
        k = subprocess.run(kelsql_argv, stdin=stdin, stdout=out, stderr=subprocess.PIPE, env=env)
    with open(theirs, "w") as out:
        p = subprocess.run(psql_argv(pg_port, "%s ORDER BY id" % SQL) + ["-A", "-t"], stdout=out,
                           stderr=subprocess.PIPE)
    if k.returncode != 0 or p.returncode != 0:
        raise RuntimeError("%s: %s%s" % (what, k.stderr.decode()[-500:], p.stderr.decode()[-500:]))
    rows = alike = decimals_apart = 0
    missing = object()
    for left, right in itertools.zip_longest(kelsql_rows(ours), psql_rows(theirs), fillvalue=missing):
        rows += 1
        same = left is not missing and right is not missing and len(right) == 6 and \
            [left[i] for i in (0, 1, 2, 5)] == [right[i] for i in (0, 1, 2, 5)]
        if same and left[3] != right[3]:   # the decimal: by value, the text counted
            same = decimal.Decimal(left[3]) == decimal.Decimal(right[3])
            decimals_apart += 1
        if same and left[4] != right[4]:
            ours_value, theirs_value = float(left[4]), float(right[4])
            same = abs(ours_value - theirs_value) <= 1e-15 * abs(theirs_value)
        elif same:
            alike += 1
        if not same:
            raise RuntimeError("%s: row %d differs: kelsql %s, psql %s" % (
                what, rows, "(none)" if left is missing else " ".join(left),
                "(none)" if right is missing else "|".join(right)))
    if rows != count:
        raise RuntimeError("%s: %d rows compared, %d expected" % (what, rows, count))
    os.remove(ours)
    os.remove(theirs)
    return rows, alike, decimals_apart


def fmt(x):
    return "     -" if x != x else "%7.2f" % x


# kelsql's mode beside psql's: the summary's pairs.
PAIRS = (("table", "aligned"), ("vertical", "expanded (\\x)"), ("table", "FETCH_COUNT=1k"),
         ("table, mini", "aligned"), ("vertical, mini", "expanded (\\x)"),
         ("table, mini", "FETCH_COUNT=1k"))


def run_size(args, count, work, pg_port, cleanups):
    """Every case at one table size, alternated; returns (samples, rows
    compared) where samples maps (client, mode) to one (wall, client CPU,
    server CPU, client peak MB) per round."""
    log("making %d rows" % count)
    db, csv_path = make_data(work, count)
    subprocess.check_call(psql_argv(pg_port, "DROP TABLE IF EXISTS t", PG_TABLE,
                                    "\\copy t FROM '%s' WITH (FORMAT csv)" % csv_path,
                                    "VACUUM ANALYZE t"), stdout=subprocess.DEVNULL)
    os.remove(csv_path)
    account = ["--user", USER, "--password", PASSWORD]
    # The mini engine sends dates as midnights UTC.
    utc = dict(os.environ, TZ="UTC")
    mini, mini_broker = start_mini_engine(args.mini_engine, work, cleanups)
    mini_script = os.path.join(work, "select-mini.sql")
    with open(mini_script, "w") as f:
        f.write("SELECT * FROM typed_%d;\n" % count)
    kelsql_mini = [args.kelsql, "%s@127.0.0.1:%d" % (DATABASE, mini_broker)] + account
    checks = [("kelsql, mini engine", kelsql_mini, mini_script)]
    cases = [
        ("kelsql", "table, mini", kelsql_mini, mini_script, mini),
        ("kelsql", "vertical, mini", kelsql_mini + ["--vertical-output"], mini_script, mini),
    ]
    peer = None
    if not args.no_peer:
        peer, broker = start_peer(work, db, args.rows_per_reply, cleanups)
        script = os.path.join(work, "select.sql")
        with open(script, "w") as f:
            f.write(SQL + ";\n")
        kelsql = [args.kelsql, "%s@127.0.0.1:%d" % (DATABASE, broker)] + account
        checks.insert(0, ("kelsql, test peer", kelsql, script))
        cases[:0] = [("kelsql", "table", kelsql, script, peer),
                     ("kelsql", "vertical", kelsql + ["--vertical-output"], script, peer)]
    cases += [
        ("psql", "aligned", psql_argv(pg_port, SQL), None, None),
        ("psql", "expanded (\\x)", psql_argv(pg_port, "\\x on", SQL), None, None),
        # psql printing in batches as kelsql does (widths per batch, less memory)
        ("psql", "FETCH_COUNT=1k", psql_argv(pg_port, SQL) + ["-v", "FETCH_COUNT=1000"], None, None),
    ]
    # Every row kelsql prints against psql's, before any timing.
    compared = []
    for what, argv, stdin in checks:
        log("comparing every row: %s against psql" % what)
        compared.append((what,) + compare_rows(what, argv, stdin, utc, pg_port, count, work))
    peak = os.path.join(work, "peak")
    samples = alternate([((client, mode),
                          lambda argv=argv, stdin=stdin, server=server:
                          timed(argv, peak, stdin, server_pid=server.pid if server else None, env=utc))
                         for client, mode, argv, stdin, server in cases],
                        args.repeat, warmup=args.warmup, what="%d rows" % count)
    for server in (mini, peer):
        if server is not None:
            stop_process(server)
    os.remove(db)
    return samples, compared


def report(count, repeat, samples, compared):
    print("%d rows of (integer, bigint, varchar(40), decimal(12,2), double, date), "
          "output to /dev/null; medians of %d alternated round(s), range lowest-highest"
          % (count, repeat))
    print("%-8s %-14s %21s %21s %13s %14s" % ("client", "mode", "wall s (range)",
                                              "client CPU s (range)", "server CPU s",
                                              "client max MB"))
    for (client, mode), runs in samples.items():
        (wall, wall_low, wall_high), (cpu, cpu_low, cpu_high), (server, _, _), (rss, _, _) = (
            spread([r[i] for r in runs]) for i in range(4))
        print("%-8s %-14s %7s (%5.2f-%5.2f) %7s (%5.2f-%5.2f) %13s %14s"
              % (client, mode, fmt(wall), wall_low, wall_high, fmt(cpu), cpu_low, cpu_high,
                 fmt(server), fmt(rss)))
    print()
    for what, rows, alike, decimals_apart in compared:
        print("%s: all %d rows equal psql's by value; %d doubles printed alike, %d differing in "
              "the last digit; %d decimals printed otherwise (e.g. .03 for 0.03)"
              % (what, rows, alike, rows - alike, decimals_apart))
    print(DOUBLE_NOTE)
    print()
    print("ratio kelsql/psql, median (range) of the rounds' ratios")
    print("                                client CPU             wall   client max MB")
    for k_mode, p_mode in PAIRS:
        if ("kelsql", k_mode) not in samples:
            continue
        k, p = samples[("kelsql", k_mode)], samples[("psql", p_mode)]
        cpu = ratio_entry("", "", 0, [r[1] for r in k], [r[1] for r in p], "", "")["ratio"]
        wall = spread([a[0] / b[0] for a, b in zip(k, p)])[0]
        rss = spread([a[3] / b[3] for a, b in zip(k, p)])[0]
        print("  %-14s / %-14s  %5.2f (%4.2f-%4.2f)   %6.2f   %13.2f"
              % (k_mode, p_mode.split()[0], cpu[0], cpu[1], cpu[2], wall, rss))
    print()


def summary(count, samples):
    """The summary's lines: client CPU of each kelsql mode over psql's."""
    entries = []
    for k_mode, p_mode in PAIRS:
        if ("kelsql", k_mode) in samples:
            entries.append(ratio_entry("print", "kelsql %s" % k_mode, "%d rows" % count,
                                       [r[1] for r in samples[("kelsql", k_mode)]],
                                       [r[1] for r in samples[("psql", p_mode)]],
                                       "psql %s" % p_mode, "client CPU s"))
    # Memory, printing in batches on both sides.
    mode = "table, mini" if ("kelsql", "table, mini") in samples else "table"
    entries.append(ratio_entry("print", "kelsql %s, peak RSS" % mode, "%d rows" % count,
                               [r[3] for r in samples[("kelsql", mode)]],
                               [r[3] for r in samples[("psql", "FETCH_COUNT=1k")]],
                               "psql FETCH_COUNT=1k", "peak MB"))
    return entries


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kelsql", default=os.path.join(ROOT, "build", "src", "KelSQL", "kelsql"))
    ap.add_argument("--rows", default="1000000",
                    help="table sizes, comma-separated (each runs every case)")
    ap.add_argument("--repeat", type=int, default=3,
                    help="rounds, each running every case once (median and range shown)")
    ap.add_argument("--warmup", type=int, default=1, help="untimed rounds before them")
    ap.add_argument("--rows-per-reply", type=int, default=1000, help="the peer's reply size")
    ap.add_argument("--no-peer", action="store_true",
                    help="only the mini engine on kelsql's side (the Python peer is slow at 1M rows)")
    ap.add_argument("--summary", help="append the ratios here (JSON lines, for run_benches.py)")
    ap.add_argument("--mini-engine", default=os.path.join(ROOT, "build", "bench", "KelLoader",
                                                          "kelvo_mini_engine"))
    args = ap.parse_args()
    if not os.access(args.kelsql, os.X_OK):
        sys.exit("no kelsql at %s: build it (bash scripts/build.sh build --target kelsql) or pass --kelsql" % args.kelsql)
    if not os.access(args.mini_engine, os.X_OK):
        sys.exit("no kelvo_mini_engine at %s: build that target or pass --mini-engine"
                 % args.mini_engine)
    sizes = [int(n) for n in args.rows.split(",")]

    unwind_on_signals()

    cleanups = []
    work = tempfile.mkdtemp(prefix="kelsql-print-bench-")
    with unwinding(cleanups, work):
        pg_port = start_postgres(work, cleanups)
        for count in sizes:
            samples, compared = run_size(args, count, work, pg_port, cleanups)
            report(count, args.repeat, samples, compared)
            write_summary(args.summary, summary(count, samples))

    print("Client CPU (user+sys of the client process alone) is the figure the client code\n"
          "controls. Against the Python test peer kelsql's wall time is mostly the peer making\n"
          "and encrypting the rows (its CPU is the server column); the mini rows read the same\n"
          "values from the C++ mini engine, where the wall ratio is kelsql's own.\n"
          "psql holds the whole result in memory before printing unless FETCH_COUNT is set;\n"
          "kelsql prints in batches of 1000 rows, so the FETCH_COUNT=1k rows are like for like;\n"
          "the server CPU column is the mini engine's own share.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
