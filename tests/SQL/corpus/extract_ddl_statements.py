#!/usr/bin/env python3
"""Writes the DDL corpus the parser corpus test reads: a deterministic sample of
the schema-defining statements in the scripts that Debian's postgresql-15
package installs (extension install and upgrade scripts, system_functions.sql,
system_constraints.sql, snowball_create.sql), comments removed, one statement
per record, records separated by a line "@@".

It also writes the statements of the examples of the SQL reference pages
(manual pages) of the same package that define and change schema objects or
control transactions.

Each file holds a fixed-size sample of each statement kind (CREATE TABLE,
GRANT, ...), chosen by a hash of the statement text so that the sample is
spread over all the sources and the same on every run.

Usage: extract_ddl_statements.py  (writes ddl_scripts.sql and ddl_examples.sql beside itself)
"""
import glob
import gzip
import hashlib
import os
import re
import sys

ROOT = "/usr/share/postgresql/15"
SCRIPTS = sorted(glob.glob(os.path.join(ROOT, "extension", "*.sql"))) + [
    os.path.join(ROOT, name) for name in ("system_functions.sql", "system_constraints.sql", "snowball_create.sql")
]
# Reference pages of the statements that define and change schema objects,
# and of transaction control.
PAGES = sorted(
    page for page in glob.glob(os.path.join(ROOT, "man", "man7", "*.7.gz"))
    if re.match(r"(CREATE|ALTER|DROP)_|(GRANT|REVOKE|COMMENT|COMMIT|ROLLBACK|SAVEPOINT|RELEASE_SAVEPOINT"
                r"|START_TRANSACTION|BEGIN|TRUNCATE)\.", os.path.basename(page)))
EXAMPLE_VERBS = {"CREATE", "ALTER", "DROP", "GRANT", "REVOKE", "COMMENT", "COMMIT", "ROLLBACK", "SAVEPOINT",
                 "RELEASE", "START", "BEGIN", "TRUNCATE"}
MAXIMUM_LENGTH = 1500  # keeps the corpus small; long bodies add nothing new
# Most statements of one kind kept: the scripts repeat a few shapes many times
# over, the reference pages show one shape per example.
SCRIPTS_PER_KIND = 12
EXAMPLES_PER_KIND = 24
# A word the repository keeps out of its files, with its long form; written
# in pieces so that this script does not hold it either.
BANNED_STEM = "sp" + "ec"
BANNED = re.compile(BANNED_STEM + "ification|(?<![a-z])" + BANNED_STEM + "(?![a-z])", re.I)
# Object words that take a second word to name the kind.
TWO_WORD_OBJECTS = {
    "OPERATOR": ("CLASS", "FAMILY"),
    "TEXT": ("SEARCH",),
    "FOREIGN": ("DATA", "TABLE"),
    "ACCESS": ("METHOD",),
    "EVENT": ("TRIGGER",),
}
MODIFIERS = {"OR", "REPLACE", "UNIQUE", "TRUSTED", "TEMP", "TEMPORARY", "DEFAULT", "IF", "EXISTS"}

SCRIPTS_HEADER = """-- Statements taken from PostgreSQL's extension scripts, system_functions.sql,
-- system_constraints.sql and snowball_create.sql (as installed by Debian's
-- postgresql-15 package), comments removed, @extschema@ written as the
-- server writes it (public); produced by extract_ddl_statements.py.
-- Portions Copyright (c) 1996-2022, PostgreSQL Global Development Group
-- Portions Copyright (c) 1994, The Regents of the University of California
-- Used under the PostgreSQL License.
@@
"""

EXAMPLES_HEADER = """-- Statements taken from the examples of PostgreSQL's SQL reference pages
-- (the manual pages of CREATE, ALTER, DROP, GRANT, REVOKE, COMMENT, TRUNCATE
-- and the transaction statements, as installed by Debian's postgresql-15
-- package), roff markup removed; produced by extract_ddl_statements.py.
-- Portions Copyright (c) 1996-2022, PostgreSQL Global Development Group
-- Portions Copyright (c) 1994, The Regents of the University of California
-- Used under the PostgreSQL License.
@@
"""

DOLLAR_TAG = re.compile(r"\$([A-Za-z_][A-Za-z_0-9]*)?\$")


def split_statements(text):
    """Splits a script at semicolons outside quotes, dollar quotes and
    comments; drops the comments and psql's backslash lines."""
    text = "\n".join(line for line in text.split("\n") if not line.lstrip().startswith("\\"))
    out, statement = [], []
    i, n, atomic = 0, len(text), 0
    while i < n:
        c = text[i]
        if c == "-" and text.startswith("--", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif c == "/" and text.startswith("/*", i):
            depth, i = 1, i + 2
            while i < n and depth:
                if text.startswith("/*", i):
                    depth, i = depth + 1, i + 2
                elif text.startswith("*/", i):
                    depth, i = depth - 1, i + 2
                else:
                    i += 1
        elif c in "'\"":
            end = i + 1
            while end < n:
                if text[end] == c:
                    if end + 1 < n and text[end + 1] == c:
                        end += 2
                        continue
                    break
                end += 1
            statement.append(text[i:end + 1])
            i = end + 1
        elif c == "$" and DOLLAR_TAG.match(text, i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            tag = DOLLAR_TAG.match(text, i).group(0)
            end = text.find(tag, i + len(tag))
            end = n if end < 0 else end + len(tag)
            statement.append(text[i:end])
            i = end
        elif c.isalpha() and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] in "_.")):
            word = re.match(r"[A-Za-z_][A-Za-z_0-9]*", text[i:]).group(0)
            upper = word.upper()
            # BEGIN ATOMIC ... END holds statements of its own; CASE ... END
            # inside it must not close it.
            if upper == "BEGIN" and re.match(r"\s+ATOMIC\b", text[i + 5:], re.I):
                atomic += 1
            elif atomic and upper == "CASE":
                atomic += 1
            elif atomic and upper == "END":
                atomic -= 1
            statement.append(word)
            i += len(word)
        elif c == ";" and not atomic:
            out.append("".join(statement))
            statement = []
            i += 1
        else:
            statement.append(c)
            i += 1
    out.append("".join(statement))
    for raw in out:
        lines = [line.rstrip() for line in raw.strip().split("\n")]
        cleaned = "\n".join(line for line in lines if line)
        if cleaned:
            yield cleaned


