"""Runs c_fault_program, a C program of the C library, once per case against
a peer started with the faults that case needs. Each peer serves a table t
(id INTEGER, name VARCHAR(20)) holding 1 "one" to 7 "seven".

Usage: c_faults_test.py PROGRAM [CASE ...]; KELVO_C_WRAPPER (for instance
"valgrind --error-exitcode=99") runs the program under a tool."""

import os
import shlex
import shutil
import sqlite3
import subprocess
import sys
import tempfile

SOURCE = os.environ["KELVO_SOURCE_DIR"]
sys.path.insert(0, os.path.join(SOURCE, "tests", "peer"))
from peerproc import PeerProcess  # noqa: E402

NAMES = ["one", "two", "three", "four", "five", "six", "seven"]

# (case, peer arguments). Request numbers count from the first request
# after the login.
CASES = [
    ("no-current-row", ["--fault", "drop:6"]),
    ("fetch-malformed", ["--fault", "malformed:3"]),
]


def seed(directory):
    db = sqlite3.connect(os.path.join(directory, "db.sqlite"))
    db.execute("CREATE TABLE t (id INTEGER, name VARCHAR(20))")
    db.executemany("INSERT INTO t VALUES (?, ?)", [(i + 1, n) for i, n in enumerate(NAMES)])
    db.commit()
    db.close()


def run_case(program, name, arguments):
    work = tempfile.mkdtemp(prefix="kelclient-faults-")
    peer = None
    try:
        seed(work)
        peer = PeerProcess(*arguments, db_dir=work, rows_per_reply=3)
        where = "test@127.0.0.1:%d" % peer.broker_port
        wrapper = shlex.split(os.environ.get("KELVO_C_WRAPPER", ""))
        result = subprocess.run(wrapper + [program, name, where], capture_output=True, text=True,
                                timeout=300)
        out = result.stdout + result.stderr
        ok = result.returncode == 0 and "OK" in result.stdout
        print("%s %s" % ("ok  " if ok else "FAIL", name))
        if not ok or wrapper:
            sys.stdout.write(out)
        return ok
    finally:
        if peer is not None:
            peer.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    program = sys.argv[1]
    wanted = set(sys.argv[2:])
    failed = [name for name, arguments in CASES
              if (not wanted or name in wanted) and not run_case(program, name, arguments)]
    if failed:
        print("failed: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
