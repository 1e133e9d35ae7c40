#!/usr/bin/env python3
"""Interop of the console's Art-Net and sACN with real peers.

Builds two network namespaces joined by a veth pair: the console side, whose
interface is eth0 (2.0.0.1/8), and the peer side (2.0.0.2/8). The console
side runs streaming_node, Streaming on real sockets ticked every 40 ms.
  1. tshark on the peer side decodes every packet the console sends, field by
     field, with its Art-Net and ACN dissectors, and counts the rates.
  2. A show loaded again mid-run keeps Art-Net and sACN at 25 packets a
     second per universe, without a gap longer than the load.
  3. 1,000 ArtPolls a second from on-link addresses that never answer ARP
     leave the Art-Net output at 25 packets a second.
  4. OLA's olad (as its own unprivileged user, its configuration in this
     run's temporary folder, Art-Net sent only to the nodes that subscribe)
     receives the console's output and reads back the same levels over its
     /get_dmx page; then olad sends Art-Net and ola_streaming_client sends
     sACN, and the console takes both as input; the sACN input also on a
     console side without any multicast route.
Runs only inside the test suite's private network namespace; exits 77
(skipped) elsewhere or without the peers installed.
"""
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

NODE = sys.argv[1] if len(sys.argv) > 1 else "streaming_node"
SKIP = 77
CONSOLE = "2.0.0.1"
PEER = "2.0.0.2"
TICK_RATE = 25.0
OLA_POLL_SECONDS = 10
OLA_PLUGINS_OFF = [
    "dummy", "espnet", "ftdidmx", "gpio", "karate", "kinet", "milinst", "opendmx", "openpixelcontrol", "osc",
    "pathport", "renard", "sandnet", "shownet", "spi", "stageprofi", "uartdmx", "usbdmx", "usbserial",
]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(*args, **kwargs):
    return subprocess.run(list(args), check=True, capture_output=True, text=True, **kwargs).stdout


def frame():
    """The frame streaming_node sends: universe 1 then universe 2."""
    one = [(i * 7 + 3) & 0xFF for i in range(512)]
    two = [255 - (i & 0xFF) for i in range(512)]
    return one, two


class Namespaces:
    def __init__(self):
        tag = str(os.getpid())
        self.console = "tsi-console-" + tag
        self.peer = "tsi-peer-" + tag

    def __enter__(self):
        for ns in (self.console, self.peer):
            run("ip", "netns", "add", ns)
            run("ip", "-n", ns, "link", "set", "lo", "up")
        run("ip", "link", "add", "eth0", "netns", self.console, "type", "veth", "peer", "name", "peer0",
            "netns", self.peer)
        for ns, dev, address in ((self.console, "eth0", CONSOLE), (self.peer, "peer0", PEER)):
            run("ip", "-n", ns, "addr", "add", address + "/8", "broadcast", "+", "dev", dev)
            run("ip", "-n", ns, "link", "set", dev, "up")
            # Multicast leaves and is joined through the one interface.
            run("ip", "-n", ns, "route", "add", "224.0.0.0/4", "dev", dev)
        return self

    def __exit__(self, *exc):
        for ns in (self.console, self.peer):
            subprocess.run(["ip", "netns", "del", ns], capture_output=True)

    def cmd(self, ns, *args):
        return ["ip", "netns", "exec", ns] + list(args)


