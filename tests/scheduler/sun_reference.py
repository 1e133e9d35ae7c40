#!/usr/bin/python3
"""Reference sunrise and sunset times from PyEphem (Debian's python3-ephem).

Reads lines "latitude longitude zone_hours yyyy-mm-dd" on standard input and
prints, for each, "sunrise sunset" as local hh:mm:ss, or "-" for an event
that does not happen on that local date (polar day or night). The sun's
upper limb at 34' below the horizon, without the pressure model, matches
the zenith of 90.833 degrees the console uses.
"""
import datetime
import sys

import ephem


def event(observer, sun, start, local_date, zone, rising):
    observer.date = start
    try:
        when = observer.next_rising(sun) if rising else observer.next_setting(sun)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return "-"
    local = ephem.Date(when).datetime() + datetime.timedelta(hours=zone)
    if local.date() != local_date:
        return "-"
    return local.strftime("%H:%M:%S")


def main():
    sun = ephem.Sun()
    for line in sys.stdin:
        fields = line.split()
        if len(fields) != 4:
            continue
        latitude, longitude, zone = (float(v) for v in fields[:3])
        local_date = datetime.date.fromisoformat(fields[3])
        observer = ephem.Observer()
        observer.lat = str(latitude)
        observer.lon = str(longitude)
        observer.elevation = 0
        observer.pressure = 0
        observer.horizon = "-0:34"
        midnight = datetime.datetime.combine(local_date, datetime.time()) - datetime.timedelta(hours=zone)
        start = ephem.Date(midnight)
        print(event(observer, sun, start, local_date, zone, True),
              event(observer, sun, start, local_date, zone, False))


if __name__ == "__main__":
    main()
