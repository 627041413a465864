"""One handler per request code: read the arguments in the order the client
writes them, act on the session, and return the reply values that follow
the status (None for none)."""

import time

from . import catalog, sqltext, wire
from .errors import SqlError
from .results import static_source, write_column_descriptions, write_rows
from .session import PROCEDURES, RELEASE_VERSION, parse_call
from .sqltypes import ColumnType, encode_cell, param_value
from .wire import Encoder

PRODUCT_NAME = "Kelvo test peer"

REQUEST_NAMES = {
    3: "OpenDatabase", 5: "CloseConnection", 7: "Commit", 8: "Rollback", 9: "PrepareStatement",
    11: "CreateStatement", 13: "GetResultSet", 15: "CloseStatement", 18: "Execute", 19: "ExecuteQuery",
    20: "ExecuteUpdate", 21: "SetCursorName", 22: "ExecutePrepared", 23: "ExecutePreparedQuery",
    24: "ExecutePreparedUpdate", 26: "GetResultSetMetaData", 27: "Next", 28: "CloseResultSet",
    33: "GetDatabaseMetaData", 35: "GetSchemas", 36: "GetTables", 38: "GetColumns", 40: "GetPrimaryKeys",
    41: "GetImportedKeys", 43: "GetIndexInfo", 44: "GetTableTypes", 45: "GetTypeInfo",
    46: "GetMoreResults", 48: "Ping", 57: "GetTriggers", 59: "GetAutoCommit", 60: "SetAutoCommit",
    61: "IsReadOnly", 62: "SetReadOnly", 63: "GetTransactionIsolation", 64: "SetTransactionIsolation",
    65: "StringCommand", 71: "Analyze", 72: "SetServerOption", 84: "ExecuteBatch",
    85: "GetParameterMetaData", 86: "Authenticate", 88: "PrepareStatementKeysFlag",
    89: "PrepareStatementKeyNames", 90: "PrepareStatementKeyColumns", 91: "ExecuteKeysFlag",
    92: "ExecuteKeyNames", 93: "ExecuteKeyColumns", 94: "ExecuteUpdateKeysFlag",
    95: "ExecuteUpdateKeyNames", 96: "ExecuteUpdateKeyColumns", 100: "SupportsTransactionIsolationLevel",
    101: "GetCatalog", 102: "GetSchema", 103: "PrepareCall", 104: "ExecuteCallable",
    105: "SetQueryTimeout", 106: "GetProcedures", 107: "GetProcedureColumns", 110: "GetFunctions",
    111: "GetFunctionColumns", 121: "GetLastExecutionTime", 123: "SetFetchSize",
    124: "SetStatementFetchSize",
}

NO_REPLY = {15, 28, 60, 62}
ISOLATION_LEVELS = {1, 2, 4, 8}
HANDLERS = {}


def handles(code, min_version=0):
    def register(fn):
        fn.min_version = min_version
        HANDLERS[code] = fn
        return fn
    return register


class Args:
    """Typed reads of request arguments."""

    def __init__(self, decoder):
        self.d = decoder

    def item(self):
        return self.d.decode()

    def int(self):
        it = self.d.decode()
        if it.type not in (wire.INT32, wire.INT64) and not (it.type == wire.SCALED and it.scale == 0):
            raise SqlError(-36, "expected an integer, found %s" % wire.type_name(it.type))
        return it.value

    def text(self):
        it = self.d.decode()
        if it.type == wire.NULL:
            return None
        if it.type != wire.UTF8:
            raise SqlError(-36, "expected a text, found %s" % wire.type_name(it.type))
        if it.value is None:
            raise SqlError(-44, "invalid UTF-8 code sequence")
        return it.value

    def boolean(self):
        it = self.d.decode()
        return bool(it.value)

    def at_end(self):
        return self.d.at_end()


