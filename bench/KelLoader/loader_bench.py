#!/usr/bin/env python3
"""kelloader's import and export speed, beside PostgreSQL's \\copy of the same files.

Generates CSV files (5 and 50 columns, plain and fully quoted), then runs, in
one go and alternating ours and the anchor in every round:
  - kelloader --import of each file into kelvo_mini_engine (a loopback engine
    that decodes every batch, counts its rows and discards them) over a matrix
    of batch limits, and kelloader --export of generated rows of the same shape;
  - psql's \\copy of the same files into, and out of, a throwaway PostgreSQL
    cluster on a loopback port (Debian's postgresql is installed when missing),
    run with PostgreSQL's own psql binary, not Debian's Perl wrapper. \\copy
    parses and writes the CSV in the backend, so the backend's CPU (the
    postmaster's children, reaped) is counted beside psql's. Each import runs
    twice: into the table (the backend parses, converts and stores every row)
    and with WHERE false (the backend parses and converts every row and stores
    none: the work kelloader's client does, with the mini engine's discarding);
  - the same imports, of fewer rows, into the Python test peer: there only the
    client's CPU counts (the peer's wall time is Python's and SQLite's).
Each run reports rows/s and MB/s of wall time and of the client's own CPU
(user + system of the kelloader or psql child), and the engine's CPU for the
mini engine, the peer and PostgreSQL's backend. A table and the ratios are
printed at the end, and whether kelloader's exports are byte for byte the
files psql's \\copy TO writes of the same rows.

Each case runs --repeat times (5) after --warmup untimed rounds (1), one run
of every case of a file per round, forwards and backwards in turn; the median
of each figure is reported with its range (lowest-highest), and with
--summary the median and range of the rounds' ratios of client CPU.

Usage: loader_bench.py [--build DIR] [--rows N] [--batches LIST] [--peer-rows N]
       [--repeat N] [--warmup N] [--widths 5,50] [--quotings plain,quoted]
       [--json FILE] [--summary FILE] [--keep-files] [--no-postgres]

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
sys.path.insert(0, os.path.join(HERE, ".."))
import benchlib  # noqa: E402  (the median and range of the summary)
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
        self.data = data
        CLEANUP.add(self.stop)
        # PostgreSQL takes no port 0: it binds the port it is given, which another
        # socket may take after free_port found it free; it then starts on another.
        log = os.path.join(self.directory, "log")
        for attempt in range(5):
            options = ("-p %d -k %s -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                       "-c full_page_writes=off -c max_wal_size=4GB" % (self.port, self.directory))
            try:
                self.run([os.path.join(self.bin, "pg_ctl"), "-D", data, "-o", options, "-l", log, "-w", "-t", "60",
                          "start"])
                break
            except subprocess.CalledProcessError:
                with open(log, errors="replace") as text:
                    if attempt == 4 or "Address already in use" not in text.read():
                        raise
                self.port = free_port()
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

REPEATS = 5
WARMUP = 1


def run_rounds(cases):
    """Runs every case once per round, REPEATS rounds after WARMUP untimed
    ones, so that ours and the anchor see the same load: forwards in even
    rounds, backwards in odd ones; returns each case's outcomes. A case is
    (key, run) with run() giving (outcome, engine CPU) or None when the
    run cannot give a figure. A failed run ends the bench."""
    for _ in range(WARMUP):
        for _, run in cases:
            run()
    samples = {key: [] for key, _ in cases}
    for number in range(REPEATS):
        for key, run in (cases if number % 2 == 0 else cases[::-1]):
            outcome, engine_cpu = run()
            if outcome[0] != 0:
                raise RuntimeError("%s failed (exit %d): %s%s" % (" ".join(map(str, key)), outcome[0],
                                                                  outcome[3][-400:], outcome[4][-400:]))
            samples[key].append((outcome, engine_cpu))
    return samples


def record(results, system, operation, columns, quoting, batch, rows, size, samples):
    """One entry of the results with the median and range of each figure."""
    def spread(values):
        values = sorted(values)
        return {"median": values[len(values) // 2] if len(values) % 2 else
                (values[len(values) // 2 - 1] + values[len(values) // 2]) / 2,
                "low": values[0], "high": values[-1]}
    engine = [e for _, e in samples if e is not None]
    entry = {"system": system, "operation": operation, "columns": columns, "quoting": quoting, "batch": batch,
             "rows": rows, "bytes": size, "runs": len(samples),
             "wall": spread([o[1] for o, _ in samples]), "client_cpu": spread([o[2] for o, _ in samples]),
             "engine_cpu": spread(engine) if engine else None,
             # Each round's figures, in the order of the rounds, for the ratios of a round.
             "rounds": {"client_cpu": [o[2] for o, _ in samples],
                        "engine_cpu": [e if e is not None else 0.0 for _, e in samples]}}
    results.append(entry)
    print("%-10s %-6s %2d cols %-6s %-18s %8.3f s wall %8.3f s client CPU (medians of %d)" %
          (system, operation, columns, quoting, batch, entry["wall"]["median"], entry["client_cpu"]["median"],
           len(samples)), file=sys.stderr)


def kelloader_import(kelloader, engine, path, rows, columns, option, work):
    insert = "INSERT INTO t%d VALUES (%s)" % (columns, ", ".join("?" * columns))
    def run():
        before = engine.cpu()
        outcome = timed([kelloader, engine.connect, "--user", USER, "--password", PASSWORD, "--import",
                         path, "--to", insert] + option, env=ENVIRONMENT, cwd=work)
        if outcome[0] == 0 and "Imported %d rows, failed 0 rows" % rows not in outcome[3]:
            outcome = (1,) + outcome[1:]
        return outcome, engine.cpu() - before
    return run


def kelloader_export(kelloader, engine, rows, columns, quoting, target, work):
    def run():
        before = engine.cpu()
        outcome = timed([kelloader, engine.connect, "--user", USER, "--password", PASSWORD, "--export",
                         "SELECT * FROM gen_%d_%d" % (columns, rows),
                         "--to", target + (",enclose" if quoting == "quoted" else "")],
                        env=ENVIRONMENT, cwd=work)
        return outcome, engine.cpu() - before
    return run


def batch_option(batch):
    return ["--batch-size", batch[:-1]] if batch.endswith("B") else ["--batch-count", batch]


def import_runs(results, kelloader, engine, pg, files, rows, batches, work):
    """Per file: kelloader at each batch limit, then psql's \\copy into the
    table and with WHERE false, in every round."""
    for (columns, quoting), (path, size) in files.items():
        cases = [(("kelloader", " ".join(batch_option(b))),
                  kelloader_import(kelloader, engine, path, rows, columns, batch_option(b), work))
                 for b in batches]
        if pg is not None:
            def stored(columns=columns, path=path):
                pg.sql("TRUNCATE t%d" % columns)
                return pg.copy("\\copy t%d FROM '%s' WITH (FORMAT csv)" % (columns, path))
            def parsed(columns=columns, path=path):
                return pg.copy("\\copy t%d FROM '%s' WITH (FORMAT csv) WHERE false" % (columns, path))
            cases += [(("postgres", "stored"), stored), (("postgres", "WHERE false"), parsed)]
        for (system, batch), samples in run_rounds(cases).items():
            record(results, system, "import", columns, quoting, batch, rows, size, samples)


def export_runs(results, kelloader, engine, pg, files, rows, work, exports):
    """Per shape: kelloader's export and psql's \\copy TO of the same rows, in every round."""
    if pg is not None:
        # The plain files' rows, as the mini engine generates them.
        for columns in WIDTHS:
            pg.sql("TRUNCATE t%d" % columns)
            pg.copy("\\copy t%d FROM '%s' WITH (FORMAT csv)" % (columns, files[(columns, "plain")][0]))
    for columns in WIDTHS:
        for quoting in QUOTINGS:
            ours = os.path.join(work, "export-%d-%s.csv" % (columns, quoting))
            cases = [(("kelloader", ours), kelloader_export(kelloader, engine, rows, columns, quoting, ours, work))]
            if pg is not None:
                theirs = os.path.join(work, "pg-export-%d-%s.csv" % (columns, quoting))
                command = "\\copy t%d TO '%s' WITH (FORMAT csv%s)" % (columns, theirs,
                                                                     ", FORCE_QUOTE *" if quoting == "quoted" else "")
                cases.append((("postgres", theirs), lambda command=command: pg.copy(command)))
            for (system, target), samples in run_rounds(cases).items():
                size = os.path.getsize(target) if os.path.exists(target) else 0
                record(results, system, "export", columns, quoting, "-", rows, size, samples)
                exports[(system, columns, quoting)] = target


def peer_runs(results, kelloader, peer, files, rows, work):
    for (columns, quoting), (path, size) in files.items():
        cases = [(("peer (py)", "--batch-count 1000"),
                  kelloader_import(kelloader, peer, path, rows, columns, ["--batch-count", "1000"], work))]
        for (system, batch), samples in run_rounds(cases).items():
            record(results, system, "import", columns, quoting, batch, rows, size, samples)


# ------------------------------------------------------------------ report

def rate(n, seconds):
    return n / seconds if seconds > 0 else float("inf")


def report(results):
    head = ("system", "op", "cols", "quoting", "batch", "rows/s wall", "MB/s wall", "rows/s CPU", "MB/s CPU",
            "wall s (range)", "client CPU s (range)", "engine CPU s")
    lines = [head]
    for r in results:
        wall, cpu, engine = r["wall"], r["client_cpu"], r["engine_cpu"]
        lines.append((r["system"], r["operation"], str(r["columns"]), r["quoting"], r["batch"],
                      "%.0f" % rate(r["rows"], wall["median"]), "%.1f" % rate(r["bytes"] / 1e6, wall["median"]),
                      "%.0f" % rate(r["rows"], cpu["median"]), "%.1f" % rate(r["bytes"] / 1e6, cpu["median"]),
                      "%.3f (%.3f-%.3f)" % (wall["median"], wall["low"], wall["high"]),
                      "%.3f (%.3f-%.3f)" % (cpu["median"], cpu["low"], cpu["high"]),
                      "-" if engine is None else "%.2f" % engine["median"]))
    widths = [max(len(line[i]) for line in lines) for i in range(len(head))]
    for line in lines:
        print("  ".join(text.rjust(widths[i]) if i >= 5 or i == 2 else text.ljust(widths[i])
                        for i, text in enumerate(line)).rstrip())
    print("Medians of %d rounds, each running ours and the anchor once; range lowest-highest." %
          max(r["runs"] for r in results))

    mini = {(r["columns"], r["quoting"]): r for r in results
            if r["system"] == "kelloader" and r["operation"] == "import" and r["batch"] == "--batch-count 1000"}
    peer_results = [r for r in results if r["system"] == "peer (py)" and (r["columns"], r["quoting"]) in mini]
    if peer_results:
        print("\nClient CPU per imported row, --batch-count 1000 (microseconds):")
        print("  cols quoting  mini engine  Python peer  peer/mini")
        for r in peer_results:
            m = mini[(r["columns"], r["quoting"])]
            a = 1e6 * m["client_cpu"]["median"] / m["rows"]
            b = 1e6 * r["client_cpu"]["median"] / r["rows"]
            print("  %4d %-8s %11.2f  %11.2f  %9.2f" % (r["columns"], r["quoting"], a, b, b / a if a else 0))

    postgres = {(r["operation"], r["columns"], r["quoting"], r["batch"]): r for r in results
                if r["system"] == "postgres"}
    if not postgres:
        return
    print("\nServer work: the mini engine decodes each batch kelloader sends, counts its rows and discards\n"
          "them (kelloader's client has parsed the CSV, bound and encoded every field). PostgreSQL's \\copy\n"
          "sends the file's bytes as they are: its backend parses the CSV, converts every field and, for\n"
          "'stored', writes the rows into the table; with 'WHERE false' it parses and converts every row\n"
          "and stores none.")
    print("\nRatios PostgreSQL \\copy / kelloader (above 1: kelloader faster), from the medians:\n"
          "  client CPU: psql's process against kelloader's;\n"
          "  +parse: psql's client plus the backend's CPU for the same file with WHERE false (the parsing\n"
          "    and converting kelloader's client does) against kelloader's client;\n"
          "  +store: the same with the rows stored; for exports, psql's client plus the backend reading\n"
          "    the table and writing the CSV.")
    print("  op      cols quoting  batch                   wall(stored)  client CPU   +parse   +store")
    for r in results:
        if r["system"] != "kelloader":
            continue
        key = (r["operation"], r["columns"], r["quoting"])
        stored = postgres.get(key + ("stored",)) or postgres.get(key + ("-",))
        parsed = postgres.get(key + ("WHERE false",))
        if stored is None:
            continue
        ours = r["client_cpu"]["median"]
        def ratio(other):
            if other is None:
                return "       -"
            both = other["client_cpu"]["median"] + (other["engine_cpu"]["median"] if other["engine_cpu"] else 0)
            return "%8.2f" % (both / ours if ours else float("inf"))
        print("  %-7s %4d %-8s %-22s %12.2f  %10.2f %s %s" % (
            r["operation"], r["columns"], r["quoting"], r["batch"],
            stored["wall"]["median"] / r["wall"]["median"] if r["wall"]["median"] else float("inf"),
            stored["client_cpu"]["median"] / ours if ours else float("inf"),
            ratio(parsed), ratio(stored)))


def summary(results):
    """run_benches.py's lines: kelloader's client CPU over the CPU of psql's
    \\copy with its backend (for imports: WHERE false, the parsing and
    converting kelloader's client does), round by round."""
    postgres = {(r["operation"], r["columns"], r["quoting"], r["batch"]): r for r in results
                if r["system"] == "postgres"}
    entries = []
    for r in results:
        key = (r["operation"], r["columns"], r["quoting"])
        anchor = postgres.get(key + ("WHERE false",)) or postgres.get(key + ("-",))
        if r["system"] != "kelloader" or anchor is None:
            continue
        ours = r["rounds"]["client_cpu"]
        theirs = [c + e for c, e in zip(anchor["rounds"]["client_cpu"], anchor["rounds"]["engine_cpu"])]
        ratios = [a / b for a, b in zip(ours, theirs) if b]
        case = "%s, %d cols %s%s" % (r["operation"], r["columns"], r["quoting"],
                                     ", " + r["batch"] if r["operation"] == "import" else "")
        entries.append({"bench": "loader", "case": case, "size": "%d rows" % r["rows"],
                        "anchor": "psql \\copy + backend" + (" (WHERE false)" if r["operation"] == "import"
                                                             else ""),
                        "unit": "CPU s", "rounds": len(ratios), "ratio": benchlib.spread(ratios),
                        "ours": benchlib.spread(ours), "theirs": benchlib.spread(theirs)})
    return entries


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
    global REPEATS, WARMUP, WIDTHS, QUOTINGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build tree with kelloader and "
                        "kelvo_mini_engine")
    parser.add_argument("--rows", type=int, default=300000)
    parser.add_argument("--repeat", type=int, default=5, help="rounds; the median and range of each figure "
                        "are reported")
    parser.add_argument("--batches", default="100,1000,10000,1048576B",
                        help="row limits, or byte limits ending in B")
    parser.add_argument("--peer-rows", type=int, default=20000,
                        help="rows per file imported into the Python test peer (client CPU only; 0: none)")
    parser.add_argument("--warmup", type=int, default=1, help="untimed rounds before them")
    parser.add_argument("--widths", default=",".join(map(str, WIDTHS)), help="columns per file")
    parser.add_argument("--quotings", default=",".join(QUOTINGS), help="plain, quoted or both")
    parser.add_argument("--json", help="write the results here as well")
    parser.add_argument("--summary", help="append the ratios of client CPU to PostgreSQL's \\copy "
                        "here (JSON lines, for run_benches.py)")
    parser.add_argument("--no-postgres", action="store_true")
    parser.add_argument("--keep-files", action="store_true", help="leave the work directory in place")
    args = parser.parse_args()

    REPEATS = max(1, args.repeat)
    WARMUP = max(0, args.warmup)
    WIDTHS = tuple(int(w) for w in args.widths.split(","))
    QUOTINGS = tuple(args.quotings.split(","))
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
        pg = None if args.no_postgres else Postgres(work)
        if pg is not None:
            for columns in WIDTHS:
                pg.sql("CREATE TABLE t%d (%s)" % (columns, ", ".join("c%d varchar(40)" % c
                                                                   for c in range(1, columns + 1))))
        import_runs(results, kelloader, engine, pg, files, args.rows, args.batches.split(","), work)
        export_runs(results, kelloader, engine, pg, files, args.rows, work, exports)
        engine.stop()
        if args.peer_rows > 0:
            peer_files = {}
            for columns in WIDTHS:
                for quoting in QUOTINGS:
                    path = os.path.join(work, "peer-%d-%s.csv" % (columns, quoting))
                    peer_files[(columns, quoting)] = (path, write_file(path, args.peer_rows, columns,
                                                                       quoting == "quoted"))
            peer = python_peer(work)
            peer_runs(results, kelloader, peer, peer_files, args.peer_rows, work)
            peer.stop()
        print("%d rows per file; CPU: %s; load %.1f\n" % (args.rows, os.uname().machine, os.getloadavg()[0]))
        report(results)
        different = compare_exports(exports)
        if args.json:
            with open(args.json, "w") as out:
                json.dump(results, out, indent=1)
        if args.summary:
            with open(args.summary, "a") as out:
                for entry in summary(results):
                    out.write(json.dumps(entry) + "\n")
        return 1 if different else 0
    finally:
        CLEANUP.run()


if __name__ == "__main__":
    sys.exit(main())
