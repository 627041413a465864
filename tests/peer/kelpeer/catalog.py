"""Catalogue result sets: schemas, tables, columns, keys, indexes, types,
triggers, procedures and functions, with the usual column names."""

import sqlite3

from . import sqltext
from .results import static_source
from .session import FUNCTIONS, PROCEDURES, quote_ident
from .sqltypes import TYPES, ColumnType, parse_declared

V, I, S, B = (ColumnType("VARCHAR"), ColumnType("INTEGER"), ColumnType("SMALLINT"), ColumnType("BOOLEAN"))


def _cols(layout):
    return [(name.strip(), {"V": V, "I": I, "S": S, "B": B}[kind]) for name, kind in
            (item.split(":") for item in layout.split())]


def _schema_ok(session, pattern):
    return sqltext.matches(sqltext.like_to_regex(pattern), session.schema)


def _tables(session, name_pattern, types=None):
    regex = sqltext.like_to_regex(name_pattern)
    out = []
    for name, kind in session.db.execute(
            "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') ORDER BY name"):
        table_type = "SYSTEM TABLE" if name.startswith("sqlite_") else kind.upper()
        if sqltext.matches(regex, name) and (not types or table_type in types):
            out.append((name, table_type))
    return out


def schemas(session):
    return static_source(_cols("TABLE_SCHEM:V TABLE_CATALOG:V"), [(session.schema, session.database)])


def tables(session, catalog, schema_pattern, name_pattern, types):
    rows = []
    if _schema_ok(session, schema_pattern):
        for name, kind in _tables(session, name_pattern, [t.upper() for t in types] if types else None):
            rows.append((session.database, session.schema, name, kind, "", None, None, None, None, None))
    return static_source(_cols(
        "TABLE_CAT:V TABLE_SCHEM:V TABLE_NAME:V TABLE_TYPE:V REMARKS:V TYPE_CAT:V TYPE_SCHEM:V "
        "TYPE_NAME:V SELF_REFERENCING_COL_NAME:V REF_GENERATION:V"), rows)


def columns(session, catalog, schema_pattern, table_pattern, column_pattern):
    rows = []
    colregex = sqltext.like_to_regex(column_pattern)
    if _schema_ok(session, schema_pattern):
        for table, _ in _tables(session, table_pattern):
            for cid, name, decl, notnull, default, pk in session.table_info(table):
                if not sqltext.matches(colregex, name):
                    continue
                ct = parse_declared(decl) or ColumnType("VARCHAR")
                nullable = 0 if notnull or pk else 1
                autoinc = "YES" if pk and ct.kind in ("INTEGER", "BIGINT") else "NO"
                rows.append((session.database, session.schema, table, name, ct.jdbc, ct.name,
                             ct.display_size if ct.kind in ("VARCHAR", "CHAR") else ct.precision,
                             None, ct.scale, 10, nullable, "", default, None, None,
                             ct.display_size if ct.kind in ("VARCHAR", "CHAR") else None,
                             cid + 1, "NO" if nullable == 0 else "YES", None, None, None, None,
                             autoinc, "NO"))
    return static_source(_cols(
        "TABLE_CAT:V TABLE_SCHEM:V TABLE_NAME:V COLUMN_NAME:V DATA_TYPE:I TYPE_NAME:V COLUMN_SIZE:I "
        "BUFFER_LENGTH:I DECIMAL_DIGITS:I NUM_PREC_RADIX:I NULLABLE:I REMARKS:V COLUMN_DEF:V "
        "SQL_DATA_TYPE:I SQL_DATETIME_SUB:I CHAR_OCTET_LENGTH:I ORDINAL_POSITION:I IS_NULLABLE:V "
        "SCOPE_CATALOG:V SCOPE_SCHEMA:V SCOPE_TABLE:V SOURCE_DATA_TYPE:S IS_AUTOINCREMENT:V "
        "IS_GENERATEDCOLUMN:V"), rows)


def _one_table(session, schema, table):
    if schema not in (None, "") and schema.upper() != session.schema.upper():
        return None
    for name, _ in _tables(session, None):
        if table is not None and name.upper() == table.upper():
            return name
    return None


def primary_keys(session, catalog, schema, table):
    rows = []
    name = _one_table(session, schema, table)
    if name:
        keyed = sorted((r[5], r[1]) for r in session.table_info(name) if r[5])
        for seq, col in keyed:
            rows.append((session.database, session.schema, name, col, seq, "PK_" + name.upper()))
    return static_source(_cols("TABLE_CAT:V TABLE_SCHEM:V TABLE_NAME:V COLUMN_NAME:V KEY_SEQ:S PK_NAME:V"), rows)


