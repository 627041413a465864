"""Small lexical helpers over SQL text: parameter markers outside literals
and comments, the leading keyword, and the target of an INSERT."""

import re


def _scan(sql):
    """Yields (index, char) of characters outside quotes and comments."""
    i, n = 0, len(sql)
    while i < n:
        c = sql[i]
        if c in "'\"`[":
            # str.find, not a step per character: a literal may be 100 MB.
            close = "]" if c == "[" else c
            j = sql.find(close, i + 1)
            while 0 <= j < n - 1 and sql[j + 1] == close and close != "]":
                j = sql.find(close, j + 2)
            i = n if j < 0 else j + 1
        elif c == "-" and sql.startswith("--", i):
            j = sql.find("\n", i)
            i = n if j < 0 else j + 1
        elif c == "/" and sql.startswith("/*", i):
            j = sql.find("*/", i + 2)
            i = n if j < 0 else j + 2
        else:
            yield i, c
            i += 1


def marker_positions(sql):
    return [i for i, c in _scan(sql) if c == "?"]


_MARKER_NAME = re.compile(r'\s*\.\s*(?:"(?:[^"]|"")*"|`[^`]*`|\[[^\]]*\]|[A-Za-z_][A-Za-z0-9_$]*)')


def unnamed_markers(sql):
    """The text with the names of named markers (?.name, ?."name") removed,
    as SQLite takes only the bare marker."""
    out, last = [], 0
    for i in marker_positions(sql):
        m = _MARKER_NAME.match(sql, i + 1)
        if m:
            out.append(sql[last:i + 1])
            last = m.end()
    out.append(sql[last:])
    return "".join(out)


def count_markers(sql):
    return len(marker_positions(sql))


def markers_to_null(sql):
    out, last = [], 0
    for i in marker_positions(sql):
        out.append(sql[last:i])
        out.append("NULL")
        last = i + 1
    out.append(sql[last:])
    return "".join(out)


def first_word(sql):
    m = re.match(r"\s*(?:(?:--[^\n]*\n)|(?:/\*.*?\*/)|\s)*([A-Za-z]+)", sql, re.S)
    return m.group(1).upper() if m else ""


QUERY_WORDS = {"SELECT", "WITH", "VALUES", "PRAGMA", "EXPLAIN"}


def is_query(sql):
    return first_word(sql) in QUERY_WORDS


_IDENT = r'(?:"[^"]+"|`[^`]+`|\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_$]*)'
_INSERT = re.compile(r"^\s*(?:INSERT|REPLACE)(?:\s+OR\s+\w+)?\s+INTO\s+(?:" + _IDENT + r"\s*\.\s*)?(" + _IDENT
                     + r")\s*(\(([^)]*)\))?\s*(VALUES\s*\((.*)\)\s*;?\s*)?$", re.I | re.S)
_FROM = re.compile(r"\bFROM\s+(?:" + _IDENT + r"\s*\.\s*)?(" + _IDENT + r")\s*(?:$|WHERE|ORDER|GROUP|LIMIT|;)",
                   re.I | re.S)


def unquote(name):
    if name[:1] in "\"`[":
        return name[1:-1]
    return name


def insert_target(sql):
    """(table, [column names] or None, [value texts] or None) of a simple
    INSERT; None when the text is not one."""
    m = _INSERT.match(sql)
    if not m:
        return None
    table = unquote(m.group(1))
    cols = [unquote(c.strip()) for c in m.group(3).split(",")] if m.group(3) else None
    values = [v.strip() for v in m.group(5).split(",")] if m.group(5) else None
    return table, cols, values


def single_table(sql):
    """The table of a SELECT over exactly one table, else None."""
    m = _FROM.search(sql)
    if not m or re.search(r"\bJOIN\b|,", sql[m.end(1):m.end(1) + 1] or "", re.I):
        return None
    if re.search(r"\bJOIN\b", sql, re.I):
        return None
    return unquote(m.group(1))


def like_to_regex(pattern, escape="`"):
    """A JDBC catalog pattern (% and _, with an escape character) as a
    case-insensitive regular expression; None matches everything."""
    if pattern is None:
        return None
    out, i = [], 0
    while i < len(pattern):
        c = pattern[i]
        if c == escape and i + 1 < len(pattern):
            out.append(re.escape(pattern[i + 1]))
            i += 2
            continue
        out.append(".*" if c == "%" else "." if c == "_" else re.escape(c))
        i += 1
    return re.compile("^" + "".join(out) + "$", re.I | re.S)


def matches(regex, name):
    return regex is None or bool(regex.match(name or ""))
