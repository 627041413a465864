"""CSVFile against Python's csv module on random records.

Files Python's csv.writer writes must read back through CSVFile as the
records Python wrote, files CSVFile writes must read back through
csv.reader as the records given to it, and CSVFile must read its own files
back exactly (null and empty kept apart). Where the dialects part (a quote
inside a field, an unterminated quote, empty lines, the backslash escape
mode against csv's escapechar) both readers are asserted case by case.

Usage: csv_reference_test.py PATH_TO_csv_probe
"""

import csv
import io
import random
import subprocess
import sys

PROBE = sys.argv[1]
ESCAPE, ENCLOSE = 4, 8
SEPARATORS = [",", ";", "\t", "|"]
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def encode_records(records):
    out = bytearray()
    for record in records:
        out += b"R%d\n" % len(record)
        for field in record:
            if field is None:
                out += b"N\n"
            else:
                data = field.encode("utf-8")
                out += b"T%d\n" % len(data) + data + b"\n"
    return bytes(out)


def decode_records(data):
    records, pos = [], 0
    while pos < len(data):
        end = data.index(b"\n", pos)
        count = int(data[pos + 1:end])
        pos = end + 1
        record = []
        for _ in range(count):
            end = data.index(b"\n", pos)
            if data[pos:pos + 1] == b"N":
                record.append(None)
                pos = end + 1
                continue
            length = int(data[pos + 1:end])
            record.append(data[end + 1:end + 1 + length].decode("utf-8"))
            pos = end + 1 + length + 1
        records.append(record)
    return records


def run_probe(mode, separator, flags, data):
    return subprocess.run([PROBE, mode, str(ord(separator)), str(flags)], input=data,
                          capture_output=True, check=False)


def probe(mode, separator, flags, data):
    run = run_probe(mode, separator, flags, data)
    if run.returncode != 0:
        raise RuntimeError("csv_probe %s failed: %s" % (mode, run.stderr.decode()))
    return run.stdout


def ours_failure(text, separator, flags=0):
    """The error text CSVFile reading stops with, or None."""
    run = run_probe("read", separator, flags, text.encode("utf-8"))
    return run.stderr.decode().strip() if run.returncode else None


def ours_read(text, separator, flags=0):
    return decode_records(probe("read", separator, flags, text.encode("utf-8")))


def ours_write(records, separator, flags=0):
    return probe("write", separator, flags, encode_records(records)).decode("utf-8")


def python_read(text, separator, **dialect):
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=separator, **dialect))


def python_write(records, separator, **dialect):
    out = io.StringIO(newline="")
    csv.writer(out, delimiter=separator, **dialect).writerows(records)
    return out.getvalue()


def blank_nulls(records):
    return [["" if field is None else field for field in record] for record in records]


PIECES = ["a", "b", "Z", "09", " ", "  ", "\t", ",", ";", "|", '"', '""', "\r", "\n", "\r\n",
          "\\", "\u00e9", "\u20ac", "\U0001d11e", "x y"]


def random_field(rng, pieces, nulls):
    roll = rng.random()
    if nulls and roll < 0.1:
        return None
    if roll < 0.2:
        return ""
    return "".join(rng.choice(pieces) for _ in range(rng.randint(1, 8)))


def random_records(rng, count, pieces=PIECES, nulls=False):
    records = []
    while len(records) < count:
        record = [random_field(rng, pieces, nulls) for _ in range(rng.randint(1, 6))]
        # A lone null field is an empty line, which csv.reader and a file of
        # wider records do not keep.
        if record != [None]:
            records.append(record)
    return records


def python_files_read_back(rng):
    for separator in SEPARATORS:
        for dialect in ({"lineterminator": "\r\n"}, {"lineterminator": "\n"},
                        {"quoting": csv.QUOTE_ALL}):
            records = random_records(rng, 300)
            text = python_write(records, separator, **dialect)
            # csv.reader is the reference: with a line feed as terminator the
            # writer leaves a lone carriage return unquoted, and csv.reader
            # too ends the record there. Empty lines make no record in CSVFile
            # where csv.reader gives an empty list.
            expected = [record for record in python_read(text, separator) if record]
            check(blank_nulls(ours_read(text, separator)) == expected,
                  "Python file (%r, %r) read by CSVFile" % (separator, dialect))
            if dialect.get("lineterminator") != "\n":
                check(python_read(text, separator) == records, "Python file (%r) read by csv" % separator)
        # csv's escapechar writer (no doubled quotes) is read by the escape mode.
        records = random_records(rng, 300)
        text = python_write(records, separator, escapechar="\\", doublequote=False)
        check(blank_nulls(ours_read(text, separator, ESCAPE)) == records,
              "Python escapechar file (%r) read by CSVFile's escape mode" % separator)


