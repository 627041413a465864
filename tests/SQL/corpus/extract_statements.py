#!/usr/bin/env python3
"""Writes the real-SQL corpus the parser corpus test reads: the statements of
the catalogue-view scripts that Debian's postgresql-15 package installs,
comments removed, one statement per record, records separated by a line "@@".

Usage: extract_statements.py [output]  (default: catalog_views.sql beside this file)
"""
import os
import re
import sys

SOURCES = [
    "/usr/share/postgresql/15/information_schema.sql",
    "/usr/share/postgresql/15/system_views.sql",
]
MAXIMUM_LENGTH = 1500  # keeps the corpus small; long views add nothing new
# Data rows that add nothing to what the parser sees: the same INSERT shape
# over and over, with text the corpus has no need to carry.
SKIPPED_PREFIXES = ("INSERT INTO sql_parts ",)

HEADER = """-- Statements taken from PostgreSQL's catalogue-view scripts
-- (information_schema.sql, system_views.sql, as installed by Debian's
-- postgresql-15 package), comments removed; produced by extract_statements.py.
-- Portions Copyright (c) 1996-2022, PostgreSQL Global Development Group
-- Portions Copyright (c) 1994, The Regents of the University of California
-- Used under the PostgreSQL License.
@@
"""


def statements(text):
    text = re.sub(r"--[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    for statement in text.split(";"):
        statement = statement.strip()
        if not statement or statement.startswith(SKIPPED_PREFIXES):
            continue
        if "$$" not in statement and "@@" not in statement and len(statement) <= MAXIMUM_LENGTH:
            yield statement


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "catalog_views.sql")
    records = []
    for source in SOURCES:
        with open(source, encoding="utf-8") as f:
            records.extend(statements(f.read()))
    with open(output, "w", encoding="utf-8") as f:
        f.write(HEADER)
        f.write("\n@@\n".join(records))
        f.write("\n")


if __name__ == "__main__":
    main()
