#!/usr/bin/env python3
"""The universe page's Art-Net output, end to end.

In two network namespaces joined by a veth pair (the console's eth0 at
2.0.0.1/8, the peer at 2.0.0.2/8, as the streaming interop run builds them),
universe_page_node sets the Art-Net output to net 0, subnet 0, universe 3 on
the universe page, activates it there and prints what the DMX view shows;
tshark on the peer side decodes the ArtDmx packets of that universe and the
levels they carry must be the ones the view showed. Runs only inside the test
suite's private network namespace; exits 77 (skipped) elsewhere or without
tshark.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "streaming", "interop"))
import interop  # noqa: E402  the namespaces and tshark helpers

NODE = sys.argv[1] if len(sys.argv) > 1 else "universe_page_node"


def main():
    if os.geteuid() != 0 or os.environ.get("TESSRA_PRIVATE_NETNS") != "1":
        print("skipped: needs root inside the test suite's private network namespace")
        return interop.SKIP
    for tool in ("tshark", "ip"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed (tools/setup.sh installs it)" % tool)
            return interop.SKIP
    check = interop.check
    with tempfile.TemporaryDirectory() as workdir, interop.Namespaces() as ns:
        os.environ["HOME"] = workdir
        os.environ["TMPDIR"] = workdir
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        capture = os.path.join(workdir, "page.pcapng")
        tshark = interop.capture_on_peer(ns, capture, 8)
        node = subprocess.run(ns.cmd(ns.console, NODE, "3"), capture_output=True, text=True, timeout=120)
        check(node.returncode == 0, "the page activates the Art-Net output on eth0 (%s)" % node.stderr.strip())
        tshark.wait(timeout=60)
        views = [l.split()[1] for l in node.stdout.splitlines() if l.startswith("view ")]
        check(len(views) == 1 and len(views[0]) == 1024, "the DMX view shows universe 1")
        rows = interop.tshark_fields(capture, "artnet.header.opcode == 0x5000",
                                     ["ip.src", "artnet.output.universe", "artnet.output.length", "udp.payload"])
        mine = [r for r in rows if int(r[1], 0) == 3]
        check(len(mine) > 0, "ArtDmx of Art-Net universe 3 decoded")
        check(all(int(r[1], 0) == 3 for r in rows), "no ArtDmx for another universe")
        if mine and views:
            payload = bytes.fromhex(mine[-1][3].replace(":", ""))
            check(all(r[0] == interop.CONSOLE for r in mine), "ArtDmx from the console's address")
            check(payload[18:].hex() == views[0], "ArtDmx of universe 3 carries the frame the DMX view shows")
    print("%d failed" % len(interop.failures))
    return 1 if interop.failures else 0


if __name__ == "__main__":
    sys.exit(main())
