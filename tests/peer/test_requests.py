"""The requests after login, each with the reply layout the client reads:
transactions, statements, generated keys, prepared statements, batches with
failed rows, callable statements, result sets, metadata, the C library's
fetch sizes, last commits and errors."""

import datetime
import time
import unittest
import zoneinfo
from decimal import Decimal

from kelpeer import wire
from peerproc import PeerProcess
from testclient import Client, ServerError


class Requests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.peer = PeerProcess(rows_per_reply=2)
        cls.c = Client(cls.peer.broker_port, "test", "scott", "tiger",
                       properties=[("TimeZone", "Europe/Paris"), ("schema", "app")])
        h = cls.c.create_statement()
        for sql in [
            "CREATE TABLE kinds (id INTEGER PRIMARY KEY, b BIGINT, s SMALLINT, d DECIMAL(10,3), f DOUBLE, "
            "v VARCHAR(12) NOT NULL UNIQUE, ch CHAR(4), dt DATE, tm TIME, ts TIMESTAMP, ok BOOLEAN, "
            "bl BLOB, cl CLOB)",
            "CREATE TABLE parent (id INTEGER PRIMARY KEY, name VARCHAR(10))",
            "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id))",
            "CREATE INDEX child_parent ON child (parent_id)",
        ]:
            cls.c.execute_update(h, sql)

    @classmethod
    def tearDownClass(cls):
        cls.c.close()
        assert cls.peer.stop() == 0

    def stmt(self):
        return self.c.create_statement()

    def prepare(self, sql, code=9, pre=()):
        d = self.c.request(code, *pre, ("string", sql))
        handle, count = d.decode().value, d.decode().value
        has_meta = d.decode().value
        return handle, count, has_meta, d

    def params(self, values):
        out = [("int", len(values))]
        for v in values:
            out.append(v if isinstance(v, tuple) else ("null",))
        return out

    # ---------------------------------------------------------- connection

    def test_connection_requests(self):
        c = self.c
        cases = [(48, (), []), (59, (), [1]), (61, (), [0]), (63, (), [8]), (101, (), ["test"]),
                 (102, (), ["APP"]), (72, (("int", 3),), [0]), (100, (("int", 2),), [1]),
                 (100, (("int", 3),), [0]), (65, (("string", "a"), ("string", "b")), [0])]
        for code, args, expected in cases:
            with self.subTest(code=code):
                d = c.request(code, *args)
                self.assertEqual([i.value for i in d.decode_all()], expected)

    def test_isolation_and_read_only(self):
        c = self.c
        c.request(64, ("int", 2))
        self.assertEqual(c.request(63).decode().value, 2)
        with self.assertRaises(ServerError) as ctx:
            c.request(64, ("int", 3))
        self.assertEqual(ctx.exception.code, -5)
        c.request(64, ("int", 8))
        c.request(62, ("boolean", True), reply=False)
        self.assertEqual(c.request(61).decode().value, 1)
        h = self.stmt()
        with self.assertRaises(ServerError):
            c.execute_update(h, "INSERT INTO parent (name) VALUES ('ro')")
        c.request(62, ("boolean", False), reply=False)
        self.assertEqual(c.request(61).decode().value, 0)

    def test_transactions_and_last_commits(self):
        c = self.c
        h = self.stmt()
        other = Client(self.peer.broker_port, "test", "scott", "tiger")
        try:
            c.request(60, ("int", 0), reply=False)
            self.assertEqual(c.request(59).decode().value, 0)
            count, commit = c.execute_update(h, "INSERT INTO parent (name) VALUES ('tx')")
            self.assertEqual((count, commit), (1, (0, 0, 0)))
            c.request(8)
            self.assertEqual(c.query(h, "SELECT COUNT(*) FROM parent WHERE name = 'tx'").rows, [[0]])
            c.execute_update(h, "INSERT INTO parent (name) VALUES ('tx')")
            d = c.request(7)
            txn, node, seq = c.note_commit(d)
            self.assertGreater(txn, 0)
            self.assertEqual(node, 1)
            oh = other.create_statement()
            self.assertEqual(other.query(oh, "SELECT COUNT(*) FROM parent WHERE name = 'tx'").rows, [[1]])
            # A commit with nothing to commit reports no commit.
            self.assertEqual(c.note_commit(c.request(7)), (0, 0, 0))
        finally:
            c.request(60, ("int", 1), reply=False)
            other.close()
        # The client's last commits travel in front of the next execution.
        seen = list(c.commit_seen)
        c.execute_update(h, "UPDATE parent SET name = 'tx2' WHERE name = 'tx'")
        last = self.peer.records(dir="request", name="ExecuteUpdate")[-1]["values"]
        self.assertEqual([v["value"] for v in last[1:5]], [1] + list(seen[0]))

    # ---------------------------------------------------------- statements

    def test_open_result_set_does_not_block_other_writers(self):
        h = self.stmt()
        self.c.execute_update(h, "CREATE TABLE busy (n INTEGER)")
        self.c.execute_update(h, "INSERT INTO busy WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                                 "SELECT n + 1 FROM r WHERE n < 1000) SELECT n FROM r")
        d = self.c.request(19, ("int", h), ("string", "SELECT n FROM busy"), commit_info=True)
        self.assertGreater(d.decode().value, 0)       # a result set with rows still to fetch
        other = Client(self.peer.broker_port, "test", "scott", "tiger")
        try:
            started = time.monotonic()
            count, commit = other.execute_update(other.create_statement(), "INSERT INTO busy VALUES (99)")
            self.assertEqual(count, 1)
            self.assertGreater(commit[0], 0)
            self.assertLess(time.monotonic() - started, 2)
        finally:
            other.close()

    def test_execute_then_get_result_set(self):
        c = self.c
        h = self.stmt()
        has, count, _ = c.execute(h, "SELECT 1 AS one, 'x' AS two")
        self.assertEqual((has, count), (1, -1))
        r = c.read_result(c.request(13, ("int", h)))
        self.assertEqual((r.columns, r.rows), (["one", "two"], [[1, "x"]]))
        self.assertEqual(c.request(13, ("int", h)).decode().value, -1)
        self.assertEqual(c.request(46, ("int", h)).decode().value, 0)
        has, count, commit = c.execute(h, "INSERT INTO parent (name) VALUES ('e')")
        self.assertEqual((has, count), (0, 1))
        self.assertGreater(commit[0], 0)
        self.assertIsNone(c.query(h, "UPDATE parent SET name = name WHERE 0"))

    def test_generated_keys(self):
        c = self.c
        h = self.stmt()
        # (request, arguments before the handle, key column expected or None)
        cases = [(94, [("int", 1)], "id"), (94, [("int", 2)], None),
                 (95, [("int", 1), ("string", "MY_KEY")], "MY_KEY"), (96, [("int", 1), ("int", 1)], "id"),
                 (91, [("int", 1)], "id"), (92, [("int", 1), ("string", "K")], "K"), (93, [("int", 0)], "id")]
        for code, pre, key in cases:
            with self.subTest(code=code, pre=pre):
                d = c.request(code, *pre, ("int", h), ("string", "INSERT INTO parent (name) VALUES ('k')"),
                              commit_info=True)
                if code in (91, 92, 93):
                    self.assertEqual(d.decode().value, 0)
                self.assertEqual(d.decode().value, 1)
                c.note_commit(d)
                if key is None:
                    self.assertTrue(d.at_end())
                    continue
                r = c.read_result(d)
                self.assertEqual(r.columns, [key])
                newest = c.query(self.stmt(), "SELECT MAX(id) FROM parent").rows[0][0]
                self.assertEqual(r.rows, [[newest]])
        with self.assertRaises(ServerError) as ctx:
            c.request(94, ("int", 3), ("int", h), ("string", "INSERT INTO parent (name) VALUES ('k')"),
                      commit_info=True)
        self.assertEqual(ctx.exception.message, "Unsupported auto generated key value: 3")

    def test_typed_values_round_trip(self):
        c = self.c
        h, count, has_meta, _ = self.prepare(
            "INSERT INTO kinds (b, s, d, f, v, ch, dt, tm, ts, ok, bl, cl) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")
        self.assertEqual((count, has_meta), (12, False))
        paris = zoneinfo.ZoneInfo("Europe/Paris")
        day = int(datetime.datetime(2024, 7, 14, tzinfo=paris).timestamp())
        stamp = int(datetime.datetime(2024, 7, 14, 12, 30, 5, tzinfo=paris).timestamp())
        clock = int(datetime.datetime(1970, 1, 1, 8, 15, tzinfo=paris).timestamp())
        values = [("int", 1 << 40), ("int", -7), ("decimal", 123456, 3, True), ("double", 2.5),
                  ("string", "héllo"), ("string", "abcd"), ("scaled_date", day, 0), ("scaled_time", clock, 0),
                  ("scaled_timestamp", stamp * 1000 + 250, 3), ("boolean", True), ("opaque", b"\x00\xff"),
                  ("string", "c" * 50)]
        d = c.request(24, ("int", h), *self.params(values), commit_info=True)
        self.assertEqual(d.decode().value, 1)
        q, _, has_meta, d = self.prepare("SELECT b, s, d, f, v, ch, dt, tm, ts, ok, bl, cl FROM kinds WHERE v = ?")
        self.assertTrue(has_meta)
        meta = read_descriptions(d)
        self.assertEqual([m[6] for m in meta], ["BIGINT", "SMALLINT", "DECIMAL", "DOUBLE", "VARCHAR", "CHAR",
                                                "DATE", "TIME", "TIMESTAMP", "BOOLEAN", "BLOB", "CLOB"])
        self.assertEqual([m[7] for m in meta], [-5, 5, 3, 8, 12, 1, 91, 92, 93, 16, 2004, 2005])
        self.assertEqual((meta[2][9], meta[2][10]), (10, 3))
        self.assertEqual(meta[4][8], 12)
        for names_cached in (0, 1):
            d = c.request(23, ("int", q), *self.params([("string", "héllo")]), ("int", names_cached),
                          commit_info=True)
            r = c.read_result(d, names=names_cached == 0)
            row = r.rows[0]
            self.assertEqual(row[:6], [1 << 40, -7, Decimal("123.456"), 2.5, "héllo", "abcd"])
            self.assertEqual(row[6:8], [("ScaledDate", day, 0), ("ScaledTime", clock, 0)])
            self.assertEqual(row[8], ("ScaledTimestamp", stamp * 1000000 + 250000, 6))
            self.assertEqual(row[9:], [True, b"\x00\xff", "c" * 50])
            self.assertEqual(r.columns, ["b", "s", "d", "f", "v", "ch", "dt", "tm", "ts", "ok", "bl", "cl"]
                             if names_cached == 0 else [])

    def test_execute_prepared_with_keys_and_results(self):
        c = self.c
        insert = "INSERT INTO parent (name) VALUES (?)"
        # (prepare request, arguments before the text, key column)
        for code, pre, key in [(89, [("int", 1), ("string", "KEYCOL")], "KEYCOL"),
                               (90, [("int", 1), ("int", 1)], "id"), (88, [("int", 1)], "id"), (9, [], None)]:
            with self.subTest(code=code):
                h, count, has_meta, _ = self.prepare(insert, code=code, pre=pre)
                self.assertEqual((count, has_meta), (1, False))
                d = c.request(22, ("int", h), *self.params([("string", "p%d" % code)]), commit_info=True)
                self.assertEqual([d.decode().value, d.decode().value], [0, 1])
                self.assertGreater(c.note_commit(d)[0], 0)
                if key is None:
                    self.assertTrue(d.at_end())
                else:
                    keys = c.read_result(d)
                    self.assertEqual((keys.columns, len(keys.rows)), ([key], 1))
        h, _, has_meta, _ = self.prepare("SELECT name FROM parent WHERE name = ?")
        self.assertTrue(has_meta)
        d = c.request(22, ("int", h), *self.params([("string", "p9")]), commit_info=True)
        self.assertEqual([d.decode().value, d.decode().value], [1, -1])
        self.assertEqual(c.read_result(c.request(13, ("int", h))).rows, [["p9"]])

    def test_parameter_metadata(self):
        h, _, _, _ = self.prepare("INSERT INTO kinds (v, d, dt) VALUES (?, ?, ?)")
        d = self.c.request(85, ("int", h))
        self.assertEqual(d.decode().value, 3)
        params = [[d.decode().value for _ in range(4)] for _ in range(3)]
        self.assertEqual([p[3] for p in params], [12, 3, 91])
        self.assertEqual(params[1][1:3], [3, 10])

    def test_named_markers(self):
        # ?.name is a marker with a name; SQLite gets the bare marker.
        h, count, _, _ = self.prepare('INSERT INTO kinds (v, d) VALUES (?.":1", ? . other)')
        self.assertEqual(count, 2)
        d = self.c.request(85, ("int", h))
        self.assertEqual(d.decode().value, 2)
        self.assertEqual([[d.decode().value for _ in range(4)][3] for _ in range(2)], [12, 3])
        d = self.c.request(84, ("int", h), *self.params([("string", "named"), ("int", 5)]), ("int", -1), ("int", 1),
                           commit_info=True)
        self.assertEqual(d.decode().value, 1)

    def test_batch_with_failed_rows(self):
        c = self.c
        h, _, _, _ = self.prepare("INSERT INTO kinds (v) VALUES (?)")
        rows = [("string", "batch-1"), ("string", "batch-1"), ("string", "batch-2"), None]
        args = [("int", h)]
        for v in rows:
            args += self.params([v])
        args += [("int", -1), ("int", len(rows))]
        d = c.request(84, *args, commit_info=True)
        results = []
        for _ in rows:
            n = d.decode().value
            results.append((n, d.decode().value, d.decode().value) if n == -3 else (n,))
        self.assertEqual(results[0], (1,))
        self.assertEqual(results[1][:2], (-3, -27))
        self.assertIn("UNIQUE", results[1][2])
        self.assertEqual(results[2], (1,))
        self.assertEqual(results[3][:2], (-3, -27))
        self.assertGreater(c.note_commit(d)[0], 0)
        self.assertTrue(d.at_end())
        hk, _, _, _ = self.prepare("INSERT INTO parent (name) VALUES (?)", code=88, pre=[("int", 1)])
        d = c.request(84, ("int", hk), *self.params([("string", "p1")]), *self.params([("string", "p2")]),
                      ("int", -1), ("int", 2), commit_info=True)
        self.assertEqual([d.decode().value, d.decode().value], [1, 1])
        c.note_commit(d)
        keys = c.read_result(d)
        self.assertEqual(len(keys.rows), 2)
        self.assertEqual(keys.rows[1][0], keys.rows[0][0] + 1)

    def test_callable_statements(self):
        c = self.c
        d = c.request(103, ("string", "CALL ADD_INTS(?, ?, ?)"))
        h, count = d.decode().value, d.decode().value
        modes = [(d.decode().value, d.decode().value) for _ in range(count)]
        self.assertEqual(modes, [(0, "A"), (0, "B"), (4, "TOTAL")])
        d = c.request(104, ("int", h), *self.params([("int", 3), ("int", 4), None]),
                      ("int", 1), ("int", 2), ("int", 4), ("int", -1), commit_info=True)
        self.assertEqual([d.decode().value, d.decode().value], [0, -1])
        c.note_commit(d)
        self.assertEqual([d.decode().value for _ in range(3)], [1, 2, 7])
        d = c.request(103, ("string", "{call UPPER_INOUT(?)}"))
        h = d.decode().value
        d.decode(), d.decode(), d.decode()
        d = c.request(104, ("int", h), *self.params([("string", "abc")]), ("int", 1), ("int", 0), ("int", 12),
                      ("int", -1), commit_info=True)
        for _ in range(5):
            d.decode()
        self.assertEqual([d.decode().value, d.decode().value, d.decode().value], [1, 0, "ABC"])
        with self.assertRaises(ServerError) as ctx:
            c.request(103, ("string", "CALL NO_SUCH(?)"))
        self.assertEqual(ctx.exception.code, -25)

    def test_fetch_sizes_and_result_set_requests(self):
        c = self.c
        h = self.stmt()
        c.execute_update(h, "CREATE TABLE nums (n INTEGER)")
        for i in range(9):
            c.execute_update(h, "INSERT INTO nums VALUES (%d)" % i)
        self.assertEqual(c.query(h, "SELECT n FROM nums").replies, 5)      # 2 rows per reply
        c.request(124, ("int", h), ("int", 4))
        self.assertEqual(c.query(h, "SELECT n FROM nums").replies, 3)
        d = c.request(19, ("int", h), ("string", "SELECT n FROM nums ORDER BY n"), commit_info=True)
        rs = d.decode().value
        c.request(123, ("int", rs), ("int", 100))
        meta = c.result_metadata(rs)
        self.assertEqual((meta[0][3], meta[0][6], meta[0][7]), ("n", "INTEGER", 4))
        d = c.request(27, ("int", rs))
        markers = Decoder_all(d)
        self.assertEqual([i.value for i in markers[-1:]], [0])
        # Next after the end answers with the end marker again.
        self.assertEqual([i.value for i in Decoder_all(c.request(27, ("int", rs)))], [0])
        c.request(28, ("int", rs), reply=False)
        with self.assertRaises(ServerError) as ctx:
            c.request(27, ("int", rs))
        self.assertEqual(ctx.exception.code, -5)
        c.request(15, ("int", h), reply=False)
        c.request(48)
        self.assertFalse([r for r in self.peer.records(dir="reply") if r["name"] in ("CloseResultSet",
                                                                                      "CloseStatement")])

    def test_statement_extras(self):
        c = self.c
        h = self.stmt()
        c.query(h, "SELECT * FROM parent WHERE id = 1")
        self.assertIn("parent", c.request(71, ("int", h), ("int", 1)).decode().value)
        self.assertGreaterEqual(c.request(121, ("int", h)).decode().value, 0)
        c.request(21, ("int", h), ("string", "cursor1"))
        c.request(105, ("int", h), ("int", 20000))
        with self.assertRaises(ServerError) as ctx:
            c.query(h, "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) "
                       "SELECT x FROM r")
        self.assertEqual((ctx.exception.code, ctx.exception.state), (-59, "HYT00"))
        c.request(105, ("int", h), ("int", 0))

    def test_errors(self):
        c = self.c
        h = self.stmt()
        cases = [("SELEC 1", -1, "42000"), ("SELECT * FROM missing", -25, "42000"),
                 ("INSERT INTO kinds (v) VALUES (NULL)", -27, "23000"),
                 ("INSERT INTO child (parent_id) VALUES (999)", -27, "23000")]
        for sql, code, state in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(ServerError) as ctx:
                    c.execute_update(h, sql)
                self.assertEqual((ctx.exception.code, ctx.exception.state), (code, state))
        with self.assertRaises(ServerError) as ctx:
            c.request(99)
        self.assertEqual(ctx.exception.code, -2)
        with self.assertRaises(ServerError) as ctx:
            c.request(20, ("int", 9999), ("string", "SELECT 1"), commit_info=True)
        self.assertEqual(ctx.exception.code, -5)

    # ---------------------------------------------------------- metadata

    def test_database_metadata(self):
        d = self.c.request(33)
        tags = {}
        while True:
            tag = d.decode().value
            if tag == 0:
                break
            tags[tag] = d.decode().value
        self.assertEqual(sorted(tags), [1, 2, 3, 4, 5])
        self.assertEqual(tags[5], 8)

    def catalog(self, code, *args):
        return self.c.read_result(self.c.request(code, *args))

    def test_catalog_requests(self):
        n = ("null",)
        tables = self.catalog(36, n, n, ("string", "%"), ("int", 1), ("string", "TABLE"))
        self.assertEqual(tables.columns[:4], ["TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE"])
        self.assertTrue({"kinds", "parent", "child"} <= {r[2] for r in tables.rows})
        self.assertEqual({r[1] for r in tables.rows}, {"APP"})
        self.assertEqual(self.catalog(36, n, ("string", "OTHER"), ("string", "%"), ("int", 0)).rows, [])
        cols = self.catalog(38, n, n, ("string", "kinds"), ("string", "d%"))
        self.assertEqual([(r[3], r[4], r[5], r[8]) for r in cols.rows],
                         [("d", 3, "DECIMAL", 3), ("dt", 91, "DATE", 0)])
        pk = self.catalog(40, n, n, ("string", "parent"))
        self.assertEqual([(r[3], r[4]) for r in pk.rows], [("id", 1)])
        fk = self.catalog(41, n, n, ("string", "child"))
        self.assertEqual([(r[2], r[3], r[6], r[7]) for r in fk.rows], [("parent", "id", "child", "parent_id")])
        idx = self.catalog(43, n, n, ("string", "child"), ("int", 0), ("int", 1))
        self.assertIn(("child_parent", "parent_id"), [(r[5], r[8]) for r in idx.rows])
        self.assertEqual(self.catalog(43, n, n, ("string", "child"), ("int", 1), ("int", 0)).rows, [])
        self.assertEqual([r[0] for r in self.catalog(44).rows], ["SYSTEM TABLE", "TABLE", "VIEW"])
        self.assertIn("DECIMAL", [r[0] for r in self.catalog(45).rows])
        self.assertEqual(self.catalog(35).rows, [["APP", "test"]])
        procs = self.catalog(106, n, n, ("string", "%"))
        self.assertEqual([r[2] for r in procs.rows], ["ADD_INTS", "UPPER_INOUT"])
        pcols = self.catalog(107, n, n, ("string", "ADD_INTS"), ("string", ""))
        self.assertEqual([(r[3], r[4]) for r in pcols.rows], [("A", 1), ("B", 1), ("TOTAL", 4)])
        funcs = self.catalog(110, ("string", ""), ("string", "APP"), ("string", "%"), ("string", ""))
        self.assertEqual([(r[1], r[2]) for r in funcs.rows], [("APP", "TIMES_TWO")])
        fcols = self.catalog(111, n, n, ("string", "TIMES_TWO"), ("string", ""))
        self.assertEqual([(r[3], r[4], r[6]) for r in fcols.rows],
                         [("RETURN_VALUE", 4, "BIGINT"), ("X", 1, "BIGINT")])
        self.assertEqual(self.catalog(57, n, n, ("string", "%"), ("string", "%")).rows, [])
        h = self.stmt()
        self.assertEqual(self.c.query(h, "SELECT TIMES_TWO(21), getEffectivePlatformVersion() FROM dual").rows,
                         [[42, 0x10000]])

    def test_system_tables_of_the_show_commands(self):
        c = self.c
        run = lambda sql, *params: c.read_result(c.request(23, ("int", self.prepare(sql)[0]),
                                                           *self.params([("string", p) for p in params]),
                                                           ("int", 0), commit_info=True)).rows
        tables = run("select tableName,viewDefinition,extends,type,schema from system.Tables "
                     "where schema=? order by tableName", "APP")
        self.assertTrue({("child", "TABLE"), ("kinds", "TABLE"), ("parent", "TABLE")}
                        <= {(r[0], r[3]) for r in tables})
        fields = run("select f.field, f.domainName, f.domainSchema, f.datatype, d.name, f.length, f.scale, "
                     "f.precision, f.flags, f.defaultValue, f.generator_sequence, f.display_size "
                     "from system.fields f join system.datatypes d on (d.id = f.datatype) "
                     "where f.schema = ? and f.tableName = ? order by f.fieldPosition", "APP", "kinds")
        self.assertEqual([(r[0], r[4], r[6]) for r in fields[:4]],
                         [("id", "INTEGER", 0), ("b", "BIGINT", 0), ("s", "SMALLINT", 0), ("d", "DECIMAL", 3)])
        self.assertEqual(run("select field from system.indexFields where schema = ? and tableName = ? "
                             "and indexName = ? order by position", "APP", "child", "child_parent"),
                         [["parent_id"]])
        h = self.stmt()
        self.assertEqual(c.query(h, "select gettransactionisolationlevel() from dual").rows, [[8]])
        self.assertEqual(c.query(h, "select querytimeout from system.localquerytimeouts").rows, [[0]])
        self.assertEqual(c.query(h, "select distinct functionName from system.Functions where schema='APP'").rows,
                         [["TIMES_TWO"]])


def Decoder_all(d):
    return d.decode_all()


def read_descriptions(d):
    out = []
    for _ in range(d.decode().value):
        out.append([d.decode().value for _ in range(7)] + [d.decode().value for _ in range(5)])
    return out


if __name__ == "__main__":
    unittest.main()
