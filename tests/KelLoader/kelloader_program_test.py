"""kelloader run the way a user runs it, against the loopback test peer:
arguments and standard input in; standard output, standard error, the exit
code and the rows in the peer's SQLite file out.

Usage: kelloader_program_test.py PATH_TO_kelloader
"""

import csv
import io
import os
import re
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

KELLOADER = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "kelloader"
# Files are in UTF-8, and the loader reads them in the locale's character set.
ENVIRONMENT = dict(os.environ, LC_ALL="C.UTF-8")
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peer"))
from peerproc import PeerProcess  # noqa: E402
TABLE = "CREATE TABLE %s (id INTEGER PRIMARY KEY, name VARCHAR(40), note VARCHAR(80))"


class Peer(PeerProcess):
    """The test peer on free loopback ports with its own SQLite file."""

    def __init__(self, *arguments):
        super().__init__(*arguments, rows_per_reply=100)

    def requests(self, name=None):
        """The names of the requests received, or the values of those named name."""
        entries = self.records(dir="request")
        if name is None:
            return [entry["name"] for entry in entries]
        return [[value["value"] for value in entry["values"]] for entry in entries if entry["name"] == name]


def csv_text(records):
    """Delimited text as the loader reads it: None is an empty place, ''
    two quotes, and fields with separators, quotes or line ends are quoted."""
    def field(value):
        if value is None:
            return ""
        if value == "" or re.search(r'[,"\r\n]', value) or value != value.strip():
            return '"%s"' % value.replace('"', '""')
        return value
    return "".join(",".join(field(v) for v in record) + "\n" for record in records)


def sample_records(count, start=0):
    notes = [None, "", "plain", "comma, inside", 'say "hi"', "two\nlines", "caf\u00e9 \u20ac", " padded "]
    return [(str(i), "name%d" % i, notes[i % len(notes)]) for i in range(start, start + count)]


def field_bytes(records):
    """Bytes of field text, as the batch reports count them."""
    return sum(len(f.encode("utf-8")) for r in records for f in r if f)


def as_rows(records):
    return [(int(r[0]), r[1], r[2]) for r in records]


