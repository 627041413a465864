#!/usr/bin/env python3
"""Reference table of the value tests on dates, times and timestamps, computed
with Python's datetime and zoneinfo in several session zones, around every
offset change of 2024 and at random instants of 1971-2037.

Usage: make_temporal_tables.py <output directory>

temporal.txt, tab-separated lines:
V zone value scale timestamp-text date-epoch date-text time-value time-text unique
    a timestamp {value, scale}: its text, the local midnight of its day (the
    later one where midnight occurs twice) and
    that day's text, its time of day on 1970-01-01 (same scale) and that
    time's text; unique is 0 when its wall time occurs twice (fall back)
D zone year month day days epoch text
    the local midnight of year-month-day moved by whole calendar days
S zone epoch days epoch
    a timestamp moved by whole calendar days: the same wall-clock time on the
    later day; when 24-hour days already land on that wall time, that
    instant (so a repeated wall time keeps the side it was reached from),
    else the wall time read before the offset change
"""
import datetime as dt
import os
import random
import sys
from zoneinfo import ZoneInfo

UTC = dt.timezone.utc
EPOCH = dt.datetime(1970, 1, 1, tzinfo=UTC)
ZONES = ["UTC", "America/New_York", "Europe/London", "Australia/Lord_Howe",
         "Asia/Kolkata", "Pacific/Chatham", "America/St_Johns"]


def epoch_of(aware):
    return (aware - EPOCH) // dt.timedelta(seconds=1)


def fraction_text(fraction, scale):
    if scale < 1 or fraction < 1:
        return ""
    return ("." + str(fraction).zfill(scale)).rstrip("0")


def local_midnight(day, zone):
    # A wall time that occurs twice is read as its later occurrence.
    return epoch_of(dt.datetime(day.year, day.month, day.day, tzinfo=zone, fold=1))


def is_unique(naive, zone):
    first = naive.replace(tzinfo=zone, fold=0)
    second = naive.replace(tzinfo=zone, fold=1)
    return first.utcoffset() == second.utcoffset()


def timestamp_line(out, name, zone, value, scale):
    unit = 10 ** scale
    seconds, fraction = divmod(value, unit)
    local = dt.datetime.fromtimestamp(seconds, UTC).astimezone(zone)
    naive = local.replace(tzinfo=None)
    text = (f"{local.year:04d}-{local.month:02d}-{local.day:02d} "
            f"{local.hour:02d}:{local.minute:02d}:{local.second:02d}"
            + fraction_text(fraction, scale))
    day = local.date()
    time_of_day = dt.datetime(1970, 1, 1, local.hour, local.minute, local.second, tzinfo=zone, fold=1)
    time_value = epoch_of(time_of_day) * unit + fraction
    time_text = (f"{local.hour:02d}:{local.minute:02d}:{local.second:02d}"
                 + fraction_text(fraction, scale))
    out.write(f"V\t{name}\t{value}\t{scale}\t{text}\t{local_midnight(day, zone)}\t"
              f"{day.isoformat()}\t{time_value}\t{time_text}\t{int(is_unique(naive, zone))}\n")


def transitions(zone, year):
    found = []
    t = dt.datetime(year, 1, 1, tzinfo=UTC)
    end = dt.datetime(year + 1, 1, 1, tzinfo=UTC)
    previous = t.astimezone(zone).utcoffset()
    while t < end:
        step = t + dt.timedelta(hours=1)
        offset = step.astimezone(zone).utcoffset()
        if offset != previous:
            moment = t
            while moment.astimezone(zone).utcoffset() == previous:
                moment += dt.timedelta(minutes=15)
            found.append(moment)
            previous = offset
        t = step
    return found


def moved_timestamp(epoch, days, zone):
    local = dt.datetime.fromtimestamp(epoch, UTC).astimezone(zone)
    wall = local.replace(tzinfo=None) + dt.timedelta(days=days)
    plain = epoch + days * 86400
    if dt.datetime.fromtimestamp(plain, UTC).astimezone(zone).replace(tzinfo=None) == wall:
        return plain
    return epoch_of(wall.replace(tzinfo=zone, fold=0))


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    rng = random.Random(20261214)
    with open(os.path.join(directory, "temporal.txt"), "w", encoding="utf-8") as out:
        for name in ZONES:
            zone = ZoneInfo(name)
            moments = transitions(zone, 2024)
            instants = []
            for moment in moments:
                base = epoch_of(moment)
                for delta in (-86400, -3601, -3600, -1800, -1, 0, 1, 1800, 3599, 3600, 86400):
                    instants.append(base + delta)
            for _ in range(40):
                instants.append(rng.randrange(epoch_of(dt.datetime(1971, 1, 1, tzinfo=UTC)),
                                              epoch_of(dt.datetime(2038, 1, 1, tzinfo=UTC))))
            for seconds in instants:
                timestamp_line(out, name, zone, seconds, 0)
                timestamp_line(out, name, zone, seconds * 1000 + rng.randrange(1000), 3)
                timestamp_line(out, name, zone, seconds * 10 ** 9 + rng.randrange(10 ** 9), 9)
            # Before 1970: negative counts with fractions floor to the earlier second.
            for value, scale in ((-5, 1), (-1, 3), (-86400001, 3), (-123456789, 9)):
                timestamp_line(out, name, zone, value, scale)

            days_out = [1, -1, 7, 30, 366, -400]
            starts = [m.astimezone(zone).date() for m in moments]
            starts += [d - dt.timedelta(days=1) for d in starts]
            starts += [dt.date(2024, 2, 28), dt.date(2023, 12, 31)]
            for start in starts:
                for days in days_out:
                    end = start + dt.timedelta(days=days)
                    out.write(f"D\t{name}\t{start.year}\t{start.month}\t{start.day}\t{days}\t"
                              f"{local_midnight(end, zone)}\t{end.isoformat()}\n")
            for moment in moments:
                base = epoch_of(moment)
                for delta in (-86400 - 1800, -86400, -3600, -1800, 1800, 3600, 86400 + 1800):
                    for days in (1, -1, 2, -2):
                        epoch = base + delta
                        out.write(f"S\t{name}\t{epoch}\t{days}\t{moved_timestamp(epoch, days, zone)}\n")


if __name__ == "__main__":
    main()