def our_files_read_back(rng):
    for separator in SEPARATORS:
        for flags in (0, ENCLOSE):
            records = random_records(rng, 300, nulls=True)
            text = ours_write(records, separator, flags)
            check(python_read(text, separator) == blank_nulls(records),
                  "CSVFile file (%r, flags %d) read by csv.reader" % (separator, flags))
            check(ours_read(text, separator) == records,
                  "CSVFile file (%r, flags %d) read back by CSVFile" % (separator, flags))
        # Escape mode agrees with csv's escapechar while no tab or line end is escaped.
        plain = [p for p in PIECES if not any(c in p for c in "\t\r\n")]
        records = random_records(rng, 300, plain, nulls=True)
        text = ours_write(records, separator, ESCAPE)
        check(python_read(text, separator, escapechar="\\", doublequote=False) == blank_nulls(records),
              "CSVFile escape file (%r) read by csv.reader with escapechar" % separator)
        records = random_records(rng, 300, nulls=True)
        for flags in (ESCAPE, ESCAPE | ENCLOSE):
            check(ours_read(ours_write(records, separator, flags), separator, flags) == records,
                  "CSVFile escape file (%r, flags %d) read back by CSVFile" % (separator, flags))


def quote_divergences():
    # Where a quote stands inside a field the dialects part: CSVFile opens
    # quotes there (a quote pair is an empty quoted part and disappears),
    # csv.reader opens quotes only at a field's start and takes any other
    # quote as text. (input, CSVFile, csv.reader)
    differing = [
        ('a""b\n', [["ab"]], [['a""b']]),
        ('a"b,c"d\n', [["ab,cd"]], [['a"b', 'c"d']]),
        (' "a"\n', [[" a"]], [[' "a"']]),
        ('"ab"cd"ef",g\n', [["abcdef", "g"]], [['abcd"ef"', "g"]]),
        ('a"b\nc"\n', [["ab\nc"]], [['a"b'], ['c"']]),
    ]
    for text, ours, python in differing:
        check(ours_read(text, ",") == ours, "CSVFile quote rule on %r" % text)
        check(python_read(text, ",") == python, "csv.reader quote rule on %r" % text)
    # Quotes at a field's start, doubled quotes inside, text after a closing
    # quote and a field of only "" read alike.
    for text in ['"a""b",""\n', '"ab"  ,c\n', '""\n', '"x,y\nz",w\n']:
        check(ours_read(text, ",") == python_read(text, ","), "quote rules on %r" % text)
    # An unterminated quote: csv.reader returns the rest of the input as the
    # field, CSVFile refuses the file, naming the record and the line.
    text = 'a\nb,"c\nd'
    check(python_read(text, ",") == [["a"], ["b", "c\nd"]], "csv.reader unterminated quote")
    check(ours_failure(text, ",") == "Unterminated quoted field in record 2 opened on line 2",
          "CSVFile unterminated quote")
    # An empty line is an empty record for csv.reader. For CSVFile it is none
    # in a file of two or more columns, and in a file of one column the
    # writer's form of a lone null.
    check(python_read("a,x\n\nb,y\n", ",") == [["a", "x"], [], ["b", "y"]], "csv.reader empty line")
    check(ours_read("a,x\n\nb,y\n", ",") == [["a", "x"], ["b", "y"]], "CSVFile empty line")
    check(ours_read("a\n\nb\n", ",") == [["a"], [None], ["b"]], "CSVFile empty line of one column")


def escape_divergences():
    escaped = {"escapechar": "\\", "doublequote": False}
    # (input, CSVFile's escape mode, csv.reader with escapechar)
    reading = [
        ("a\\tb\n", [["a\tb"]], [["atb"]]),            # \t, \n, \r are control characters
        ('"a\\nb"\n', [["a\nb"]], [["anb"]]),
        ("a\\qb\n", [["a\\qb"]], [["aqb"]]),           # an unknown escape keeps its backslash
        ("a\\,b\n", [["a\\", "b"]], [["a,b"]]),        # no escaped separator
        ("ab\\\ncd\n", [["ab\\"], ["cd"]], [["ab\ncd"]]),  # no escaped line end
    ]
    for text, ours, python in reading:
        check(ours_read(text, ",", ESCAPE) == ours, "CSVFile escape reading %r" % text)
        check(python_read(text, ",", **escaped) == python, "csv escapechar reading %r" % text)
    # What the escape mode writes for a tab, csv.reader reads as the letter t.
    text = ours_write([["a\tb"]], ",", ESCAPE)
    check(text == '"a\\tb"\n', "CSVFile escape writing a tab: %r" % text)
    check(python_read(text, ",", **escaped) == [["atb"]], "csv reading an escaped tab")


def main():
    rng = random.Random(4180)
    python_files_read_back(rng)
    our_files_read_back(rng)
    quote_divergences()
    escape_divergences()
    for failure in FAILURES:
        print("FAILED:", failure)
    print("csv reference: %d failed" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
