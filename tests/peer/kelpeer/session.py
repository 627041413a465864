"""One engine session over its own SQLite connection: transactions, SQL
execution with declared column types, generated keys, stored procedures
and functions of the test catalogue."""

import re
import sqlite3
import threading
import time
import zoneinfo

from . import sqltext
from .errors import SqlError, from_sqlite
from .results import Column, ResultSource
from .sqltypes import TYPES, ColumnType, parse_declared

EFFECTIVE_VERSION = 0x00010000   # platform version 1.0 (major in the high half)
RELEASE_VERSION = "1.0-peer"


class CommitLog:
    """Peer-wide transaction ids and commit sequence of this engine node."""

    def __init__(self, node_id):
        self.node_id = node_id
        self._lock = threading.Lock()
        self._txn = 0
        self._seq = 0

    def commit(self):
        with self._lock:
            self._txn += 1
            self._seq += 1
            return self._txn, self.node_id, self._seq


NO_COMMIT = (0, 0, 0)


# name: (parameters [(name, mode, ColumnType kind)], function of the inputs
# giving {parameter index: (kind, value)} of the outputs)
# Modes: 0 input only (cannot be registered for output), 2 in and out, 4 out.
PROCEDURES = {
    "ADD_INTS": ([("A", 0, "INTEGER"), ("B", 0, "INTEGER"), ("TOTAL", 4, "INTEGER")],
                 lambda args: {2: ("INTEGER", None if None in args[:2] else int(args[0]) + int(args[1]))}),
    "UPPER_INOUT": ([("TEXT", 2, "VARCHAR")],
                    lambda args: {0: ("VARCHAR", None if args[0] is None else str(args[0]).upper())}),
}

FUNCTIONS = {
    # name: (parameters [(name, kind)], result kind, implementation)
    "TIMES_TWO": ([("X", "BIGINT")], "BIGINT", lambda x: None if x is None else x * 2),
}

_CALL = re.compile(r"^\s*(?:\{\s*)?(?:CALL|EXECUTE)\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:\((.*)\))?\s*\}?\s*;?\s*$",
                   re.I | re.S)


def parse_call(sql):
    """(procedure name, argument count) of a CALL text, or None."""
    m = _CALL.match(sql)
    if not m:
        return None
    args = m.group(2)
    if args is None or not args.strip():
        return m.group(1).upper(), []
    return m.group(1).upper(), [a.strip() for a in args.split(",")]


class Execution:
    """Outcome of one statement: a result source or an update count, the
    last commit it made, and the keys it generated."""

    def __init__(self):
        self.source = None
        self.update_count = -1
        self.commit = NO_COMMIT
        self.last_rowid = None
        self.table = None


