"""Starts the peer as a child process for a test and stops it with SIGTERM."""

import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class PeerProcess:
    def __init__(self, *args, database="test", users=("scott:tiger",), rows_per_reply=3, db_dir=None):
        self.own_dir = db_dir is None
        self.dir = db_dir or tempfile.mkdtemp(prefix="kelpeer-")
        self.transcript = os.path.join(self.dir, "transcript.jsonl")
        cmd = [sys.executable, "-m", "kelpeer", "--database", database,
               "--db-path", os.path.join(self.dir, "db.sqlite"), "--transcript", self.transcript,
               "--rows-per-reply", str(rows_per_reply)]
        for u in users:
            cmd += ["--user", u]
        cmd += list(args)
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        self.proc = subprocess.Popen(cmd, cwd=HERE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        ready, _, _ = select.select([self.proc.stdout], [], [], 20)
        line = self.proc.stdout.readline() if ready else b""
        if not line:
            self.proc.kill()
            raise RuntimeError("peer did not start: %s" % self.proc.stderr.read().decode())
        self.info = json.loads(line)
        self.broker_port = self.info["broker_port"]
        self.engine_port = self.info["engine_port"]

    def records(self, **match):
        out = []
        if os.path.exists(self.transcript):
            with open(self.transcript, encoding="utf-8") as f:
                for line in f:
                    rec = json.loads(line)
                    if all(rec.get(k) == v for k, v in match.items()):
                        out.append(rec)
        return out

    def wait_for(self, timeout=5.0, **match):
        """The matching records, waiting for the first one to be written."""
        deadline = time.monotonic() + timeout
        while True:
            found = self.records(**match)
            if found or time.monotonic() > deadline:
                return found
            time.sleep(0.02)

    def stop(self):
        """SIGTERM; returns the exit code."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()
        if self.own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        return self.proc.returncode
