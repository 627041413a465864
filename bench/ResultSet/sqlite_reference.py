"""The database side of the fetch benchmark, in Python's sqlite3 alone.

prepare PATH ROWS       creates table fetch_rows with ROWS rows in PATH
copy ROWS               writes the same rows as PostgreSQL COPY text
read PATH SQL REPEATS   reads every column of every row of SQL, REPEATS
                        times, and prints one JSON line: rows, columns and
                        the wall and CPU seconds of the reading
"""

import datetime
import json
import sqlite3
import sys
import time

TABLE = ("create table fetch_rows (id integer, qty bigint, name varchar(32), "
         "amount decimal(12,2), ratio double, day date)")
EPOCH = datetime.date(1970, 1, 1)


def values(rows):
    """The rows of fetch_rows; days jump 37 at a time over 1970-2079, so a
    zone with daylight time changes offset every few rows."""
    for i in range(1, rows + 1):
        day = EPOCH + datetime.timedelta(days=(i * 37) % 40000)
        yield (i, i * 1000003, "name-%08d" % i, round((i % 100000) / 100.0 + 0.25, 2), i / 7.0,
               day.isoformat())


def prepare(path, rows):
    db = sqlite3.connect(path)
    db.execute("drop table if exists fetch_rows")
    db.execute(TABLE)
    db.executemany("insert into fetch_rows values (?, ?, ?, ?, ?, ?)", values(rows))
    db.commit()
    db.close()


def copy(rows):
    out = sys.stdout
    for row in values(rows):
        out.write("%d\t%d\t%s\t%.2f\t%r\t%s\n" % row)


def read(path, sql, repeats):
    db = sqlite3.connect(path)
    rows = columns = 0
    wall = time.perf_counter()
    cpu = time.process_time()
    for _ in range(repeats):
        for row in db.execute(sql):
            rows += 1
            for value in row:
                columns += value is not None
    cpu = time.process_time() - cpu
    wall = time.perf_counter() - wall
    db.close()
    print(json.dumps({"rows": rows, "columns": columns, "wall": wall, "cpu": cpu}))


def main(argv):
    if len(argv) == 4 and argv[1] == "prepare":
        prepare(argv[2], int(argv[3]))
    elif len(argv) == 3 and argv[1] == "copy":
        copy(int(argv[2]))
    elif len(argv) == 5 and argv[1] == "read":
        read(argv[2], argv[3], int(argv[4]))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
