#!/usr/bin/env python3
"""Runs the benches of the user paths, each beside its anchor in the same
run, and prints one table: per case and size, the median of the rounds'
ratios ours / anchor with their range, and each side's median.

    python3 bench/run_benches.py [--build build] [--only NAME,...] [--quick]
        [--markdown] [--keep-logs DIR]

It needs these targets built (PostgreSQL's server and psql are installed
with apt-get when missing):

    bash scripts/build.sh build --target kelsql --target kelloader \
        --target kelvo_mini_engine --target kelvo_sql_bench --target kelvo_sql_parse_bench \
        --target resultset_fetch_bench --target batch_insert_bench

Pin it to cores with taskset (the servers the benches start inherit it):

    taskset -c 0-3 python3 bench/run_benches.py --markdown

The benches (NAME: driver, ours / anchor):
  start-up        KelSQL/startup_bench.py: kelsql and kelloader / psql -c over
                  the Unix socket, logging in with a password and trusted
  fetch           ResultSet/fetch_bench.py: every column through the C++ and
                  C APIs / libpq's single-row mode, at 1k, 10k and 100k rows
  parse           kelvo_sql_parse_bench: the parser / sqlite3_prepare_v2
  scanner         kelvo_sql_bench: a script / sqlite3_complete, one long
                  literal and name of 1-64 MB / strlen
  print           KelSQL/print_bench.py: kelsql printing from the mini engine
                  / psql printing the same rows, at 10k, 100k and 1M rows
  loader          KelLoader/loader_bench.py: kelloader / psql's \\copy with its
                  backend, at 10k, 100k and 1M rows
  batch           Batch/batch_bench.py: batches of a 10-column INSERT / libpq's
                  pipeline, at 100, 1000 and 10000 rows
  long statement  KelSQL/long_statement_bench.py: kelsql piped / psql piped,
                  a long literal, name and literal over lines at 1, 16, 100 MB

Each bench runs its anchor in every round, alternating (ours first, then the
anchor first), after untimed warm-up rounds; the Google Benchmark binaries
alternate within each iteration and repeat. A bench that fails is reported
and the others still run. The ratio is of client CPU (below 1: ours uses
less), or of peak memory where the case says so. Not a test: CTest does not
run it, and nothing here runs in CI.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import benchlib  # noqa: E402

# Rounds of each bench: full, and --quick.
ROUNDS = {"start-up": (40, 5), "parse": (7, 2), "scanner": (5, 2), "print": (5, 2),
          "loader": (5, 2), "long statement": (3, 1)}


def drivers(build, quick, summary):
    """(name, argv) of every bench."""
    def rounds(name):
        return str(ROUNDS[name][1 if quick else 0])
    py = sys.executable
    kelsql = os.path.join(build, "src", "KelSQL", "kelsql")
    kelloader = os.path.join(build, "src", "KelLoader", "kelloader")
    sizes = "10000,100000,1000000" if not quick else "10000"
    out = [("start-up", [py, os.path.join(HERE, "KelSQL", "startup_bench.py"), "--kelsql", kelsql,
                         "--kelloader", kelloader, "--runs", rounds("start-up"), "--summary", summary]),
           ("fetch", [py, os.path.join(HERE, "ResultSet", "fetch_bench.py"), "--build", build,
                      "--summary", summary]
            + (["--benchmark_filter=everyColumnBesideLibpq/1000/"] if quick else [])),
           ("parse", None), ("scanner", None),
           ("print", [py, os.path.join(HERE, "KelSQL", "print_bench.py"), "--kelsql", kelsql,
                      "--mini-engine", os.path.join(build, "bench", "KelLoader", "kelvo_mini_engine"),
                      "--rows", sizes, "--no-peer", "--repeat", rounds("print"), "--summary", summary])]
    out += [("loader", [py, os.path.join(HERE, "KelLoader", "loader_bench.py"), "--build", build,
                        "--rows", rows, "--widths", "5", "--quotings", "plain", "--batches", "1000",
                        "--peer-rows", "0", "--repeat", rounds("loader"), "--summary", summary])
            for rows in sizes.split(",")]
    out += [("batch", [py, os.path.join(HERE, "Batch", "batch_bench.py"), "--bench",
                       os.path.join(build, "bench", "Batch", "batch_insert_bench"), "--summary", summary,
                       "--", "--benchmark_filter=batchInsertRows/%s" % ("100/" if quick else "")]),
            ("long statement", [py, os.path.join(HERE, "KelSQL", "long_statement_bench.py"),
                                "--kelsql", kelsql, "--sizes", "1,16,100" if not quick else "1",
                                "--repeat", rounds("long statement"), "--summary", summary])]
    return out


def google_benchmark(name, binary, filter_, repetitions, summary, work, log):
    """Runs a Google Benchmark binary whose ratio counters (x_...) compare
    each iteration with its anchor, repetitions times; appends to summary a
    line per case: the median and range of the repetitions' ratios, and
    each side's rate."""
    if not os.access(binary, os.X_OK):
        with open(log, "a") as log_file:
            log_file.write("no %s: build it\n" % binary)
        return 127
    out = os.path.join(work, name + ".json")
    with open(log, "a") as log_file:
        status = subprocess.call([binary, "--benchmark_filter=" + filter_,
                                  "--benchmark_repetitions=%d" % repetitions,
                                  "--benchmark_out=" + out, "--benchmark_out_format=json"],
                                 stdout=log_file, stderr=log_file)
    if status != 0:
        return status
    cases = {}
    for run in benchlib.benchmark_runs(out):
        cases.setdefault(run.get("run_name", run["name"]), []).append(run)
    entries = []
    for case, runs in cases.items():
        base, _, size = case.partition("/")
        ours = [r["bytes_per_second"] / 1e6 if "bytes_per_second" in r else float("nan") for r in runs]
        for ratio in sorted(k for k in runs[0] if k.startswith("x_")):
            # The anchor's rate over the same bytes, from the ratio of the times.
            theirs = [o * r[ratio] for o, r in zip(ours, runs)]
            entry = benchlib.ratio_entry(name, base, ("%s MB" % size) if size else "-", ours, theirs,
                                         ratio[2:], "MB/s")
            entry["ratio"] = benchlib.spread([r[ratio] for r in runs])
            entries.append(entry)
    benchlib.write_summary(summary, entries)
    return 0


