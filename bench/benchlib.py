"""What the benches share: timing a client process, the test peer and the
mini engine, a throwaway PostgreSQL cluster, and the rounds that run each
case beside its anchor with the median and range of every figure.

Imported by the bench drivers (bench/run_benches.py runs them all); not a
test: CTest does not run it.
"""

import contextlib
import glob
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
PEER_DIR = os.path.join(ROOT, "tests", "peer")
USER, PASSWORD, DATABASE = "bench", "bench-pw", "bench"


def log(text):
    print(text, file=sys.stderr, flush=True)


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
    if os.path.exists(ready):   # a server started before in the same folder
        os.remove(ready)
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


def start_peer(work, db, rows_per_reply, cleanups, options=()):
    """The Python test peer serving db with the bench's account; options
    go to it as they are."""
    # Not tests/peer/peerproc.py: its transcript of every reply would slow
    # the peer and fill the disk at a million rows.
    ready = os.path.join(work, "peer.json")
    return start_server([sys.executable, "-m", "kelpeer", "--database", DATABASE, "--db-path", db,
                         "--user", "%s:%s" % (USER, PASSWORD), "--port-file", ready,
                         "--rows-per-reply", str(rows_per_reply)] + list(options),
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


def postgres_socket(work):
    """The folder of the cluster's Unix socket (start_postgres's)."""
    return os.path.join(work, "pg", "sock")


def psql_argv(port, *commands, host="127.0.0.1", user="postgres"):
    """PostgreSQL's own psql running each command with -c; host is an
    address or the socket's folder."""
    # PostgreSQL's own binary: Debian's psql on the PATH is a Perl wrapper
    # that costs more CPU than the client itself.
    argv = [os.path.join(pg_bin(), "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", host, "-p", str(port),
            "-U", user, "-d", "postgres"]
    for c in commands:
        argv += ["-c", c]
    return argv


def require_password(work, port, user, password):
    """Adds a role that must log in with its password (SCRAM-SHA-256, the
    server's default) over the Unix socket and over TCP; postgres keeps its
    trust login."""
    subprocess.check_call(psql_argv(port, "SET password_encryption = 'scram-sha-256'",
                                    "CREATE ROLE %s LOGIN PASSWORD '%s'" % (user, password)),
                          stdout=subprocess.DEVNULL)
    hba = os.path.join(work, "pg", "data", "pg_hba.conf")
    with open(hba) as f:
        rules = f.read()
    with open(hba, "w") as f:   # the first matching line holds
        f.write("local all %s scram-sha-256\nhost all %s 127.0.0.1/32 scram-sha-256\n%s"
                % (user, user, rules))
    subprocess.check_call(psql_argv(port, "SELECT pg_reload_conf()"), stdout=subprocess.DEVNULL)


# ---------------------------------------------------------------- rounds

def alternate(cases, rounds, warmup=1, what=None):
    """Runs every case once per round, so that ours and its anchor see the
    same load: forwards in even rounds and backwards in odd ones, so that
    neither always runs first; after `warmup` untimed rounds (page cache,
    servers, connections). cases: [(key, run)]; returns {key: [run() of
    each round]}."""
    for _ in range(warmup):
        for _, run in cases:
            run()
    samples = {key: [] for key, _ in cases}
    for n in range(rounds):
        if what:
            log("%s: round %d of %d" % (what, n + 1, rounds))
        for key, run in (cases if n % 2 == 0 else cases[::-1]):
            samples[key].append(run())
    return samples


def spread(values):
    """(median, lowest, highest) of the figures that are numbers."""
    values = [v for v in values if v == v]
    if not values:
        return (float("nan"),) * 3
    return (statistics.median(values), min(values), max(values))


def ratio_entry(bench, case, size, ours, theirs, anchor, unit):
    """One line of the summary: ours over the anchor in each round (median
    and range of those ratios) and each side's median and range in unit."""
    ratios = [a / b for a, b in zip(ours, theirs) if b and a == a and b == b]
    return {"bench": bench, "case": case, "size": size, "anchor": anchor, "unit": unit,
            "rounds": len(ratios), "ratio": spread(ratios), "ours": spread(ours),
            "theirs": spread(theirs)}


def counter_entry(bench, case, size, anchor, unit, counters, ratio, ours, theirs):
    """A summary line from a benchmark that gives the median, _low and _high
    of its per-round ratio in counters (name ratio), and each side's median."""
    return {"bench": bench, "case": case, "size": size, "anchor": anchor, "unit": unit,
            "rounds": int(counters.get("rounds", 0)),
            "ratio": (counters[ratio], counters[ratio + "_low"], counters[ratio + "_high"]),
            "ours": (counters[ours], float("nan"), float("nan")),
            "theirs": (counters[theirs], float("nan"), float("nan"))}


def write_summary(path, entries):
    """Appends summary lines (JSON, one a line) for bench/run_benches.py."""
    if path:
        with open(path, "a") as f:
            for entry in entries:
                f.write(json.dumps(entry) + "\n")


def benchmark_runs(json_path):
    """The runs (not the aggregates) in a Google Benchmark JSON output."""
    with open(json_path) as f:
        report = json.load(f)
    return [b for b in report.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"
            and not b.get("error_occurred")]
