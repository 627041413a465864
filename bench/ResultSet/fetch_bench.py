#!/usr/bin/env python3
"""The fetch bench with every column read, beside libpq's single-row mode.

Starts a throwaway PostgreSQL cluster on a free loopback port (Debian's
postgresql is installed when missing), loads the fetch bench's rows into it
(sqlite_reference.py's, by COPY), and runs resultset_fetch_bench's
everyColumnBesideLibpq case, which reads the same rows through the C++ API
and the C API from the test peer and through libpq from PostgreSQL at 1k,
10k and 100k rows: a warm-up round, then the three alternated in each round;
it prints the client's CPU per row of each (medians over the rounds) and the
median and range of the rounds' ratios to libpq.

Usage: fetch_bench.py [--build DIR] [--zone NAME] [--summary FILE] [benchmark options...]

--zone sets TZ for the client (default America/New_York, a zone with
daylight time, so DATE values change offset every few rows). The cluster is
stopped and its directory removed on any exit.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import benchlib as common  # noqa: E402  (PostgreSQL helpers)

ROWS = 100000  # FetchBench.cpp's TableRows
TABLE = ("create table fetch_rows (id integer, qty bigint, name varchar(32), "
         "amount numeric(12,2), ratio double precision, day date)")


def load(port):
    """The fetch bench's rows, from sqlite_reference.py, by COPY."""
    subprocess.run(common.psql_argv(port, TABLE), check=True)
    rows = subprocess.Popen([sys.executable, os.path.join(HERE, "sqlite_reference.py"), "copy", str(ROWS)],
                            stdout=subprocess.PIPE)
    subprocess.run(common.psql_argv(port, "copy fetch_rows from stdin"), stdin=rows.stdout, check=True)
    rows.stdout.close()
    if rows.wait() != 0:
        raise RuntimeError("sqlite_reference.py copy failed")
    subprocess.run(common.psql_argv(port, "vacuum analyze fetch_rows"), check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(common.ROOT, "build"))
    parser.add_argument("--zone", default="America/New_York")
    parser.add_argument("--summary", help="append the ratios here (JSON lines, for run_benches.py)")
    arguments, rest = parser.parse_known_args()
    binary = os.path.join(arguments.build, "bench", "ResultSet", "resultset_fetch_bench")
    if not os.access(binary, os.X_OK):
        sys.exit("no %s: build the target resultset_fetch_bench" % binary)
    common.unwind_on_signals()
    cleanups = []
    work = tempfile.mkdtemp(prefix="kelvo-fetch-pg-")
    status = 0
    with common.unwinding(cleanups, work):
        port = common.start_postgres(work, cleanups)
        load(port)
        environment = dict(os.environ, TZ=arguments.zone,
                           KELVO_FETCH_PG="host=127.0.0.1 port=%d user=postgres dbname=postgres" % port)
        out = os.path.join(work, "fetch.json")
        status = subprocess.call([binary, "--benchmark_filter=everyColumnBesideLibpq",
                                  "--benchmark_out=" + out, "--benchmark_out_format=json"] + rest,
                                 env=environment)
        if status == 0 and arguments.summary:
            entries = []
            for run in common.benchmark_runs(out):
                rows = "%s rows" % run["name"].split("/")[1]
                for api, ratio in (("C++ API", "cpp"), ("C API", "c")):
                    entries.append(common.counter_entry(
                        "fetch", "every column, " + api, rows, "libpq single-row", "client CPU ns/row",
                        run, ratio + "/libpq", ratio + "_ns/row", "libpq_ns/row"))
            common.write_summary(arguments.summary, entries)
    return status


if __name__ == "__main__":
    sys.exit(main())
