#!/usr/bin/env python3
"""Times kelsql printing a large result (1M rows by default) as a table and
vertically, beside psql printing the same rows from a throwaway local
PostgreSQL cluster in the same run.

    python3 bench/KelSQL/print_bench.py [--kelsql build/src/KelSQL/kelsql]
        [--rows 1000000] [--repeat 1] [--rows-per-reply 1000]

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
DOUBLE_NOTE). The cases then run interleaved, one of each per round, and
each figure is reported as the median with its range over the rounds.

PostgreSQL comes from Debian's postgresql package (installed with apt-get
when missing). The cluster lives in a temporary folder, listens on a free
127.0.0.1 port only and runs as the `postgres` user when started as root.
The peer and the cluster are stopped on every way out, Ctrl-C included.
Not a test: CTest does not run it.
"""

import argparse
import contextlib
import csv
import datetime
import decimal
import glob
import itertools
import json
import os
import shutil
import signal
import socket
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PEER_DIR = os.path.join(ROOT, "tests", "peer")
USER, PASSWORD, DATABASE = "bench", "bench-pw", "bench"
SQL = "SELECT * FROM t"

# The same columns on both sides; the peer maps the declared SQLite types.
SQLITE_TABLE = ("CREATE TABLE t (id INTEGER, big BIGINT, name VARCHAR(40), "
                "amount DECIMAL(12,2), ratio DOUBLE, day DATE)")
PG_TABLE = ("CREATE TABLE t (id integer, big bigint, name varchar(40), "
            "amount numeric(12,2), ratio double precision, day date)")


def log(text):
    print(text, file=sys.stderr, flush=True)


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


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def proc_cpu(pid):
    """user + sys seconds of a running process (all its threads)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return float("nan")


# GNU time reports the client's own peak memory: wait4 here would report at
# least Python's, which the forked child carries until it execs.
TIME = ["/usr/bin/time"] if os.access("/usr/bin/time", os.X_OK) else None


def timed(argv, peak_file, stdin_path=None, server_pid=None, env=None):
    """Runs argv with output to /dev/null; returns (wall, client cpu,
    server cpu or nan, client peak memory in MB). Fails on a non-zero exit
    or any standard error."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    try:
        server_before = proc_cpu(server_pid) if server_pid else float("nan")
        start = time.perf_counter()
        child = subprocess.Popen(TIME + ["-f", "%M", "-o", peak_file] + argv if TIME else argv, env=env,
                                 stdin=stdin, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
        err = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        child.stderr.close()
        server = proc_cpu(server_pid) - server_before if server_pid else float("nan")
    finally:
        if stdin_path:
            stdin.close()
    if child.returncode != 0 or err.strip():
        raise RuntimeError("%s exited %d: %s" % (argv[0], child.returncode,
                                                 err.decode(errors="replace")[-2000:]))
    peak = float("nan")
    if TIME:
        with open(peak_file) as f:
            peak = int(f.read().split()[-1]) / 1024
    return wall, usage.ru_utime + usage.ru_stime, server, peak


# ------------------------------------------------------------ test peer

def start_server(argv, ready, what, cleanups, cwd=None):
    """Starts a server that writes its ready line, with the broker's port, to
    the file ready; returns (process, broker port)."""
    server = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    cleanups.append(lambda: stop_process(server))
    for _ in range(600):
        if os.path.exists(ready) and os.path.getsize(ready) > 0:
            with open(ready) as f:
                return server, json.load(f)["broker_port"]
        if server.poll() is not None:
            raise RuntimeError("%s did not start" % what)
        time.sleep(0.05)
    raise RuntimeError("%s did not report its port" % what)


def start_peer(work, db, rows_per_reply, cleanups):
    # Not tests/peer/peerproc.py: its transcript of every reply would slow
    # the peer and fill the disk at a million rows.
    ready = os.path.join(work, "peer.json")
    return start_server([sys.executable, "-m", "kelpeer", "--database", DATABASE, "--db-path", db,
                         "--user", "%s:%s" % (USER, PASSWORD), "--port-file", ready,
                         "--rows-per-reply", str(rows_per_reply)],
                        ready, "the test peer", cleanups, cwd=PEER_DIR)


def start_mini_engine(binary, work, cleanups):
    """kelvo_mini_engine with the bench's account."""
    ready = os.path.join(work, "mini.json")
    return start_server([binary, "--database", DATABASE, "--user", "%s:%s" % (USER, PASSWORD),
                         "--port-file", ready], ready, "the mini engine", cleanups)


def unwind_on_signals():
    """SIGTERM and SIGHUP unwind like Ctrl-C, so the clean-ups run."""
    def interrupted(signum, _frame):
        raise KeyboardInterrupt("signal %d" % signum)
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGHUP, interrupted)


