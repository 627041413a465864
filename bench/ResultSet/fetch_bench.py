#!/usr/bin/env python3
"""The fetch bench with every column read, beside libpq's single-row mode.

Starts a throwaway PostgreSQL cluster on a free loopback port (Debian's
postgresql is installed when missing), loads the fetch bench's rows into it
(sqlite_reference.py's, by COPY), and runs resultset_fetch_bench's
everyColumnBesideLibpq case, which reads the same rows through the C++ API
and the C API from the test peer and through libpq from PostgreSQL, the three
alternated in each round, and prints the client's CPU per row of each
(medians over the rounds) and the ratios to libpq.

Usage: fetch_bench.py [--build DIR] [--zone NAME] [benchmark options...]

--zone sets TZ for the client (default America/New_York, a zone with
daylight time, so DATE values change offset every few rows). The cluster is
stopped and its directory removed on any exit.
"""

import argparse
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ROWS = 100000  # FetchBench.cpp's TableRows
TABLE = ("create table fetch_rows (id integer, qty bigint, name varchar(32), "
         "amount numeric(12,2), ratio double precision, day date)")


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def server_binaries():
    def found():
        base = "/usr/lib/postgresql"
        versions = sorted((v for v in os.listdir(base) if v.isdigit()), key=int) if os.path.isdir(base) else []
        return os.path.join(base, versions[-1], "bin") if versions else None
    if found() is None:
        print("installing postgresql ...", file=sys.stderr)
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "postgresql"], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), stdout=subprocess.DEVNULL)
    if found() is None:
        raise RuntimeError("no PostgreSQL server binaries")
    return found()


class Postgres:
    """A cluster in a directory of its own, trust authentication, no fsync."""

    def __init__(self, work):
        self.bin = server_binaries()
        self.directory = os.path.join(work, "pg")
        os.makedirs(self.directory)
        self.port = free_port()
        self.runner = []
        if os.geteuid() == 0:  # initdb refuses to run as root
            owner = pwd.getpwnam("postgres")
            os.chown(self.directory, owner.pw_uid, owner.pw_gid)
            os.chmod(work, 0o755)
            self.runner = ["runuser", "-u", "postgres", "--"]
        self.data = os.path.join(self.directory, "data")
        self.run(["initdb", "-D", self.data, "-A", "trust", "-U", "postgres", "--no-sync", "-E", "UTF8",
                  "--locale", "C"])
        options = "-p %d -k %s -c listen_addresses=127.0.0.1 -c fsync=off" % (self.port, self.directory)
        self.run(["pg_ctl", "-D", self.data, "-o", options, "-l", os.path.join(self.directory, "log"), "-w",
                  "-t", "60", "start"])
        self.conninfo = "host=127.0.0.1 port=%d user=postgres dbname=postgres" % self.port

    def run(self, command, **options):
        command = [os.path.join(self.bin, command[0])] + command[1:]
        subprocess.run(self.runner + command, check=True, stdout=subprocess.DEVNULL, cwd="/", **options)

    def load(self):
        psql = [os.path.join(self.bin, "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", self.conninfo]
        subprocess.run(psql + ["-c", TABLE], check=True)
        rows = subprocess.Popen([sys.executable, os.path.join(HERE, "sqlite_reference.py"), "copy", str(ROWS)],
                                stdout=subprocess.PIPE)
        subprocess.run(psql + ["-c", "copy fetch_rows from stdin"], stdin=rows.stdout, check=True)
        rows.stdout.close()
        if rows.wait() != 0:
            raise RuntimeError("sqlite_reference.py copy failed")
        subprocess.run(psql + ["-c", "vacuum analyze fetch_rows"], check=True)

    def stop(self):
        subprocess.run(self.runner + [os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "immediate", "-w",
                                      "stop"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd="/")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--zone", default="America/New_York")
    arguments, rest = parser.parse_known_args()
    binary = os.path.join(arguments.build, "bench", "ResultSet", "resultset_fetch_bench")
    if not os.access(binary, os.X_OK):
        sys.exit("no %s: build the target resultset_fetch_bench" % binary)
    work = tempfile.mkdtemp(prefix="kelvo-fetch-pg-")
    server = None
    try:
        server = Postgres(work)
        server.load()
        environment = dict(os.environ, KELVO_FETCH_PG=server.conninfo, TZ=arguments.zone)
        return subprocess.run([binary, "--benchmark_filter=everyColumnBesideLibpq"] + rest,
                              env=environment).returncode
    finally:
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
