#!/usr/bin/python3
"""Reference sunrise and sunset times from PyEphem (Debian's python3-ephem).

Reads lines "latitude longitude zone_hours yyyy-mm-dd" on standard input and
prints, for each, "sunrise sunset" as local yyyy-mm-ddThh:mm:ss, or "-" for
an event that does not happen (polar day or night). A date's events are the
rising before and the setting after the sun's transit on that date at that
longitude, each within 12 hours of it: far north the sunset of a summer day
falls after local midnight, on the next date. The sun's upper limb at 34'
below the horizon, without the pressure model, matches the zenith of 90.833
degrees the console uses.
"""
import datetime
import sys

import ephem

HALF_DAY = 0.5  # ephem dates count days


def event(observer, sun, transit, zone, rising):
    observer.date = transit
    try:
        when = observer.previous_rising(sun) if rising else observer.next_setting(sun)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return "-"
    if abs(when - transit) > HALF_DAY:
        return "-"
    local = ephem.Date(when).datetime() + datetime.timedelta(hours=zone)
    return local.strftime("%Y-%m-%dT%H:%M:%S")


def main():
    sun = ephem.Sun()
    for line in sys.stdin:
        fields = line.split()
        if len(fields) != 4:
            continue
        latitude, longitude, zone = (float(v) for v in fields[:3])
        date = datetime.date.fromisoformat(fields[3])
        observer = ephem.Observer()
        observer.lat = str(latitude)
        observer.lon = str(longitude)
        observer.elevation = 0
        observer.pressure = 0
        observer.horizon = "-0:34"
        # The date's transit: about noon UTC less the longitude's hours.
        solar_midnight = datetime.datetime.combine(date, datetime.time()) - datetime.timedelta(hours=longitude / 15)
        observer.date = ephem.Date(solar_midnight)
        transit = observer.next_transit(sun)
        print(event(observer, sun, transit, zone, True), event(observer, sun, transit, zone, False))


if __name__ == "__main__":
    main()