@contextlib.contextmanager
def unwinding(cleanups, work):
    """Undoes what a run set up (its clean-ups newest first, then its work
    folder) however the run ends; an interrupt then ends the program with
    status 130, a failure with 1."""
    status = 0
    try:
        yield
    except KeyboardInterrupt as e:
        log("interrupted (%s): cleaning up" % (e or "Ctrl-C"))
        status = 130
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        log("failed: %s" % e)
        status = 1
    finally:
        for undo in reversed(cleanups):
            try:
                undo()
            except Exception as e:   # go on: the other clean-ups must still run
                log("clean-up failed: %s" % e)
        shutil.rmtree(work, ignore_errors=True)
    if status:
        sys.exit(status)


def stop_process(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


# ----------------------------------------------------------- PostgreSQL

def pg_bin():
    found = shutil.which("initdb")
    if found:
        return os.path.dirname(os.path.realpath(found))
    dirs = sorted(glob.glob("/usr/lib/postgresql/*/bin"),
                  key=lambda d: int(d.split("/")[-2]) if d.split("/")[-2].isdigit() else 0)
    return dirs[-1] if dirs else None


def ensure_postgresql():
    if pg_bin() is None or not os.access(os.path.join(pg_bin(), "psql"), os.X_OK):
        if os.geteuid() != 0:
            raise RuntimeError("PostgreSQL is missing: apt-get install postgresql (as root)")
        log("installing Debian's postgresql package")
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        install = ["apt-get", "install", "-y", "--no-install-recommends", "postgresql"]
        if subprocess.call(install, env=env) != 0:
            subprocess.check_call(["apt-get", "update"], env=env)
            subprocess.check_call(install, env=env)
    if pg_bin() is None:
        raise RuntimeError("initdb not found after installing postgresql")
    return pg_bin()


def as_owner(argv):
    """The server refuses to run as root: run its tools as `postgres` then."""
    if os.geteuid() == 0:
        return ["runuser", "-u", "postgres", "--"] + argv
    return argv


def start_postgres(work, cleanups):
    bindir = ensure_postgresql()
    pg = os.path.join(work, "pg")
    os.mkdir(pg, 0o700)
    if os.geteuid() == 0:
        os.chmod(work, 0o711)   # the server user walks into its own folder only
        shutil.chown(pg, "postgres", "postgres")
    data, sock, logfile = (os.path.join(pg, n) for n in ("data", "sock", "log"))
    subprocess.check_call(as_owner([os.path.join(bindir, "initdb"), "-D", data, "-A", "trust",
                                    "-U", "postgres", "-E", "UTF8", "--no-locale", "--no-sync"]),
                          stdout=subprocess.DEVNULL)
    subprocess.check_call(as_owner(["mkdir", sock]))
    pg_ctl = os.path.join(bindir, "pg_ctl")
    cleanups.append(lambda: stop_postgres(pg_ctl, data))
    # PostgreSQL takes no port 0: it binds the port it is given, which another
    # socket may take after free_port found it free; it then starts on another.
    for attempt in range(5):
        port = free_port()
        options = ("-c listen_addresses=127.0.0.1 -p %d -c unix_socket_directories=%s "
                   "-c fsync=off -c synchronous_commit=off -c full_page_writes=off" % (port, sock))
        start = as_owner([pg_ctl, "-D", data, "-o", options, "-l", logfile, "-w", "start"])
        if subprocess.call(start, stdout=subprocess.DEVNULL) == 0:
            break
        with open(logfile, errors="replace") as log:
            if attempt == 4 or "Address already in use" not in log.read():
                raise subprocess.CalledProcessError(1, start)
    return port


def stop_postgres(pg_ctl, data):
    if not os.path.exists(os.path.join(data, "postmaster.pid")):
        return
    if subprocess.call(as_owner([pg_ctl, "-D", data, "-m", "immediate", "-w", "stop"]),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0:
        return
    try:   # pg_ctl failed: stop the postmaster named in its own pid file
        with open(os.path.join(data, "postmaster.pid")) as f:
            os.kill(int(f.readline()), signal.SIGQUIT)
    except (OSError, ValueError):
        pass


def psql_argv(port, *commands):
    # PostgreSQL's own binary: Debian's psql on the PATH is a Perl wrapper
    # that costs more CPU than the client itself.
    argv = [os.path.join(pg_bin(), "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", str(port),
            "-U", "postgres", "-d", "postgres"]
    for c in commands:
        argv += ["-c", c]
    return argv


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


def best(samples):
    """Median of each measure over the rounds."""
    return tuple(statistics.median(s[i] for s in samples) for i in range(4))


def spread(samples):
    """Lowest and highest of each measure over the rounds."""
    return tuple((min(s[i] for s in samples), max(s[i] for s in samples)) for i in range(4))


def fmt(x):
    return "     -" if x != x else "%7.2f" % x


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kelsql", default=os.path.join(ROOT, "build", "src", "KelSQL", "kelsql"))
    ap.add_argument("--rows", type=int, default=1_000_000)
    ap.add_argument("--repeat", type=int, default=3,
                    help="rounds, each running every case once (median and range shown)")
    ap.add_argument("--rows-per-reply", type=int, default=1000, help="the peer's reply size")
    ap.add_argument("--mini-engine", default=os.path.join(ROOT, "build", "bench", "KelLoader",
                                                          "kelvo_mini_engine"))
    args = ap.parse_args()
    if not os.access(args.kelsql, os.X_OK):
        sys.exit("no kelsql at %s: build it (bash scripts/build.sh build --target kelsql) or pass --kelsql" % args.kelsql)
    if not os.access(args.mini_engine, os.X_OK):
        sys.exit("no kelvo_mini_engine at %s: build that target or pass --mini-engine"
                 % args.mini_engine)

    unwind_on_signals()

    cleanups = []
    work = tempfile.mkdtemp(prefix="kelsql-print-bench-")
    with unwinding(cleanups, work):
        log("making %d rows" % args.rows)
        db, csv_path = make_data(work, args.rows)
        peer, broker = start_peer(work, db, args.rows_per_reply, cleanups)
        pg_port = start_postgres(work, cleanups)
        subprocess.check_call(psql_argv(pg_port, PG_TABLE, "\\copy t FROM '%s' WITH (FORMAT csv)"
                                        % csv_path, "VACUUM ANALYZE t"), stdout=subprocess.DEVNULL)

        script = os.path.join(work, "select.sql")
        with open(script, "w") as f:
            f.write(SQL + ";\n")
        kelsql = [args.kelsql, "%s@127.0.0.1:%d" % (DATABASE, broker),
                  "--user", USER, "--password", PASSWORD]
        mini, mini_broker = start_mini_engine(args.mini_engine, work, cleanups)
        mini_script = os.path.join(work, "select-mini.sql")
        with open(mini_script, "w") as f:
            f.write("SELECT * FROM typed_%d;\n" % args.rows)
        kelsql_mini = [args.kelsql, "%s@127.0.0.1:%d" % (DATABASE, mini_broker),
                       "--user", USER, "--password", PASSWORD]
        # The mini engine sends dates as midnights UTC.
        utc = dict(os.environ, TZ="UTC")
        cases = [
            ("kelsql", "table", kelsql, script, peer),
            ("kelsql", "vertical", kelsql + ["--vertical-output"], script, peer),
            ("kelsql", "table, mini", kelsql_mini, mini_script, mini),
            ("kelsql", "vertical, mini", kelsql_mini + ["--vertical-output"], mini_script, mini),
            ("psql", "aligned", psql_argv(pg_port, SQL), None, None),
            ("psql", "expanded (\\x)", psql_argv(pg_port, "\\x on", SQL), None, None),
            # psql printing in batches as kelsql does (widths per batch, less memory)
            ("psql", "FETCH_COUNT=1k", psql_argv(pg_port, SQL) + ["-v", "FETCH_COUNT=1000"],
             None, None),
        ]
        # Every row of both kelsql runs against psql's, before any timing.
        compared = []
        for what, argv, stdin in (("kelsql, test peer", kelsql, script),
                                  ("kelsql, mini engine", kelsql_mini, mini_script)):
            log("comparing every row: %s against psql" % what)
            compared.append((what,) + compare_rows(what, argv, stdin, utc, pg_port, args.rows,
                                                   work))
        # Every case once per round, so that kelsql and psql see the same load.
        samples = {(client, mode): [] for client, mode, _, _, _ in cases}
        for n in range(args.repeat):
            log("round %d of %d" % (n + 1, args.repeat))
            for client, mode, argv, stdin, server in cases:
                samples[(client, mode)].append(
                    timed(argv, os.path.join(work, "peak"), stdin,
                          server_pid=server.pid if server else None, env=utc))
        results = {key: best(runs) for key, runs in samples.items()}
        ranges = {key: spread(runs) for key, runs in samples.items()}

    print("%d rows of (integer, bigint, varchar(40), decimal(12,2), double, date), "
          "output to /dev/null; medians of %d interleaved round(s), range lowest-highest"
          % (args.rows, args.repeat))
    print("%-8s %-14s %21s %21s %13s %14s" % ("client", "mode", "wall s (range)",
                                              "client CPU s (range)", "server CPU s",
                                              "client max MB"))
    for (client, mode), (wall, cpu, server, rss) in results.items():
        (wall_low, wall_high), (cpu_low, cpu_high) = ranges[(client, mode)][:2]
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
    print("ratio kelsql/psql               client CPU   wall   client max MB")
    for k_mode, p_mode in (("table", "aligned"), ("vertical", "expanded (\\x)"),
                           ("table", "FETCH_COUNT=1k"), ("table, mini", "aligned"),
                           ("vertical, mini", "expanded (\\x)"),
                           ("table, mini", "FETCH_COUNT=1k")):
        k, p = results[("kelsql", k_mode)], results[("psql", p_mode)]
        print("  %-14s / %-14s  %8.2f   %6.2f   %13.2f" % (k_mode, p_mode.split()[0], k[1] / p[1],
                                                       k[0] / p[0], k[3] / p[3]))
    print()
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
