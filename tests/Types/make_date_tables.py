#!/usr/bin/env python3
"""Reference tables of the date tests, computed with Python's datetime and
zoneinfo (proleptic Gregorian calendar, the system's zone data).

Usage: make_date_tables.py <output directory>

days.txt    year month day days-since-1970 for every day of 1900-2100
zones.txt   I zone epoch year month day hour minute second dst weekday
            W zone year month day hour minute second epoch|SKIP
            (instants and local wall times around every offset change of
            2016-2022, and a year of samples where the offset never changes)
julian.txt  year month day epoch: Julian calendar days (before 1582-10-15) at
            UTC midnight, through their Gregorian day numbers
parse.txt   kind<TAB>text<TAB>ok<TAB>value<TAB>scale, or
            kind<TAB>text<TAB>error<TAB>message, in a New York session
wire.txt    zone year month day local-midnight-epoch utc-midnight-epoch
"""
import datetime as dt
import os
import sys
from zoneinfo import ZoneInfo

UTC = dt.timezone.utc
EPOCH = dt.datetime(1970, 1, 1, tzinfo=UTC)
ZONES = ["America/New_York", "Europe/London", "Australia/Lord_Howe", "Asia/Kolkata"]


def epoch_of(local):
    return int((local - EPOCH).total_seconds())


def icu_weekday(day):
    return day.isoweekday() % 7 + 1


def wall_exists(naive, zone):
    aware = naive.replace(tzinfo=zone)
    back = aware.astimezone(UTC).astimezone(zone).replace(tzinfo=None)
    return back == naive


def later_instant(naive, zone):
    # A repeated wall time is read as its later occurrence.
    return epoch_of(naive.replace(tzinfo=zone, fold=1))


def days_table(out):
    day = dt.date(1900, 1, 1)
    origin = dt.date(1970, 1, 1)
    while day.year <= 2100:
        out.write(f"{day.year} {day.month} {day.day} {(day - origin).days}\n")
        day += dt.timedelta(days=1)


def transitions(zone):
    found = []
    t = dt.datetime(2016, 1, 1, tzinfo=UTC)
    end = dt.datetime(2023, 1, 1, tzinfo=UTC)
    previous = t.astimezone(zone).utcoffset()
    while t < end:
        nxt = t + dt.timedelta(hours=1)
        offset = nxt.astimezone(zone).utcoffset()
        if offset != previous:
            m = t
            while m.astimezone(zone).utcoffset() == previous:
                m += dt.timedelta(minutes=15)
            found.append((m, previous, offset))
            previous = offset
        t = nxt
    return found


def write_instant(out, name, zone, instant):
    local = instant.astimezone(zone)
    dst = 1 if local.dst() else 0
    out.write(f"I {name} {epoch_of(instant)} {local.year} {local.month} {local.day} "
              f"{local.hour} {local.minute} {local.second} {dst} {icu_weekday(local)}\n")


def write_wall(out, name, zone, naive):
    if wall_exists(naive, zone):
        value = later_instant(naive, zone)
    else:
        value = "SKIP"
    out.write(f"W {name} {naive.year} {naive.month} {naive.day} {naive.hour} "
              f"{naive.minute} {naive.second} {value}\n")


def zones_table(out):
    for name in ZONES:
        zone = ZoneInfo(name)
        changes = transitions(zone)
        for instant, before, _ in changes:
            for k in range(-8, 9):
                write_instant(out, name, zone, instant + dt.timedelta(minutes=15 * k))
            wall = (instant + before).replace(tzinfo=None)
            for k in range(-8, 13):
                write_wall(out, name, zone, wall + dt.timedelta(minutes=15 * k))
        if not changes:
            start = dt.datetime(2021, 1, 1, 5, 17, 0, tzinfo=UTC)
            for k in range(0, 24):
                instant = start + dt.timedelta(days=15 * k, minutes=37 * k)
                write_instant(out, name, zone, instant)
                write_wall(out, name, zone, instant.astimezone(zone).replace(tzinfo=None))


def julian_day_number(year, month, day):
    a = (14 - month) // 12
    y = year + 4800 - a
    m = month + 12 * a - 3
    return day + (153 * m + 2) // 5 + 365 * y + y // 4 - 32083


