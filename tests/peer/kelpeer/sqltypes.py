"""SQL column types: declared type text to wire codes and metadata, cell
values to wire values, and parameter values from the wire to SQLite."""

import datetime
import re
from decimal import Decimal, InvalidOperation

from . import wire
from .errors import SqlError

# name: (JDBC type code, type name, default precision, display size)
TYPES = {
    "SMALLINT": (5, "SMALLINT", 5, 6),
    "INTEGER": (4, "INTEGER", 10, 11),
    "BIGINT": (-5, "BIGINT", 19, 20),
    "DECIMAL": (3, "DECIMAL", 18, 20),
    "DOUBLE": (8, "DOUBLE", 15, 23),
    "VARCHAR": (12, "VARCHAR", 32000, 32000),
    "CHAR": (1, "CHAR", 1, 1),
    "DATE": (91, "DATE", 10, 10),
    "TIME": (92, "TIME", 8, 8),
    "TIMESTAMP": (93, "TIMESTAMP", 26, 26),
    "BOOLEAN": (16, "BOOLEAN", 1, 5),
    "BLOB": (2004, "BLOB", 2147483647, 2147483647),
    "CLOB": (2005, "CLOB", 2147483647, 2147483647),
}

_ALIASES = {
    "INT": "INTEGER", "INTEGER": "INTEGER", "MEDIUMINT": "INTEGER",
    "BIGINT": "BIGINT", "SMALLINT": "SMALLINT", "TINYINT": "SMALLINT",
    "DECIMAL": "DECIMAL", "NUMERIC": "DECIMAL", "NUMBER": "DECIMAL", "DEC": "DECIMAL",
    "DOUBLE": "DOUBLE", "FLOAT": "DOUBLE", "REAL": "DOUBLE",
    "VARCHAR": "VARCHAR", "TEXT": "VARCHAR", "STRING": "VARCHAR", "NVARCHAR": "VARCHAR",
    "CHARACTER": "CHAR", "CHAR": "CHAR", "NCHAR": "CHAR",
    "DATE": "DATE", "TIME": "TIME", "TIMESTAMP": "TIMESTAMP", "DATETIME": "TIMESTAMP",
    "BOOLEAN": "BOOLEAN", "BOOL": "BOOLEAN",
    "BLOB": "BLOB", "BINARY": "BLOB", "VARBINARY": "BLOB", "BYTEA": "BLOB",
    "CLOB": "CLOB",
}

_DECL = re.compile(r"^\s*([A-Za-z]+)(?:\s+([A-Za-z]+))?\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?")


class ColumnType:
    """The engine's view of one column: canonical type, precision, scale."""
    __slots__ = ("kind", "precision", "scale", "length")

    def __init__(self, kind, precision=None, scale=0, length=None):
        self.kind = kind
        self.precision = TYPES[kind][2] if precision is None else precision
        self.scale = scale
        self.length = length

    @property
    def jdbc(self):
        return TYPES[self.kind][0]

    @property
    def name(self):
        return TYPES[self.kind][1]

    @property
    def display_size(self):
        if self.kind in ("VARCHAR", "CHAR") and self.length:
            return self.length
        if self.kind == "DECIMAL":
            return self.precision + 2
        return TYPES[self.kind][3]


def parse_declared(decl):
    """ColumnType of a declared type text, or None when it names no type."""
    if not decl:
        return None
    m = _DECL.match(decl)
    if not m:
        return None
    word = m.group(1).upper()
    second = (m.group(2) or "").upper()
    if word == "DOUBLE" and second == "PRECISION":
        word = "DOUBLE"
    if word == "CHARACTER" and second == "VARYING":
        word = "VARCHAR"
    kind = _ALIASES.get(word)
    if kind is None:
        return None
    p = int(m.group(3)) if m.group(3) else None
    s = int(m.group(4)) if m.group(4) else 0
    if kind == "DECIMAL":
        return ColumnType(kind, p if p else 18, s)
    if kind in ("VARCHAR", "CHAR"):
        return ColumnType(kind, p or TYPES[kind][2], 0, p or (1 if kind == "CHAR" else None))
    return ColumnType(kind)


def type_of_value(v):
    """Type for a column without a declared type, from its first value."""
    if isinstance(v, bool):
        return ColumnType("BOOLEAN")
    if isinstance(v, int):
        return ColumnType("BIGINT")
    if isinstance(v, float):
        return ColumnType("DOUBLE")
    if isinstance(v, bytes):
        return ColumnType("BLOB")
    return ColumnType("VARCHAR")


# ------------------------------------------------------- cells to the wire

def _parse_date(text):
    return datetime.date.fromisoformat(text.strip()[:10])


