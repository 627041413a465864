"""Starts the peer as a child process for a test and stops it with SIGTERM.

Whatever a test reads of what the peer received goes through this class:
records(), transcript_text() and sql() first ask the peer to settle, which
returns once the peer has read and logged every byte its clients have sent
so far (replied-to requests, requests without a reply, closed connections).
A test never opens the transcript or the SQLite file itself.

    peer = PeerProcess("--protocol-version", "20")
    ...                                   # clients talk to peer.broker_port
    closes = peer.records(dir="request", name="CloseResultSet")
    rows = peer.sql("SELECT name FROM t")
    peer.stop()
"""

import json
import os
import select
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# -S: the peer needs the standard library only, and skips the site packages'
# start-up hooks; its compiled modules are kept outside the source tree.
PYCACHE = os.path.join(os.environ.get("KELVO_BINARY_DIR") or tempfile.gettempdir(), "kelpeer-pycache")
PYTHON = [sys.executable, "-S", "-X", "pycache_prefix=" + PYCACHE]


class PeerProcess:
    def __init__(self, *args, database="test", users=("scott:tiger",), rows_per_reply=3, db_dir=None):
        self.own_dir = db_dir is None
        self.dir = db_dir or tempfile.mkdtemp(prefix="kelpeer-")
        self._transcript = os.path.join(self.dir, "transcript.jsonl")
        self._db_path = os.path.join(self.dir, "db.sqlite")
        cmd = PYTHON + ["-m", "kelpeer", "--database", database, "--db-path", self._db_path,
                        "--transcript", self._transcript, "--rows-per-reply", str(rows_per_reply)]
        for u in users:
            cmd += ["--user", u]
        cmd += list(args)
        # Standard error goes to a file: a pipe nobody reads could fill and stop the peer.
        self._stderr = open(os.path.join(self.dir, "peer.stderr"), "w+b")
        env = dict(os.environ)
        env.pop("PYTHONDONTWRITEBYTECODE", None)    # the cache is outside the source tree
        self.proc = subprocess.Popen(cmd, cwd=HERE, stdout=subprocess.PIPE, stderr=self._stderr, env=env)
        ready, _, _ = select.select([self.proc.stdout], [], [], 60)
        line = self.proc.stdout.readline() if ready else b""
        if not line:
            self.proc.kill()
            self.proc.wait()
            self._stderr.seek(0)
            raise RuntimeError("peer did not start: %s" % self._stderr.read().decode())
        self.info = json.loads(line)
        self.broker_port = self.info["broker_port"]
        self.engine_port = self.info["engine_port"]
        self.database = "%s@127.0.0.1:%d" % (database, self.broker_port)

    def settle(self):
        """Returns once the peer has logged everything received so far."""
        with socket.create_connection(("127.0.0.1", self.info["control_port"]), timeout=120) as control:
            control.sendall(b"settle\n")
            answer = control.makefile("r", encoding="ascii").readline().strip()
        if answer != "settled":
            raise RuntimeError("the peer did not settle: %r" % answer)

    def records(self, **match):
        """The transcript's entries whose fields have the given values."""
        self.settle()
        out = []
        with open(self._transcript, encoding="utf-8") as f:
            for line in f:
                rec = json.loads(line)
                if all(rec.get(k) == v for k, v in match.items()):
                    out.append(rec)
        return out

    def transcript_text(self):
        """The whole transcript as written."""
        self.settle()
        with open(self._transcript, encoding="utf-8") as f:
            return f.read()

    def sql(self, statement, *parameters):
        """Runs one statement on the peer's SQLite file directly; the rows."""
        self.settle()
        db = sqlite3.connect(self._db_path)
        try:
            with db:
                return db.execute(statement, parameters).fetchall()
        finally:
            db.close()

    def stop(self):
        """SIGTERM; returns the exit code."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self._stderr.close()
        if self.own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        return self.proc.returncode
