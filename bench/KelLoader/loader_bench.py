#!/usr/bin/env python3
"""kelloader's import and export speed, beside PostgreSQL's \\copy of the same files.

Generates CSV files (5 and 50 columns, plain and fully quoted), then runs, in
one go:
  - kelloader --import of each file into kelvo_mini_engine (a loopback engine
    that counts the rows of every batch and discards them) over a matrix of
    batch limits, and kelloader --export of generated rows of the same shape;
  - psql's \\copy of the same files into, and out of, a throwaway PostgreSQL
    cluster on a loopback port (Debian's postgresql is installed when missing),
    run with PostgreSQL's own psql binary, not Debian's Perl wrapper. \\copy
    parses and writes the CSV in the backend, so the backend's CPU (the
    postmaster's children, reaped) is counted beside psql's;
  - the same imports, of fewer rows, into the Python test peer: there only the
    client's CPU counts (the peer's wall time is Python's and SQLite's).
Each run reports rows/s and MB/s of wall time and of the client's own CPU
(user + system of the kelloader or psql child), and the engine's CPU for the
mini engine, the peer and PostgreSQL's backend. A table and the ratios are
printed at the end, and whether kelloader's exports are byte for byte the
files psql's \\copy TO writes of the same rows.

Each case runs --repeat times (3) and the run of median wall time is kept.

Usage: loader_bench.py [--build DIR] [--rows N] [--batches LIST] [--peer-rows N]
       [--repeat N] [--json FILE] [--keep-files] [--no-postgres]

Everything it starts is stopped, and every temporary file removed, on any exit.
"""

import argparse
import csv
import json
import os
import pwd
import resource
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ENVIRONMENT = dict(os.environ, LC_ALL="C.UTF-8")
USER, PASSWORD, DATABASE = "bench", "bench", "bench"
WIDTHS = (5, 50)
QUOTINGS = ("plain", "quoted")


class Cleanup:
    """Stops what was started and removes what was made, in reverse order, once."""

    def __init__(self):
        self.steps = []

    def add(self, step):
        self.steps.append(step)

    def run(self):
        while self.steps:
            step = self.steps.pop()
            try:
                step()
            except Exception as exc:       # one failed step must not leave the rest
                print("cleanup: %s" % exc, file=sys.stderr)


CLEANUP = Cleanup()


def on_signal(number, _frame):
    raise SystemExit(128 + number)


# ------------------------------------------------------------------ files

def cell(row, column, quoted):
    """Text of one field: 10 characters; in quoted files every tenth field
    holds a separator and a quote, so the reader's quote handling works."""
    if quoted and (row + column) % 10 == 0:
        text = 'v%d,"%d"' % (row, column)
    else:
        text = "v%d_%d" % (row, column)
    return text + "x" * max(0, 10 - len(text))


def write_file(path, rows, columns, quoted):
    with open(path, "w", newline="", encoding="utf-8") as out:
        writer = csv.writer(out, quoting=csv.QUOTE_ALL if quoted else csv.QUOTE_MINIMAL, lineterminator="\n")
        for r in range(rows):
            writer.writerow([cell(r, c, quoted) for c in range(1, columns + 1)])
    return os.path.getsize(path)


# --------------------------------------------------------------- processes

