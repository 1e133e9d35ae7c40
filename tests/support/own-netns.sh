#!/bin/bash
# Runs one test program in a network namespace of its own, with only its
# own loopback up: tests that run side by side never meet on a port, a
# multicast group or an interface name (a remote-protocol listener of one
# test would otherwise hear the discovery of a console another test starts).
# Where no namespace can be made (ctest run by hand without the rights),
# the program runs as it is.
#   own-netns.sh PROGRAM [ARGUMENTS...]
if unshare --net true 2>/dev/null; then
    exec unshare --net -- bash -c 'ip link set lo up && exec "$@"' own-netns "$@"
fi
exec "$@"
