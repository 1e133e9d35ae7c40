#!/bin/bash
# Makes the key pair that signs firmware updates, and signs an update
# archive so that a console accepts it (see "Signing firmware updates" in the
# README).
#
#   tools/sign-firmware.sh keygen <folder>
#       Writes <folder>/firmware_sign.pem, the private key (readable by its
#       owner only; keep it off the consoles), and <folder>/firmware_key.pem,
#       the public key that goes onto every console. Never replaces a key.
#   tools/sign-firmware.sh sign <private key> <archive>
#       Writes <archive>.sig, the signature the console checks.
#   tools/sign-firmware.sh verify <public key> <archive>
#       Checks <archive>.sig the way the console does.
#
# The keys are ECDSA on the P-256 curve; signatures are over the SHA-256 of
# the archive, in the DER form that "openssl dgst -sign" writes.
set -euo pipefail

usage() {
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

die() {
    echo "sign-firmware: $*" >&2
    exit 1
}

keygen() {
    local folder="$1"
    local private="$folder/firmware_sign.pem" public="$folder/firmware_key.pem"
    [ -e "$private" ] && die "$private exists; a key is never replaced"
    [ -e "$public" ] && die "$public exists; a key is never replaced"
    mkdir -p "$folder"
    # The private key is born readable by its owner only.
    (umask 077 && openssl ecparam -name prime256v1 -genkey -noout -out "$private")
    openssl ec -in "$private" -pubout -out "$public" 2>/dev/null
    chmod 0644 "$public"
    echo "private key: $private (keep it secret, off the consoles)"
    echo "public key:  $public (install it on each console)"
}

sign() {
    local private="$1" archive="$2"
    [ -f "$private" ] || die "no private key at $private"
    [ -f "$archive" ] || die "no archive at $archive"
    openssl dgst -sha256 -sign "$private" -out "$archive.sig" "$archive"
    echo "signature: $archive.sig"
}

verify() {
    local public="$1" archive="$2"
    [ -f "$public" ] || die "no public key at $public"
    [ -f "$archive" ] || die "no archive at $archive"
    [ -f "$archive.sig" ] || die "no signature at $archive.sig"
    openssl dgst -sha256 -verify "$public" -signature "$archive.sig" "$archive"
}

[ $# -ge 1 ] || usage
command="$1"
shift
case "$command" in
    keygen) [ $# -eq 1 ] || usage; keygen "$1" ;;
    sign) [ $# -eq 2 ] || usage; sign "$1" "$2" ;;
    verify) [ $# -eq 2 ] || usage; verify "$1" "$2" ;;
    *) usage ;;
esac
