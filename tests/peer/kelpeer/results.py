"""Result sets the engine holds open: columns with their types, and a
source of rows read a batch at a time."""

from .sqltypes import ColumnType, type_of_value, encode_cell


class Column:
    __slots__ = ("name", "label", "table", "ctype", "nullable", "autoincrement", "schema", "catalog")

    def __init__(self, name, ctype=None, table="", nullable=True, autoincrement=False):
        self.name = name
        self.label = name
        self.table = table or ""
        self.ctype = ctype
        self.nullable = nullable
        self.autoincrement = autoincrement
        self.schema = ""
        self.catalog = ""

    def flags(self):
        """Bits: 1 searchable, 2 auto-increment, 3 case-sensitive, 6 writable,
        8 signed, 9 nullable."""
        f = 1 << 1
        kind = self.ctype.kind
        if self.autoincrement:
            f |= 1 << 2
        if kind in ("VARCHAR", "CHAR", "CLOB"):
            f |= 1 << 3
        if self.table:
            f |= 1 << 6
        if kind in ("SMALLINT", "INTEGER", "BIGINT", "DECIMAL", "DOUBLE"):
            f |= 1 << 8
        if self.nullable:
            f |= 1 << 9
        return f


def write_column_descriptions(enc, columns):
    """Column count, then per column seven texts and five integers."""
    enc.int(len(columns))
    for c in columns:
        for text in (c.catalog, c.schema, c.table, c.name, c.label, c.name, c.ctype.name):
            enc.string(text)
        for n in (c.ctype.jdbc, c.ctype.display_size, c.ctype.precision, c.ctype.scale, c.flags()):
            enc.int(n)


class ResultSource:
    """Rows of one result set; `fetch` hands them out batch by batch and
    reports when nothing is left."""

    def __init__(self, columns, rows):
        self.columns = columns
        self._rows = iter(rows)
        self._ahead = []
        self.exhausted = False
        self.fetch_size = 0     # rows per reply asked for by the client; 0: peer default

    def _next(self):
        if self._ahead:
            return self._ahead.pop()
        return next(self._rows)

    def fetch(self, n):
        rows = []
        try:
            while len(rows) < n:
                rows.append(self._next())
            self._ahead.append(self._next())
        except StopIteration:
            self.exhausted = True
        return rows

    def settle_types(self):
        """Columns without a declared type take one from the first row."""
        if all(c.ctype is not None for c in self.columns):
            return
        try:
            first = self._next()
        except StopIteration:
            first = None
            self.exhausted = True
        for i, c in enumerate(self.columns):
            if c.ctype is None:
                v = first[i] if first is not None else None
                c.ctype = type_of_value(v) if v is not None else ColumnType("VARCHAR")
        if first is not None:
            self._ahead.append(first)


def write_rows(enc, source, limit, ctx):
    """Up to `limit` rows, each a non-zero marker and its values; the end
    marker 0 follows once the source is used up."""
    if not source.exhausted or source._ahead:
        for row in source.fetch(limit):
            enc.int(1)
            for col, v in zip(source.columns, row):
                encode_cell(enc, col.ctype, v, ctx)
    if source.exhausted and not source._ahead:
        enc.int(0)


def static_source(names_types, rows):
    cols = [Column(name, ctype) for name, ctype in names_types]
    return ResultSource(cols, list(rows))
