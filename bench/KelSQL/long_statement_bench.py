#!/usr/bin/env python3
"""One long statement piped to kelsql against the test peer, beside psql
sending the same text to a throwaway PostgreSQL: client CPU and peak memory
at 1, 16 and 100 MB.

    python3 bench/KelSQL/long_statement_bench.py [--kelsql build/src/KelSQL/kelsql]
        [--sizes 1,16,100] [--shapes literal,name,comment,lines] [--repeat 3] [--warmup 1]
        [--summary FILE]

The statements, each of about SIZE MB and with a one-row answer:
  literal   SELECT LENGTH('xxx...') AS n FROM dual;
  name      SELECT COUNT(*) AS n FROM dual AS "xxx...";
  lines     SELECT LENGTH('xxx...\\nxxx...\\n...') AS n FROM dual;  (100-byte lines)
Both clients read the same script from a pipe (stdin) and write to
/dev/null; kelsql logs in to the Python test peer over 127.0.0.1, psql
(PostgreSQL's own binary) to the cluster over 127.0.0.1, where a view dual
makes the text valid as it is. PostgreSQL cuts a name to 63 bytes (its
notice is silenced), the peer keeps it whole. The untimed warm-up rounds
(at least one) check each client's answer: the literal's length, or the
one row.

Client CPU is user + sys of the client process alone (wait4); peak memory is
its maximum resident set (GNU time). After the warm-up the two run
alternated, one of each per round (backwards every other round); each
figure is the median with its range, each ratio that of the rounds.
Everything started is stopped on every way out. Not a test: CTest does not
run it.
"""

import argparse
import os
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import benchlib as common  # noqa: E402  (peer, PostgreSQL and round helpers)

LINE = 100   # bytes per line of the literal that spans lines, its newline included


