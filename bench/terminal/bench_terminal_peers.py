#!/usr/bin/env python3
"""What TAVRO writes to the terminal, side by side with vim, nano and less.

Every program runs on a pseudo-terminal of 80 x 25 in the same run; each
action's bytes are read until the program has been quiet for 0.4 s. The
latency of an action is the time from the key written to the last byte of
its frame (min / median / max over the repeats).

    bench_terminal_peers.py [--tavro build/tavro] [--terms xterm-256color,...]
                            [--repeats 5] [--install]

--install installs what is missing of vim-nox, nano and less with apt-get
(as root); without it a missing peer is left out of the table.
"""

import argparse
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time
import zipfile

QUIET = 0.4
ROWS, COLUMNS = 25, 80

# Keys as a terminal in keypad-transmit mode sends them.
DOWN = b"\x1bOB"
RIGHT = b"\x1bOC"
F10 = b"\x1b[21~"
INSERT = b"\x1b[2~"
ESC = b"\x1b"


class Program:
    """One program on a pseudo-terminal of its own."""

    def __init__(self, argv, term, cwd, env=None, answer_probe=False):
        # answer_probe: TAVRO asks at start-up whether the terminal repeats
        # glyphs of more than one byte (one repeated three times from the
        # top-left corner, then the cursor's position asked); answered as a
        # terminal that repeats them (xterm) answers.
        self.answer_probe = answer_probe
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            environment = dict(os.environ)
            for name in ("NO_COLOR", "TMUX", "STY"):  # a terminal of its own
                environment.pop(name, None)
            environment.update({"TERM": term, "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
            environment.update(env or {})
            os.execvpe(argv[0], argv, environment)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.kill(self.pid, signal.SIGWINCH)

    def read_quiet(self, quiet=QUIET, started=None):
        """Bytes until quiet, and seconds from `started` to the last byte."""
        data = b""
        last = None
        while True:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            if self.answer_probe and b"\x1b[6n" in chunk:
                os.write(self.fd, b"\x1b[1;5R")
                self.answer_probe = False
            data += chunk
            last = time.monotonic()
        latency = None if started is None or last is None else last - started
        return data, latency

    def key(self, keys):
        started = time.monotonic()
        os.write(self.fd, keys)
        return self.read_quiet(started=started)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


class Row:
    def __init__(self):
        self.bytes = []
        self.latency = []

    def add(self, data, latency):
        self.bytes.append(len(data))
        if latency is not None:
            self.latency.append(latency * 1000.0)

    def text(self):
        if not self.bytes:
            return "-"
        b = int(statistics.median(self.bytes))
        if not self.latency:
            return f"{b:,} B"
        lat = self.latency
        return f"{b:,} B {min(lat):.1f}/{statistics.median(lat):.1f}/{max(lat):.1f} ms"


def make_directory(root):
    for name in ("BBSTOOLS", "GAME", "NEWS"):
        with zipfile.ZipFile(os.path.join(root, name + ".ZIP"), "w") as z:
            z.writestr("README.TXT", "A small archive for the benchmark.\r\n")
    with open(os.path.join(root, "sample.txt"), "w") as f:
        for i in range(200):
            f.write(f"Line {i + 1} of the sample text that the peers show and scroll through.\n")


def measure_tavro(tavro, term, root, repeats):
    rows = {name: Row() for name in ("first", "pass", "down", "overtype", "insert")}
    for _ in range(repeats):
        # Start-up, then a whole pass: s, a name, Enter, F10, P, to the next dialog.
        for f in os.listdir(root):
            if f.upper() in ("FILE_ID.DIZ", "DESC.SDI"):
                os.remove(os.path.join(root, f))
        p = Program([tavro], term, root, answer_probe=True)
        started = time.monotonic()
        data, latency = p.read_quiet(started=started)
        rows["first"].add(data, latency)
        total = b""
        first_latency = None
        for keys in (b"s", b"BBSTOOLS", b"\r", F10, b"p"):
            data, latency = p.key(keys)
            total += data
            first_latency = latency if first_latency is None else first_latency + (latency or 0)
        rows["pass"].add(total, first_latency)
        p.close()

        # The instructions viewer: Down.
        p = Program([tavro], term, root, answer_probe=True)
        p.read_quiet()
        p.key(b"i")
        for _ in range(10):
            rows["down"].add(*p.key(DOWN))
        p.close()

        # The editor: a character overtyped and one inserted in the middle of a line.
        with open(os.path.join(root, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"The quick brown fox jumps over the lazy dog.\r\nSecond line of the text.\r\n")
        p = Program([tavro], term, root, answer_probe=True)
        p.read_quiet()
        for keys in (b"s", b"BBSTOOLS", b"\r"):
            p.key(keys)
        for _ in range(10):
            p.key(RIGHT)
        for _ in range(3):
            rows["overtype"].add(*p.key(b"y"))
        p.key(INSERT)
        for _ in range(3):
            rows["insert"].add(*p.key(b"x"))
        p.close()
    return rows


def measure_vim(term, root, repeats):
    vim = shutil.which("vim")
    rows = {name: Row() for name in ("first", "overtype", "insert")}
    if vim is None:
        return rows
    for _ in range(repeats):
        # The first screen as the issue measured it: vim -u NONE with no file.
        p = Program([vim, "-u", "NONE", "-n"], term, root)
        data, latency = p.read_quiet(started=time.monotonic())
        rows["first"].add(data, latency)
        p.close()
        p = Program([vim, "-u", "NONE", "-N", "-n", "sample.txt"], term, root)
        p.read_quiet()
        p.key(b"w" * 3)
        p.key(b"R")
        for _ in range(3):
            rows["overtype"].add(*p.key(b"y"))
        p.key(ESC)
        p.key(b"i")
        for _ in range(3):
            rows["insert"].add(*p.key(b"x"))
        p.close()
    return rows


def measure_nano(term, root, repeats):
    nano = shutil.which("nano")
    rows = {name: Row() for name in ("first", "insert")}
    if nano is None:
        return rows
    for _ in range(repeats):
        p = Program([nano, "--ignorercfiles", "sample.txt"], term, root)
        data, latency = p.read_quiet(started=time.monotonic())
        rows["first"].add(data, latency)
        for _ in range(10):
            p.key(RIGHT)
        for _ in range(3):
            rows["insert"].add(*p.key(b"x"))
        p.close()
    return rows


def measure_less(term, root, repeats):
    less = shutil.which("less")
    rows = {name: Row() for name in ("first", "down")}
    if less is None:
        return rows
    for _ in range(repeats):
        p = Program([less, "sample.txt"], term, root, env={"LESS": "", "LESSOPEN": "", "LESSHISTFILE": "-"})
        data, latency = p.read_quiet(started=time.monotonic())
        rows["first"].add(data, latency)
        for _ in range(10):
            rows["down"].add(*p.key(DOWN))
        p.close()
    return rows


def install_peers():
    wanted = {"vim": "vim-nox", "nano": "nano", "less": "less"}
    missing = [package for command, package in wanted.items() if shutil.which(command) is None]
    if not missing:
        return
    if os.geteuid() != 0:
        print(f"missing peers: {' '.join(missing)}; install them with: sudo apt-get install {' '.join(missing)}")
        return
    subprocess.run(["apt-get", "update", "-qq"], check=False)
    subprocess.run(["apt-get", "install", "-y", "-qq", *missing], check=False,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tavro", default=os.path.join(here, "..", "..", "build", "tavro"))
    parser.add_argument("--terms", default="xterm-256color,screen-256color,linux")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--install", action="store_true")
    args = parser.parse_args()
    if args.install:
        install_peers()
    tavro = os.path.abspath(args.tavro)
    print(f"bytes to the terminal on a pty of {COLUMNS} x {ROWS}, each action read until quiet for {QUIET} s;")
    print("median bytes, latency key-to-frame min/median/max (the pass: the sum of its five steps)\n")
    aims = {"first": "<= vim", "pass": "<= 10,240 B", "down": "<= 1.2 x less", "overtype": "<= vim + 4",
            "insert": "<= 40 B"}
    labels = {"first": "start-up to the first full screen", "pass": "one whole pass (s, name, Enter, F10, P)",
              "down": "instructions viewer: Down", "overtype": "a character overtyped mid-line",
              "insert": "a character inserted mid-line"}
    for term in args.terms.split(","):
        with tempfile.TemporaryDirectory(prefix="tavro-bench-") as root:
            make_directory(root)
            ours = measure_tavro(tavro, term, root, args.repeats)
            peers = {"vim": measure_vim(term, root, args.repeats), "nano": measure_nano(term, root, args.repeats),
                     "less": measure_less(term, root, args.repeats)}
        print(f"TERM={term}")
        print(f"  {'action':42} {'TAVRO':28} {'vim -u NONE':28} {'nano':28} {'less':28} aim")
        for name, label in labels.items():
            cells = [ours[name].text()] + [peers[p][name].text() if name in peers[p] else "-" for p in peers]
            print(f"  {label:42} " + " ".join(f"{c:28}" for c in cells) + f" {aims[name]}")
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
