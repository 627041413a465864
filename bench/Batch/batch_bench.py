#!/usr/bin/env python3
"""Runs batch_insert_bench with its anchor: a throwaway PostgreSQL cluster on
a free 127.0.0.1 port that libpq's pipeline mode sends the same rows to.

    python3 bench/Batch/batch_bench.py [--bench build/bench/Batch/batch_insert_bench]
        [--summary FILE] [-- benchmark options...]

With --summary, the median and range of the rounds' ratios of client CPU
(ours over libpq's pipeline) at each batch size are appended to FILE for
bench/run_benches.py.

The cluster (Debian's postgresql, installed with apt-get when missing) lives
in a temporary folder and is stopped on every way out, Ctrl-C included.
Not a test: CTest does not run it.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import benchlib as common  # noqa: E402  (PostgreSQL helpers)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bench", default=os.path.join(common.ROOT, "build", "bench", "Batch",
                                                    "batch_insert_bench"))
    ap.add_argument("--summary", help="append the ratios here (JSON lines, for run_benches.py)")
    ap.add_argument("options", nargs="*", help="passed to the benchmark (after --)")
    args = ap.parse_args()
    if not os.access(args.bench, os.X_OK):
        sys.exit("no benchmark at %s: build the target batch_insert_bench or pass --bench"
                 % args.bench)
    common.unwind_on_signals()
    cleanups = []
    work = tempfile.mkdtemp(prefix="batch-bench-")
    status = 0
    with common.unwinding(cleanups, work):
        port = common.start_postgres(work, cleanups)
        env = dict(os.environ, KELVO_BENCH_POSTGRES="host=127.0.0.1 port=%d user=postgres "
                   "dbname=postgres" % port)
        out = os.path.join(work, "batch.json")
        status = subprocess.call([args.bench, "--benchmark_out=" + out, "--benchmark_out_format=json"]
                                 + args.options, env=env)
        if status == 0 and args.summary:
            common.write_summary(args.summary, [
                common.counter_entry("batch", "10-column INSERT", "%s rows" % run["name"].split("/")[1],
                                     "libpq pipeline", "client CPU ns/row", run, "x_libpq_pipeline",
                                     "cpu_ns/row", "libpq_cpu_ns/row")
                for run in common.benchmark_runs(out) if run["name"].startswith("batchInsertRows/")])
    return status


if __name__ == "__main__":
    sys.exit(main())