def julian_table(out):
    unix_jdn = 2440588
    for year, month, day in [(1, 1, 1), (1, 1, 2), (4, 2, 29), (100, 2, 29), (500, 7, 15),
                             (1000, 1, 1), (1500, 2, 29), (1582, 10, 4)]:
        epoch = (julian_day_number(year, month, day) - unix_jdn) * 86400
        out.write(f"{year} {month} {day} {epoch}\n")
    for day in (15, 16):
        epoch = epoch_of(dt.datetime(1582, 10, day, tzinfo=UTC))
        out.write(f"1582 10 {day} {epoch}\n")


NEW_YORK = ZoneInfo("America/New_York")

# kind, text, expected: (local wall time, fraction, scale) or an error text.
DATE, TIME, STAMP = "date", "time", "timestamp"
PARSE_CASES = [
    (DATE, "2021-03-04", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "2021/3/4", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "20210304", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "03/04/2021", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "04.03.2021", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "2021.03.04", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "March 4, 2021", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "4 March 2021", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "Mar. 4 2021", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "Thursday, March 4, 2021", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "4 mar 2021", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "Ju 4 2021", (dt.datetime(2021, 6, 4), 0, 0)),
    (DATE, "(2021-03-04)", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "3/4/21", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "3/4/70", (dt.datetime(2070, 3, 4), 0, 0)),
    (DATE, "3/4/71", (dt.datetime(1971, 3, 4), 0, 0)),
    (DATE, "2021-03-04 12:00 EST", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "2021-03-04 10:30:45.25", (dt.datetime(2021, 3, 4), 0, 0)),
    (DATE, "2021-03-14", (dt.datetime(2021, 3, 14), 0, 0)),
    (DATE, "2021-03-04 12:00 XYZ", "error converting 2021-03-04 12:00 XYZ to Date/Time"),
    (DATE, "2021-03-04T12:00", "error converting 2021-03-04T12:00 to Date/Time"),
    (DATE, "2021-03-04\t10:30", "error converting 2021-03-04\t10:30 to Date/Time"),
    (DATE, "2021", "error converting to date from 2021"),
    (DATE, "21-03-04", "Invalid time 2004/21/03 00:00:00"),
    (DATE, "2021-02-30", "Invalid time 2021/02/30 00:00:00"),
    (DATE, "2021-03-04-05", "error converting time from 2021-03-04-05"),
    (DATE, "2021-03-" + "9" * 19, "error converting 2021-03-" + "9" * 19 + " to Date/Time"),
    (DATE, "2021-03-" + "1" * 130, "error converting 2021-03-" + "1" * 130 + " to Date/Time"),
    (DATE, "3/4/99999999999", "error converting 3/4/99999999999 to Date/Time"),
    (DATE, "x" * 127, "error converting " + "x" * 127 + " to Date/Time"),
    (DATE, "2021-03-04 \xc3\xa9", "error converting 2021-03-04 \xc3\xa9 to Date/Time"),
    (TIME, "10:30", (dt.datetime(1970, 1, 1, 10, 30), 0, 0)),
    (TIME, "10:30:45.5", (dt.datetime(1970, 1, 1, 10, 30, 45), 5, 1)),
    (TIME, "10:30:45.000123", (dt.datetime(1970, 1, 1, 10, 30, 45), 123, 6)),
    (TIME, "10:30:45.123456789", (dt.datetime(1970, 1, 1, 10, 30, 45), 123456789, 9)),
    (TIME, "10:30:45.0123456789",
     "error converting to time from 10:30:45.0123456789 with scale 10"),
    (TIME, "10:30 pm", (dt.datetime(1970, 1, 1, 22, 30), 0, 0)),
    (TIME, "10:30 P.M.", (dt.datetime(1970, 1, 1, 22, 30), 0, 0)),
    (TIME, "12:30 pm", (dt.datetime(1970, 1, 1, 12, 30), 0, 0)),
    (TIME, "12:30 am", (dt.datetime(1970, 1, 1, 0, 30), 0, 0)),
    (TIME, "10:30:45 a.m.", (dt.datetime(1970, 1, 1, 10, 30, 45), 0, 0)),
    (TIME, "25:00 pm", "error converting time from 25:00 pm"),
    (TIME, "1030:", (dt.datetime(1970, 1, 1, 10, 30), 0, 0)),
    (TIME, "10:30.5", (dt.datetime(1970, 1, 1, 10, 30, 5), 0, 0)),
    (TIME, "2021-03-04 23:59:59", (dt.datetime(1970, 1, 1, 23, 59, 59), 0, 0)),
    (TIME, "10 pm", "error converting to time from 10 pm"),
    (TIME, "20210304", (dt.datetime(1970, 1, 1), 0, 0)),
    (TIME, "10:30:45:12", (dt.datetime(1970, 1, 1, 10, 30, 45), 0, 0)),
    (TIME, "10:30:45:12:13", "error converting time from 10:30:45:12:13"),
    (TIME, "10:30:45.5.6", (dt.datetime(1970, 1, 1, 10, 30, 45), 5, 1)),
    (TIME, "10:30:45.5.6.7", "error converting time from 10:30:45.5.6.7"),
    (TIME, "24:00", "Invalid time 1970/01/01 24:00:00"),
    (STAMP, "2021-03-04 10:30:45.25", (dt.datetime(2021, 3, 4, 10, 30, 45), 25, 2)),
    (STAMP, "2021-03-04", (dt.datetime(2021, 3, 4), 0, 0)),
    (STAMP, "March 4, 2021 10:30 pm", (dt.datetime(2021, 3, 4, 22, 30), 0, 0)),
    (STAMP, "2021-11-07 01:30", (dt.datetime(2021, 11, 7, 1, 30), 0, 0)),
    (STAMP, "2021-03-14 02:30", "Invalid time 2021/03/14 02:30:00"),
    (STAMP, "12345", "error converting to timestamp from 12345"),
    (STAMP, "0x10", "error converting 0x10 to Date/Time"),
    (STAMP, "2200-01-01 00:00:00.123456789", (dt.datetime(2200, 1, 1), 123456789, 9)),
    (STAMP, "2500-01-01 00:00:00.123456789",
     "error converting to timestamp from 2500-01-01 00:00:00.123456789 with scale 9"),
]


