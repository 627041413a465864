#!/usr/bin/env python3
"""Reference table of every zone of the host's time zone database, computed
with Python's zoneinfo (which reads the same files on its own).

Usage: make_zone_tables.py <output directory>

every_zone.txt  Z zone
                epoch dst YYYY-MM-DD HH:MM:SS
                (each change of the zone from 1900 to 2100, and one second and
                one hour either side of it, then random instants of 1600-2200;
                dst is 1 when zoneinfo's dst() is not zero)
"""
import datetime as dt
import os
import random
import sys
import zoneinfo
from zoneinfo import _zoneinfo

UTC = dt.timezone.utc
EPOCH = dt.datetime(1970, 1, 1, tzinfo=UTC)
LOW = int((dt.datetime(1900, 1, 1, tzinfo=UTC) - EPOCH).total_seconds())
HIGH = int((dt.datetime(2100, 1, 1, tzinfo=UTC) - EPOCH).total_seconds())
RANDOM_LOW = int((dt.datetime(1600, 1, 1, tzinfo=UTC) - EPOCH).total_seconds())
RANDOM_HIGH = int((dt.datetime(2200, 1, 1, tzinfo=UTC) - EPOCH).total_seconds())
RANDOM_COUNT = 60


def changes(key):
    """The zone's changes from 1900 to 2100 as zoneinfo's own reading of the
    file lists them: the table, then its closing rule year by year."""
    zone = _zoneinfo.ZoneInfo.no_cache(key)
    found = [t for t in zone._trans_utc if LOW <= t < HIGH]
    after = zone._tz_after
    if hasattr(after, "transitions"):
        last = zone._trans_utc[-1] if zone._trans_utc else LOW
        first_year = dt.datetime.fromtimestamp(max(last, LOW), UTC).year
        for year in range(first_year, 2101):
            start, end = after.transitions(year)
            for t in (start - after.std.utcoff.total_seconds(),
                      end - after.dst.utcoff.total_seconds()):
                t = int(t)
                if last < t < HIGH:
                    found.append(t)
    return sorted(set(found))


def row(zone, epoch):
    local = (EPOCH + dt.timedelta(seconds=epoch)).astimezone(zone)
    dst = 1 if local.dst() else 0
    return (f"{epoch} {dst} {local.year:04d}-{local.month:02d}-{local.day:02d} "
            f"{local.hour:02d}:{local.minute:02d}:{local.second:02d}\n")


def main():
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    chance = random.Random(20250701)
    path = os.path.join(directory, "every_zone.txt")
    with open(path + ".tmp", "w") as out:
        for key in sorted(zoneinfo.available_timezones()):
            zone = zoneinfo.ZoneInfo(key)
            out.write(f"Z {key}\n")
            instants = []
            for t in changes(key):
                instants += [t - 3600, t - 1, t, t + 1, t + 3600]
            instants += [chance.randrange(RANDOM_LOW, RANDOM_HIGH) for _ in range(RANDOM_COUNT)]
            for epoch in instants:
                out.write(row(zone, epoch))
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
