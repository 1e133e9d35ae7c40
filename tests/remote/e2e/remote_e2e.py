#!/usr/bin/env python3
"""End to end: the console's remote protocol and show-file server against a
peer of our own.

Two network namespaces joined by a veth pair: the console side (eth0,
10.88.0.1/24) runs remote_peer_node, the protocol and the file server on
real sockets; this script moves itself into the peer side (10.88.0.2/24)
and speaks the protocol there: discovery both ways, every command with its
answer, the refusals (traversal, absolute, link out, oversized, ":::"), and
show files both ways over TCP, with a digest mismatch and a save to itself.
Runs only inside the test suite's private network namespace (exit 77,
skipped, elsewhere).
"""
import ctypes
import hashlib
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

NODE = sys.argv[1]
SKIP = 77
CONSOLE = "10.88.0.1"
PEER = "10.88.0.2"
PORT = 56797
FILE_PORT = 11111
GROUP = "239.255.221.221"
CLONE_NEWNET = 0x40000000

failures = []


def whole_show(body):
    """A show file as a console writes it: version and an end marker with
    its exact length."""
    head = b"[General]\nVersion=v12858\n" + body + b"\n[ZZ_FileEnd]\nSize="
    size = len(head) + 2
    for _ in range(4):
        size = len(head) + len(str(size)) + 1
    return head + str(size).encode() + b"\n"


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def run(*args):
    subprocess.run(list(args), check=True, capture_output=True)