def parse_table(out):
    for kind, text, expected in PARSE_CASES:
        quoted = text.replace("\\", "\\\\").replace("\t", "\\t")
        if isinstance(expected, str):
            if "Invalid time 2021/03/14 02:30" in expected:
                assert not wall_exists(dt.datetime(2021, 3, 14, 2, 30), NEW_YORK)
            message = expected.replace("\\", "\\\\").replace("\t", "\\t")
            out.write(f"{kind}\t{quoted}\terror\t{message}\n")
            continue
        local, fraction, scale = expected
        assert wall_exists(local, NEW_YORK)
        value = later_instant(local, NEW_YORK) * 10 ** scale + fraction
        out.write(f"{kind}\t{quoted}\tok\t{value}\t{scale}\n")


def wire_table(out):
    zones = ["UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "Asia/Kolkata",
             "Europe/London", "Australia/Lord_Howe", "America/New_York"]
    days = [dt.date(2021, 3, 4), dt.date(2021, 3, 14), dt.date(2021, 10, 3),
            dt.date(2020, 2, 29), dt.date(1969, 12, 31), dt.date(2038, 1, 19)]
    for name in zones:
        zone = ZoneInfo(name)
        for day in days:
            local = dt.datetime(day.year, day.month, day.day)
            if not wall_exists(local, zone):
                continue
            utc = epoch_of(dt.datetime(day.year, day.month, day.day, tzinfo=UTC))
            out.write(f"{name} {day.year} {day.month} {day.day} "
                      f"{later_instant(local, zone)} {utc}\n")


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    for name, writer in [("days.txt", days_table), ("zones.txt", zones_table),
                         ("julian.txt", julian_table), ("parse.txt", parse_table),
                         ("wire.txt", wire_table)]:
        with open(os.path.join(directory, name), "w", encoding="utf-8",
                  errors="surrogateescape") as out:
            writer(out)


if __name__ == "__main__":
    main()