class Session:
    def __init__(self, path, commits, database, schema, tz_name, read_timeout=5.0):
        self.db = sqlite3.connect(path, isolation_level=None, timeout=read_timeout, check_same_thread=False)
        self.db.execute("PRAGMA foreign_keys = ON")
        # A test database outlives no machine crash: commits skip the disk flush.
        self.db.execute("PRAGMA synchronous = OFF")
        self.commits = commits
        self.database = database
        self.schema = schema
        self.autocommit = True
        self.read_only = False
        self.isolation = 8
        self.dirty = False
        self.protocol_version = 24
        self.deadline = None
        try:
            self.tz = zoneinfo.ZoneInfo(tz_name) if tz_name else zoneinfo.ZoneInfo("UTC")
        except (zoneinfo.ZoneInfoNotFoundError, ValueError):
            self.tz = zoneinfo.ZoneInfo("UTC")
        self.db.set_progress_handler(self._progress, 2000)
        for name, (params, _, fn) in FUNCTIONS.items():
            self.db.create_function(name, len(params), fn, deterministic=True)
        self.db.create_function("getEffectivePlatformVersion", 0, lambda: EFFECTIVE_VERSION)
        self.db.create_function("getTransactionIsolationLevel", 0, lambda: self.isolation)
        self.db.create_function("getReleaseVersion", 0, lambda: RELEASE_VERSION)
        self.db.execute("CREATE TEMP VIEW IF NOT EXISTS dual AS SELECT 'X' AS DUMMY")
        self.db.execute("ATTACH DATABASE ':memory:' AS system")
        for ddl in SYSTEM_TABLES:
            self.db.execute("CREATE TABLE system.%s" % ddl)

    def close(self):
        try:
            if self.db.in_transaction:
                self.db.execute("ROLLBACK")
        except sqlite3.Error:
            pass
        self.db.close()

    def _progress(self):
        return 1 if self.deadline is not None and time.monotonic() > self.deadline else 0

    # ------------------------------------------------------- transactions

    def _begin_if_needed(self):
        if not self.autocommit and not self.db.in_transaction:
            self.db.execute("BEGIN")

    def commit(self):
        made = NO_COMMIT
        if self.db.in_transaction:
            try:
                self.db.execute("COMMIT")
            except sqlite3.Error as exc:
                raise from_sqlite(exc)
            if self.dirty:
                made = self.commits.commit()
        self.dirty = False
        return made

    def rollback(self):
        if self.db.in_transaction:
            try:
                self.db.execute("ROLLBACK")
            except sqlite3.Error as exc:
                raise from_sqlite(exc)
        self.dirty = False

    def set_autocommit(self, on):
        if on and not self.autocommit:
            self.commit()
        self.autocommit = on

    def set_read_only(self, on):
        self.read_only = on
        self.db.execute("PRAGMA query_only = %d" % (1 if on else 0))

    # ---------------------------------------------------------- execution

    def execute(self, sql, params=(), timeout_micros=0):
        """Runs one statement; the transaction words run on the session."""
        sql = sqltext.unnamed_markers(sql)
        word = sqltext.first_word(sql)
        stripped = sql.strip().rstrip(";").strip().upper()
        out = Execution()
        if stripped in ("COMMIT", "COMMIT WORK"):
            out.commit = self.commit()
            out.update_count = 0
            return out
        if stripped in ("ROLLBACK", "ROLLBACK WORK"):
            self.rollback()
            out.update_count = 0
            return out
        if stripped in ("START TRANSACTION", "BEGIN", "BEGIN TRANSACTION"):
            if not self.db.in_transaction:
                self.db.execute("BEGIN")
            out.update_count = 0
            return out
        if word == "SHOW":
            out.source = self.show(sql)
            return out
        self._begin_if_needed()
        self._refresh_system(sql)
        declared = self.declared_types(sql) if word in ("SELECT", "WITH", "VALUES") else []
        self.deadline = time.monotonic() + timeout_micros / 1e6 if timeout_micros > 0 else None
        try:
            cur = self.db.execute(sql, tuple(params))
            if cur.description is not None:
                out.source = self.source_for(sql, cur, declared)
                return out
        except sqlite3.Error as exc:
            raise from_sqlite(exc)
        except (OverflowError, ValueError) as exc:
            raise SqlError(-8, str(exc))
        finally:
            self.deadline = None
        out.update_count = cur.rowcount if cur.rowcount >= 0 else 0
        if word in ("INSERT", "REPLACE") and cur.rowcount > 0:
            out.last_rowid = cur.lastrowid
            target = sqltext.insert_target(sql)
            out.table = target[0] if target else None
        if word not in ("SELECT", "WITH", "VALUES", "EXPLAIN", "PRAGMA"):
            if self.autocommit and not self.db.in_transaction:
                out.commit = self.commits.commit()
            else:
                self.dirty = True
        return out

    def show(self, sql):
        """A SHOW query's answer: lines of text in one column. The forms
        answered are SHOW (the database), SHOW TABLES [IN|FROM [SCHEMA] s]
        and SHOW TABLE t; the others are refused."""
        from .results import static_source
        words = sql.strip().rstrip(";").split()
        upper = [w.upper() for w in words]
        lines = []
        if len(words) == 1:
            lines = ["database %s, schema %s" % (self.database, self.schema)]
        elif upper[1] == "TABLES":
            rest = [w for w in words[2:] if w.upper() not in ("IN", "FROM", "SCHEMA")]
            schema = rest[0].upper() if rest else self.schema.upper()
            refresh_system_tables(self)
            names = [r[0] for r in self.db.execute(
                "SELECT tableName FROM system.tables WHERE upper(schema) = ? ORDER BY tableName", (schema,))]
            lines = ["Tables in schema %s" % schema] + ["    %s" % n for n in names]
        elif upper[1] == "TABLE" and len(words) == 3:
            refresh_system_tables(self)
            fields = self.db.execute(
                "SELECT f.field, d.name FROM system.fields f JOIN system.datatypes d ON d.id = f.datatype "
                "WHERE upper(f.tableName) = ? ORDER BY f.fieldPosition", (words[2].upper(),)).fetchall()
            if not fields:
                raise SqlError(-25, "table %s not found" % words[2])
            lines = ["Table %s" % words[2].upper()] + ["    %s %s" % f for f in fields]
        else:
            raise SqlError(-2, "%s is not answered by the test peer" % " ".join(upper[:2]))
        return static_source([("LINE", ColumnType("VARCHAR"))], [(line,) for line in lines])

    def _refresh_system(self, sql):
        if _MENTIONS_SYSTEM.search(sql):
            try:
                refresh_system_tables(self)
            except sqlite3.Error:
                pass    # read-only sessions keep the last picture

    def source_for(self, sql, cur, declared):
        names = [d[0] for d in cur.description]
        table = sqltext.single_table(sql) or ""
        cols = [Column(n, declared[i] if i < len(declared) else None, table) for i, n in enumerate(names)]
        for c in cols:
            c.schema = self.schema
            c.catalog = self.database

        # Rows are read at once: a statement left open would hold a read
        # snapshot that makes later writes of this session fail once another
        # session has committed.
        try:
            rows = cur.fetchall()
        except sqlite3.Error as exc:
            raise from_sqlite(exc)
        src = ResultSource(cols, rows)
        try:
            src.settle_types()
        except sqlite3.Error as exc:
            raise from_sqlite(exc)
        return src

    def declared_types(self, sql):
        """Declared types of a query's columns, through a temporary view
        whose column list SQLite fills from the query (empty when unknown)."""
        probe = sqltext.markers_to_null(sql.strip().rstrip(";"))
        name = "kelpeer_probe_%d" % threading.get_ident()
        try:
            self.db.execute("CREATE TEMP VIEW %s AS %s" % (name, probe))
            try:
                info = self.db.execute("PRAGMA temp.table_info(%s)" % name).fetchall()
            finally:
                self.db.execute("DROP VIEW temp.%s" % name)
        except sqlite3.Error:
            return []
        return [parse_declared(r[2]) for r in info]

    def check_sql(self, sql):
        """Compiles a statement without running it (syntax and names)."""
        sql = sqltext.unnamed_markers(sql)
        self._refresh_system(sql)
        if parse_call(sql):
            return
        stripped = sql.strip().rstrip(";").strip().upper()
        if stripped in ("COMMIT", "ROLLBACK", "START TRANSACTION", "BEGIN", "COMMIT WORK", "ROLLBACK WORK"):
            return
        try:
            self.db.execute("EXPLAIN " + sql, (None,) * sqltext.count_markers(sql))
        except sqlite3.Error as exc:
            raise from_sqlite(exc)

    def query_columns(self, sql):
        """Column descriptions of a prepared query, or None for other SQL."""
        if sqltext.first_word(sql) not in ("SELECT", "WITH", "VALUES"):
            return None
        try:
            cur = self.db.execute("SELECT * FROM (%s) LIMIT 0" % sqltext.markers_to_null(sql.strip().rstrip(";")))
        except sqlite3.Error:
            return None
        declared = self.declared_types(sql)
        table = sqltext.single_table(sql) or ""
        cols = []
        for i, d in enumerate(cur.description):
            c = Column(d[0], (declared[i] if i < len(declared) else None) or ColumnType("VARCHAR"), table)
            c.schema, c.catalog = self.schema, self.database
            cols.append(c)
        return cols

    def parameter_types(self, sql, count):
        """Types of the parameters of a simple INSERT, VARCHAR elsewhere."""
        types = [ColumnType("VARCHAR")] * count
        target = sqltext.insert_target(sqltext.unnamed_markers(sql))
        if not target:
            return types
        table, cols, values = target
        info = self.table_info(table)
        if not info:
            return types
        by_name = {r[1].upper(): r for r in info}
        names = cols or [r[1] for r in info]
        if values is None:
            return types
        k = 0
        for name, value in zip(names, values):
            if value == "?" and k < count:
                row = by_name.get(name.upper())
                if row is not None:
                    types[k] = parse_declared(row[2]) or ColumnType("VARCHAR")
                k += 1
        return types

    def table_info(self, table):
        try:
            return self.db.execute("PRAGMA table_info(%s)" % quote_ident(table)).fetchall()
        except sqlite3.Error:
            return []

    def key_column(self, table):
        for row in self.table_info(table) if table else []:
            if row[5] == 1 and (row[2] or "").upper() in ("INTEGER", "BIGINT", "INT"):
                return row[1]
        return "GENERATED_KEY"

    def explain(self, sql):
        try:
            rows = self.db.execute("EXPLAIN QUERY PLAN " + sql,
                                   (None,) * sqltext.count_markers(sql)).fetchall()
        except sqlite3.Error as exc:
            raise from_sqlite(exc)
        return "\n".join(str(r[-1]) for r in rows)


