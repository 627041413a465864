"""Errors the engine reports in its replies: a negative SQL error code, a
message and the SQLSTATE that the code maps to."""

import sqlite3

_STATES = {
    -1: "42000", -4: "42000", -11: "42000", -25: "42000",
    -2: "0A000", -43: "0A000",
    -6: "08000", -7: "08000", -10: "08000",
    -8: "22000", -9: "22000", -19: "22000", -20: "22000", -21: "22000",
    -24: "40002", -27: "23000", -29: "40001",
    -33: "HY000", -34: "HY000", -35: "HY000",
    -42: "01000", -45: "23001", -48: "HY008", -59: "HYT00", -60: "42S12",
    -61: "HY101", -62: "HY102", -63: "HYZZZ", -64: "40003", -65: "08007",
}


def sqlstate(code):
    if code in _STATES:
        return _STATES[code]
    return "58000" if -65 <= code <= -1 else "HY000"


class SqlError(Exception):
    def __init__(self, code, message):
        super().__init__(message)
        self.code = code
        self.message = message

    @property
    def state(self):
        return sqlstate(self.code)


def from_sqlite(exc):
    """An SqlError for a failure SQLite reported."""
    text = str(exc)
    low = text.lower()
    if isinstance(exc, sqlite3.IntegrityError):
        return SqlError(-27, text)
    if isinstance(exc, sqlite3.DataError):
        return SqlError(-8, text)
    if "interrupted" in low:
        return SqlError(-59, "query timed out")
    if "locked" in low or "busy" in low:
        return SqlError(-29, text)
    if "no such table" in low or "no such column" in low or "already exists" in low:
        return SqlError(-25, text)
    if "readonly" in low or "read-only" in low:
        return SqlError(-5, text)
    if isinstance(exc, (sqlite3.OperationalError, sqlite3.ProgrammingError)):
        return SqlError(-1, text)
    return SqlError(-5, text)
