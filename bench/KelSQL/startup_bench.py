#!/usr/bin/env python3
"""Start-up cost of kelsql running one piped statement, and of kelloader
exporting the same statement's one row, beside psql -c running the same
statement, in one run.

    python3 bench/KelSQL/startup_bench.py [--kelsql PATH]... [--kelloader PATH]...
        [--runs 60]

Each kelsql reads `SELECT 1 AS A FROM dual;` from a pipe against the Python
test peer; psql (PostgreSQL's own binary, not Debian's Perl wrapper) runs
`psql -X -c 'SELECT 1 AS a'` against a throwaway local cluster on 127.0.0.1.
The clients run interleaved, one of each per round, so a change in the
machine's load reaches them alike. Client CPU (user + sys of the client
process alone, from wait4) is the figure: the login, the statement and the
dynamic linker. Wall time includes the server (the peer is Python) and says
little about the client. Give --kelsql more than once to compare builds
(e.g. before and after a change): each is set beside psql and beside the
first; --kelloader likewise (kelloader ... --export 'SELECT 1 AS A FROM dual'
--to a file).

Not a test: CTest does not run it.
"""

import argparse
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import print_bench as common  # noqa: E402  (peer and PostgreSQL helpers)

STATEMENT = "SELECT 1 AS A FROM dual;\n"


def measure(argv, stdin_path):
    """(wall, client CPU) of one run; fails on a non-zero exit, any standard
    error or an output without the answer."""
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        out = child.stdout.read()
        err = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        child.stdout.close()
        child.stderr.close()
    if child.returncode != 0 or err.strip() or b"1" not in out:
        raise RuntimeError("%s exited %d: %s%s" % (argv[0], child.returncode,
                                                   out.decode(errors="replace")[-300:],
                                                   err.decode(errors="replace")[-300:]))
    return wall, usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kelsql", action="append",
                    help="a kelsql binary (repeat to compare builds; default build/src/KelSQL/kelsql)")
    ap.add_argument("--kelloader", action="append",
                    help="a kelloader binary (repeat to compare builds; default "
                    "build/src/KelLoader/kelloader when it exists)")
    ap.add_argument("--runs", type=int, default=60, help="rounds (one run of each client per round)")
    args = ap.parse_args()
    binaries = args.kelsql or [os.path.join(common.ROOT, "build", "src", "KelSQL", "kelsql")]
    loaders = args.kelloader
    if loaders is None:
        default = os.path.join(common.ROOT, "build", "src", "KelLoader", "kelloader")
        loaders = [default] if os.access(default, os.X_OK) else []
    for b in binaries + loaders:
        if not os.access(b, os.X_OK):
            sys.exit("no program at %s: build it or pass --kelsql / --kelloader" % b)

    common.unwind_on_signals()

    cleanups = []
    work = tempfile.mkdtemp(prefix="kelsql-startup-bench-")
    with common.unwinding(cleanups, work):
        db = os.path.join(work, "bench.sqlite")
        sqlite3.connect(db).close()
        _, broker = common.start_peer(work, db, 1000, cleanups)
        pg_port = common.start_postgres(work, cleanups)
        script = os.path.join(work, "statement.sql")
        with open(script, "w") as f:
            f.write(STATEMENT)
        config = os.path.join(work, "kelsql.config")
        with open(config, "w") as f:
            f.write("user %s\npassword %s\n" % (common.USER, common.PASSWORD))
        clients = [("kelsql %d" % (i + 1) if len(binaries) > 1 else "kelsql",
                    [b, "%s@127.0.0.1:%d" % (common.DATABASE, broker), "--config", config], script)
                   for i, b in enumerate(binaries)]
        export = os.path.join(work, "export.csv")
        clients += [("kelloader %d" % (i + 1) if len(loaders) > 1 else "kelloader",
                     [b, "%s@127.0.0.1:%d" % (common.DATABASE, broker), "--user", common.USER,
                      "--password", common.PASSWORD, "--export", STATEMENT.strip().rstrip(";"),
                      "--to", export], os.devnull)
                    for i, b in enumerate(loaders)]
        clients.append(("psql -c", common.psql_argv(pg_port, "SELECT 1 AS a"), os.devnull))
        samples = {name: [] for name, _, _ in clients}
        for _ in range(2):   # warm the page cache and both servers
            for name, argv, stdin in clients:
                measure(argv, stdin)
        for n in range(args.runs):
            if n % 10 == 0:
                common.log("round %d of %d" % (n + 1, args.runs))
            for name, argv, stdin in clients:
                samples[name].append(measure(argv, stdin))

    load = os.getloadavg()[0]
    print("one piped statement per run, %d interleaved rounds, load %.1f on %d CPUs; medians"
          % (args.runs, load, os.cpu_count()))
    print("%-11s %12s %12s" % ("client", "CPU ms", "wall ms"))
    med = {}
    for name, runs in samples.items():
        med[name] = (statistics.median(r[1] for r in runs) * 1e3,
                     statistics.median(r[0] for r in runs) * 1e3)
        print("%-11s %12.2f %12.2f" % (name, med[name][0], med[name][1]))
    for kind, paths in (("kelsql", binaries), ("kelloader", loaders)):
        if len(paths) > 1:
            for i, b in enumerate(paths):
                print("  %s %d: %s" % (kind, i + 1, b))
    print()
    print("ratio                 CPU    wall")
    psql = med["psql -c"]
    for name, _, _ in clients[:-1]:
        print("  %-11s / psql  %6.2f  %6.2f" % (name, med[name][0] / psql[0], med[name][1] / psql[1]))
    for kind, paths in (("kelsql", binaries), ("kelloader", loaders)):
        if len(paths) > 1:
            first = med["%s 1" % kind]
            for i in range(2, len(paths) + 1):
                name = "%s %d" % (kind, i)
                print("  %-11s / %s 1  %6.2f  %6.2f" % (name, kind, med[name][0] / first[0],
                                                        med[name][1] / first[1]))
    print()
    print("CPU is the client process alone (user + sys from wait4); kelsql's wall includes the\n"
          "Python test peer, psql's a PostgreSQL backend started for the connection.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