# The catalogue tables the command-line client's SHOW commands query; they
# are rebuilt from SQLite's own catalogue before each statement that names them.
SYSTEM_TABLES = [
    "tables (schema, tableName, viewDefinition, extends, type)",
    "temptables (schema, tableName, viewDefinition, extends, type)",
    "fields (schema, tableName, field, domainName, domainSchema, datatype, length, scale, precision, "
    "flags, defaultValue, generator_sequence, display_size, fieldPosition)",
    "tempfields (schema, tableName, field, domainName, domainSchema, datatype, length, scale, precision, "
    "flags, defaultValue, generator_sequence, display_size, fieldPosition)",
    "datatypes (id, name)",
    "indexes (schema, tableName, indexName)",
    "tempindexes (tableName, indexName)",
    "indexFields (schema, tableName, indexName, field, position)",
    "tempIndexFields (tableName, indexName, field, position)",
    "domains (schema, domainName, datatype)",
    "sequences (schema, sequenceName)",
    "functions (schema, functionName)",
    "procedures (schema, procedureName)",
    "properties (property, value)",
    "localquerytimeouts (querytimeout)",
    "tableconstraints (schema, tablename, constraintname, constrainttext)",
]

_MENTIONS_SYSTEM = re.compile(r"\bsystem\s*\.", re.I)