def enter(namespace):
    libc = ctypes.CDLL(None, use_errno=True)
    with open("/run/netns/" + namespace) as handle:
        if libc.setns(handle.fileno(), CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns")


class Node:
    def __init__(self, namespace, home):
        env = dict(os.environ, HOME=home, TMPDIR=home, QT_QPA_PLATFORM="offscreen")
        self.proc = subprocess.Popen(["ip", "netns", "exec", namespace, NODE], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=env, text=True, bufsize=1)
        self.lines = []

    def command(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait_for(self, prefix, seconds=10):
        """The first line starting with prefix, or None."""
        deadline = time.monotonic() + seconds
        while True:
            for line in self.lines:
                if line.startswith(prefix):
                    self.lines.remove(line)
                    return line
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                line = self.proc.stdout.readline()
                if not line:
                    return None
                self.lines.append(line.rstrip("\n"))

    def stop(self):
        try:
            self.command("quit")
            self.proc.wait(timeout=10)
        except Exception:
            self.proc.kill()


def udp():
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    sock.bind(("0.0.0.0", PORT))
    membership = socket.inet_aton(GROUP) + socket.inet_aton(PEER)
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
    return sock


def ask(sock, fields, expect_answer=True):
    sock.sendto(":::".join(fields).encode("latin-1"), (CONSOLE, PORT))
    if not expect_answer:
        return None
    sock.settimeout(5)
    while True:
        data, sender = sock.recvfrom(65536)
        if sender[0] == CONSOLE and not data.startswith(b"Tessra:::WhoIsThere"):
            return data.decode("latin-1").split(":::")


def tcp(payload, read=True):
    with socket.create_connection((CONSOLE, FILE_PORT), timeout=5) as conn:
        conn.sendall(payload)
        if not read:
            return b""
        got = b""
        try:
            while True:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                got += chunk
                if payload.startswith(b"Save") and len(got) >= 32:
                    break
        except socket.timeout:
            pass
        return got


def serve_once(reply):
    """A one-shot file server on the peer side: answers any request with reply."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((PEER, FILE_PORT))
    server.listen(1)
    return server


def answer_pending(server, reply):
    server.settimeout(10)
    conn, _ = server.accept()
    conn.recv(1024)
    conn.sendall(reply)
    conn.close()
    server.close()


def main():
    if os.environ.get("TESSRA_PRIVATE_NETNS") != "1" or os.geteuid() != 0 or not shutil.which("ip"):
        print("skipped: needs the suite's private network namespace and root")
        return SKIP
    tag = str(os.getpid())
    console_ns, peer_ns = "tsr-console-" + tag, "tsr-peer-" + tag
    home = tempfile.mkdtemp(prefix="remote-e2e-")
    node = None
    try:
        for ns in (console_ns, peer_ns):
            run("ip", "netns", "add", ns)
            run("ip", "-n", ns, "link", "set", "lo", "up")
        run("ip", "link", "add", "eth0", "netns", console_ns, "type", "veth", "peer", "name", "peer0",
            "netns", peer_ns)
        for ns, dev, address in ((console_ns, "eth0", CONSOLE), (peer_ns, "peer0", PEER)):
            run("ip", "-n", ns, "addr", "add", address + "/24", "broadcast", "+", "dev", dev)
            run("ip", "-n", ns, "link", "set", dev, "up")
            run("ip", "-n", ns, "route", "add", "224.0.0.0/4", "dev", dev)

        shows = os.path.join(home, "TESSRA", "SHOWS")
        os.makedirs(os.path.join(shows, "Tour"))
        os.makedirs(os.path.join(shows, "full"))
        show = bytes((i * 37 + 11) & 0xFF for i in range(2500))
        with open(os.path.join(shows, "a.kvt"), "wb") as handle:
            handle.write(show)
        for name in ("full/keep.kvt", "notes.txt"):
            with open(os.path.join(shows, name), "w") as handle:
                handle.write("keep")
        outside = os.path.join(home, "outside.kvt")
        with open(outside, "w") as handle:
            handle.write("outside")
        os.symlink(outside, os.path.join(shows, "link.kvt"))
        os.symlink(home, os.path.join(shows, "up"))

        node = Node(console_ns, home)
        ready = node.wait_for("ready ")
        check(ready == "ready " + CONSOLE, "node opened on eth0: %s" % ready)
        enter(peer_ns)
        sock = udp()

        # Discovery, both ways.
        check(ask(sock, ["Tessra", "WhoIsThere"]) == ["Tessra", "IAmHere", CONSOLE, "Act 1.kvt"],
              "WhoIsThere answered with IAmHere")
        node.command("discover")
        sock.settimeout(5)
        heard = set()
        while len(heard) < 1:
            data, sender = sock.recvfrom(65536)
            if data == b"Tessra:::WhoIsThere" and sender[0] == CONSOLE:
                heard.add(sender[0])
                sock.sendto(b"Tessra:::IAmHere:::PeerNet:::peer.kvt", sender)
        check(node.wait_for("discovered ") == "discovered %s PeerNet peer.kvt" % PEER, "IAmHere reported")

        # Commands and their answers.
        # Links are not listed: no request takes one, wherever it points.
        check(ask(sock, ["Tessra", "ShowList", "Req", ""]) == ["Tessra", "ShowList", "Resp", "", "full;Tour",
                                                                "a.kvt"], "ShowList of the shows folder")
        check(ask(sock, ["Tessra", "ShowList", "Req", "../"])[4:] == ["", ""], "ShowList of a parent refused")
        check(ask(sock, ["Tessra", "ShowList", "Req", "up"])[4:] == ["", ""], "ShowList through a link refused")
        ask(sock, ["Tessra", "MkDir", "Req", "/New"], False)
        ask(sock, ["Tessra", "MkDir", "Req", "a:::b"], False)
        ask(sock, ["Tessra", "ShowDelete", "Req", "/full"], False)
        ask(sock, ["Tessra", "ShowDelete", "Req", "../outside.kvt"], False)
        ask(sock, ["Tessra", "ShowDelete", "Req", "//" + outside.lstrip("/")], False)
        ask(sock, ["Tessra", "ShowDelete", "Req", "link.kvt"], False)
        ask(sock, ["Tessra", "ShowDelete", "Req", "up/outside.kvt"], False)
        ask(sock, ["Tessra", "ShowDelete", "Req", "notes.txt"], False)
        network = ask(sock, ["Tessra", "Network", "Req"])
        check(network[:3] == ["Tessra", "Network", "Resp"] and network[3].startswith("IsDhcp = "),
              "Network answered")
        check(ask(sock, ["Tessra", "Network", "Req", "NetName = X\n"]) == ["Tessra", "Network", "Resp",
                                                                          "NetName = X\n"], "Network echo")
        when = ask(sock, ["Tessra", "Time", "Req"])
        check(when[3].startswith("TimeZone = +2\n") and "CurrentTime = " in when[3], "Time answered")
        wifi = ask(sock, ["Tessra", "WiFi", "Req"])
        # Its own password stays: the field carries the enciphered block of
        # "" (128 hex digits), which a peer reads as "".
        check(re.search(r"\nPassword = [0-9a-f]{128}\n", wifi[3]) is not None,
              "WiFi answered with the block of an empty password")
        info = ask(sock, ["Tessra", "SysInfo", "Req"])
        check("EthIp = %s\n" % CONSOLE in info[3], "SysInfo answered")
        ask(sock, ["Tessra", "DmxData", "Req", "ff" * 64, "7f" * 512], False)
        check(node.wait_for("dmx ") == "dmx 512", "DmxData reached the override")
        ask(sock, ["Tessra", "CueInfo", "x"], False)
        check(ask(sock, ["Tessra", "ShowList", "Req", "Tour"])[3] == "Tour", "still answering")
        check(os.path.isdir(os.path.join(shows, "New")), "MkDir made /New")
        check(not os.path.exists(os.path.join(shows, "a:::b")), "MkDir of a ':::' name refused")
        check(os.path.exists(os.path.join(shows, "full", "keep.kvt")), "ShowDelete left a full folder")
        check(os.path.exists(outside), "ShowDelete outside the shows folder refused")
        check(os.path.islink(os.path.join(shows, "link.kvt")), "ShowDelete of a link refused")
        check(os.path.exists(os.path.join(shows, "notes.txt")), "ShowDelete of a file that is no show refused")

        # Files over TCP.
        got = tcp(b"Load, a.kvt, 0")
        check(got[:32] == hashlib.md5(show).hexdigest().encode() and got[32:] == show,
              "Load sent the digest and the 2500 bytes")
        check((node.wait_for("loadshow ") or "").endswith("/a.kvt"), "the serving console offers its show to load")
        check(tcp(b"Load, ../outside.kvt, 0") == b"", "Load of a parent path sends nothing")
        check(tcp(b"Load, link.kvt, 0") == b"", "Load through a link sends nothing")
        data = whole_show(b"FadeTime=2000\n")
        check(tcp(b"Save, sent.kvt, %d" % len(data) + data) == hashlib.md5(data).hexdigest().encode(),
              "Save with its request and data in one packet")
        with open(os.path.join(shows, "sent.kvt"), "rb") as handle:
            check(handle.read() == data, "Save stored the show")
        fragment = b"[General]\nVersion=1\n"
        check(tcp(b"Save, fragment.kvt, %d" % len(fragment) + fragment) == b"0" * 32,
              "Save of a file that is no whole show refused")
        check(not os.path.exists(os.path.join(shows, "fragment.kvt")), "nothing stored of it")
        # A show in a sub-folder, there and back byte for byte.
        deep = whole_show(b"Padding=" + b"d" * 3000 + b"\n")
        check(tcp(b"Save, Tour/deep.kvt, %d" % len(deep) + deep) == hashlib.md5(deep).hexdigest().encode(),
              "Save into a sub-folder")
        got = tcp(b"Load, Tour/deep.kvt, 0")
        check(got[:32] == hashlib.md5(deep).hexdigest().encode() and got[32:] == deep,
              "Load from a sub-folder returns the same bytes")
        for bad in (b"Save, ../up.kvt, 2hi", b"Save, a:::b.kvt, 2hi", b"Save, big.kvt, 99999999",
                    b"Save, /" + outside.encode() + b", 2hi"):
            check(tcp(bad) in (b"", b"0" * 32), "refused: %r" % bad[:30])
        check(not os.path.exists(os.path.join(home, "up.kvt")) and open(outside).read() == "outside",
              "nothing stored outside the shows folder")

        # The console's client: a good download, a digest mismatch, a save
        # to itself.
        server = serve_once(None)
        node.command("download %s good.kvt %s/got.kvt" % (PEER, home))
        answer_pending(server, hashlib.md5(data).hexdigest().encode() + data)
        check((node.wait_for("download ") or "").startswith("download true"), "download with a matching digest")
        server = serve_once(None)
        node.command("download %s bad.kvt %s/bad.kvt" % (PEER, home))
        answer_pending(server, hashlib.md5(b"other").hexdigest().encode() + data)
        check(node.wait_for("download ") == "download false Bad checksum", "download with a digest mismatch")
        check(not os.path.exists(os.path.join(home, "bad.kvt")), "nothing stored after a mismatch")
        node.command("upload %s self.kvt %s/TESSRA/SHOWS/a.kvt" % (CONSOLE, home))
        line = node.wait_for("upload ") or ""
        check(line.startswith("upload false"), "save to itself reported as failure: %s" % line)
        check(not os.path.exists(os.path.join(shows, "self.kvt")), "nothing stored by a save to itself")

        with open(os.path.join(home, "Tessra.log"), errors="replace") as handle:
            log = handle.read()
        check("Tx: %s - Tessra:::IAmHere" % CONSOLE not in log, "its own WhoIsThere was not answered")
    finally:
        if node:
            node.stop()
        for ns in (console_ns, peer_ns):
            subprocess.run(["ip", "netns", "del", ns], capture_output=True)
        shutil.rmtree(home, ignore_errors=True)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
