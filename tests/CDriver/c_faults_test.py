"""Runs c_fault_program, a C program of the C library, once per case against
a peer started with the faults that case needs, over the tables below.

Usage: c_faults_test.py PROGRAM [CASE ...]; KELVO_C_WRAPPER (for instance
"valgrind --error-exitcode=99") runs the program under a tool."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.environ["KELVO_SOURCE_DIR"]
sys.path.insert(0, os.path.join(SOURCE, "tests", "peer"))
from peerproc import PeerProcess  # noqa: E402

NAMES = ["one", "two", "three", "four", "five", "six", "seven"]
# Also a table c (v INTEGER) whose check constraint, named by 800 letters,
# refuses values below 1.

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
] + [("fail-over", ["--broker-port", "0", "--broker-port", "0", "--fault", fault + ":0"])
     for fault in ("hangup-broker", "oversized-broker", "malformed-broker")]


def seed(peer):
    peer.sql("CREATE TABLE t (id INTEGER, name VARCHAR(20))")
    for i, n in enumerate(NAMES):
        peer.sql("INSERT INTO t VALUES (?, ?)", i + 1, n)
    peer.sql("CREATE TABLE c (v INTEGER CONSTRAINT %s CHECK (v > 0))" % ("k" * 800))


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
        peer = PeerProcess(*arguments, db_dir=work, rows_per_reply=3)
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
