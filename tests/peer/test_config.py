"""Settings from a file and the command line, and the SQL text helpers the
engine leans on (parameter markers, declared types, catalogue patterns)."""

import contextlib
import io
import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from kelpeer import config, sqltext
from kelpeer.sqltypes import parse_declared


class Settings(unittest.TestCase):
    def parse(self, *argv):
        with contextlib.redirect_stderr(io.StringIO()):
            return config.parse(list(argv))

    def test_file_then_command_line(self):
        with tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False) as f:
            f.write("# peer settings\n"
                    "database = shop\n"
                    "db-path /tmp/shop.sqlite\n"
                    "user = scott:tiger\n"
                    "user = Admin:s3cret:with:colons\n"
                    "rows-per-reply = 7\n"
                    "fault = delay:2:50\n"
                    "\n")
        try:
            cfg = self.parse("--config", f.name, "--rows-per-reply", "9", "--fault", "drop:4")
        finally:
            os.unlink(f.name)
        self.assertEqual((cfg.database, cfg.db_path, cfg.rows_per_reply), ("shop", "/tmp/shop.sqlite", 9))
        self.assertEqual(cfg.users, {"SCOTT": "tiger", "ADMIN": "s3cret:with:colons"})
        self.assertEqual([(x.kind, x.at, x.arg) for x in cfg.faults], [("delay", 2, 50), ("drop", 4, 500)])
        self.assertEqual((cfg.proof_text, cfg.protocol_version, cfg.broker_port), ("KelvoSRP", 24, [0]))
        self.assertEqual(cfg.ciphers, ["AES-256-CTR", "AES-128-CTR", "RC4"])
        self.assertEqual(cfg.sqlstates, {})
        self.assertEqual(self.parse(*(["--database", "d", "--db-path", "/x", "--user", "u:p",
                                        "--sqlstate=-5:HY024"])).sqlstates, {-5: "HY024"})

    def test_refused_settings(self):
        base = ["--database", "d", "--db-path", "/tmp/x", "--user", "u:p"]
        for extra in (["--host", "0.0.0.0"], ["--protocol-version", "25"], ["--proof-text", "short"],
                      ["--fault", "explode"], ["--rows-per-reply", "0"], ["--user", "nopassword"],
                      ["--sqlstate", "x:42000"], ["--sqlstate=-5:"]):
            with self.subTest(extra=extra):
                with self.assertRaises(SystemExit):
                    self.parse(*(base + extra))
        for missing in (["--database", "d", "--db-path", "/tmp/x"], ["--user", "u:p"]):
            with self.assertRaises(SystemExit):
                self.parse(*missing)