def statement(shape, size):
    """(text, the answer expected in the output) of a statement whose long
    part is size bytes."""
    if shape == "literal":
        return "SELECT LENGTH('%s') AS n FROM dual;\n" % ("x" * size), str(size)
    if shape == "name":
        return 'SELECT COUNT(*) AS n FROM dual AS "%s";\n' % ("x" * size), "1"
    if shape == "comment":
        return "SELECT COUNT(*) AS n FROM dual /* %s */;\n" % ("x" * size), "1"
    if shape == "lines":
        lines = max(1, size // LINE)
        body = ("x" * (LINE - 1) + "\n") * lines
        return "SELECT LENGTH('%s') AS n FROM dual;\n" % body, str(lines * LINE)
    raise ValueError("no shape %s" % shape)


def answered(argv, script, expected, env):
    """Fails unless the client, fed script, exits 0 with the expected answer
    on a line of its own output."""
    with open(script, "rb") as stdin:
        done = subprocess.run(argv, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=env)
    words = done.stdout.decode(errors="replace").split()
    if done.returncode != 0 or expected not in words:
        raise RuntimeError("%s exited %d without the answer %s: %s%s" % (
            argv[0], done.returncode, expected, done.stdout[-300:].decode(errors="replace"),
            done.stderr[-300:].decode(errors="replace")))


def entries(shape, size, samples):
    """The summary's lines of one case: kelsql over psql in CPU and in peak
    memory, round by round."""
    case = "%s, kelsql piped" % shape
    return [common.ratio_entry("long statement", case + ", " + what, "%d MB" % size,
                               [r[i] for r in samples["kelsql"]], [r[i] for r in samples["psql"]],
                               "psql piped", unit)
            for what, i, unit in (("CPU", 1, "client CPU s"), ("peak RSS", 3, "peak MB"))]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kelsql", default=os.path.join(common.ROOT, "build", "src", "KelSQL", "kelsql"))
    ap.add_argument("--sizes", default="1,16,100", help="MB of the long part, comma-separated")
    ap.add_argument("--shapes", default="literal,name,comment,lines")
    ap.add_argument("--repeat", type=int, default=3, help="rounds (one run of each client per round)")
    ap.add_argument("--warmup", type=int, default=1, help="untimed rounds before them")
    ap.add_argument("--summary", help="append the ratios here (JSON lines, for run_benches.py)")
    args = ap.parse_args()
    if not os.access(args.kelsql, os.X_OK):
        sys.exit("no kelsql at %s: build it or pass --kelsql" % args.kelsql)
    sizes = [int(n) for n in args.sizes.split(",")]
    shapes = args.shapes.split(",")
    for shape in shapes:
        statement(shape, 1)

    common.unwind_on_signals()
    cleanups = []
    work = tempfile.mkdtemp(prefix="kelsql-long-statement-bench-")
    results = []
    with common.unwinding(cleanups, work):
        db = os.path.join(work, "bench.sqlite")
        sqlite3.connect(db).close()
        # Its largest request at least the longest statement's.
        frame = (max(sizes) + 16) << 20
        peer, broker = common.start_peer(work, db, 1000, cleanups,
                                         ["--max-frame", str(max(frame, 64 << 20))])
        pg_port = common.start_postgres(work, cleanups)
        subprocess.check_call(common.psql_argv(pg_port, "CREATE VIEW dual AS SELECT 'X' AS dummy"),
                              stdout=subprocess.DEVNULL)
        kelsql = [args.kelsql, "%s@127.0.0.1:%d" % (common.DATABASE, broker),
                  "--user", common.USER, "--password", common.PASSWORD]
        psql = common.psql_argv(pg_port)
        # The notice of a name cut to 63 bytes would count as a failure.
        env = dict(os.environ, PGOPTIONS="-c client_min_messages=warning")
        script = os.path.join(work, "statement.sql")
        peak = os.path.join(work, "peak")
        for size in sizes:
            for shape in shapes:
                text, expected = statement(shape, size << 20)
                with open(script, "w") as f:
                    f.write(text)
                del text
                # The warm-up rounds check the answers; the first one always runs.
                for _ in range(max(1, args.warmup)):
                    for argv in (kelsql, psql):
                        answered(argv, script, expected, env)
                samples = common.alternate(
                    [(name, lambda argv=argv: common.timed(argv, peak, script, env=env))
                     for name, argv in (("kelsql", kelsql), ("psql", psql))],
                    args.repeat, warmup=0, what="%s, %d MB" % (shape, size))
                results.append((shape, size, os.path.getsize(script), samples))
                # Written as each case ends, so that a run cut short keeps them.
                common.write_summary(args.summary, entries(shape, size, samples))
        common.stop_process(peer)

    print("one statement piped, the client's output to /dev/null; %d alternated rounds after %d "
          "untimed; medians (range)" % (args.repeat, args.warmup))
    print("%-8s %5s %-7s %26s %30s %9s" % ("shape", "MB", "client", "CPU s", "peak MB", "peak/size"))
    lines = []
    for shape, size, length, samples in results:
        for name in ("kelsql", "psql"):
            runs = samples[name]
            cpu = common.spread([r[1] for r in runs])
            rss = common.spread([r[3] for r in runs])
            print("%-8s %5d %-7s %8.3f (%6.3f-%6.3f) %9.1f (%7.1f-%7.1f) %9.2f"
                  % ((shape, size, name) + cpu + rss + (rss[0] * (1 << 20) / length,)))
        lines += entries(shape, size, samples)
    print()
    print("ratio kelsql/psql of the rounds, median (range)")
    for e in lines:
        print("  %-34s %6s  %6.2f (%5.2f-%5.2f)" % ((e["case"], e["size"]) + tuple(e["ratio"])))
    print()
    print("kelsql talks to the Python test peer, psql to PostgreSQL: the server's side differs,\n"
          "the client's CPU and memory are each client's own. psql sends the text as it reads it;\n"
          "PostgreSQL cuts the long name to 63 bytes, the peer keeps it.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
