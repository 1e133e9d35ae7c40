#!/usr/bin/env python3
"""The triggers against real outside senders: nc, oscsend and a short script
send to trigger_harness (the console's triggers on the real memory store),
socat receives its Cue Change datagrams. Runs inside the suite's network
namespace on loopback only.

A sent text that must do nothing is followed on the same port by the
sentinel "PING", and the check waits for the sentinel's line: whatever the
text did is printed before it.

Usage: senders.py <trigger_harness>. Exit 77 (skipped) when a sender is
missing or the run is not inside the suite's namespace."""

import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

UDP_PORT, TCP_PORT, OSC_PORT, PING_PORT, CUE_PORT = 9001, 9002, 9000, 9003, 7000
LISTENER = "127.0.0.2"
TIMEOUT = 30.0

SHOW = f"""[Network]
NetName=Stage
IsDhcp=false
Address=127.0.0.1
Netmask=255.0.0.0

[Memory0]
NumScenes=1
[Memory0-Cue0]
Channel1_Level=65535

[Memory12]
NumScenes=1
[Memory12-Cue0]
Channel2_Level=65535

[Memory102]
NumScenes=2
[Memory102-Cue0]
Channel2_Level=40000
[Memory102-Cue1]
FadeIn=2000
FadeOut=2000
Channel2_Level=65535

[Triggers]
NumItems=6
Event0_Name=Contact
Event0_Type=3
Event0_Action=5
Event0_GpiMode=2
Event0_Contact=0
Event0_Active=true
Event1_Name=Udp
Event1_Type=1
Event1_Action=2
Event1_Message=GO
Event1_Port={UDP_PORT}
Event1_Active=true
Event2_Name=Tcp
Event2_Type=2
Event2_Action=2
Event2_Message=TCPGO
Event2_Port={TCP_PORT}
Event2_Active=true
Event3_Name=Osc
Event3_Type=0
Event3_Action=0
Event3_Message=/PlayMemory
Event3_Port={OSC_PORT}
Event3_Active=true
Event4_Name=Ping
Event4_Type=1
Event4_Action=2
Event4_Message=PING
Event4_Port={PING_PORT}
Event4_Active=true
Event5_Name=Cues
Event5_Type=1
Event5_Action=4
Event5_Message=Tessra::CueInfo::$n::$p:$m:$c::l=$l%::t=$tms
Event5_IpAddress={LISTENER}
Event5_Port={CUE_PORT}
Event5_Active=true
"""

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