def kind(statement):
    words = re.findall(r"[A-Za-z_]+", statement.upper())[:8]
    if not words:
        return "?"
    verb = words[0]
    rest = words[1:]
    if verb == "COMMENT" and rest[:1] == ["ON"]:
        verb, rest = "COMMENT ON", rest[1:]
    if verb not in ("CREATE", "ALTER", "DROP", "COMMENT ON"):
        return verb
    rest = [w for w in rest if w not in MODIFIERS] if verb != "COMMENT ON" else rest
    if not rest:
        return verb
    name = rest[0]
    if name in TWO_WORD_OBJECTS and len(rest) > 1 and rest[1] in TWO_WORD_OBJECTS[name]:
        name += " " + rest[1]
    return verb + " " + name


ROFF_ESCAPES = {
    r"\*(Aq": "'", r"\(aq": "'", r"\(dq": '"', r"\*(lq": '"', r"\*(rq": '"', r"\(lq": '"', r"\(rq": '"',
    r"\(ga": "`", r"\(ha": "^", r"\(ti": "~", r"\(rs": "\\", r"\(at": "@", r"\e": "\\", r"\-": "-",
    r"\&": "", r"\~": " ", r"\fB": "", r"\fI": "", r"\fR": "", r"\fP": "",
}
ROFF_ESCAPE = re.compile("|".join(re.escape(e) for e in sorted(ROFF_ESCAPES, key=len, reverse=True)) + r"|\\.")


def unroff(line):
    """The text of a roff line; None when it holds an escape not known here."""
    unknown = []

    def one(match):
        if match.group(0) not in ROFF_ESCAPES:
            unknown.append(match.group(0))
            return ""
        return ROFF_ESCAPES[match.group(0)]

    text = ROFF_ESCAPE.sub(one, line)
    return None if unknown else text


def example_blocks(page):
    """The literal blocks (.nf to .fi) of a reference page's EXAMPLES section."""
    with gzip.open(page, "rt", encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_examples, block = False, None
    for line in lines:
        if line.startswith(".SH"):
            in_examples = line.strip() == '.SH "EXAMPLES"'
        elif in_examples and line.startswith(".nf"):
            block = []
        elif block is not None and line.startswith(".fi"):
            yield block
            block = None
        elif block is not None and not line.startswith("."):
            block.append(unroff(line))


def example_statements(page):
    for block in example_blocks(page):
        if None in block:
            continue
        text = "\n".join(block)
        # A statement the page shows whole ends with its semicolon.
        pieces = list(split_statements(text + "\n;"))
        complete = pieces[:-1] if not text.rstrip().endswith(";") else pieces
        for statement in complete:
            if re.match(r"[A-Z]+\b", statement) and statement.split()[0] in EXAMPLE_VERBS:
                yield statement


def usable(statement):
    return (len(statement) <= MAXIMUM_LENGTH
            and not BANNED.search(statement)
            and "@@" not in statement.split("\n"))


def sample(statements, per_kind):
    """At most per_kind distinct statements of each kind, chosen by a hash of
    their text, kept in source order."""
    by_kind = {}
    for position, statement in enumerate(dict.fromkeys(s for s in statements if usable(s))):
        by_kind.setdefault(kind(statement), []).append((hashlib.sha1(statement.encode()).hexdigest(), position, statement))
    chosen = sorted(entry[1:] for entries in by_kind.values() for entry in sorted(entries)[:per_kind])
    return [statement for _, statement in chosen], {k: min(len(v), per_kind) for k, v in by_kind.items()}


def write(output, header, statements, per_kind):
    records, counts = sample(statements, per_kind)
    with open(output, "w", encoding="utf-8") as f:
        f.write(header)
        f.write("\n@@\n".join(records))
        f.write("\n")
    print(os.path.basename(output), file=sys.stderr)
    for k in sorted(counts):
        print(f"{counts[k]:4} {k}", file=sys.stderr)
    print(f"{len(records):4} statements", file=sys.stderr)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    scripts = []
    for source in SCRIPTS:
        with open(source, encoding="utf-8") as f:
            scripts.extend(split_statements(f.read().replace("@extschema@", "public")))
    write(os.path.join(here, "ddl_scripts.sql"), SCRIPTS_HEADER, scripts, SCRIPTS_PER_KIND)
    examples = []
    for page in PAGES:
        examples.extend(example_statements(page))
    write(os.path.join(here, "ddl_examples.sql"), EXAMPLES_HEADER, examples, EXAMPLES_PER_KIND)


if __name__ == "__main__":
    main()