_RULES = {"CASCADE": 0, "RESTRICT": 1, "SET NULL": 2, "NO ACTION": 3, "SET DEFAULT": 4}


def imported_keys(session, catalog, schema, table):
    rows = []
    name = _one_table(session, schema, table)
    if name:
        fks = session.db.execute("PRAGMA foreign_key_list(%s)" % quote_ident(name)).fetchall()
        for fid, seq, ref, from_col, to_col, on_update, on_delete, _ in fks:
            rows.append((session.database, session.schema, ref, to_col, session.database, session.schema,
                         name, from_col, seq + 1, _RULES.get(on_update, 3), _RULES.get(on_delete, 3),
                         "FK_%s_%d" % (name.upper(), fid), "PK_" + ref.upper(), 7))
    return static_source(_cols(
        "PKTABLE_CAT:V PKTABLE_SCHEM:V PKTABLE_NAME:V PKCOLUMN_NAME:V FKTABLE_CAT:V FKTABLE_SCHEM:V "
        "FKTABLE_NAME:V FKCOLUMN_NAME:V KEY_SEQ:S UPDATE_RULE:S DELETE_RULE:S FK_NAME:V PK_NAME:V "
        "DEFERRABILITY:S"), rows)


def index_info(session, catalog, schema, table, unique, approximate):
    rows = []
    name = _one_table(session, schema, table)
    if name:
        for _, index, is_unique, _, _ in session.db.execute(
                "PRAGMA index_list(%s)" % quote_ident(name)).fetchall():
            if unique and not is_unique:
                continue
            for seqno, _, col in session.db.execute("PRAGMA index_info(%s)" % quote_ident(index)).fetchall():
                rows.append((session.database, session.schema, name, not is_unique, None, index, 3,
                             seqno + 1, col, "A", None, None, None))
    return static_source(_cols(
        "TABLE_CAT:V TABLE_SCHEM:V TABLE_NAME:V NON_UNIQUE:B INDEX_QUALIFIER:V INDEX_NAME:V TYPE:S "
        "ORDINAL_POSITION:S COLUMN_NAME:V ASC_OR_DESC:V CARDINALITY:I PAGES:I FILTER_CONDITION:V"), rows)


def table_types(session):
    return static_source(_cols("TABLE_TYPE:V"), [("SYSTEM TABLE",), ("TABLE",), ("VIEW",)])


def type_info(session):
    rows = []
    for key, (jdbc, name, precision, _) in sorted(TYPES.items(), key=lambda kv: kv[1][0]):
        quoted = key in ("VARCHAR", "CHAR", "CLOB", "DATE", "TIME", "TIMESTAMP")
        rows.append((name, jdbc, precision, "'" if quoted else None, "'" if quoted else None,
                     "precision,scale" if key == "DECIMAL" else "length" if key in ("VARCHAR", "CHAR") else None,
                     1, key in ("VARCHAR", "CHAR", "CLOB"), 3, key not in ("SMALLINT", "INTEGER", "BIGINT",
                                                                            "DECIMAL", "DOUBLE"),
                     False, key in ("INTEGER", "BIGINT"), name, 0, 38 if key == "DECIMAL" else 0, None, None, 10))
    return static_source(_cols(
        "TYPE_NAME:V DATA_TYPE:I PRECISION:I LITERAL_PREFIX:V LITERAL_SUFFIX:V CREATE_PARAMS:V "
        "NULLABLE:S CASE_SENSITIVE:B SEARCHABLE:S UNSIGNED_ATTRIBUTE:B FIXED_PREC_SCALE:B "
        "AUTO_INCREMENT:B LOCAL_TYPE_NAME:V MINIMUM_SCALE:S MAXIMUM_SCALE:S SQL_DATA_TYPE:I "
        "SQL_DATETIME_SUB:I NUM_PREC_RADIX:I"), rows)


def triggers(session, catalog, schema_pattern, table_pattern, trigger_pattern):
    rows = []
    if _schema_ok(session, schema_pattern):
        treg, nreg = sqltext.like_to_regex(table_pattern), sqltext.like_to_regex(trigger_pattern)
        for name, table, sql in session.db.execute(
                "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name"):
            if sqltext.matches(treg, table) and sqltext.matches(nreg, name):
                rows.append((session.schema, table, name, 1, sql))
    return static_source(_cols("TABLE_SCHEM:V TABLE_NAME:V TRIGGER_NAME:V ACTIVE:I TRIGGER_TEXT:V"), rows)