def fmt(value, digits=2):
    return "-" if value != value else "%.*f" % (digits, value)


def figure(value):
    """A median in 3 significant digits."""
    if value != value:
        return "-"
    return "%.3g" % value if abs(value) < 1e5 else "%.0f" % value


def table(entries, markdown):
    head = ("bench", "case", "size", "anchor", "ratio", "range", "ours", "anchor's", "unit", "rounds")
    rows = [head]
    for e in entries:
        ratio, low, high = e["ratio"]
        rows.append((e["bench"], e["case"], e["size"], e["anchor"], fmt(ratio),
                     "%s-%s" % (fmt(low), fmt(high)), figure(e["ours"][0]), figure(e["theirs"][0]),
                     e["unit"], str(e["rounds"])))
    if markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "---|" * len(head))
        for r in rows[1:]:
            print("| " + " | ".join(r) + " |")
        return
    widths = [max(len(r[i]) for r in rows) for i in range(len(head))]
    for r in rows:
        print("  ".join(text.rjust(widths[i]) if 4 <= i <= 7 or i == 9 else text.ljust(widths[i])
                        for i, text in enumerate(r)).rstrip())


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(benchlib.ROOT, "build"))
    ap.add_argument("--only", help="comma-separated bench names (default: all)")
    ap.add_argument("--quick", action="store_true",
                    help="a trial of the drivers: few rounds at the smallest size only")
    ap.add_argument("--markdown", action="store_true", help="print the table in Markdown")
    ap.add_argument("--keep-logs", help="leave each bench's own output in this folder")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    wanted = set(args.only.split(",")) if args.only else None
    work = tempfile.mkdtemp(prefix="kelvo-benches-")
    logs = args.keep_logs or work
    os.makedirs(logs, exist_ok=True)
    summary = os.path.join(work, "summary.jsonl")
    open(summary, "w").close()
    benchlib.unwind_on_signals()
    failed = []
    started = time.time()
    load_before = os.getloadavg()
    try:
        for name, argv in drivers(build, args.quick, summary):
            if wanted and name not in wanted:
                continue
            log = os.path.join(logs, name.replace(" ", "-") + ".log")
            benchlib.log("%s (%ds in): %s" % (name, time.time() - started, log))
            rounds = ROUNDS.get(name, (0, 0))[1 if args.quick else 0]
            if name == "parse":
                status = google_benchmark(name, os.path.join(build, "bench", "SQL", "kelvo_sql_parse_bench"),
                                          ".", rounds, summary, work, log)
            elif name == "scanner":
                sizes = "(1|4|16|64)" if not args.quick else "1"
                status = google_benchmark(name, os.path.join(build, "bench", "SQL", "kelvo_sql_bench"),
                                          "BM_ScanScript|BM_ScanLong.*/%s$" % sizes, rounds, summary,
                                          work, log)
            else:
                with open(log, "a") as log_file:
                    status = subprocess.call(argv, stdout=log_file, stderr=log_file)
            if status != 0:
                failed.append("%s (exit %d, see %s)" % (name, status, log))
                benchlib.log("%s failed: see %s" % (name, log))
    except KeyboardInterrupt:
        benchlib.log("interrupted: the table holds what ran")
    with open(summary) as f:
        entries = [json.loads(line) for line in f if line.strip()]
    load_after = os.getloadavg()
    try:
        cores = len(os.sched_getaffinity(0))
    except AttributeError:
        cores = os.cpu_count()
    print("Benches of the user paths, %d cores usable of %d; load %.1f before, %.1f after "
          "(1-minute averages); %.0f s" % (cores, os.cpu_count(), load_before[0], load_after[0],
                                            time.time() - started))
    print("ratio: ours / anchor in each round (CPU, or peak memory where the case says so), "
          "median and range; ours, anchor's: medians\n")
    table(entries, args.markdown)
    if failed:
        print("\nfailed: " + "; ".join(failed))
    if not args.keep_logs:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