def _parse_time(text):
    return datetime.time.fromisoformat(text.strip())


def _parse_timestamp(text):
    return datetime.datetime.fromisoformat(text.strip().replace("T", " "))


def _epoch(dt, tz):
    return dt.replace(tzinfo=tz).timestamp()


def _micros_count(seconds_float, micro):
    whole = int(seconds_float // 1)
    if micro:
        return whole * 1_000_000 + micro, 6
    return whole, 0


def encode_cell(enc, ctype, v, ctx):
    """Write one cell of a result row."""
    if v is None:
        enc.null()
        return
    kind = ctype.kind
    try:
        if kind in ("SMALLINT", "INTEGER", "BIGINT") and isinstance(v, int):
            enc.int(v)
        elif kind == "DECIMAL" and isinstance(v, (int, float, str)):
            d = Decimal(str(v)).quantize(Decimal(1).scaleb(-ctype.scale))
            enc.decimal_value(d, ctx.protocol_version >= 20)
        elif kind == "DOUBLE" and isinstance(v, (int, float)):
            enc.double(float(v))
        elif kind == "BOOLEAN" and isinstance(v, int):
            enc.boolean(v != 0)
        elif kind == "BOOLEAN" and isinstance(v, str) and v.lower() in ("true", "false"):
            enc.boolean(v.lower() == "true")
        elif kind == "DATE" and isinstance(v, str):
            d = _parse_date(v)
            enc.scaled_date(int(_epoch(datetime.datetime(d.year, d.month, d.day), ctx.tz)), 0)
        elif kind == "TIME" and isinstance(v, str):
            t = _parse_time(v)
            base = datetime.datetime(1970, 1, 1, t.hour, t.minute, t.second)
            count, scale = _micros_count(_epoch(base, ctx.tz), t.microsecond)
            enc.scaled_time(count, scale)
        elif kind == "TIMESTAMP" and isinstance(v, str):
            ts = _parse_timestamp(v)
            count, scale = _micros_count(_epoch(ts.replace(microsecond=0), ctx.tz), ts.microsecond)
            enc.scaled_timestamp(count, scale)
        elif kind == "BLOB":
            enc.opaque(v if isinstance(v, bytes) else str(v).encode("utf-8"))
        elif isinstance(v, bytes):
            enc.opaque(v)
        elif isinstance(v, float) and kind not in ("VARCHAR", "CHAR", "CLOB"):
            enc.double(v)
        elif isinstance(v, int) and kind not in ("VARCHAR", "CHAR", "CLOB"):
            enc.int(v)
        else:
            enc.string(str(v))
    except (ValueError, InvalidOperation, OverflowError):
        # A stored value that does not fit its declared type travels as text.
        enc.string(str(v))


# ------------------------------------------------- parameters from the wire

def _local(seconds, tz):
    return datetime.datetime.fromtimestamp(seconds, tz)


def _fraction(count, scale):
    if scale <= 0:
        return count * 10 ** (-scale), 0
    whole, rest = divmod(count, 10 ** scale)
    return whole, (rest * 10 ** 6) // 10 ** scale


def param_value(item, ctx):
    """The SQLite value of one parameter item."""
    t = item.type
    if t == wire.NULL:
        return None
    if t in (wire.INT32, wire.INT64):
        return item.value
    if t == wire.SCALED:
        if item.scale == 0:
            return item.value
        return str(wire.scaled_to_decimal(item))
    if t == wire.DECIMAL:
        d = item.value
        return int(d) if d == d.to_integral_value() and item.scale <= 0 else str(d)
    if t == wire.UTF8:
        if item.value is None:
            raise SqlError(-44, "invalid UTF-8 code sequence")
        return item.value
    if t == wire.OPAQUE:
        return item.value
    if t == wire.DOUBLE:
        return item.value
    if t == wire.BOOLEAN:
        return 1 if item.value else 0
    if t in (wire.SCALED_DATE, wire.MILLISECONDS):
        seconds, _ = _fraction(item.value, item.scale)
        return _local(seconds, ctx.tz).date().isoformat()
    if t in (wire.SCALED_TIME, wire.TIME):
        seconds, micro = _fraction(item.value, item.scale)
        text = _local(seconds, ctx.tz).time().replace(microsecond=micro).isoformat()
        return text
    if t in (wire.SCALED_TIMESTAMP, wire.NANOSECONDS):
        seconds, micro = _fraction(item.value, item.scale)
        return _local(seconds, ctx.tz).replace(tzinfo=None, microsecond=micro).isoformat(" ")
    raise SqlError(-8, 'datastream conversion with type id "%d" is not implemented' % t)
