#!/bin/bash
# Installs what building, running and testing the console needs, from
# Debian's packages. Safe to run again: it installs only what is missing.
#   tools/setup.sh [peer]
# "peer" adds QLC+, the yardstick that bench/peer.sh runs beside the console
# (a benchmark peer only: nothing of the console uses it).
set -euo pipefail

packages=(
    # build
    g++ cmake make pkg-config ccache
    qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5serialport5-dev
    libbenchmark-dev
    # running the console without a display, screenshots; keys for the idle benchmark
    xvfb xauth x11-apps imagemagick fonts-dejavu-core xdotool
    # Chinese and Japanese language names and help texts
    fonts-droid-fallback
    # tests: namespaces and interfaces, SQLite files, protocol peers, WPA keys
    iproute2 util-linux sqlite3 python3 openssl wpasupplicant
    # tests: a firmware archive unpacked and deciphered as the board does
    zip unzip mcrypt
    # Art-Net and sACN peers for the interop tests (a dissector and a node)
    tshark ola
    # reference checks of the console clock (zdump) and of sunrise and sunset
    tzdata python3-ephem
    # remote-trigger senders and listeners for the trigger tests
    liblo-tools netcat-openbsd socat
    # fixture definitions that the build converts into the fixture library
    qlcplus-data
)
if [ "${1:-}" = peer ]; then
    packages+=(qlcplus)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
# tshark would otherwise ask whether unprivileged users may capture.
echo "wireshark-common wireshark-common/install-setuid boolean false" | "${sudo_cmd[@]}" debconf-set-selections
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