def procedures(session, catalog, schema_pattern, name_pattern):
    rows = []
    if _schema_ok(session, schema_pattern):
        regex = sqltext.like_to_regex(name_pattern)
        for name in sorted(PROCEDURES):
            if sqltext.matches(regex, name):
                rows.append((session.database, session.schema, name, None, None, None, "", 1, name))
    return static_source(_cols(
        "PROCEDURE_CAT:V PROCEDURE_SCHEM:V PROCEDURE_NAME:V RESERVED1:V RESERVED2:V RESERVED3:V "
        "REMARKS:V PROCEDURE_TYPE:S SPECIFIC_NAME:V"), rows)


# Column kinds of procedure columns as the command-line client prints them:
# 1 IN, 2 IN/OUT, 4 OUT.
_PROC_COLUMN_TYPE = {0: 1, 2: 2, 4: 4}


def procedure_columns(session, catalog, schema_pattern, name_pattern, column_pattern):
    rows = []
    if _schema_ok(session, schema_pattern):
        regex, creg = sqltext.like_to_regex(name_pattern), sqltext.like_to_regex(column_pattern or None)
        for name in sorted(PROCEDURES):
            if not sqltext.matches(regex, name):
                continue
            for pos, (col, mode, kind) in enumerate(PROCEDURES[name][0], 1):
                if sqltext.matches(creg, col):
                    ct = ColumnType(kind)
                    rows.append((session.database, session.schema, name, col, _PROC_COLUMN_TYPE[mode],
                                 ct.jdbc, ct.name, ct.precision, ct.display_size, ct.scale, 10, 1, "",
                                 None, None, None, None, pos, "YES", name))
    return static_source(_cols(
        "PROCEDURE_CAT:V PROCEDURE_SCHEM:V PROCEDURE_NAME:V COLUMN_NAME:V COLUMN_TYPE:S DATA_TYPE:I "
        "TYPE_NAME:V PRECISION:I LENGTH:I SCALE:S RADIX:S NULLABLE:S REMARKS:V COLUMN_DEF:V "
        "SQL_DATA_TYPE:I SQL_DATETIME_SUB:I CHAR_OCTET_LENGTH:I ORDINAL_POSITION:I IS_NULLABLE:V "
        "SPECIFIC_NAME:V"), rows)


def functions(session, catalog, schema_pattern, name_pattern):
    rows = []
    if _schema_ok(session, schema_pattern):
        regex = sqltext.like_to_regex(name_pattern)
        for name in sorted(FUNCTIONS):
            if sqltext.matches(regex, name):
                rows.append((session.database, session.schema, name, "", 1, name))
    return static_source(_cols(
        "FUNCTION_CAT:V FUNCTION_SCHEM:V FUNCTION_NAME:V REMARKS:V FUNCTION_TYPE:S SPECIFIC_NAME:V"), rows)


def function_columns(session, catalog, schema_pattern, name_pattern, column_pattern):
    """Column kinds: 1 IN and 4 the result."""
    rows = []
    if _schema_ok(session, schema_pattern):
        regex, creg = sqltext.like_to_regex(name_pattern), sqltext.like_to_regex(column_pattern or None)
        for name in sorted(FUNCTIONS):
            if not sqltext.matches(regex, name):
                continue
            params, result, _ = FUNCTIONS[name]
            entries = [("RETURN_VALUE", 4, result, 0)] + [(p, 1, k, i) for i, (p, k) in enumerate(params, 1)]
            for col, kind, typ, pos in entries:
                if sqltext.matches(creg, col):
                    ct = ColumnType(typ)
                    rows.append((session.database, session.schema, name, col, kind, ct.jdbc, ct.name,
                                 ct.precision, ct.display_size, ct.scale, 10, 1, "", None, pos, "YES", name))
    return static_source(_cols(
        "FUNCTION_CAT:V FUNCTION_SCHEM:V FUNCTION_NAME:V COLUMN_NAME:V COLUMN_TYPE:S DATA_TYPE:I "
        "TYPE_NAME:V PRECISION:I LENGTH:I SCALE:S RADIX:S NULLABLE:S REMARKS:V CHAR_OCTET_LENGTH:I "
        "ORDINAL_POSITION:I IS_NULLABLE:V SPECIFIC_NAME:V"), rows)


def guard(fn, *args):
    try:
        return fn(*args)
    except sqlite3.Error as exc:
        from .errors import from_sqlite
        raise from_sqlite(exc)
