"""Runs c_fault_program, a C program of the C library, once per case against
a peer started with the faults that case needs, over the tables below.

Usage: c_faults_test.py PROGRAM [CASE ...]; KELVO_C_WRAPPER (for instance
"valgrind --error-exitcode=99") runs the program under a tool."""

import datetime
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import zoneinfo

SOURCE = os.environ["KELVO_SOURCE_DIR"]
sys.path.insert(0, os.path.join(SOURCE, "tests", "peer"))
from peerproc import PeerProcess  # noqa: E402

NAMES = ["one", "two", "three", "four", "five", "six", "seven"]
# Also a table c (v INTEGER) whose check constraint, named by 800 letters,
# refuses values below 1, and a table d (ts TIMESTAMP, local VARCHAR(20)) of
# 2,000 instants through March 2021 in a fixed random order, so that rows
# next to each other lie on either side of the daylight change, each as its
# New York local text twice: the peer reads ts in the session's zone with
# Python's zoneinfo, local is the text the client must show for it.
NEW_YORK = zoneinfo.ZoneInfo("America/New_York")
MARCH_2021 = datetime.datetime(2021, 3, 1, 5, 0, tzinfo=datetime.timezone.utc)
DATES = [(MARCH_2021 + datetime.timedelta(seconds=1339 * i)).astimezone(NEW_YORK)
         .replace(tzinfo=None).isoformat(" ") for i in range(2000)]
random.Random(2021).shuffle(DATES)

# (case, peer arguments[, locale]). Request numbers count from the first
# request after the login; a case with a locale runs in that locale (built
# with localedef into a temporary LOCPATH).
CASES = [
    ("no-current-row", ["--fault", "drop:6"]),
    ("fetch-malformed", ["--fault", "malformed:3"]),
    ("prepare-count-too-large", ["--fault", "bad-count:1:65000"]),
    ("prepare-truncated", ["--fault", "truncated:1"]),
    ("query-column-count-too-large", ["--fault", "bad-count:2:100000000"]),
    ("metadata-truncated", ["--fault", "truncated:3"]),
    ("batch-row-fails", [], "C.EUC-JP"),
    ("handles-after-free", []),
    ("long-texts", []),
    ("nul-inside", []),
    ("shared-connection-threads", []),
    ("dates-at-thread-end", []),
    ("dates-at-exit", []),
] + [("fail-over", ["--broker-port", "0", "--broker-port", "0", "--fault", fault + ":0"])
     for fault in ("hangup-broker", "oversized-broker", "malformed-broker")]
# Rows a reply carries, 3 unless named here: the threads read table d whole,
# in one reply, 160 times; the dates read at a thread's or the process's end
# are in the rows at hand.
ROWS_PER_REPLY = {"shared-connection-threads": 2000, "dates-at-thread-end": 2000,
                  "dates-at-exit": 2000}


def seed(peer):
    peer.sql("CREATE TABLE t (id INTEGER, name VARCHAR(20))")
    for i, n in enumerate(NAMES):
        peer.sql("INSERT INTO t VALUES (?, ?)", i + 1, n)
    peer.sql("CREATE TABLE c (v INTEGER CONSTRAINT %s CHECK (v > 0))" % ("k" * 800))
    peer.sql("CREATE TABLE d (ts TIMESTAMP, local VARCHAR(20))")
    peer.sql("INSERT INTO d VALUES " + ", ".join(["(?, ?)"] * len(DATES)),
             *[text for text in DATES for _ in range(2)])


def run_case(program, name, arguments, locale=None):
    work = tempfile.mkdtemp(prefix="kelclient-faults-")
    peer = None
    env = dict(os.environ)
    try:
        if locale:
            source, _, charmap = locale.partition(".")
            subprocess.run(["localedef", "-i", source, "-f", charmap, os.path.join(work, locale)],
                           check=True, capture_output=True)
            env.update(LOCPATH=work, LC_ALL=locale)
            # glibc keeps a few bytes of a locale loaded from LOCPATH for good.
            suppressions = os.path.join(work, "lsan.supp")
            with open(suppressions, "w") as f:
                f.write("leak:__argz_add_sep\n")
            env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS"),
                                                          "suppressions=" + suppressions]))
        peer = PeerProcess(*arguments, db_dir=work, rows_per_reply=ROWS_PER_REPLY.get(name, 3))
        seed(peer)
        # Every broker of the peer, in order.
        where = ",".join("test@127.0.0.1:%d" % port for port in peer.info["broker_ports"])
        wrapper = shlex.split(os.environ.get("KELVO_C_WRAPPER", ""))
        result = subprocess.run(wrapper + [program, name, where], capture_output=True, text=True,
                                timeout=300, env=env)
        out = result.stdout + result.stderr
        ok = result.returncode == 0 and "OK" in result.stdout
        print("%s %s %s" % ("ok  " if ok else "FAIL", name, " ".join(arguments)))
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
    failed = [case[0] for case in CASES
              if (not wanted or case[0] in wanted) and not run_case(program, *case)]
    if failed:
        print("failed: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