class Harness:
    def __init__(self, program, show, env):
        self.proc = subprocess.Popen([program, show, "--wing1"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.buffer = b""
        self.log = b""

    def line(self):
        deadline = time.monotonic() + TIMEOUT
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no line from the harness")
            ready, _, _ = select.select([self.proc.stdout, self.proc.stderr], [], [], left)
            for stream in ready:
                data = os.read(stream.fileno(), 65536)
                if not data:
                    raise EOFError("harness ended: " + self.log.decode(errors="replace")[-2000:])
                if stream is self.proc.stdout:
                    self.buffer += data
                else:
                    self.log += data
        text, self.buffer = self.buffer.split(b"\n", 1)
        return text.decode()

    def until(self, prefix):
        """Every line up to and including the first that starts with prefix."""
        lines = []
        while True:
            lines.append(self.line())
            if lines[-1].startswith(prefix):
                return lines

    def command(self, text):
        self.proc.stdin.write((text + "\n").encode())
        self.proc.stdin.flush()
        return self.until("DONE ")

    def drain_log(self):
        while True:
            ready, _, _ = select.select([self.proc.stderr], [], [], 0)
            if not ready:
                return self.log.decode(errors="replace")
            data = os.read(self.proc.stderr.fileno(), 65536)
            if not data:
                return self.log.decode(errors="replace")
            self.log += data


def udp(port, *datagrams):
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        for d in datagrams:
            s.sendto(d, ("127.0.0.1", port))


def run(args, stdin=b""):
    subprocess.run(args, input=stdin, check=True, timeout=TIMEOUT)


def executed_until_ping(harness, port):
    udp(port, b"PING")
    lines = [l for l in harness.until("EXEC name=Ping") if l.startswith("EXEC")]
    return lines[:-1]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if os.environ.get("TESSRA_PRIVATE_NETNS") != "1":
        print("skipped: not inside the suite's network namespace")
        return 77
    for tool in ("nc", "oscsend", "socat"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is missing (tools/setup.sh installs it)")
            return 77

    work = tempfile.mkdtemp(prefix="trigger-senders-")
    show = os.path.join(work, "triggers.kvt")
    with open(show, "w") as f:
        f.write(SHOW)
    env = dict(os.environ, HOME=work, TMPDIR=work, QT_QPA_PLATFORM="offscreen")

    cues_path = os.path.join(work, "cues.out")
    cues_file = open(cues_path, "wb")
    listener = subprocess.Popen(["socat", "-u", f"UDP-RECV:{CUE_PORT},bind={LISTENER},reuseaddr", "STDOUT"],
                                stdout=cues_file)
    # socat is listening once its socket is bound.
    deadline = time.monotonic() + TIMEOUT
    while not any(line.split()[1].endswith(f":{CUE_PORT:04X}") for line in open("/proc/net/udp").readlines()[1:]):
        if time.monotonic() > deadline:
            print("socat did not start")
            return 1
        time.sleep(0.01)

    harness = None
    try:
        harness = Harness(sys.argv[1], show, env)
        harness.until("READY")

        run(["nc", "-u", "-w1", "127.0.0.1", str(UDP_PORT)], b"GO")
        lines = executed_until_ping(harness, UDP_PORT)
        check(len(lines) == 1 and lines[0].startswith("EXEC name=Udp from=127.0.0.1"), "GO to a UDP trigger executes once")

        for text in (b"go", b"GO ", b"GO\r\n"):
            run(["nc", "-u", "-w1", "127.0.0.1", str(UDP_PORT)], text)
            check(executed_until_ping(harness, UDP_PORT) == [], f"{text!r} does nothing")

        run(["nc", "-u", "-w1", "127.0.0.1", str(UDP_PORT)], b"GO\0junk")
        check(len(executed_until_ping(harness, UDP_PORT)) == 1, "GO, a NUL and junk executes")

        udp(UDP_PORT, b"GO", b"GO")
        check(len(executed_until_ping(harness, UDP_PORT)) == 2, "two datagrams GO back to back execute twice")

        udp(UDP_PORT, b"", b"\0GO")
        check(executed_until_ping(harness, UDP_PORT) == [], "an empty datagram and a leading NUL do nothing")

        run(["nc", "-N", "127.0.0.1", str(TCP_PORT)], b"TCPGO")
        lines = harness.until("EXEC")
        check(lines[-1].startswith("EXEC name=Tcp from=127.0.0.1"), "TCPGO to a TCP trigger executes")

        base = "/PlayMemory/Page={}/Memory=3/Cue={}/Level={}/Fade={}"
        run(["oscsend", "127.0.0.1", str(OSC_PORT), base.format(11, 2, 50, 3000)])
        line = harness.until("EXEC")[-1]
        check("memory=102 running=1 level=32767 fade=3000 allcuesoff=0" in line, "OSC PlayMemory: " + line)

        run(["oscsend", "127.0.0.1", str(OSC_PORT), base.format(11, 2, 50, 3000) + "/AllOtherCuesOff"])
        line = harness.until("EXEC")[-1]
        check("memory=102" in line and "allcuesoff=1" in line, "with /AllOtherCuesOff: " + line)

        bad = [base.format(31, 1, 50, 0), base.format(1, 0, 50, 0), base.format(1, 257, 50, 0),
               base.format(1, 1, 101, 0), base.format(1, 1, -5, 0), base.format(1, 1, 50, 1800001)]
        for address in bad:
            run(["oscsend", "127.0.0.1", str(OSC_PORT), address])
            check(executed_until_ping(harness, OSC_PORT) == [], "nothing for " + address)
        check(harness.drain_log().count("Bad OSC message") == len(bad), "each logged as a bad OSC message")

        one = "/PlayMemory/Page=1/Memory=1/Cue=1/Level=100/Fade={}"
        run(["oscsend", "127.0.0.1", str(OSC_PORT), one.format(70000)])
        line = harness.until("EXEC")[-1]
        check("memory=0 running=0 level=65535 fade=70000" in line, "Fade=70000: " + line)
        run(["oscsend", "127.0.0.1", str(OSC_PORT), one.format(0) + "/AllOtherCuesOff/more"])
        line = harness.until("EXEC")[-1]
        check("allcuesoff=0" in line, "9 parts accepted without all cues off: " + line)

        # Cue Change: every cue at set-up; then a cue fading in reports its
        # start (with its time) and its end (time 0); the live memory
        # reports nothing.
        def received():
            cues_file.flush()
            text = open(cues_path, "rb").read().decode("latin-1")
            return [m for m in text.split("Tessra::CueInfo::") if m]

        setup = ["Stage::1:1:1::", "Stage::2:3:1::", "Stage::11:3:1::", "Stage::11:3:2::"]
        for e in setup:
            check(any(m.startswith(e) for m in received()[:4]), "Cue Change at set-up " + e)
        def wait_for(found):
            deadline = time.monotonic() + TIMEOUT
            while not found(received()) and time.monotonic() < deadline:
                harness.command("poll")  # the harness ticks meanwhile
            return found(received())

        harness.command("level 102 65535")
        before = len(received())
        harness.command("go 102 0")
        check(wait_for(lambda r: "Stage::11:3:2::l=0%::t=0ms" in r[before:]), "cue 2 of memory 102 faded out")
        harness.command("live")
        before = len(received())
        harness.command("go 102 1")
        fade = ["Stage::11:3:2::l=100%::t=2000ms", "Stage::11:3:2::l=100%::t=0ms"]

        def start_then_end(r):
            new = r[before:]
            return fade[0] in new and fade[1] in new[new.index(fade[0]) + 1:]

        check(wait_for(start_then_end), "a fade's start and end: " + " | ".join(received()[before:]))
        check(not any(m.startswith("Stage::31:") for m in received()), "nothing for memory 300")

        harness.command("quit")
        harness.proc.wait(timeout=TIMEOUT)
    finally:
        if harness and harness.proc.poll() is None:
            harness.proc.kill()
        listener.kill()
        shutil.rmtree(work, ignore_errors=True)

    print(f"{len(failures)} failed" if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