class Statement:
    def __init__(self, handle, sql=None, param_count=0, gen_keys=False, key_name=None, proc=None):
        self.handle = handle
        self.sql = sql                  # prepared text; None for a plain statement
        self.param_count = param_count
        self.gen_keys = gen_keys        # executions return a generated-keys block
        self.key_name = key_name        # column name asked for the keys, if any
        self.proc = proc                # procedure name of a callable statement
        self.pending = None             # result of the last execute, for GetResultSet
        self.last_sql = sql
        self.exec_micros = 0
        self.fetch_size = 0
        self.timeout = 0
        self.cursor_name = None


# ------------------------------------------------------------- shared parts

def commit_info(conn, a):
    """The client's last commits, present from protocol version 17 on."""
    if conn.version < 17:
        return []
    seen = []
    for _ in range(a.int()):
        seen.append((a.int(), a.int(), a.int()))
    return seen


def statement(conn, handle):
    st = conn.statements.get(handle)
    if st is None:
        raise SqlError(-5, "invalid statement handle %d" % handle)
    return st


def triple(enc, commit):
    txn, node, seq = commit
    enc.int(txn).int(node).int(seq)


def result_block(conn, enc, source, st=None, names=True):
    handle = conn.new_result_handle()
    conn.results[handle] = source
    if st is not None and st.fetch_size and not source.fetch_size:
        source.fetch_size = st.fetch_size
    enc.int(handle).int(len(source.columns))
    if names:
        for c in source.columns:
            enc.string(c.name)
    rows(conn, enc, source)


def rows(conn, enc, source):
    write_rows(enc, source, source.fetch_size or conn.config.rows_per_reply, conn.session)


def no_result(enc):
    enc.int(-1)


def keys_block(conn, enc, st, rowids, table):
    name = st.key_name or conn.session.key_column(table)
    src = static_source([(name, ColumnType("BIGINT"))], [(r,) for r in rowids])
    result_block(conn, enc, src, st)


def run(conn, st, sql, params=()):
    t0 = time.perf_counter()
    try:
        return conn.session.execute(sql, params, st.timeout if st else 0)
    finally:
        if st is not None:
            st.exec_micros = int((time.perf_counter() - t0) * 1e6)
            st.last_sql = sql


def param_block(conn, a, st):
    count = a.int()
    values = [param_value(a.item(), conn.session) for _ in range(count)] if count > 0 else []
    if st is not None and count != st.param_count:
        raise SqlError(-5, "statement has %d parameters, %d were sent" % (st.param_count, count))
    return values


def update_count(n):
    return n if n >= -1 else 0


# ---------------------------------------------------------------- connection

@handles(5)
def close_connection(conn, a):
    conn.session.rollback()
    conn.closing = True


@handles(7)
def commit(conn, a):
    enc = Encoder()
    triple(enc, conn.session.commit())
    return enc


@handles(8)
def rollback(conn, a):
    conn.session.rollback()


@handles(48)
def ping(conn, a):
    return None


@handles(59)
def get_autocommit(conn, a):
    return Encoder().int(1 if conn.session.autocommit else 0)


@handles(60)
def set_autocommit(conn, a):
    conn.session.set_autocommit(a.int() != 0)


@handles(61)
def is_read_only(conn, a):
    return Encoder().int(1 if conn.session.read_only else 0)


@handles(62)
def set_read_only(conn, a):
    conn.session.set_read_only(a.boolean())


@handles(63)
def get_isolation(conn, a):
    return Encoder().int(conn.session.isolation)


@handles(64)
def set_isolation(conn, a):
    level = a.int()
    if level not in ISOLATION_LEVELS:
        raise SqlError(-5, "unsupported transaction isolation level %d" % level)
    conn.session.isolation = level


@handles(100)
def supports_isolation(conn, a):
    return Encoder().int(1 if a.int() in ISOLATION_LEVELS else 0)


@handles(65)
def string_command(conn, a):
    a.text()
    a.text()
    return Encoder().int(0)