class LoaderTest(unittest.TestCase):
    peer = None

    @classmethod
    def setUpClass(cls):
        cls.peer = Peer()

    @classmethod
    def tearDownClass(cls):
        cls.peer.stop()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelloader-files-")
        self.table = "t_" + self._testMethodName[5:]
        self.peer.sql(TABLE % self.table)

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8", newline="") as out:
            out.write(text)
        return self.path(name)

    def run_loader(self, *arguments, stdin=None, peer=None, login=True, environment=None):
        command = [KELLOADER, (peer or self.peer).database]
        if login:
            command += ["--user", "scott", "--password", "tiger"]
        run = subprocess.run(command + list(arguments), input=stdin, capture_output=True, timeout=120,
                             cwd=self.work, env=dict(ENVIRONMENT, **(environment or {})))
        return run.returncode, run.stdout.decode("utf-8"), run.stderr.decode("utf-8")

    def insert(self, table=None):
        return "INSERT INTO %s VALUES (?, ?, ?)" % (table or self.table)

    def rows(self, table=None, peer=None):
        return (peer or self.peer).sql("SELECT id, name, note FROM %s ORDER BY id" % (table or self.table))

    # ------------------------------------------------------------ imports

    def test_batches_of_a_row_limit(self):
        records = sample_records(2500)
        source = self.write("big.csv", csv_text(records))
        code, out, err = self.run_loader("--import", source, "--to", self.insert(), "--batch-count", "1000",
                                         "--verbose")
        self.assertEqual((code, err), (0, ""))
        batches = re.findall(r"^Batch# (\d{4}): imported (\d+) rows (\d+) bytes, total (\d+) rows (\d+) bytes from "
                             + re.escape(source) + r", time -?\d+ ms, total time \d+ sec\.$", out, re.M)
        self.assertEqual([(b[0], b[1], b[3]) for b in batches],
                         [("0001", "1000", "1000"), ("0002", "1000", "2000"), ("0003", "500", "2500")])
        total = field_bytes(records)
        self.assertEqual(int(batches[-1][4]), total)
        self.assertRegex(out, r"(?m)^Imported 2500 rows, failed 0 rows, size %d bytes, time \d+ sec from %s$"
                         % (total, re.escape(source)))
        self.assertEqual(self.rows(), as_rows(records))

    def test_byte_limit_alone_turns_the_row_limit_off(self):
        records = sample_records(2500)
        source = self.write("big.csv", csv_text(records))
        code, out, _ = self.run_loader("--import", source, "--to", self.insert(), "--batch-size", "20K", "--verbose")
        self.assertEqual(code, 0)
        batches = [(int(rows), int(size)) for rows, size in
                   re.findall(r"^Batch# \d+: imported (\d+) rows (\d+) bytes", out, re.M)]
        self.assertGreater(len(batches), 1)
        self.assertTrue(all(size >= 20480 for _, size in batches[:-1]), batches)
        self.assertGreater(batches[0][0], 1000)
        self.assertEqual(sum(rows for rows, _ in batches), 2500)

    def test_both_limits_the_first_reached_ends_the_batch(self):
        # 60 short rows (the row limit comes first), then 60 long ones (the byte limit).
        records = sample_records(60) + [(str(i), "long%d" % i, "x" * 200) for i in range(60, 120)]
        source = self.write("mixed.csv", csv_text(records))
        code, out, _ = self.run_loader("--import", source, "--to", self.insert(), "--batch-count", "20",
                                       "--batch-size", "2000", "--verbose")
        self.assertEqual(code, 0)
        batches = [(int(rows), int(size)) for rows, size in
                   re.findall(r"^Batch# \d+: imported (\d+) rows (\d+) bytes", out, re.M)]
        self.assertEqual(batches[:3], [(20, field_bytes(records[i:i + 20])) for i in (0, 20, 40)])
        self.assertEqual(batches[3], (10, field_bytes(records[60:70])))
        self.assertTrue(all(rows == 10 and size >= 2000 for rows, size in batches[3:]), batches)
        self.assertEqual(sum(rows for rows, _ in batches), 120)

    def test_no_reports_without_verbose_and_standard_input(self):
        records = sample_records(30)
        code, out, err = self.run_loader("--to", self.insert(), stdin=csv_text(records).encode())
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"^Imported 30 rows, failed 0 rows, size \d+ bytes, time \d+ sec from standard input\n$")
        self.assertEqual(self.rows(), as_rows(records))

    def test_import_without_a_file_reads_standard_input(self):
        # --to alone, an empty name, or a list that names no file: each reads
        # standard input.
        records = sample_records(5)
        text = csv_text(records).encode()
        for n, words, stdin in [(0, [], text), (1, ["--import", ""], text),
                                (2, ["--import", "skip"], b"id,name,note\n" + text)]:
            table = "%s_%d" % (self.table, n)
            self.peer.sql(TABLE % table)
            code, out, err = self.run_loader(*words, "--to", self.insert(table), stdin=stdin)
            self.assertEqual((code, err), (0, ""), words)
            self.assertRegex(out, r"^Imported 5 rows, failed 0 rows, size \d+ bytes, time \d+ sec from standard input\n$")
            self.assertEqual(self.rows(table), as_rows(records), words)

    def test_rejected_rows_are_reported_with_their_row_numbers(self):
        records = sample_records(8)
        records[5] = ("1", "duplicate", "x")
        source = self.write("dup.csv", csv_text(records))
        code, out, err = self.run_loader("--import", source, "--to", self.insert(), "--batch-count", "4",
                                         "--verbose")
        self.assertEqual(code, 2)
        self.assertEqual(err, "Batch# 0002: failed to import row #6 from %s\nError: UNIQUE constraint failed: %s.id\n"
                         % (source, self.table))
        batch_bytes = field_bytes(records[4:])
        self.assertIn("Batch# 0002: imported 3 rows %d bytes" % int(3 / 4 * batch_bytes), out)
        self.assertRegex(out, r"Imported 7 rows, failed 1 rows")
        self.assertEqual(len(self.rows()), 7)

    def test_rejected_row_number_counts_skipped_records(self):
        records = [("id", "name", "note")] + sample_records(6)
        records[5] = ("2", "duplicate", None)
        source = self.write("titled.csv", csv_text(records))
        code, _, err = self.run_loader("--import", source + ",skip", "--to", self.insert(), "--batch-count", "2")
        self.assertEqual(code, 2)
        self.assertTrue(err.startswith("Batch# 0003: failed to import row #6 from %s\n" % source), err)
        self.assertEqual(len(self.rows()), 5)

    def test_strict_stops_at_the_first_rejected_row(self):
        records = sample_records(8)
        records[5] = ("1", "duplicate", "x")
        source = self.write("dup.csv", csv_text(records))
        second = self.write("more.csv", csv_text(sample_records(3, 100)))
        code, out, err = self.run_loader("--import", source, "--to", self.insert(), "--batch-count", "4", "--strict",
                                         "--import", second, "--to", self.insert())
        self.assertEqual(code, 1)
        self.assertTrue(err.endswith("Import data failed: Halt on failure\n"), err)
        self.assertNotIn("Imported", out)
        # The first batch was committed; the failed one was rolled back; the
        # second import never ran.
        self.assertEqual(self.rows(), as_rows(sample_records(4)))

    def test_no_batch_commit_still_commits_at_the_end(self):
        records = sample_records(50)
        source = self.write("f.csv", csv_text(records))
        code, _, _ = self.run_loader("--import", source, "--to", self.insert(), "--batch-count", "10",
                                     "--no-batch-commit")
        self.assertEqual(code, 0)
        self.assertEqual(self.rows(), as_rows(records))

    def test_unreadable_record_fails_the_import_at_its_record(self):
        for text, message in (('1,a,b\n2,c,d\n3,"e,f\n4,g,h\n', "Unterminated quoted field in record 3 opened on line 3"),
                              ("1,a,b\n100,ab\0cd,x\n", "NUL byte in record 2 on line 2")):
            source = self.write("bad.csv", text)
            code, out, err = self.run_loader("--import", source, "--to", self.insert())
            self.assertEqual(code, 1)
            self.assertEqual(err, "Import data failed: %s\n" % message)
            self.assertEqual(self.rows(), [])

    def test_skipping_stops_at_the_end_of_the_input(self):
        source = self.write("two.csv", "1,a,b\n2,c,d\n")
        code, out, err = self.run_loader("--import", source + ",skip=2147483647", "--to", self.insert())
        self.assertEqual((code, err), (0, ""))
        self.assertRegex(out, r"^Imported 0 rows, failed 0 rows, size 0 bytes")
        self.assertEqual(self.rows(), [])

    def test_read_failure_fails_the_import(self):
        code, _, err = self.run_loader("--import", self.work, "--to", self.insert())
        self.assertEqual(code, 1)
        self.assertEqual(err, "Import data failed: Failed to read the input: Is a directory\n")

    def test_parameter_map_longer_than_its_limit_is_an_operation_error(self):
        markers = ",".join("?" * 32001)
        insert = "INSERT INTO %s (id) SELECT 1 FROM %s WHERE 1 IN (%s)" % (self.table, self.table, markers)
        code, _, err = self.run_loader("--to", insert, stdin=b"1\n")
        self.assertEqual(code, 1)
        self.assertEqual(err, "Import data failed: The statement has 32001 parameters but 32000 are mapped "
                              "to file columns\n")

    def test_named_parameters_take_their_columns(self):
        source = self.write("swap.csv", "x,7,y\n")
        insert = 'INSERT INTO %s (id, name, note) VALUES (?.":2", ?.":3", ?.":1")' % self.table
        code, _, err = self.run_loader("--import", source, "--to", insert)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(self.rows(), [(7, "y", "x")])

    def test_short_records_and_columns_past_the_record_bind_null(self):
        source = self.write("short.csv", "1\n2,b\n3,c,d,e\n")
        code, _, err = self.run_loader("--import", source, "--to", self.insert())
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(self.rows(), [(1, None, None), (2, "b", None), (3, "c", "d")])
        self.peer.sql("DELETE FROM %s" % self.table)
        insert = 'INSERT INTO %s VALUES (?, ?.":9", ?.":1")' % self.table
        code, _, err = self.run_loader("--import", source, "--to", insert)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(self.rows(), [(1, None, "1"), (2, None, "2"), (3, None, "3")])

    def test_number_texts_bind_as_numbers_only_when_finite(self):
        # A DOUBLE or REAL parameter takes the text of a finite number as
        # that number; any other text (nan, inf, infinity, out of range) goes
        # to the engine as the text, which the peer keeps as it is.
        self.peer.sql("CREATE TABLE numbers (k INTEGER, d DOUBLE, r REAL)")
        texts = ["nan", "NaN", "-nan", "inf", "-inf", "Infinity", "-INFINITY", "infinity", "nan(1)", "0.5",
                 "-2.25e-3"]
        source = self.write("numbers.csv", "".join("%d,%s,%s\n" % (k, t, t) for k, t in enumerate(texts)))
        code, _, err = self.run_loader("--import", source, "--to", "INSERT INTO numbers VALUES (?, ?, ?)")
        self.assertEqual((code, err), (0, ""))
        finite = {"0.5": 0.5, "-2.25e-3": -2.25e-3}
        # The batch's rows: a count, then that many values.
        values = self.peer.records(dir="request", name="ExecuteBatch")[-1]["values"][3:]
        sent = [[(v["type"] == "Utf8", v["value"]) for v in values[i + 1:i + 1 + values[i]["value"]]]
                for i in range(0, 4 * len(texts), 4)]
        self.assertEqual([row[1:] for row in sent], [[(t not in finite, finite.get(t, t))] * 2 for t in texts])
        expected = [(k, finite.get(t, t), finite.get(t, t)) for k, t in enumerate(texts)]
        self.assertEqual(self.peer.sql("SELECT k, d, r FROM numbers ORDER BY k"), expected)

    def test_empty_lines_of_hand_made_files(self):
        # Files of two and three columns with empty lines at the start, in the
        # middle and at the end, with and without skip, LF and CR LF, imported
        # whole and by their first column alone: an empty line is no record
        # (Python's csv.reader gives it as an empty row, which is dropped).
        # Above some, a one-field title and an empty line: skip counts the
        # lines that hold something, and the first record imported, not the
        # title, decides the file's shape.
        self.peer.sql("CREATE TABLE hand (n INTEGER PRIMARY KEY, mix INTEGER, a VARCHAR(40), b VARCHAR(40), "
                      "c VARCHAR(40))")
        lines = {2: ["id,name", "1,a", "2,b", "3,c"], 3: ["id,name,note", "1,a,x", "2,b,", "3,,z"]}
        places = {"start": (0,), "middle": (2, 3), "end": (4,), "everywhere": (0, 1, 2, 4)}
        heading = ("Sales report", "")
        arguments, expected = [], []
        for columns in (2, 3):
            for place, where in places.items():
                for title, skip in (((), 0), ((), 1), (heading, 1), (heading, 2)):
                    for end in ("\n", "\r\n"):
                        text_lines = list(lines[columns])
                        for at in sorted(where, reverse=True):
                            text_lines[at:at] = ["", ""] if at == len(text_lines) else [""]
                        text = end.join(list(title) + text_lines) + end
                        name = self.write("%d-%s-%d-%d-%d.csv" % (columns, place, len(title), skip, len(end)), text)
                        rows = [r for r in csv.reader(io.StringIO(text, newline="")) if r][skip:]
                        names = ", ".join("abc"[:columns])
                        for first_only, marker in ((False, None), (True, '?.":1"'), (True, "?")):
                            mix = len(expected)
                            if first_only:
                                insert = "INSERT INTO hand (mix, a) VALUES (%d, %s)" % (mix, marker)
                            else:
                                insert = "INSERT INTO hand (mix, %s) VALUES (%d, %s)" % (
                                    names, mix, ", ".join("?" * columns))
                            arguments += ["--import", name + (",skip=%d" % skip if skip else ""), "--to", insert]
                            taken = [row[:1] if first_only else row for row in rows]
                            expected.append(((columns, place, title, skip, end, marker),
                                             [tuple((v or None) for v in row) + (None,) * (3 - len(row))
                                              for row in taken]))
        code, out, err = self.run_loader(*arguments)
        self.assertEqual((code, err), (0, ""))
        for mix, (case, rows) in enumerate(expected):
            with self.subTest(case):
                self.assertEqual(self.peer.sql("SELECT a, b, c FROM hand WHERE mix = ? ORDER BY n", mix), rows)

    def test_empty_lines_of_one_column_files(self):
        # In a file of one column an empty line is the writer's form of a
        # lone NULL, a trailing one too; a file of only empty lines is NULLs
        # for a statement that takes one column and nothing for a wider one.
        # Under a title an empty line is no title line.
        cases = [("\na\n\nb\n\n", "?", [None, "a", None, "b", None]),
                 ("\r\na\r\n\r\n", '?.":1"', [None, "a", None]),
                 ("V\n\na\n", "?", [None, "a"]),
                 ("Title\n\nV\n\na\n\n", "?", [None, "a", None]),
                 ("\n\n", "?", [None, None]),
                 ("\n\n", "?, ?", [])]
        for text, markers, values in cases:
            with self.subTest(text=text, markers=markers):
                self.peer.sql("DELETE FROM %s" % self.table)
                source = self.write("one.csv", text)
                skip = ",skip" if text.startswith("V") else ",skip=2" if text.startswith("T") else ""
                insert = "INSERT INTO %s (%s) VALUES (%s)" % (
                    self.table, "name, note" if "," in markers else "name", markers)
                code, out, err = self.run_loader("--import", source + skip, "--to", insert)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual([row[1] for row in self.rows()], values)

    def test_byte_order_mark_at_the_start_of_a_file(self):
        # A spreadsheet's "CSV UTF-8" starts with a byte order mark. Where the
        # locale's character set is UTF-8 (the C locale reads as UTF-8) it is
        # no text, as Python's 'utf-8-sig' codec reads it: from a file and
        # from standard input, before the first record or before a skipped
        # title line. A mark further on is text; in Latin-1 the three bytes
        # are three characters, as ever.
        if subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1", self.path("en_US.ISO-8859-1")],
                          capture_output=True).returncode > 1:
            self.fail("localedef could not build en_US.ISO-8859-1")
        # glibc keeps a few bytes of a locale loaded from LOCPATH for good.
        suppressions = self.write("lsan.supp", "leak:__argz_add_sep\n")
        latin = {"LOCPATH": self.work, "LSAN_OPTIONS": ":".join(filter(None, [
            os.environ.get("LSAN_OPTIONS"), "suppressions=" + suppressions, "print_suppressions=0"]))}
        self.peer.sql("CREATE TABLE marked (n INTEGER PRIMARY KEY, mix INTEGER, id INTEGER, name VARCHAR(40))")
        records = [["1", "apple"], ["2", "pear, green"], ["3", '"ripe"'], ["4", "\ufeffkept"]]
        source = self.path("marked.csv")
        expected = []
        for locale, codec, environment in (("C.UTF-8", "utf-8-sig", {}), ("C", "utf-8-sig", {}),
                                           ("en_US.ISO-8859-1", "latin-1", latin)):
            for title in ([], [["id", "name"]]):
                text = io.StringIO(newline="")
                csv.writer(text, lineterminator="\r\n").writerows(title + records)
                data = text.getvalue().encode("utf-8-sig")
                with open(source, "wb") as out:
                    out.write(data)
                read = list(csv.reader(io.StringIO(data.decode(codec), newline="")))[len(title):]
                size = sum(len(f.encode(codec.replace("-sig", ""))) for r in read for f in r)
                for stdin in (None, data):
                    mix = len(expected)
                    expected.append(((locale, "skip" if title else "no title", "stdin" if stdin else "file"),
                                     [(int(i), "integer") if i.isdigit() else (i, "text") for i, _ in read],
                                     [name for _, name in read]))
                    code, out, err = self.run_loader(
                        "--import", ",".join(([] if stdin else [source]) + (["skip"] if title else [])),
                        "--to", "INSERT INTO marked (mix, id, name) VALUES (%d, ?, ?)" % mix,
                        stdin=stdin, environment=dict(environment, LC_ALL=locale))
                    self.assertEqual((code, err), (0, ""), expected[-1][0])
                    self.assertRegex(out, r"^Imported 4 rows, failed 0 rows, size %d bytes, time \d+ sec from %s\n$"
                                     % (size, "standard input" if stdin else re.escape(source)))
        for mix, (case, typed, names) in enumerate(expected):
            with self.subTest(case):
                self.assertEqual(self.peer.sql("SELECT id, typeof(id) FROM marked WHERE mix = ? ORDER BY n", mix),
                                 typed)
                self.assertEqual([row[0] for row in
                                  self.peer.sql("SELECT name FROM marked WHERE mix = ? ORDER BY n", mix)], names)

    def test_connection_properties_reach_the_open_request(self):
        code, _, _ = self.run_loader("--export", "SELECT 1", "--to", self.path("one.csv"), "--connection-property",
                                     "TimeZone=UTC", "--connection-property", "timezone=Europe/Paris")
        self.assertEqual(code, 0)
        values = self.peer.requests("OpenDatabase")[-1]
        pairs = values[4:4 + 2 * values[3]]
        properties = dict(zip(pairs[0::2], pairs[1::2]))
        # --schema not given: the schema is the text "user".
        self.assertEqual(properties["schema"], "user")
        self.assertEqual(properties["user"], "scott")
        self.assertEqual({k: v for k, v in properties.items() if k.lower() == "timezone"},
                         {"timezone": "Europe/Paris"})

    def test_missing_file_then_good_export(self):
        code, out, err = self.run_loader("--import", self.path("nope.csv"), "--to", self.insert(),
                                         "--export", "SELECT 1 AS one", "--to", self.path("out.csv"))
        self.assertEqual(code, 1)
        self.assertEqual(err, 'Failed to open file "%s"\n' % self.path("nope.csv"))
        self.assertIn("Exported 1 rows", out)
        with open(self.path("out.csv")) as out_file:
            self.assertEqual(out_file.read(), "1\n")

    # ------------------------------------------------------------ exports

    def test_export_then_import_into_an_empty_table(self):
        records = sample_records(1200)
        self.assertEqual(self.run_loader("--to", self.insert(), stdin=csv_text(records).encode())[0], 0)
        copy = self.table + "_copy"
        self.peer.sql(TABLE % copy)
        exported = self.path("export.csv")
        for options, skip in ((",titles,enclose", ",skip"), (",separator=;,escape", ",separator=;,escape")):
            self.peer.sql("DELETE FROM %s" % copy)
            code, out, err = self.run_loader("--export", "SELECT id, name, note FROM %s ORDER BY id" % self.table,
                                             "--to", exported + options, "--import", exported + skip,
                                             "--to", self.insert(copy))
            self.assertEqual((code, err), (0, ""), options)
            self.assertRegex(out, r"Exported 1200 rows, size \d+ bytes, time \d+sec to " + re.escape(exported))
            self.assertEqual(self.rows(copy), self.rows(), options)
        with open(exported, encoding="utf-8") as text:
            self.assertEqual(sum(1 for _ in csv.reader(io.StringIO(text.read().replace(";", ",")))) > 0, True)

    def test_dates_survive_round_trips_in_zones_changed_since_2022(self):
        # The peer reads local times with the host's zone database, as the
        # loader must: a date read an hour off moves back a day each trip.
        table = self.table + "_dates"
        self.peer.sql("CREATE TABLE %s (id INTEGER PRIMARY KEY, d DATE, ts TIMESTAMP)" % table)
        self.peer.sql("INSERT INTO %s VALUES (1, '2025-07-01', '2025-07-01 12:00:00')" % table)
        exported = self.path("dates.csv")
        for zone in ("America/Nuuk", "Africa/Cairo"):
            for trip in range(10):
                code, out, err = self.run_loader(
                    "--export", "SELECT id, d, ts FROM %s" % table, "--to", exported,
                    environment={"TZ": zone})
                self.assertEqual((code, err), (0, ""), (zone, trip))
                with open(exported, encoding="utf-8") as text:
                    self.assertEqual(text.read(), "1,2025-07-01,2025-07-01 12:00:00\n", (zone, trip))
                self.peer.sql("DELETE FROM %s" % table)
                code, out, err = self.run_loader(
                    "--import", exported, "--to", "INSERT INTO %s VALUES (?, ?, ?)" % table,
                    environment={"TZ": zone})
                self.assertEqual((code, err), (0, ""), (zone, trip))
                self.assertEqual(self.peer.sql("SELECT d, ts FROM %s" % table),
                                 [("2025-07-01", "2025-07-01 12:00:00")], (zone, trip))

    def test_export_batches_and_titles(self):
        self.run_loader("--to", self.insert(), stdin=csv_text(sample_records(2500)).encode())
        target = self.path("rows.csv")
        code, out, _ = self.run_loader("--export", "SELECT id, name FROM %s ORDER BY id" % self.table,
                                       "--to", target + ",titles", "--batch-count", "1000", "--verbose")
        self.assertEqual(code, 0)
        self.assertEqual(re.findall(r"^Batch# (\d+): exported (\d+) rows \d+ bytes, total (\d+) rows", out, re.M),
                         [("0001", "1000", "1000"), ("0002", "1000", "2000")])
        self.assertIn("Exported 2500 rows", out)
        with open(target) as data:
            rows = list(csv.reader(data))
        self.assertEqual(rows[0], ["id", "name"])
        self.assertEqual(rows[1:], [[str(i), "name%d" % i] for i in range(2500)])

    def test_export_to_standard_output(self):
        self.run_loader("--to", self.insert(), stdin=b"1,a,\n2,,\"\"\n")
        query = "SELECT id, name, note FROM %s ORDER BY id" % self.table
        code, out, err = self.run_loader("--export", query)
        self.assertEqual((code, out, err), (0, '1,a,\n2,,""\n', ""))
        log = self.path("run.log")
        code, out, _ = self.run_loader("--export", query, "--log", log)
        self.assertEqual((code, out), (0, '1,a,\n2,,""\n'))
        with open(log) as text:
            self.assertRegex(text.read(), r"^Exported 2 rows, size 3 bytes, time \d+sec to standard output\n$")

    def test_export_writes_doubles_in_their_shortest_text(self):
        # Python's repr is the shortest text that reads back to the double.
        self.peer.sql("CREATE TABLE d (k INTEGER, v DOUBLE)")
        values = [0.14285714285714285, 0.1, 1 / 3, 5e-324, 1.7976931348623157e308, -2.5, None]
        self.peer.sql("INSERT INTO d VALUES " + ", ".join(["(?, ?)"] * len(values)),
                      *[x for k, v in enumerate(values) for x in (k, v)])
        code, out, err = self.run_loader("--export", "SELECT k, v FROM d ORDER BY k")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, "".join("%d,%s\n" % (k, "" if v is None else repr(v)) for k, v in enumerate(values)))

    def test_export_keeps_every_byte_of_a_value_holding_a_nul(self):
        self.peer.sql("INSERT INTO %s VALUES (1, ?, 'x')" % self.table, "abc\0defgh")
        target = self.path("nul.csv")
        code, _, err = self.run_loader("--export", "SELECT id, name, note FROM %s" % self.table, "--to", target)
        self.assertEqual((code, err), (0, ""))
        with open(target, "rb") as data:
            self.assertEqual(data.read(), b'1,"abc\x00defgh",x\n')

    def test_closed_standard_streams_stay_out_of_the_session(self):
        self.run_loader("--to", self.insert(), stdin=b"1,a,\n2,b,\n")
        query = "SELECT id, name FROM %s ORDER BY id" % self.table
        command = [KELLOADER, self.peer.database, "--user", "scott", "--password", "tiger"]
        # The rows are written to nowhere, not into the session; a closed
        # standard input reads as empty instead of reading the socket.
        for closing, arguments in ((">&-", ["--export", query]),
                                   ("<&-", ["--to", self.insert()])):
            with self.subTest(closing):
                run = subprocess.run(["sh", "-c", 'exec "$@" ' + closing, "sh"] + command + arguments,
                                     capture_output=True, timeout=60, cwd=self.work, env=ENVIRONMENT)
                self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.rows(), [(1, "a", None), (2, "b", None)])

    def test_export_to_a_full_disk_fails(self):
        self.run_loader("--to", self.insert(), stdin=csv_text(sample_records(10)).encode())
        code, out, err = self.run_loader("--export", "SELECT id FROM %s" % self.table, "--to", "/dev/full")
        self.assertEqual(code, 1)
        self.assertEqual(err, "Export data failed: Failed to write the output: No space left on device\n")
        self.assertNotIn("Exported", out)

    # ------------------------------------------------------------ configuration

    def test_configuration_errors_exit_255(self):
        cases = [
            ((), "Configuration error: No import/export operations specified\n"),
            (("--import", "a=b"), 'Configuration error: --import list item "a=b" names a file and takes no value\n'),
            (("--export", "SELECT 1", "--batch-size", "abc"),
             'Configuration error: invalid size "abc" for --batch-size: invalid string to integer conversion '
             "of 'a'\n"),
            (("--colour",), 'Configuration error: don\'t recognize switch "--colour"\n\n'),
            (("--import", "f.csv,skip=-1", "--to", "INSERT INTO t VALUES (?)"),
             'Configuration error: invalid skip count "-1" for --import: not a number from 0 to 2147483647\n'),
            (("--to", "INSERT INTO t VALUES ((",), None),
        ]
        for arguments, message in cases:
            code, out, err = self.run_loader(*arguments)
            self.assertEqual(code, 255, arguments)
            self.assertEqual(out, "")
            if message:
                self.assertEqual(err, message)
            else:
                self.assertTrue(err.startswith("Configuration error: syntax error on line 1\n"), err)

    def test_connection_errors_exit_255(self):
        code, _, err = self.run_loader("--export", "SELECT 1", "--user", "scott", login=False)
        self.assertEqual((code, err), (255, "Connection failed: No database password specified\n"))
        code, _, err = self.run_loader("--export", "SELECT 1", "--user", "scott", "--password", "wrong", login=False)
        self.assertEqual(code, 255)
        self.assertTrue(err.startswith("Connection failed: "), err)

    def test_help_and_version(self):
        code, out, _ = self.run_loader("--version")
        self.assertEqual((code, out), (0, "Kelvo Loader build 4.0-1-b947d0fa06\n"))
        code, out, _ = self.run_loader("--help")
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith("Options are:\n  <arg>"), out)