def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def timed(command, **options):
    """(exit code, wall seconds, child CPU seconds, stdout, stderr) of one run."""
    out = tempfile.TemporaryFile()
    err = tempfile.TemporaryFile()
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=out, stderr=err, stdin=subprocess.DEVNULL, **options)
    try:
        _, status, usage = os.wait4(child.pid, 0)
    except BaseException:
        child.kill()
        child.wait()
        raise
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    out.seek(0)
    err.seek(0)
    return (child.returncode, wall, usage.ru_utime + usage.ru_stime,
            out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace"))


def process_cpu(pid):
    """User + system CPU seconds a running process has used so far."""
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Server:
    """A broker and engine process on free loopback ports: started with the
    bench's account, read from its ready line, stopped by SIGTERM."""

    def __init__(self, command, directory, what):
        port_file = os.path.join(directory, "ready.json")
        self.log = open(os.path.join(directory, "server.err"), "w+")
        self.process = subprocess.Popen(command + ["--database", DATABASE, "--user", "%s:%s" % (USER, PASSWORD),
                                                   "--port-file", port_file],
                                        stdout=subprocess.DEVNULL, stderr=self.log)
        CLEANUP.add(self.stop)
        deadline = time.time() + 30
        while not os.path.exists(port_file):
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("%s did not start" % what)
            time.sleep(0.02)
        with open(port_file) as ready:
            self.connect = "%s@127.0.0.1:%d" % (DATABASE, json.load(ready)["broker_port"])

    def cpu(self):
        return process_cpu(self.process.pid)

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def mini_engine(binary, work):
    directory = os.path.join(work, "engine")
    os.makedirs(directory)
    return Server([binary], directory, "the mini engine")


def python_peer(work):
    """The test peer (Python over SQLite) with the bench's tables: only the
    client's CPU is of interest there, its wall time is the peer's."""
    directory = os.path.join(work, "peer")
    os.makedirs(directory)
    db_path = os.path.join(directory, "db.sqlite")
    with sqlite3.connect(db_path) as db:
        for columns in WIDTHS:
            db.execute("CREATE TABLE t%d (%s)" % (columns, ", ".join("c%d VARCHAR(40)" % c
                                                                     for c in range(1, columns + 1))))
    return Server([sys.executable, os.path.join(ROOT, "tests", "peer", "peer.py"), "--db-path", db_path],
                  directory, "the test peer")


class Postgres:
    """A throwaway cluster in a temporary directory on a free loopback port."""

    def __init__(self, work):
        self.bin = self.find_binaries()
        self.directory = os.path.join(work, "pg")
        os.makedirs(self.directory)
        self.port = free_port()
        self.runner = []
        if os.geteuid() == 0:          # initdb refuses to run as root
            owner = pwd.getpwnam("postgres")
            os.chown(self.directory, owner.pw_uid, owner.pw_gid)
            os.chmod(work, 0o755)
            self.runner = ["runuser", "-u", "postgres", "--"]
        data = os.path.join(self.directory, "data")
        self.run([os.path.join(self.bin, "initdb"), "-D", data, "-A", "trust", "-U", "postgres", "--no-sync",
                  "-E", "UTF8", "--locale", "C"])
        options = ("-p %d -k %s -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                   "-c full_page_writes=off -c max_wal_size=4GB" % (self.port, self.directory))
        self.data = data
        CLEANUP.add(self.stop)
        self.run([os.path.join(self.bin, "pg_ctl"), "-D", data, "-o", options, "-l",
                  os.path.join(self.directory, "log"), "-w", "-t", "60", "start"])
        self.settle()
        # PostgreSQL's own client: Debian's psql on the PATH is a Perl wrapper.
        self.psql_base = [os.path.join(self.bin, "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", str(self.port),
                          "-U", "postgres", "-d", "postgres"]

    @staticmethod
    def find_binaries():
        def found():
            base = "/usr/lib/postgresql"
            versions = sorted((v for v in os.listdir(base) if v.isdigit()), key=int) if os.path.isdir(base) else []
            return os.path.join(base, versions[-1], "bin") if versions else None
        if found() is None or shutil.which("psql") is None:
            print("installing postgresql ...", file=sys.stderr)
            subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "postgresql"], check=True,
                           env=dict(ENVIRONMENT, DEBIAN_FRONTEND="noninteractive"), stdout=subprocess.DEVNULL)
        if found() is None:
            raise RuntimeError("no PostgreSQL server binaries")
        return found()

    def run(self, command):
        subprocess.run(self.runner + command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                       cwd="/")

    def sql(self, text):
        subprocess.run(self.psql_base + ["-c", text], check=True, stdout=subprocess.DEVNULL)

    def copy(self, command):
        """One \\copy: its outcome and the backend's CPU (all the server's
        processes, the reaped backend included)."""
        before = self.cpu(settle=True)
        outcome = timed(self.psql_base + ["-c", command], env=ENVIRONMENT)
        return outcome, self.cpu(settle=True) - before

    def postmaster(self):
        with open(os.path.join(self.data, "postmaster.pid")) as pid:
            return int(pid.readline())

    def cpu(self, settle=False):
        """CPU seconds of the postmaster, of its reaped children (backends
        that ended) and of its live children. With settle, first waits until
        the backend of the last connection has ended and been reaped."""
        root = self.postmaster()
        def children():
            found = []
            for entry in os.listdir("/proc"):
                if entry.isdigit():
                    try:
                        with open("/proc/%s/stat" % entry) as stat:
                            fields = stat.read().rsplit(")", 1)[1].split()
                    except OSError:
                        continue
                    if int(fields[1]) == root:
                        found.append(fields)
            return found
        deadline = time.time() + 10
        live = children()
        while settle and len(live) > self.background and time.time() < deadline:
            time.sleep(0.01)
            live = children()
        with open("/proc/%d/stat" % root) as stat:
            own = stat.read().rsplit(")", 1)[1].split()
        ticks = sum(int(own[i]) for i in (11, 12, 13, 14)) + sum(int(f[11]) + int(f[12]) for f in live)
        return ticks / os.sysconf("SC_CLK_TCK")

    def settle(self):
        """Counts the server's own processes (checkpointer, writers, ...)
        once no client is connected."""
        time.sleep(1)
        root = self.postmaster()
        count = 0
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        count += int(stat.read().rsplit(")", 1)[1].split()[1]) == root
                except OSError:
                    pass
        self.background = count

    def stop(self):
        subprocess.run(self.runner + [os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "immediate", "-w",
                                      "stop"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd="/")


# ------------------------------------------------------------------ runs

REPEATS = 3


def median_run(run):
    """The run of median wall time out of REPEATS; run() gives (outcome, engine CPU)."""
    runs = []
    for _ in range(REPEATS):
        runs.append(run())
        if runs[-1][0][0] != 0:
            return runs[-1]
    runs.sort(key=lambda r: r[0][1])
    return runs[len(runs) // 2]


def record(results, system, operation, columns, quoting, batch, rows, size, outcome, engine_cpu=None):
    code, wall, cpu, out, err = outcome
    if code != 0:
        raise RuntimeError("%s %s failed (exit %d): %s%s" % (system, operation, code, out[-400:], err[-400:]))
    entry = {"system": system, "operation": operation, "columns": columns, "quoting": quoting, "batch": batch,
             "rows": rows, "bytes": size, "wall": wall, "client_cpu": cpu, "engine_cpu": engine_cpu}
    results.append(entry)
    print("%-10s %-6s %2d cols %-6s %-12s %8.3f s wall %8.3f s client CPU" %
          (system, operation, columns, quoting, batch, wall, cpu), file=sys.stderr)


def kelloader_runs(results, kelloader, engine, files, rows, batches, work, system="kelloader", exports=None):
    for (columns, quoting), (path, size) in files.items():
        insert = "INSERT INTO t%d VALUES (%s)" % (columns, ", ".join("?" * columns))
        for batch in batches:
            option = ["--batch-size", batch[:-1]] if batch.endswith("B") else ["--batch-count", batch]
            def run():
                before = engine.cpu()
                outcome = timed([kelloader, engine.connect, "--user", USER, "--password", PASSWORD, "--import",
                                 path, "--to", insert] + option, env=ENVIRONMENT, cwd=work)
                if outcome[0] == 0 and "Imported %d rows, failed 0 rows" % rows not in outcome[3]:
                    outcome = (1,) + outcome[1:]
                return outcome, engine.cpu() - before
            outcome, engine_cpu = median_run(run)
            record(results, system, "import", columns, quoting, " ".join(option), rows, size, outcome, engine_cpu)
    for columns in WIDTHS if exports is not None else ():
        for quoting in QUOTINGS:
            target = os.path.join(work, "export-%d-%s.csv" % (columns, quoting))
            def run():
                before = engine.cpu()
                outcome = timed([kelloader, engine.connect, "--user", USER, "--password", PASSWORD, "--export",
                                 "SELECT * FROM gen_%d_%d" % (columns, rows),
                                 "--to", target + (",enclose" if quoting == "quoted" else "")],
                                env=ENVIRONMENT, cwd=work)
                return outcome, engine.cpu() - before
            outcome, engine_cpu = median_run(run)
            size = os.path.getsize(target) if os.path.exists(target) else 0
            record(results, "kelloader", "export", columns, quoting, "-", rows, size, outcome, engine_cpu)
            exports[("kelloader", columns, quoting)] = target


def postgres_runs(results, pg, files, rows, work, exports):
    for columns in WIDTHS:
        pg.sql("CREATE TABLE t%d (%s)" % (columns, ", ".join("c%d varchar(40)" % c for c in range(1, columns + 1))))
    for (columns, quoting), (path, size) in files.items():
        def run():
            pg.sql("TRUNCATE t%d" % columns)
            return pg.copy("\\copy t%d FROM '%s' WITH (FORMAT csv)" % (columns, path))
        outcome, backend_cpu = median_run(run)
        record(results, "postgres", "import", columns, quoting, "-", rows, size, outcome, backend_cpu)
    # Exports read the plain files' rows, as the mini engine generates them.
    for columns in WIDTHS:
        pg.sql("TRUNCATE t%d" % columns)
        pg.copy("\\copy t%d FROM '%s' WITH (FORMAT csv)" % (columns, files[(columns, "plain")][0]))
    for columns in WIDTHS:
        for quoting in QUOTINGS:
            target = os.path.join(work, "pg-export-%d-%s.csv" % (columns, quoting))
            command = "\\copy t%d TO '%s' WITH (FORMAT csv%s)" % (columns, target,
                                                                ", FORCE_QUOTE *" if quoting == "quoted" else "")
            outcome, backend_cpu = median_run(lambda: pg.copy(command))
            size = os.path.getsize(target) if os.path.exists(target) else 0
            record(results, "postgres", "export", columns, quoting, "-", rows, size, outcome, backend_cpu)
            exports[("postgres", columns, quoting)] = target


# ------------------------------------------------------------------ report

def rate(n, seconds):
    return n / seconds if seconds > 0 else float("inf")


def report(results):
    head = ("system", "op", "cols", "quoting", "batch", "rows/s wall", "MB/s wall", "rows/s CPU", "MB/s CPU",
            "wall s", "client CPU s", "engine CPU s")
    lines = [head]
    for r in results:
        lines.append((r["system"], r["operation"], str(r["columns"]), r["quoting"], r["batch"],
                      "%.0f" % rate(r["rows"], r["wall"]), "%.1f" % rate(r["bytes"] / 1e6, r["wall"]),
                      "%.0f" % rate(r["rows"], r["client_cpu"]), "%.1f" % rate(r["bytes"] / 1e6, r["client_cpu"]),
                      "%.3f" % r["wall"], "%.3f" % r["client_cpu"],
                      "-" if r["engine_cpu"] is None else "%.2f" % r["engine_cpu"]))
    widths = [max(len(line[i]) for line in lines) for i in range(len(head))]
    for line in lines:
        print("  ".join(text.rjust(widths[i]) if i >= 5 or i == 2 else text.ljust(widths[i])
                        for i, text in enumerate(line)).rstrip())

    mini = {(r["columns"], r["quoting"]): r for r in results
            if r["system"] == "kelloader" and r["operation"] == "import" and r["batch"] == "--batch-count 1000"}
    peer_runs = [r for r in results if r["system"] == "peer (py)" and (r["columns"], r["quoting"]) in mini]
    if peer_runs:
        print("\nClient CPU per imported row, --batch-count 1000 (microseconds):")
        print("  cols quoting  mini engine  Python peer  peer/mini")
        for r in peer_runs:
            m = mini[(r["columns"], r["quoting"])]
            a, b = 1e6 * m["client_cpu"] / m["rows"], 1e6 * r["client_cpu"] / r["rows"]
            print("  %4d %-8s %11.2f  %11.2f  %9.2f" % (r["columns"], r["quoting"], a, b, b / a if a else 0))

    postgres = {(r["operation"], r["columns"], r["quoting"]): r for r in results if r["system"] == "postgres"}
    if not postgres:
        return
    print("\nRatios kelloader / PostgreSQL \\copy (above 1: kelloader faster; wall from rows/s, CPU from client "
          "CPU per row;\nlast column: psql's client and backend CPU together, as \\copy parses and writes the CSV "
          "in the backend):")
    print("  op      cols quoting  batch                    wall ratio  client CPU ratio  vs psql+backend CPU")
    for r in results:
        other = postgres.get((r["operation"], r["columns"], r["quoting"]))
        if r["system"] != "kelloader" or other is None:
            continue
        both = other["client_cpu"] + (other["engine_cpu"] or 0)
        print("  %-7s %4d %-8s %-22s %10.2f  %16.2f  %19.2f" % (
            r["operation"], r["columns"], r["quoting"], r["batch"],
            other["wall"] / r["wall"] if r["wall"] else float("inf"),
            other["client_cpu"] / r["client_cpu"] if r["client_cpu"] else float("inf"),
            both / r["client_cpu"] if r["client_cpu"] else float("inf")))


def compare_exports(exports):
    """Prints whether kelloader's export of each shape is byte for byte
    psql's; returns how many differ."""
    pairs = [(key[1:], path, exports.get(("postgres",) + key[1:])) for key, path in exports.items()
             if key[0] == "kelloader"]
    if not any(other for _, _, other in pairs):
        return 0
    print("\nExported files, kelloader against psql \\copy TO of the same rows:")
    different = 0
    for (columns, quoting), ours, theirs in sorted(pairs):
        if not theirs:
            continue
        with open(ours, "rb") as a, open(theirs, "rb") as b:
            left, right = a.read(), b.read()
        if left == right:
            print("  %2d cols %-7s identical (%d bytes)" % (columns, quoting, len(left)))
            continue
        different += 1
        at = next((i for i, (x, y) in enumerate(zip(left, right)) if x != y), min(len(left), len(right)))
        line = left.count(b"\n", 0, at) + 1
        print("  %2d cols %-7s DIFFER from byte %d (line %d): kelloader %r, psql %r" % (
            columns, quoting, at, line, left[at:at + 40], right[at:at + 40]))
    return different


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build tree with kelloader and "
                        "kelvo_mini_engine")
    parser.add_argument("--rows", type=int, default=300000)
    parser.add_argument("--repeat", type=int, default=3, help="runs of each case; the median wall is kept")
    parser.add_argument("--batches", default="100,1000,10000,1048576B",
                        help="row limits, or byte limits ending in B")
    parser.add_argument("--peer-rows", type=int, default=20000,
                        help="rows per file imported into the Python test peer (client CPU only; 0: none)")
    parser.add_argument("--json", help="write the results here as well")
    parser.add_argument("--no-postgres", action="store_true")
    parser.add_argument("--keep-files", action="store_true", help="leave the work directory in place")
    args = parser.parse_args()

    global REPEATS
    REPEATS = max(1, args.repeat)
    kelloader = os.path.join(args.build, "src", "KelLoader", "kelloader")
    engine_binary = os.path.join(args.build, "bench", "KelLoader", "kelvo_mini_engine")
    for binary in (kelloader, engine_binary):
        if not os.access(binary, os.X_OK):
            sys.exit("missing %s: build the targets kelloader and kelvo_mini_engine" % binary)

    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, on_signal)
    try:
        work = tempfile.mkdtemp(prefix="loader-bench-")
        if not args.keep_files:
            CLEANUP.add(lambda: shutil.rmtree(work, ignore_errors=True))
        files = {}
        for columns in WIDTHS:
            for quoting in QUOTINGS:
                path = os.path.join(work, "in-%d-%s.csv" % (columns, quoting))
                files[(columns, quoting)] = (path, write_file(path, args.rows, columns, quoting == "quoted"))
                os.chmod(path, 0o644)
        results = []
        exports = {}
        engine = mini_engine(engine_binary, work)
        kelloader_runs(results, kelloader, engine, files, args.rows, args.batches.split(","), work,
                       exports=exports)
        engine.stop()
        if args.peer_rows > 0:
            peer_files = {}
            for columns in WIDTHS:
                for quoting in QUOTINGS:
                    path = os.path.join(work, "peer-%d-%s.csv" % (columns, quoting))
                    peer_files[(columns, quoting)] = (path, write_file(path, args.peer_rows, columns,
                                                                       quoting == "quoted"))
            peer = python_peer(work)
            kelloader_runs(results, kelloader, peer, peer_files, args.peer_rows, ["1000"], work, "peer (py)")
            peer.stop()
        if not args.no_postgres:
            postgres_runs(results, Postgres(work), files, args.rows, work, exports)
        print("%d rows per file; CPU: %s; load %.1f\n" % (args.rows, os.uname().machine, os.getloadavg()[0]))
        report(results)
        different = compare_exports(exports)
        if args.json:
            with open(args.json, "w") as out:
                json.dump(results, out, indent=1)
        return 1 if different else 0
    finally:
        CLEANUP.run()


if __name__ == "__main__":
    sys.exit(main())