@handles(72)
def set_server_option(conn, a):
    a.int()
    return Encoder().int(0)


@handles(101)
def get_catalog(conn, a):
    return Encoder().string(conn.session.database)


@handles(102)
def get_schema(conn, a):
    return Encoder().string(conn.session.schema)


@handles(11)
def create_statement(conn, a):
    h = conn.new_statement_handle()
    conn.statements[h] = Statement(h)
    return Encoder().int(h)


# ---------------------------------------------------------------- prepare

def _prepare(conn, sql, gen_keys=False, key_name=None):
    if sql is None:
        raise SqlError(-1, "no SQL text")
    conn.session.check_sql(sql)
    h = conn.new_statement_handle()
    count = sqltext.count_markers(sql)
    conn.statements[h] = Statement(h, sql, count, gen_keys, key_name)
    enc = Encoder().int(h).int(count)
    if conn.version >= 21:
        cols = conn.session.query_columns(sql)
        enc.boolean(cols is not None)
        if cols is not None:
            write_column_descriptions(enc, cols)
    return enc


def _keys_flag(value):
    if value not in (1, 2):
        raise SqlError(-5, "Unsupported auto generated key value: %d" % value)
    return value == 1


@handles(9)
def prepare(conn, a):
    return _prepare(conn, a.text())


@handles(88)
def prepare_keys_flag(conn, a):
    keys = _keys_flag(a.int())
    return _prepare(conn, a.text(), keys)


@handles(89)
def prepare_key_names(conn, a):
    names = [a.text() for _ in range(a.int())]
    return _prepare(conn, a.text(), True, names[0] if names else None)


@handles(90)
def prepare_key_columns(conn, a):
    for _ in range(a.int()):
        a.int()
    return _prepare(conn, a.text(), True)


@handles(103, min_version=12)
def prepare_call(conn, a):
    sql = a.text()
    call = parse_call(sql or "")
    if call is None or call[0] not in PROCEDURES:
        raise SqlError(-25, "no stored procedure for \"%s\"" % sql)
    name, args = call
    params = PROCEDURES[name][0]
    if len(args) != len(params) or any(x != "?" for x in args):
        raise SqlError(-1, "procedure %s takes %d parameter markers" % (name, len(params)))
    h = conn.new_statement_handle()
    conn.statements[h] = Statement(h, sql, len(params), proc=name)
    enc = Encoder().int(h).int(len(params))
    for pname, mode, _ in params:
        enc.int(mode).string(pname)
    return enc


@handles(85)
def parameter_metadata(conn, a):
    st = statement(conn, a.int())
    enc = Encoder().int(st.param_count)
    types = conn.session.parameter_types(st.sql or "", st.param_count)
    for ct in types:
        enc.int(1).int(ct.scale).int(ct.precision).int(ct.jdbc)
    return enc


# ---------------------------------------------------------------- execution

def _execute_text(conn, a, code):
    commit_info(conn, a)
    keys = False
    key_name = None
    if code in (91, 94):
        keys = _keys_flag(a.int())
    elif code in (92, 95):
        names = [a.text() for _ in range(a.int())]
        keys, key_name = True, (names[0] if names else None)
    elif code in (93, 96):
        for _ in range(a.int()):
            a.int()
        keys = True
    st = statement(conn, a.int())
    sql = a.text()
    if sql is None:
        raise SqlError(-1, "no SQL text")
    ex = run(conn, st, sql)
    enc = Encoder()
    if code == 19:
        if ex.source is not None:
            result_block(conn, enc, ex.source, st)
        else:
            no_result(enc)
        return enc
    st.pending = ex.source
    if code in (18, 91, 92, 93):
        enc.int(1 if ex.source is not None else 0)
    enc.int(update_count(ex.update_count))
    triple(enc, ex.commit)
    if keys:
        st.key_name = key_name
        keys_block(conn, enc, st, [ex.last_rowid] if ex.last_rowid is not None else [], ex.table)
    return enc