class SqlText(unittest.TestCase):
    def test_markers(self):
        cases = [("SELECT ? FROM t WHERE a = ?", 2), ("SELECT '?' || \"?\" FROM t", 0),
                 ("SELECT 1 -- ?\n, ?", 1), ("SELECT /* ? */ ?", 1), ("SELECT 'it''s ?', ?", 1)]
        for sql, n in cases:
            self.assertEqual(sqltext.count_markers(sql), n, sql)
        self.assertEqual(sqltext.markers_to_null("SELECT ?, '?'"), "SELECT NULL, '?'")

    def test_declared_types(self):
        cases = [("INTEGER", ("INTEGER", 4, 0)), ("int", ("INTEGER", 4, 0)), ("BIGINT", ("BIGINT", -5, 0)),
                 ("DECIMAL(12, 4)", ("DECIMAL", 3, 4)), ("numeric(5)", ("DECIMAL", 3, 0)),
                 ("DOUBLE PRECISION", ("DOUBLE", 8, 0)), ("VARCHAR(30)", ("VARCHAR", 12, 0)),
                 ("CHARACTER VARYING(3)", ("VARCHAR", 12, 0)), ("CHAR(2)", ("CHAR", 1, 0)),
                 ("TIMESTAMP", ("TIMESTAMP", 93, 0)), ("boolean", ("BOOLEAN", 16, 0)),
                 ("BLOB", ("BLOB", 2004, 0)), ("CLOB", ("CLOB", 2005, 0))]
        for decl, (kind, jdbc, scale) in cases:
            t = parse_declared(decl)
            self.assertEqual((t.kind, t.jdbc, t.scale), (kind, jdbc, scale), decl)
        self.assertEqual(parse_declared("VARCHAR(30)").display_size, 30)
        self.assertIsNone(parse_declared(""))
        self.assertIsNone(parse_declared("GEOMETRY"))

    def test_catalogue_patterns(self):
        rx = sqltext.like_to_regex("A`_B%")
        self.assertTrue(sqltext.matches(rx, "a_bcd"))
        self.assertFalse(sqltext.matches(rx, "aXbcd"))
        self.assertTrue(sqltext.matches(sqltext.like_to_regex(None), "anything"))
        self.assertTrue(sqltext.matches(sqltext.like_to_regex("T_"), "t1"))

    def test_insert_target(self):
        self.assertEqual(sqltext.insert_target('INSERT INTO "Odd Name" (a, b) VALUES (?, 3)'),
                         ("Odd Name", ["a", "b"], ["?", "3"]))
        self.assertIsNone(sqltext.insert_target("UPDATE t SET a = 1"))


class StartScript(unittest.TestCase):
    root = os.environ.get("KELVO_SOURCE_DIR") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

    def test_usage_is_the_header_comment_alone(self):
        # Without its arguments a script prints the comment under its first
        # line, and nothing of the code after it.
        for script, stream in (("start-peer.sh", "stdout"), ("build.sh", "stderr")):
            with self.subTest(script):
                path = os.path.join(self.root, "scripts", script)
                with open(path) as f:
                    lines = f.read().split("\n")[1:]
                header = []
                for line in lines:
                    if not line.startswith("#"):
                        break
                    header.append(line[2:] if line.startswith("# ") else line[1:])
                run = subprocess.run(["bash", path], capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, 2)
                self.assertEqual(getattr(run, stream), "\n".join(header) + "\n")

    def test_prints_how_to_connect_and_stops_on_sigterm(self):
        root = self.root
        with tempfile.TemporaryDirectory() as tmp:
            proc = subprocess.Popen(["bash", os.path.join(root, "scripts", "start-peer.sh"),
                                     os.path.join(tmp, "shop.sqlite"), "scott", "tiger", "shop"],
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                    env=dict(os.environ, PYTHON=sys.executable))
            # Read the pipe itself: readline() would buffer lines past the
            # first, which select() then no longer reports, and the ready line
            # would sit unread until the deadline.
            out, info, pending = [], None, ""
            deadline = time.monotonic() + 30
            while info is None and time.monotonic() < deadline:
                if select.select([proc.stdout.fileno()], [], [], 1)[0]:
                    chunk = os.read(proc.stdout.fileno(), 65536).decode()
                    if not chunk:
                        break
                    *lines, pending = (pending + chunk).split("\n")
                    for line in lines:
                        out.append(line + "\n")
                        if line.startswith("{"):
                            info = json.loads(line)
            try:
                self.assertIsNotNone(info, "".join(out))
                self.assertIn("connect string: shop@127.0.0.1:%d" % info["broker_port"], "".join(out))
                self.assertIn("user:           scott", "".join(out))
                self.assertNotIn("tiger", "".join(out))
            finally:
                proc.send_signal(signal.SIGTERM)
                proc.wait(20)
                proc.stdout.close()
                proc.stderr.close()
            for _ in range(100):
                try:
                    os.kill(info["pid"], 0)
                except ProcessLookupError:
                    break
                time.sleep(0.05)
            else:
                self.fail("the peer outlived its start script")


if __name__ == "__main__":
    unittest.main()
