#!/usr/bin/env python3
"""Start-up cost of kelsql running one piped statement, and of kelloader
exporting the same statement's one row, beside psql -c running the same
statement, in one run.

    python3 bench/KelSQL/startup_bench.py [--kelsql PATH]... [--kelloader PATH]...
        [--runs 60] [--warmup 2] [--summary FILE]

Each kelsql reads `SELECT 1 AS A FROM dual;` from a pipe against the Python
test peer, logging in with its password; psql (PostgreSQL's own binary, not
Debian's Perl wrapper) runs `psql -X -c 'SELECT 1 AS a'` against a throwaway
local cluster over its Unix socket, twice: logging in with a password
(SCRAM-SHA-256) and as a trusted role with none. After untimed warm-up
rounds the clients run alternated, one of each per round (backwards every
other round), so a change in the machine's load reaches them alike; each
figure is the median with its range, each ratio that of the rounds. Client
CPU (user + sys of the client process alone, from wait4) is the figure: the
login, the statement and the dynamic linker. Wall time includes the server (the peer is Python) and says
little about the client. Give --kelsql more than once to compare builds
(e.g. before and after a change): each is set beside psql and beside the
first; --kelloader likewise (kelloader ... --export 'SELECT 1 AS A FROM dual'
--to a file).

Not a test: CTest does not run it.
"""

import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib as common  # noqa: E402  (peer, PostgreSQL and round helpers)

STATEMENT = "SELECT 1 AS A FROM dual;\n"
PSQL_USER, PSQL_PASSWORD = "bench", "bench-pw"


def measure(argv, stdin_path, env=None):
    """(wall, client CPU) of one run; fails on a non-zero exit, any standard
    error or an output without the answer."""
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=env)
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
    ap.add_argument("--warmup", type=int, default=2, help="untimed rounds before them")
    ap.add_argument("--summary", help="append the ratios here (JSON lines, for run_benches.py)")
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
        common.require_password(work, pg_port, PSQL_USER, PSQL_PASSWORD)
        socket_dir = common.postgres_socket(work)
        script = os.path.join(work, "statement.sql")
        with open(script, "w") as f:
            f.write(STATEMENT)
        config = os.path.join(work, "kelsql.config")
        with open(config, "w") as f:
            f.write("user %s\npassword %s\n" % (common.USER, common.PASSWORD))
        clients = [("kelsql %d" % (i + 1) if len(binaries) > 1 else "kelsql",
                    [b, "%s@127.0.0.1:%d" % (common.DATABASE, broker), "--config", config], script, None)
                   for i, b in enumerate(binaries)]
        export = os.path.join(work, "export.csv")
        clients += [("kelloader %d" % (i + 1) if len(loaders) > 1 else "kelloader",
                     [b, "%s@127.0.0.1:%d" % (common.DATABASE, broker), "--user", common.USER,
                      "--password", common.PASSWORD, "--export", STATEMENT.strip().rstrip(";"),
                      "--to", export], os.devnull, None)
                    for i, b in enumerate(loaders)]
        ours = [name for name, _, _, _ in clients]
        # psql over the Unix socket: logging in with a password (SCRAM-SHA-256)
        # and trusted without one.
        password_env = dict(os.environ, PGPASSWORD=PSQL_PASSWORD)
        anchors = [("psql -c, password",
                    common.psql_argv(pg_port, "SELECT 1 AS a", host=socket_dir, user=PSQL_USER),
                    os.devnull, password_env),
                   ("psql -c, trust", common.psql_argv(pg_port, "SELECT 1 AS a", host=socket_dir),
                    os.devnull, None)]
        clients += anchors
        samples = common.alternate([(name, lambda argv=argv, stdin=stdin, env=env: measure(argv, stdin, env))
                                    for name, argv, stdin, env in clients],
                                   args.runs, warmup=args.warmup)

    load = os.getloadavg()[0]
    print("one piped statement per run, %d alternated rounds after %d untimed, load %.1f on %d CPUs; "
          "medians (range)" % (args.runs, args.warmup, load, os.cpu_count()))
    print("%-18s %24s %24s" % ("client", "CPU ms", "wall ms"))
    for name, runs in samples.items():
        cpu = common.spread([r[1] * 1e3 for r in runs])
        wall = common.spread([r[0] * 1e3 for r in runs])
        print("%-18s %8.2f (%6.2f-%6.2f) %8.2f (%6.2f-%6.2f)" % ((name,) + cpu + wall))
    for kind, paths in (("kelsql", binaries), ("kelloader", loaders)):
        if len(paths) > 1:
            for i, b in enumerate(paths):
                print("  %s %d: %s" % (kind, i + 1, b))
    print()
    print("ratio of the rounds' client CPU, median (range)")
    entries = []
    for name in ours:
        for anchor, _, _, _ in anchors:
            entry = common.ratio_entry("start-up", name, "-", [r[1] * 1e3 for r in samples[name]],
                                       [r[1] * 1e3 for r in samples[anchor]], anchor, "CPU ms")
            entries.append(entry)
            print("  %-11s / %-18s %5.2f (%4.2f-%4.2f)" % ((name, anchor) + tuple(entry["ratio"])))
    for kind, paths in (("kelsql", binaries), ("kelloader", loaders)):
        if len(paths) > 1:
            first = samples["%s 1" % kind]
            for i in range(2, len(paths) + 1):
                name = "%s %d" % (kind, i)
                r = common.spread([a[1] / b[1] for a, b in zip(samples[name], first)])
                print("  %-11s / %-18s %5.2f (%4.2f-%4.2f)" % ((name, kind + " 1") + r))
    common.write_summary(args.summary, entries)
    print()
    print("CPU is the client process alone (user + sys from wait4). kelsql and kelloader always\n"
          "log in with their password (there is no login without one) to the Python test peer over\n"
          "127.0.0.1; psql logs in over the Unix socket, once as a role whose password the server\n"
          "checks by SCRAM-SHA-256 and once as a trusted role with no password exchange at all.\n"
          "kelsql's wall includes the Python peer, psql's a PostgreSQL backend started for the\n"
          "connection.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