for _code in (18, 19, 20, 91, 92, 93, 94, 95, 96):
    handles(_code)(lambda conn, a, _c=_code: _execute_text(conn, a, _c))


@handles(13)
def get_result_set(conn, a):
    st = statement(conn, a.int())
    enc = Encoder()
    if st.pending is None:
        no_result(enc)
    else:
        result_block(conn, enc, st.pending, st)
        st.pending = None
    return enc


@handles(15)
def close_statement(conn, a):
    conn.statements.pop(a.int(), None)


@handles(21)
def set_cursor_name(conn, a):
    st = statement(conn, a.int())
    st.cursor_name = a.text()


@handles(46)
def get_more_results(conn, a):
    st = statement(conn, a.int())
    st.pending = None
    return Encoder().int(0)


@handles(71)
def analyze(conn, a):
    st = statement(conn, a.int())
    a.int()
    return Encoder().string(conn.session.explain(st.last_sql) if st.last_sql else None)


@handles(105, min_version=12)
def set_query_timeout(conn, a):
    st = statement(conn, a.int())
    st.timeout = a.int()


@handles(121)
def last_execution_time(conn, a):
    return Encoder().int(statement(conn, a.int()).exec_micros)


@handles(124, min_version=19)
def set_statement_fetch_size(conn, a):
    st = statement(conn, a.int())
    size = a.int()
    if size < 0:
        raise SqlError(-5, "invalid fetch size %d" % size)
    st.fetch_size = size


def _prepared(conn, a, code):
    commit_info(conn, a)
    st = statement(conn, a.int())
    if st.sql is None:
        raise SqlError(-5, "statement %d is not prepared" % st.handle)
    params = param_block(conn, a, st)
    enc = Encoder()
    if code == 23:
        names_cached = a.int()
        ex = run(conn, st, st.sql, params)
        if ex.source is not None:
            result_block(conn, enc, ex.source, st, names=names_cached == 0)
        else:
            no_result(enc)
        return enc
    ex = run(conn, st, st.sql, params)
    st.pending = ex.source
    if code == 22:
        enc.int(1 if ex.source is not None else 0)
    enc.int(update_count(ex.update_count))
    triple(enc, ex.commit)
    if st.gen_keys:
        keys_block(conn, enc, st, [ex.last_rowid] if ex.last_rowid is not None else [], ex.table)
    return enc


for _code in (22, 23, 24):
    handles(_code)(lambda conn, a, _c=_code: _prepared(conn, a, _c))


@handles(84)
def execute_batch(conn, a):
    commit_info(conn, a)
    st = statement(conn, a.int())
    if st.sql is None:
        raise SqlError(-5, "statement %d is not prepared" % st.handle)
    batch = []
    while True:
        count = a.int()
        if count == -1:
            break
        batch.append([param_value(a.item(), conn.session) for _ in range(count)])
    if a.int() != len(batch):
        raise SqlError(-5, "batch row count does not match the rows sent")
    session = conn.session
    wrap = session.autocommit
    if wrap:
        session.autocommit = False
    results, rowids, table = [], [], None
    try:
        for row in batch:
            try:
                if len(row) != st.param_count:
                    raise SqlError(-5, "statement has %d parameters, %d were sent" % (st.param_count, len(row)))
                ex = run(conn, st, st.sql, row)
                results.append((update_count(ex.update_count), None))
                if ex.last_rowid is not None:
                    rowids.append(ex.last_rowid)
                    table = ex.table
            except SqlError as err:
                results.append((-3, err))
    finally:
        if wrap:
            session.autocommit = True
    made = session.commit() if wrap else (0, 0, 0)
    enc = Encoder()
    for count, err in results:
        enc.int(count)
        if err is not None:
            enc.int(err.code).string(err.message)
    triple(enc, made)
    if st.gen_keys:
        keys_block(conn, enc, st, rowids, table)
    return enc