# Values no export may lose or change: NULL beside the empty text and blanks,
# every separator, quotes, line ends, backslashes and escape look-alikes,
# text above ASCII, and one long enough to cross the reader's pieces.
HOSTILE = [None, "", " ", "  two blanks  ", "\t", ",", ";", "|", "a,b;c\td|e f", '"', '""', 'say "hi"',
           "\n", "a\nb", "\r\n", "a\rb", "\\", "a\\nb", "ends\\", "\\N", "NULL", "#",
           "caf\u00e9 \u20ac", "\u65e5\u672c\u8a9e", "\U0001f642", "x" * 1500 + '"\n' + "y" * 1500]
# The one-column table starts and ends with NULL rows, two of them at the end;
# in the two-column table every value stands on either side of NULL, the
# empty text, a blank, a quote and a backslash.
ONE_COLUMN = HOSTILE + [None, None]
NEIGHBOURS = (None, "", " ", '"', "\\")
TWO_COLUMNS = [pair for a in HOSTILE for b in NEIGHBOURS for pair in ((a, b), (b, a))]

def double_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def float_of(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


# DOUBLE and REAL values: random bit patterns (no infinities or NaNs) and
# the edges, subnormals, largest and smallest, 0.1 and 1/3 among them; the
# REAL column holds single-precision values.
_random = random.Random(754)
DOUBLES = [0.1, 1 / 3, 0.14285714285714285, 5e-324, double_of(0x000FFFFFFFFFFFFF), double_of(0x0010000000000000),
           sys.float_info.max, -sys.float_info.max, -5e-324, 1e16, 1e22, 123456789012345680.0, 2.0 ** 53 + 2, 1.0,
           0.0, -1.5, 9007199254740993.0, 1e-05, 0.0001] + \
          [double_of(b) for b in (_random.getrandbits(64) for _ in range(400)) if (b >> 52) & 0x7FF != 0x7FF] + \
          [_random.uniform(-1e6, 1e6) for _ in range(100)]
FLOATS = [float_of(b) for b in (0x3DCCCCCD, 0x3EAAAAAB, 1, 0x007FFFFF, 0x00800000, 0x7F7FFFFF, 0xFF7FFFFF)] + \
         [float_of(b) for b in (_random.getrandbits(32) for _ in range(600)) if (b >> 23) & 0xFF != 0xFF]
NUMBERS = [(d, FLOATS[i % len(FLOATS)]) for i, d in enumerate(DOUBLES)] + [(None, 0.5), (2.5, None), (None, None)]


def bits(value):
    return None if value is None else struct.pack("<d", value)


# (export list, import list): every separator, escape, enclose, titles and
# trim mix; the import reads what its export wrote.
SEPARATORS = ((",", ""), (";", ",separator=;"), ("\t", ",separator=tab"), (" ", ",separator= "))
MIXES = [(separator + (",escape" if escape else "") + (",enclose" if enclose else "") + (",titles" if titles else ""),
          separator + (",escape" if escape else "") + (",skip" if titles else "") + trim)
         for _, separator in SEPARATORS for escape in (False, True) for enclose in (False, True)
         for titles in (False, True) for trim in ("", ",trim=lead", ",trim=trail", ",trim")]


class RoundTripTest(unittest.TestCase):
    """Every export imports back to the same rows, for both table shapes and
    every option mix, through the program as a user runs it."""

    def test_every_export_imports_back_to_the_same_rows(self):
        peer = Peer()
        work = tempfile.mkdtemp(prefix="kelloader-files-")
        try:
            peer.sql("CREATE TABLE one (k INTEGER, v VARCHAR(4000))")
            peer.sql("CREATE TABLE two (k INTEGER, a VARCHAR(4000), b VARCHAR(4000))")
            peer.sql("INSERT INTO one VALUES " + ", ".join(["(?, ?)"] * len(ONE_COLUMN)),
                     *[value for k, v in enumerate(ONE_COLUMN) for value in (k, v)])
            peer.sql("INSERT INTO two VALUES " + ", ".join(["(?, ?, ?)"] * len(TWO_COLUMNS)),
                     *[value for k, row in enumerate(TWO_COLUMNS) for value in (k,) + row])
            # The copies have a key the engine assigns in insertion order, and
            # the mix each row came through.
            peer.sql("CREATE TABLE one_copy (n INTEGER PRIMARY KEY, mix INTEGER, v VARCHAR(4000))")
            peer.sql("CREATE TABLE two_copy (n INTEGER PRIMARY KEY, mix INTEGER, a VARCHAR(4000), b VARCHAR(4000))")
            peer.sql("CREATE TABLE num (k INTEGER, d DOUBLE, r REAL)")
            peer.sql("CREATE TABLE num_copy (n INTEGER PRIMARY KEY, mix INTEGER, d DOUBLE, r REAL)")
            for start in range(0, len(NUMBERS), 200):
                part = NUMBERS[start:start + 200]
                peer.sql("INSERT INTO num VALUES " + ", ".join(["(?, ?, ?)"] * len(part)),
                         *[value for k, row in enumerate(part, start) for value in (k,) + row])
            originals = peer.sql("SELECT d, r FROM num ORDER BY k")
            arguments = ["--user", "scott", "--password", "tiger"]
            for mix, (export_list, import_list) in enumerate(MIXES):
                for shape, columns in (("one", "v"), ("two", "a, b"), ("num", "d, r")):
                    data = os.path.join(work, "%s%d.csv" % (shape, mix))
                    markers = ", ".join("?" for _ in columns.split(", "))
                    arguments += ["--export", "SELECT %s FROM %s ORDER BY k" % (columns, shape),
                                  "--to", data + export_list, "--import", data + import_list,
                                  "--to", "INSERT INTO %s_copy (mix, %s) VALUES (%d, %s)" % (shape, columns, mix, markers)]
            run = subprocess.run([KELLOADER, peer.database] + arguments, capture_output=True, timeout=600,
                                 env=ENVIRONMENT)
            copies = {shape: peer.sql("SELECT * FROM %s_copy ORDER BY n" % shape) for shape in ("one", "two", "num")}
        finally:
            peer.stop()
            shutil.rmtree(work, ignore_errors=True)
        self.assertEqual((run.returncode, run.stderr.decode()), (0, ""))
        counts = re.findall(r"^(Exported|Imported) (\d+) rows(?:, failed (\d+) rows)?", run.stdout.decode(), re.M)
        self.assertEqual(counts, [(verb, str(len(rows)), failed) for _ in MIXES
                                  for rows in (ONE_COLUMN, TWO_COLUMNS, NUMBERS)
                                  for verb, failed in (("Exported", ""), ("Imported", "0"))])
        # The peer keeps what it was given, bit for bit.
        self.assertEqual([tuple(map(bits, row)) for row in originals],
                         [tuple(map(bits, row)) for row in NUMBERS])
        for mix, options in enumerate(MIXES):
            with self.subTest(export_and_import=options):
                self.assertEqual([row[2] for row in copies["one"] if row[1] == mix], ONE_COLUMN)
                self.assertEqual([tuple(row[2:]) for row in copies["two"] if row[1] == mix], TWO_COLUMNS)
                numbers = [tuple(map(bits, row[2:])) for row in copies["num"] if row[1] == mix]
                self.assertEqual(numbers, [tuple(map(bits, row)) for row in NUMBERS])


# (locale, localedef source and character map, Python's codec): UTF-8, a
# single-byte code page, and the code pages where the second byte of a
# character can be an ASCII byte ('|' in ポ and in GBK's 億, '\\' in 表, 許,
# 功, 蓋 and GBK's 乗) or cannot (EUC-JP).
LOCALES = [("C.UTF-8", None, "utf-8"), ("en_US.ISO-8859-1", ("en_US", "ISO-8859-1"), "latin-1"),
           ("ja_JP.SJIS", ("ja_JP", "SHIFT_JIS"), "shift_jis"), ("zh_CN.GBK", ("zh_CN", "GBK"), "gbk"),
           ("zh_TW.BIG5", ("zh_TW", "BIG5"), "big5"), ("ja_JP.EUC-JP", ("ja_JP", "EUC-JP"), "euc_jp")]
WIDE = ["\u30dd\u30a4\u30f3\u30c8", "\u8868\u793a", "\u8a31\u529f\u84cb", "\u5011", "\u30bd|\u80fd\\",
        '"\u30dd"', "\u5104\u4e57", "\u5104|\u4e57\\", "\u8868\\t", " \u8868 ", "a|b\\c", "x,y;z\t", "caf\u00e9", "plain"]
CODE_PAGE_SEPARATORS = ((",", ""), (";", ",separator=;"), ("\t", ",separator=tab"), (" ", ",separator= "),
                        ("|", ",separator=|"), ("\\", ",separator=\\"))


class CodePageTest(unittest.TestCase):
    """Files in the locale's code page, split on its characters: files
    Python's csv module writes import, and exports read back in Python and
    import back the same, under every separator."""

    def test_files_in_every_code_page(self):
        work = tempfile.mkdtemp(prefix="kelloader-locales-")
        peer = Peer()
        try:
            folder = os.path.join(work, "locales")
            os.makedirs(folder)
            for name, source, codec in LOCALES:
                if source and subprocess.run(["localedef", "-i", source[0], "-f", source[1],
                                              os.path.join(folder, name)], capture_output=True).returncode > 1:
                    self.fail("localedef could not build %s" % name)
                with self.subTest(locale=name):
                    self.check_locale(peer, work, folder, name, codec, source[1] if source else "UTF-8")
        finally:
            peer.stop()
            shutil.rmtree(work, ignore_errors=True)

    def check_locale(self, peer, work, folder, name, codec, charmap):
        def fits(value):
            # Both Python's codec and the C library's converter have it
            # (Python's Big5 has kana that the others lack).
            try:
                encoded = value.encode(codec)
            except UnicodeError:
                return False
            converted = subprocess.run(["iconv", "-f", "UTF-8", "-t", charmap], input=value.encode(),
                                       capture_output=True)
            return converted.returncode == 0 and converted.stdout == encoded
        values = [v for v in WIDE if fits(v)]
        rows = [pair for v in values for n in (None, "", "x|", "\\") for pair in ((v, n), (n, v))]
        table = "w_" + re.sub(r"\W", "_", name)
        peer.sql("CREATE TABLE %s (k INTEGER, a VARCHAR(100), b VARCHAR(100))" % table)
        peer.sql("CREATE TABLE %s_copy (n INTEGER PRIMARY KEY, mix INTEGER, a VARCHAR(100), b VARCHAR(100))"
                 % table)
        peer.sql("INSERT INTO %s VALUES " % table + ", ".join(["(?, ?, ?)"] * len(rows)),
                 *[value for k, row in enumerate(rows) for value in (k,) + row])
        arguments, mixes = ["--user", "scott", "--password", "tiger"], []
        for separator, option in CODE_PAGE_SEPARATORS:
            # Python's csv writes a file in the code page; nulls and empty
            # texts are both empty there.
            written = os.path.join(work, "%s-python-%d.csv" % (name, ord(separator)))
            with open(written, "w", encoding=codec, newline="") as out:
                csv.writer(out, delimiter=separator, lineterminator="\n").writerows(rows)
            mixes.append(("python", separator, [tuple(v or None for v in row) for row in rows]))
            arguments += ["--import", written + option, "--to",
                          "INSERT INTO %s_copy (mix, a, b) VALUES (%d, ?, ?)" % (table, len(mixes) - 1)]
            for escape in ("", ",escape"):
                if separator == "\\" and escape:
                    continue
                exported = os.path.join(work, "%s-%d%s.csv" % (name, ord(separator), escape))
                mixes.append((exported, separator + escape, rows))
                arguments += ["--export", "SELECT a, b FROM %s ORDER BY k" % table, "--to", exported + option + escape,
                              "--import", exported + option + escape, "--to",
                              "INSERT INTO %s_copy (mix, a, b) VALUES (%d, ?, ?)" % (table, len(mixes) - 1)]
        # glibc keeps a few bytes of a locale loaded from LOCPATH for good.
        suppressions = os.path.join(work, "lsan.supp")
        with open(suppressions, "w") as f:
            f.write("leak:__argz_add_sep\n")
        environment = dict(os.environ, LC_ALL=name, LOCPATH=folder,
                           LSAN_OPTIONS=":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                               "suppressions=" + suppressions,
                                                               "print_suppressions=0"])))
        run = subprocess.run([KELLOADER, peer.database] + arguments, capture_output=True, timeout=300,
                             env=environment)
        self.assertEqual((run.returncode, run.stderr.decode(codec, "replace")), (0, ""))
        copies = peer.sql("SELECT mix, a, b FROM %s_copy ORDER BY n" % table)
        for mix, (origin, separator, expected) in enumerate(mixes):
            with self.subTest(origin=origin, separator=separator):
                self.assertEqual([tuple(row[1:]) for row in copies if row[0] == mix], expected)
                if origin != "python" and not separator.endswith("escape"):
                    with open(origin, encoding=codec, newline="") as data:
                        read = list(csv.reader(data, delimiter=separator))
                    self.assertEqual(read, [[v or "" for v in row] for row in rows])