def stop(process):
    if process.poll() is None:
        os.kill(process.pid, signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.kill(process.pid, signal.SIGKILL)
            process.wait()


def tshark_fields(capture, display_filter, fields, extra=()):
    args = ["tshark", "-r", capture, "-Y", display_filter, "-T", "fields", "-E", "separator=|"] + list(extra)
    for field in fields:
        args += ["-e", field]
    out = run(*args)
    return [line.split("|") for line in out.splitlines() if line.strip()]


def rate(times):
    if len(times) < 2 or times[-1] == times[0]:
        return 0.0
    return (len(times) - 1) / (times[-1] - times[0])


def capture_on_peer(ns, capture, seconds):
    """Starts tshark writing what reaches the peer side for seconds and
    returns once it captures."""
    tshark = subprocess.Popen(ns.cmd(ns.peer, "tshark", "-q", "-i", "peer0", "-w", capture, "-a",
                                     "duration:%d" % seconds),
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    # tshark says "Capturing on" before it starts dumpcap, which opens the
    # interface only later: a packet sent at that line is not captured. The
    # capture file is created, and its header written, once the interface
    # is open, so its header is the sign that every packet from now on is
    # in it.
    deadline = time.monotonic() + 20
    started = False
    while time.monotonic() < deadline and tshark.poll() is None:
        if os.path.exists(capture) and os.path.getsize(capture) > 0:
            started = True
            break
        time.sleep(0.01)
    check(started, "tshark captures on the peer side")
    return tshark


def decode_with_tshark(ns, workdir):
    capture = os.path.join(workdir, "console.pcapng")
    tshark = capture_on_peer(ns, capture, 9)
    node = subprocess.run(ns.cmd(ns.console, NODE, "--seconds", "5.5", "--artnet-out", "--sacn-out", "--wing1"),
                          capture_output=True, text=True, timeout=60)
    check(node.returncode == 0, "streaming_node sends Art-Net and sACN on eth0 (%s)" % node.stderr.strip())
    tshark.wait(timeout=60)

    one, two = frame()
    art = tshark_fields(capture, "artnet.header.opcode == 0x5000",
                        ["frame.time_relative", "ip.src", "ip.dst", "udp.dstport", "artnet.header.protver",
                         "artnet.output.universe", "artnet.output.sequence", "artnet.output.length", "udp.payload"])
    for universe, levels in ((0, one), (1, two)):
        rows = [r for r in art if int(r[5], 0) == universe]
        check(len(rows) > 0, "ArtDmx of Art-Net universe %d decoded" % universe)
        if not rows:
            continue
        check(all(r[1] == CONSOLE and r[2] == "2.255.255.255" and r[3] == "6454" for r in rows),
              "ArtDmx %d from 2.0.0.1 to the broadcast address, port 6454" % universe)
        check(all(int(r[4], 0) == 14 for r in rows), "ArtDmx %d protocol version 14" % universe)
        check(all(int(r[7], 0) == 512 for r in rows), "ArtDmx %d length 512" % universe)
        sequences = [int(r[6], 0) for r in rows]
        # A fresh node opens each output once: its numbers start at 1, and
        # the capture holds every packet from the first.
        check(sequences[:3] == [1, 2, 3] and all(
            b == (1 if a == 255 else a + 1) for a, b in zip(sequences, sequences[1:])),
            "ArtDmx %d sequence 1, 2, 3, ... without gaps (from %s)" % (universe, sequences[:4]))
        payload = bytes.fromhex(rows[-1][8].replace(":", ""))
        check(list(payload[18:]) == levels, "ArtDmx %d carries the known frame" % universe)
        r = rate([float(x[0]) for x in rows])
        check(15 <= r <= 35, "ArtDmx %d at about 25 a second (%.1f)" % (universe, r))

    polls = tshark_fields(capture, "artnet.header.opcode == 0x2000",
                          ["ip.dst", "artnet.poll.talktome"])
    # One at once, the next after 5 s.
    check(len(polls) >= 1 and all(p[0] == "2.255.255.255" for p in polls), "ArtPoll broadcast")

    acn = tshark_fields(capture, "acn.dmx.universe",
                        ["frame.time_relative", "ip.dst", "udp.dstport", "acn.dmx.source_name", "acn.dmx.priority",
                         "acn.dmx.seq_number", "acn.dmx.universe", "acn.dmx.count", "acn.dmx.start_code",
                         "acn.cid"],
                        extra=["--enable-heuristic", "acn", "-o", "acn.dmx_enable:TRUE"])
    for universe, levels in ((1, one), (2, two)):
        rows = [r for r in acn if int(r[6], 0) == universe]
        check(len(rows) > 0, "E1.31 universe %d decoded" % universe)
        if not rows:
            continue
        check(all(r[1] == "239.255.0.%d" % universe and r[2] == "5568" for r in rows),
              "E1.31 %d to 239.255.0.%d port 5568" % (universe, universe))
        check(all(r[3] == "ORV Control Systems - sACN" for r in rows), "E1.31 %d source name" % universe)
        check(all(int(r[4], 0) == 100 for r in rows), "E1.31 %d priority 100" % universe)
        check(all(int(r[7], 0) == 513 for r in rows), "E1.31 %d property count 513" % universe)
        sequences = [int(r[5], 0) for r in rows]
        check(sequences[:3] == [1, 2, 3] and all(
            b == (1 if a == 255 else a + 1) for a, b in zip(sequences, sequences[1:])),
            "E1.31 %d sequence 1, 2, 3, ... without gaps (from %s)" % (universe, sequences[:4]))
        check(rows[0][9].replace(":", "").replace("-", "") == "5445535352412d696e7465726f702d31",
              "E1.31 %d carries the console's CID" % universe)
        r = rate([float(x[0]) for x in rows])
        check(15 <= r <= 35, "E1.31 %d at about 25 a second (%.1f)" % (universe, r))
    # The slot values of one E1.31 packet: the payload after the 126-byte header.
    raw = tshark_fields(capture, "udp.dstport == 5568 && ip.dst == 239.255.0.1", ["udp.payload"])
    if raw:
        payload = bytes.fromhex(raw[-1][0].replace(":", ""))
        check(list(payload[126:]) == one, "E1.31 1 carries the known frame")
    else:
        check(False, "E1.31 payload readable")


def max_gap(times):
    return max((b - a for a, b in zip(times, times[1:])), default=0.0)


def output_rates(capture, what, sequences_from_one=False):
    """Rate and longest gap of ArtDmx universe 0 and E1.31 universe 1; with
    sequences_from_one, their sequence numbers start at 1 and run on."""
    art = tshark_fields(capture, "artnet.header.opcode == 0x5000 && artnet.output.universe == 0",
                        ["frame.time_relative", "artnet.output.sequence"])
    acn = tshark_fields(capture, "udp.dstport == 5568 && ip.dst == 239.255.0.1",
                        ["frame.time_relative", "udp.payload"])
    art_sequences = [int(r[1], 0) for r in art]
    # E1.31's sequence number is byte 111 of the UDP payload.
    acn_sequences = [int(r[1].replace(":", "")[222:224], 16) for r in acn]
    for name, rows, sequences in (("Art-Net", art, art_sequences), ("sACN", acn, acn_sequences)):
        times = [float(r[0]) for r in rows]
        check(len(times) > 0 and 22 <= rate(times) <= 28, "%s %s at 25 a second (%.1f)" % (name, what, rate(times)))
        check(max_gap(times) < 0.2, "%s %s without a gap (longest %.3f s)" % (name, what, max_gap(times)))
        if sequences_from_one:
            breaks = [(a, b) for a, b in zip(sequences, sequences[1:]) if b != (1 if a == 255 else a + 1)]
            check(sequences[:1] == [1] and not breaks,
                  "%s %s: sequence from 1 on without a gap or a step back (from %s, breaks %s)"
                  % (name, what, sequences[:3], breaks))


def reload_keeps_output(ns, workdir):
    show = os.path.join(workdir, "network.kvt")
    with open(show, "w") as f:
        f.write("[Network]\nArtNetOut=true\nsACNOut=true\n")
    capture = os.path.join(workdir, "reload.pcapng")
    tshark = capture_on_peer(ns, capture, 8)
    node = subprocess.run(ns.cmd(ns.console, NODE, "--seconds", "5", "--show", show, "--reload-at", "2.5"),
                          capture_output=True, text=True, timeout=60)
    check(node.returncode == 0 and "reloaded" in node.stdout, "streaming_node loads a show and again mid-run")
    tshark.wait(timeout=60)
    # A fresh node: its numbers start at 1 and run on through the load,
    # which may open the output again.
    output_rates(capture, "through a show load", sequences_from_one=True)


def checksum(data):
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    total = (total >> 16) + (total & 0xFFFF)
    total += total >> 16
    return ~total & 0xFFFF


def poll_flood(seconds, per_second):
    """Runs in the peer namespace: ArtPolls to the console from on-link
    addresses nobody holds (2.0.9.x, 2.0.10.x, ...), which never answer ARP."""
    poll = b"Art-Net\x00\x00\x20\x00\x0e\x02\x00"
    sender = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
    end = time.monotonic() + seconds
    n = 0
    while time.monotonic() < end:
        source = "2.0.%d.%d" % (9 + (n // 250) % 4, n % 250 + 1)
        udp = struct.pack("!HHHH", 6454, 6454, 8 + len(poll), 0) + poll
        header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(udp), 0, 0, 64, 17, 0,
                             socket.inet_aton(source), socket.inet_aton(CONSOLE))
        header = header[:10] + struct.pack("!H", checksum(header)) + header[12:]
        sender.sendto(header + udp, (CONSOLE, 0))
        n += 1
        time.sleep(max(0.0, (n / per_second) - (time.monotonic() - (end - seconds))))
    return n


def poll_flood_leaves_output(ns, workdir):
    capture = os.path.join(workdir, "flood.pcapng")
    tshark = capture_on_peer(ns, capture, 9)
    node = subprocess.Popen(ns.cmd(ns.console, NODE, "--seconds", "6", "--artnet-out"),
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    time.sleep(0.5)
    flood = subprocess.run(ns.cmd(ns.peer, sys.executable, os.path.abspath(__file__), "--poll-flood", "5", "1000"),
                           capture_output=True, text=True, timeout=60)
    check(flood.returncode == 0, "1,000 ArtPolls a second from addresses without ARP (%s)" % flood.stdout.strip())
    _, errors = node.communicate(timeout=60)
    check(node.returncode == 0, "streaming_node sends through the poll flood (%s)" % errors.strip())
    tshark.wait(timeout=60)
    art = [float(r[0]) for r in tshark_fields(capture, "artnet.header.opcode == 0x5000 && artnet.output.universe == 0",
                                              ["frame.time_relative"])]
    check(len(art) > 0 and 22 <= rate(art) <= 28, "Art-Net through the poll flood at 25 a second (%.1f)" % rate(art))
    check(max_gap(art) < 0.2, "Art-Net through the poll flood without a gap (longest %.3f s)" % max_gap(art))


def write_ola_config(folder):
    for plugin in OLA_PLUGINS_OFF:
        with open(os.path.join(folder, "ola-%s.conf" % plugin), "w") as f:
            f.write("enabled = false\n")
    with open(os.path.join(folder, "ola-artnet.conf"), "w") as f:
        f.write("enabled = true\nip = %s\nalways_broadcast = false\nnet = 0\nsubnet = 0\n"
                "output_ports = 4\nshort_name = peer\nlong_name = interop peer\nuse_limited_broadcast = false\n"
                "use_loopback = false\n" % PEER)
    with open(os.path.join(folder, "ola-e131.conf"), "w") as f:
        f.write("enabled = true\nip = %s\ninput_ports = 5\noutput_ports = 5\nignore_preview = true\n"
                "draft_discovery = false\nprepend_hostname = false\nrevision = 0.46\n" % PEER)


def ola_devices(ns):
    out = run(*ns.cmd(ns.peer, "ola_dev_info"))
    devices = {}
    for line in out.splitlines():
        if line.startswith("Device "):
            number, name = line[len("Device "):].split(":", 1)
            devices[name.strip().split(" ")[0]] = number.strip()
    return devices


def get_dmx(ns, universe):
    out = run(*ns.cmd(ns.peer, "curl", "-s", "http://127.0.0.1:9090/get_dmx?u=%d" % universe))
    return json.loads(out).get("dmx", [])


def console_takes(ns, node_args, sender, expected, seconds=8):
    """Runs the node with an input open and sends from the peer side, again
    every half second (a peer sends a level once), until the node prints the
    expected line or the node's time is up."""
    node = subprocess.Popen(ns.cmd(ns.console, NODE, "--seconds", str(seconds), *node_args),
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(node.stdout), daemon=True)
    reader.start()
    try:
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and node.poll() is None:
            subprocess.run(ns.cmd(ns.peer, *sender), capture_output=True)
            if any(expected in line for line in lines):
                return True
            time.sleep(0.5)
    finally:
        stop(node)
        reader.join(timeout=5)
    print("     node printed: %s" % " | ".join(line.strip() for line in lines))
    return any(expected in line for line in lines)


def interop_with_olad(ns, workdir):
    config = os.path.join(workdir, "ola")
    os.makedirs(config)
    write_ola_config(config)
    for name in os.listdir(config):
        shutil.chown(os.path.join(config, name), user="olad")
    shutil.chown(config, user="olad")
    log = open(os.path.join(workdir, "olad.log"), "w")
    olad = subprocess.Popen(ns.cmd(ns.peer, "runuser", "-u", "olad", "--", "olad", "-c", config,
                                   "--no-register-with-dns-sd", "-l", "2"),
                            stdout=log, stderr=subprocess.STDOUT)
    try:
        devices = {}
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and not ("ArtNet" in devices and "E1.31" in devices):
            try:
                devices = ola_devices(ns)
            except subprocess.CalledProcessError:
                time.sleep(0.2)
        check("ArtNet" in devices and "E1.31" in devices, "olad runs as olad with Art-Net and E1.31")
        if not ("ArtNet" in devices and "E1.31" in devices):
            return
        artnet, e131 = devices["ArtNet"], devices["E1.31"]
        # Inputs: Art-Net universe 0 lands in OLA universe 16 (the port takes
        # the low four bits), E1.31 universe 1 in OLA universe 1.
        run(*ns.cmd(ns.peer, "ola_patch", "-d", artnet, "-p", "0", "-i", "-u", "16"))
        run(*ns.cmd(ns.peer, "ola_patch", "-d", e131, "-p", "0", "-i", "-u", "1"))
        node = subprocess.run(ns.cmd(ns.console, NODE, "--seconds", "2", "--artnet-out", "--sacn-out"),
                              capture_output=True, text=True, timeout=60)
        check(node.returncode == 0, "streaming_node sends to olad")
        one, _ = frame()
        check(get_dmx(ns, 16) == one, "olad reads the console's Art-Net universe back")
        check(get_dmx(ns, 1) == one, "olad reads the console's sACN universe back")

        # Into the console: Art-Net universe 10 from olad's output port (OLA
        # universe 10), and sACN universe 11 from ola_streaming_client.
        run(*ns.cmd(ns.peer, "ola_patch", "-d", artnet, "-p", "0", "-u", "10"))
        run(*ns.cmd(ns.peer, "ola_patch", "-d", e131, "-p", "1", "-u", "11"))
        # olad sends Art-Net only to the nodes whose ArtPollReply announces
        # the universe; it polls when a port is patched and every 10 s, so
        # the console, started after the patch, is heard from within 10 s.
        check(console_takes(ns, ["--artnet-in", "10"], ["ola_set_dmx", "-u", "10", "-d", "11,22,33"],
                            "artnet-in 0 0b1621", seconds=OLA_POLL_SECONDS + 3),
              "the console takes olad's Art-Net (sent only to subscribers) as input")
        check(console_takes(ns, ["--sacn-in", "11"], ["ola_streaming_client", "-u", "11", "-d", "44,55,66"],
                            "sacn-in 0 2c3742"), "the console takes ola_streaming_client's sACN as input")
        # The usual fixed-address lighting network: no gateway, no route for
        # multicast. The input joins its groups on its own interface.
        run(*ns.cmd(ns.console, "ip", "route", "del", "224.0.0.0/4"))
        check(console_takes(ns, ["--sacn-in", "11"], ["ola_streaming_client", "-u", "11", "-d", "77,88,99"],
                            "sacn-in 0 4d5863"), "the console takes sACN input without a multicast route")
    finally:
        stop(olad)
        log.close()


def main():
    if os.geteuid() != 0 or os.environ.get("TESSRA_PRIVATE_NETNS") != "1":
        print("skipped: needs root inside the test suite's private network namespace")
        return SKIP
    for tool in ("tshark", "olad", "ola_patch", "ola_streaming_client", "curl", "ip"):
        if shutil.which(tool) is None:
            print("skipped: %s is not installed (tools/setup.sh installs it)" % tool)
            return SKIP
    with tempfile.TemporaryDirectory() as workdir, Namespaces() as ns:
        os.chmod(workdir, 0o755)  # olad's own user reads its configuration here
        # The node's log and settings stay in this run's folder.
        os.environ["HOME"] = workdir
        os.environ["TMPDIR"] = workdir
        decode_with_tshark(ns, workdir)
        reload_keeps_output(ns, workdir)
        poll_flood_leaves_output(ns, workdir)
        interop_with_olad(ns, workdir)
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--poll-flood":
        print("%d polls sent" % poll_flood(float(sys.argv[2]), float(sys.argv[3])))
        sys.exit(0)
    sys.exit(main())