def refresh_system_tables(session):
    db = session.db
    schema = session.schema
    for ddl in SYSTEM_TABLES:
        db.execute("DELETE FROM system.%s" % ddl.split()[0])
    for jdbc, name, _, _ in TYPES.values():
        db.execute("INSERT INTO system.datatypes VALUES (?, ?)", (jdbc, name))
    for master, prefix in (("sqlite_master", ""), ("sqlite_temp_master", "temp")):
        rows = db.execute("SELECT name, type, sql FROM %s WHERE type IN ('table', 'view') "
                          "AND name NOT LIKE 'sqlite_%%' AND name NOT LIKE 'kelpeer_%%' AND name <> 'dual'"
                          % master).fetchall()
        for name, kind, sql in rows:
            db.execute("INSERT INTO system.%stables VALUES (?, ?, ?, NULL, ?)" % prefix,
                       (schema, name, sql if kind == "view" else None, kind.upper()))
            qualified = ("temp." if prefix else "main.") + quote_ident(name)
            cols = db.execute("PRAGMA %s" % qualified.replace(".", ".table_info(", 1) + ")").fetchall()
            for cid, col, decl, notnull, default, pk in cols:
                ct = parse_declared(decl) or ColumnType("VARCHAR")
                db.execute("INSERT INTO system.%sfields VALUES (?,?,?,NULL,NULL,?,?,?,?,?,?,NULL,?,?)" % prefix,
                           (schema, name, col, ct.jdbc, ct.length or ct.precision, ct.scale, ct.precision,
                            1 if (notnull or pk) else 0, default, ct.display_size, cid))
            indexes = db.execute("PRAGMA %s" % qualified.replace(".", ".index_list(", 1) + ")").fetchall()
            for _, index, _, _, _ in indexes:
                if prefix:
                    db.execute("INSERT INTO system.tempindexes VALUES (?, ?)", (name, index))
                else:
                    db.execute("INSERT INTO system.indexes VALUES (?, ?, ?)", (schema, name, index))
                info = db.execute("PRAGMA %s" % (("temp." if prefix else "main.") + "index_info("
                                                  + quote_ident(index) + ")")).fetchall()
                for seqno, _, col in info:
                    if prefix:
                        db.execute("INSERT INTO system.tempIndexFields VALUES (?, ?, ?, ?)", (name, index, col, seqno))
                    else:
                        db.execute("INSERT INTO system.indexFields VALUES (?, ?, ?, ?, ?)",
                                   (schema, name, index, col, seqno))
    for name in PROCEDURES:
        db.execute("INSERT INTO system.procedures VALUES (?, ?)", (schema, name))
    for name in FUNCTIONS:
        db.execute("INSERT INTO system.functions VALUES (?, ?)", (schema, name))
    db.execute("INSERT INTO system.properties VALUES ('DATABASE', ?)", (session.database,))
    db.execute("INSERT INTO system.localquerytimeouts VALUES (0)")


def quote_ident(name):
    return '"' + name.replace('"', '""') + '"'