def icu_bytes(text, codeset):
    """The text in the code page as ICU's converter writes it (the converter
    the loader's text goes through)."""
    return subprocess.run(["uconv", "-f", "UTF-8", "-t", codeset], input=text.encode(), capture_output=True,
                          check=True).stdout


class ConverterCodePageTest(unittest.TestCase):
    """ja_JP.SJIS as the text's converter reads it, lead bytes 0xED-0xFC
    included (纊 FA 5C, 僴 FA 7C): files Python's csv writes import under
    every separator, an export with escape reads in Python's csv and imports
    back, and a file whose second bytes 0x5C were doubled by an earlier
    writer with escape fails naming the record."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kelloader-sjis-")
        self.peer = Peer()
        folder = os.path.join(self.work, "locales")
        os.makedirs(folder)
        if subprocess.run(["localedef", "-i", "ja_JP", "-f", "SHIFT_JIS", os.path.join(folder, "ja_JP.SJIS")],
                          capture_output=True).returncode > 1:
            self.fail("localedef could not build ja_JP.SJIS")
        suppressions = os.path.join(self.work, "lsan.supp")
        with open(suppressions, "w") as f:
            f.write("leak:__argz_add_sep\n")
        self.environment = dict(os.environ, LC_ALL="ja_JP.SJIS", LOCPATH=folder,
                                LSAN_OPTIONS=":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                                    "suppressions=" + suppressions,
                                                                    "print_suppressions=0"])))

    def tearDown(self):
        self.peer.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def run_loader(self, *arguments):
        run = subprocess.run([KELLOADER, self.peer.database, "--user", "scott", "--password", "tiger"]
                             + list(arguments), capture_output=True, timeout=300, env=self.environment)
        return run.returncode, run.stdout.decode("cp932", "replace"), run.stderr.decode("cp932", "replace")

    def test_characters_the_c_library_does_not_know(self):
        # 纊 is FA 5C, 僴 FA 7C, 表 95 5C.
        values = ["\u7e8a", "\u50f4", "\u7e8a|\u50f4\\", "x\u7e8a,\u50f4;", '\u7e8a"\u8868"', "\u8868\u793a", "a\\b",
                  "\u50f4\\\u7e8a", "\u7e8a\\x"]
        rows = [pair for v in values for n in (None, "x|", "\\") for pair in ((v, n), (n, v))]
        self.peer.sql("CREATE TABLE w (k INTEGER, a VARCHAR(100), b VARCHAR(100))")
        self.peer.sql("CREATE TABLE w_copy (n INTEGER PRIMARY KEY, mix INTEGER, a VARCHAR(100), b VARCHAR(100))")
        self.peer.sql("INSERT INTO w VALUES " + ", ".join(["(?, ?, ?)"] * len(rows)),
                      *[value for k, row in enumerate(rows) for value in (k,) + row])
        arguments, mixes = [], []
        for separator, option in ((",", ""), ("|", ",separator=|"), ("\\", ",separator=\\"), ("\t", ",separator=tab")):
            text = io.StringIO(newline="")
            csv.writer(text, delimiter=separator, lineterminator="\n").writerows(rows)
            written = os.path.join(self.work, "python-%d.csv" % ord(separator))
            with open(written, "wb") as out:
                out.write(icu_bytes(text.getvalue(), "SHIFT_JIS"))
            mixes.append((written, [tuple(v or None for v in row) for row in rows]))
            arguments += ["--import", written + option, "--to",
                          "INSERT INTO w_copy (mix, a, b) VALUES (%d, ?, ?)" % (len(mixes) - 1)]
            if separator == "\\":
                continue
            exported = os.path.join(self.work, "escape-%d.csv" % ord(separator))
            mixes.append((exported, rows))
            arguments += ["--export", "SELECT a, b FROM w ORDER BY k", "--to", exported + option + ",escape",
                          "--import", exported + option + ",escape", "--to",
                          "INSERT INTO w_copy (mix, a, b) VALUES (%d, ?, ?)" % (len(mixes) - 1)]
        code, _, err = self.run_loader(*arguments)
        self.assertEqual((code, err), (0, ""))
        copies = self.peer.sql("SELECT mix, a, b FROM w_copy ORDER BY n")
        for mix, (origin, expected) in enumerate(mixes):
            with self.subTest(origin=os.path.basename(origin)):
                self.assertEqual([tuple(row[1:]) for row in copies if row[0] == mix], expected)
                if "escape" in origin:
                    # Another reader of the code page sees every backslash
                    # of the file as an escape: none follows FA 5C. (A
                    # backslash right after such a character is escaped
                    # outside the quotes, which that reader takes apart.)
                    with open(origin, "rb") as data:
                        exported = data.read()
                    self.assertNotIn(b"\xfa\x5c\x5c", exported)
                    separator = chr(int(origin.rsplit("-", 1)[1].split(".")[0]))
                    read = list(csv.reader(io.StringIO(exported.decode("cp932"), newline=""), delimiter=separator,
                                           escapechar="\\"))
                    self.assertEqual([row for row in read if "\u7e8a\\" not in "".join(row)],
                                     [[v or "" for v in row] for row in rows if "\u7e8a\\" not in "".join(v or "" for v in row)])

    def test_second_bytes_doubled_by_earlier_writers_fail_naming_the_record(self):
        # Written with escape by earlier versions: every byte 0x5C doubled,
        # the second byte of 表 (95 5C) too; and 纊 (FA 5C) before an escaped
        # tab. Either reads as the character and an escape.
        self.peer.sql("CREATE TABLE w (k INTEGER, a VARCHAR(100))")
        for name, text in (("hyo", b'1,plain\n2,"\x95\x5c\x5cx"\n3,after\n'),
                           ("kou", b'1,plain\n2,"\xfa\x5c\x5ct"\n3,after\n')):
            with self.subTest(name):
                source = os.path.join(self.work, name + ".csv")
                with open(source, "wb") as out:
                    out.write(text)
                code, _, err = self.run_loader("--import", source + ",escape", "--to", "INSERT INTO w VALUES (?, ?)")
                self.assertEqual(code, 1)
                self.assertEqual(err, "Import data failed: Backslash after a character ending in byte 0x5C in "
                                      "record 2 on line 2: an escape or that byte doubled, as files written with "
                                      "escape by older versions have it\n")
                self.assertEqual(self.peer.sql("SELECT k, a FROM w"), [])


class BrokenReplyTest(unittest.TestCase):
    """A reply cut short fails its operation as an SQL error; the run goes on."""

    def test_cut_prepare_reply_fails_the_import_and_the_export_runs(self):
        # The reply to the import's prepare (the first request after login
        # that is answered) lacks its last byte.
        peer = Peer("--fault", "truncated:2")
        work = tempfile.mkdtemp(prefix="kelloader-files-")
        try:
            peer.sql(TABLE % "t")
            source = os.path.join(work, "in.csv")
            with open(source, "w") as out:
                out.write("1,a,b\n")
            run = subprocess.run([KELLOADER, peer.database, "--user", "scott", "--password", "tiger",
                                  "--import", source, "--to", "INSERT INTO t VALUES (?, ?, ?)",
                                  "--export", "SELECT 1 AS one FROM dual"], capture_output=True, timeout=120,
                                 env=ENVIRONMENT)
            rows = peer.sql("SELECT id FROM t")
        finally:
            peer.stop()
            shutil.rmtree(work, ignore_errors=True)
        self.assertEqual(run.returncode, 1)
        self.assertRegex(run.stderr.decode(), r"^Import data failed: Buffer overrun: .+\n$")
        self.assertEqual(run.stdout.decode(), "1\n")
        self.assertEqual(rows, [])


class KilledConnectionTest(unittest.TestCase):
    """The engine drops the connection during the third batch."""

    def import_with_drop(self, *options):
        records = sample_records(2500)
        work = tempfile.mkdtemp(prefix="kelloader-files-")
        source = os.path.join(work, "big.csv")
        with open(source, "w", encoding="utf-8", newline="") as out:
            out.write(csv_text(records))
        arguments = ["--user", "scott", "--password", "tiger", "--import", source, "--to",
                     "INSERT INTO t VALUES (?, ?, ?)", "--batch-count", "1000"] + list(options)
        # Where the third batch goes: counted on a run without the fault.
        probe = Peer()
        try:
            probe.sql(TABLE % "t")
            subprocess.run([KELLOADER, probe.database] + arguments, capture_output=True, timeout=120, check=True,
                           env=ENVIRONMENT)
            requests = probe.requests()
        finally:
            probe.stop()
        after_login = requests[requests.index("Authenticate") + 1:]
        third_batch = [i for i, name in enumerate(after_login, 1) if name == "ExecuteBatch"][2]

        peer = Peer("--fault", "drop:%d" % third_batch)
        try:
            peer.sql(TABLE % "t")
            run = subprocess.run([KELLOADER, peer.database] + arguments, capture_output=True, timeout=120,
                                 env=ENVIRONMENT)
            rows = peer.sql("SELECT id, name, note FROM t ORDER BY id")
        finally:
            peer.stop()
            shutil.rmtree(work, ignore_errors=True)
        return run.returncode, run.stdout.decode(), run.stderr.decode(), rows, records

    def test_committed_batches_survive(self):
        code, out, err, rows, records = self.import_with_drop()
        self.assertEqual(code, 1)
        # The rollback cannot reach the engine either: the run stops there.
        self.assertRegex(err, r"^Import data failed: .+\nCritical error: .+\n$")
        self.assertNotIn("Imported", out)
        self.assertEqual(rows, as_rows(records[:2000]))

    def test_without_batch_commits_nothing_is_kept(self):
        code, _, err, rows, _ = self.import_with_drop("--no-batch-commit")
        self.assertEqual(code, 1)
        self.assertRegex(err, r"^Import data failed: ")
        self.assertEqual(rows, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