@handles(104, min_version=12)
def execute_callable(conn, a):
    commit_info(conn, a)
    st = statement(conn, a.int())
    if st.proc is None:
        raise SqlError(-5, "statement %d is not callable" % st.handle)
    params = param_block(conn, a, st)
    registrations = []
    for _ in range(a.int()):
        registrations.append((a.int(), a.int(), a.int()))
    signature, fn = PROCEDURES[st.proc]
    for index, _, _ in registrations:
        if not 0 <= index < len(signature) or signature[index][1] == 0:
            raise SqlError(-5, "parameter %d is not an OUT parameter" % (index + 1))
    outputs = fn(params)
    enc = Encoder().int(0).int(-1)
    triple(enc, (0, 0, 0))
    st.pending = None
    done = [r for r in registrations if r[0] in outputs]
    enc.int(len(done))
    for index, _, _ in done:
        kind, value = outputs[index]
        enc.int(index)
        encode_cell(enc, ColumnType(kind), value, conn.session)
    return enc


# ---------------------------------------------------------------- result sets

def _result(conn, handle):
    src = conn.results.get(handle)
    if src is None:
        raise SqlError(-5, "invalid result set handle %d" % handle)
    return src


@handles(26)
def result_metadata(conn, a):
    enc = Encoder()
    write_column_descriptions(enc, _result(conn, a.int()).columns)
    return enc


@handles(27)
def next_rows(conn, a):
    enc = Encoder()
    rows(conn, enc, _result(conn, a.int()))
    return enc


@handles(28)
def close_result_set(conn, a):
    conn.results.pop(a.int(), None)


@handles(123, min_version=19)
def set_fetch_size(conn, a):
    src = _result(conn, a.int())
    size = a.int()
    if size < 0:
        raise SqlError(-5, "invalid fetch size %d" % size)
    src.fetch_size = size


# ---------------------------------------------------------------- metadata

@handles(33)
def database_metadata(conn, a):
    enc = Encoder()
    if conn.config.metadata_items is not None:
        for tag, value in conn.config.metadata_items:
            enc.int(tag)
            enc.int(value) if isinstance(value, int) else enc.string(value)
        return enc.int(0)
    enc.int(1).string(PRODUCT_NAME)
    enc.int(2).string(RELEASE_VERSION)
    enc.int(3).int(0)
    enc.int(4).int(1)
    enc.int(5).int(conn.session.isolation)
    enc.int(0)
    return enc


def _catalog_request(fn, reader):
    def handler(conn, a):
        args = reader(a)
        enc = Encoder()
        result_block(conn, enc, catalog.guard(fn, conn.session, *args))
        return enc
    return handler


def _texts(n):
    return lambda a: [a.text() for _ in range(n)]


def _tables_args(a):
    cat, schema, name = a.text(), a.text(), a.text()
    return [cat, schema, name, [a.text() for _ in range(a.int())]]


def _index_args(a):
    return [a.text(), a.text(), a.text(), a.int() != 0, a.int() != 0]


for _code, _fn, _reader, _gate in (
        (35, catalog.schemas, _texts(0), 0),
        (36, catalog.tables, _tables_args, 0),
        (38, catalog.columns, _texts(4), 0),
        (40, catalog.primary_keys, _texts(3), 0),
        (41, catalog.imported_keys, _texts(3), 0),
        (43, catalog.index_info, _index_args, 0),
        (44, catalog.table_types, _texts(0), 0),
        (45, catalog.type_info, _texts(0), 0),
        (57, catalog.triggers, _texts(4), 0),
        (106, catalog.procedures, _texts(3), 12),
        (107, catalog.procedure_columns, _texts(4), 12),
        (110, lambda s, c, sp, np, _unused: catalog.functions(s, c, sp, np), _texts(4), 13),
        (111, catalog.function_columns, _texts(4), 13)):
    handles(_code, _gate)(_catalog_request(_fn, _reader))

