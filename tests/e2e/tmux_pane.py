"""A real terminal for end-to-end tests: one tmux server per test on its
own socket, one pane of a given size running the program, keys sent with
send-keys and the screen read back with capture-pane, cell by cell."""

import atexit
import os
import re
import shlex
import signal
import subprocess
import tempfile
import time

SGR = re.compile(r"\x1b\[([0-9;]*)m")

# Every pane not closed yet: closed at exit and on SIGTERM/SIGINT/SIGHUP, so
# that no tmux server or socket outlives the test run. Against SIGKILL each
# server watches the test process itself (see Pane.__init__).
_open_panes = set()


def _close_all():
    for pane in list(_open_panes):
        pane.close()


def _close_all_and_end(number, _frame):
    _close_all()
    signal.signal(number, signal.SIG_DFL)
    os.kill(os.getpid(), number)


atexit.register(_close_all)
for _number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    if signal.getsignal(_number) in (signal.SIG_DFL, signal.default_int_handler):
        signal.signal(_number, _close_all_and_end)


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "dim", "underline", "reverse")

    def __init__(self, char, fg, bg, bold, dim=False, underline=False, reverse=False):
        self.char, self.fg, self.bg, self.bold = char, fg, bg, bold
        self.dim, self.underline, self.reverse = dim, underline, reverse

    def look(self):
        """The cell's attributes without its character: (fg, bg, bold, dim, underline, reverse)."""
        return (self.fg, self.bg, self.bold, self.dim, self.underline, self.reverse)

    def __repr__(self):
        return (f"Cell({self.char!r}, fg={self.fg}, bg={self.bg}, bold={self.bold}, dim={self.dim}, "
                f"underline={self.underline}, reverse={self.reverse})")


class _Sgr:
    """The attributes an SGR sequence leaves in force."""
    __slots__ = ("fg", "bg", "bold", "dim", "underline", "reverse")

    def __init__(self):
        self.fg = self.bg = None
        self.bold = self.dim = self.underline = self.reverse = False


class Pane:
    def __init__(self, command, width=80, height=25, env=None, cwd=None, record_output=False):
        self.socket = f"tavro-e2e-{os.getpid()}-{time.monotonic_ns()}"
        # where tmux puts the socket; a killed server leaves it behind
        self.socket_path = os.path.join(os.environ.get("TMUX_TMPDIR") or "/tmp", f"tmux-{os.getuid()}", self.socket)
        self.closed = False
        self.width, self.height = width, height
        full_env = {"TERM": "tmux-256color", "LANG": "C.UTF-8"}
        full_env.update(env or {})
        self.term = full_env["TERM"]
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in full_env.items())
        self.status_file = tempfile.mktemp(prefix="tavro-status-")
        self.bells_file = tempfile.mktemp(prefix="tavro-bells-")
        # The shell stays after the program so that its last screen can be read
        # as the user would see it, and records the exit status in a file.
        shell = (f"cd {shlex.quote(cwd or os.getcwd())} && env {exports} {command}; "
                 f"echo $? > {self.status_file}; exec sleep 100000")
        # With record_output the program starts only once its output is
        # being kept, so that even what it writes at start-up is there.
        self.go_file = None
        if record_output:
            self.go_file = tempfile.mktemp(prefix="tavro-go-")
            shell = f"while [ ! -e {self.go_file} ]; do sleep 0.02; done; " + shell
        self.config = tempfile.NamedTemporaryFile("w", prefix="tavro-tmux-", suffix=".conf", delete=False)
        self.config.write("set -sg escape-time 10\nset -g status off\n")
        # Every bell the pane rings is counted (bells in one burst count once).
        self.config.write(f"set-hook -g alert-bell \"run-shell 'echo bell >> {self.bells_file}'\"\n")
        # The server ends itself, and removes its socket, once the test process is
        # gone (the shell of run-shell is the server's child).
        watchdog = (f"while kill -0 {os.getpid()} 2>/dev/null; do sleep 1; done; "
                    f"rm -f {shlex.quote(self.socket_path)}; kill $PPID")
        self.config.write(f"run-shell -b {shlex.quote(watchdog)}\n")
        self.config.close()
        _open_panes.add(self)
        try:
            self._tmux("-f", self.config.name, "new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height),
                       shell)
        except BaseException:
            self.close()
            raise
        if record_output:
            self.record_output()
            open(self.go_file, "w").close()

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check, capture_output=True, text=True)

    def close(self):
        if self.closed:
            return
        self.closed = True
        _open_panes.discard(self)
        self._tmux("kill-server", check=False)
        for path in (self.config.name, self.status_file, self.bells_file, getattr(self, "output_file", ""),
                     self.go_file, self.socket_path):
            if path and os.path.exists(path):
                os.unlink(path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- input ---
    def keys(self, *keys):
        self._tmux("send-keys", "-t", "t", *keys)

    def literal(self, text):
        self._tmux("send-keys", "-t", "t", "-l", text)

    def raw(self, data: bytes):
        """Bytes for the program, written to the terminal in one piece, as a
        terminal writes a mouse report or a key's sequence (sent as separate
        keys, the bytes of one sequence could arrive apart on a loaded
        machine, later than the escape delay allows)."""
        subprocess.run(["tmux", "-L", self.socket, "load-buffer", "-b", "e2e-raw", "-"], input=data, check=True,
                       capture_output=True)
        self._tmux("paste-buffer", "-d", "-r", "-b", "e2e-raw", "-t", "t")

    def click(self, column, row):
        """A left click on a 1-based cell, in the encoding the pane's TERM
        entry tells the program to expect: SGR for xterm entries, the X10
        form for tmux-256color and screen."""
        if self.term.startswith("xterm"):
            self.raw(f"\x1b[<0;{column};{row}M".encode())
            self.raw(f"\x1b[<0;{column};{row}m".encode())
        else:
            self.raw(b"\x1b[M" + bytes([32 + 0, 32 + column, 32 + row]))
            self.raw(b"\x1b[M" + bytes([32 + 3, 32 + column, 32 + row]))

    def paste(self, text):
        """Pastes `text` as a terminal paste: bracketed (ESC [ 200 ~ ... ESC [
        201 ~) when the program has switched bracketed paste on, with line
        ends as they are in the text."""
        self._tmux("set-buffer", "-b", "e2e", "--", text)
        self._tmux("paste-buffer", "-p", "-r", "-d", "-b", "e2e", "-t", "t")

    def record_output(self):
        """From now on, what the program writes to the terminal is kept
        (tmux pipe-pane), for output() to read back."""
        self.output_file = tempfile.mktemp(prefix="tavro-output-")
        open(self.output_file, "wb").close()
        self._tmux("pipe-pane", "-O", "-t", "t", f"cat >> {shlex.quote(self.output_file)}")

    def output(self):
        with open(self.output_file, "rb") as f:
            return f.read()

    def cursor_shape(self):
        """The cursor shape the program last asked the terminal for: "block"
        or "underline" from DECSCUSR (ESC [ n SP q); without it (terminals
        with no shape control, such as screen) "very visible" or "normal"
        from the last cvvis / cnorm string of the screen entry."""
        out = self.output()
        shape = None
        best = -1
        for m in re.finditer(rb"\x1b\[([0-9]*) q", out):
            if m.start() > best:
                best = m.start()
                n = int(m.group(1) or b"0")
                shape = "block" if n in (0, 1, 2) else "underline" if n in (3, 4) else "bar"
        for seq, name in ((b"\x1b[34l", "very visible"), (b"\x1b[34h", "normal")):
            at = out.rfind(seq)
            if at > best:
                best, shape = at, name
        return shape

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height))

    # --- output ---
    def text(self):
        out = self._tmux("capture-pane", "-p", "-t", "t").stdout
        rows = out.split("\n")[: self.height]
        return rows + [""] * (self.height - len(rows))

    def row(self, row):
        """Row `row` (1-based) as text, padded to the pane's width."""
        return self.text()[row - 1].ljust(self.width)

    def cells(self):
        """The pane as rows of Cell, colours as SGR colour numbers (None = default)."""
        out = self._tmux("capture-pane", "-p", "-e", "-t", "t").stdout
        grid = []
        state = _Sgr()
        for line in out.split("\n")[: self.height]:
            row = []
            pos = 0
            while pos < len(line):
                m = SGR.match(line, pos)
                if m:
                    _apply_sgr(m.group(1), state)
                    pos = m.end()
                    continue
                row.append(Cell(line[pos], state.fg, state.bg, state.bold, state.dim, state.underline,
                                state.reverse))
                pos += 1
            while len(row) < self.width:
                row.append(Cell(" ", state.fg, state.bg, state.bold, state.dim, state.underline, state.reverse))
            grid.append(row)
        return grid

    def cell(self, column, row):
        return self.cells()[row - 1][column - 1]

    def query(self, fmt):
        return self._tmux("display-message", "-p", "-t", "t", fmt).stdout.strip()

    def bells(self):
        """How many times the terminal bell has rung."""
        if not os.path.exists(self.bells_file):
            return 0
        with open(self.bells_file) as f:
            return len(f.read().splitlines())

    def dead(self):
        """Whether the program has ended."""
        return os.path.exists(self.status_file) and os.path.getsize(self.status_file) > 0

    def exit_status(self):
        with open(self.status_file) as f:
            return int(f.read().strip())

    def program_pid(self):
        """The program's process: the pane shell's child."""
        shell = self.query("#{pane_pid}")
        out = subprocess.run(["ps", "-o", "pid=", "--ppid", shell], capture_output=True, text=True).stdout
        return int(out.split()[0])

    def wait_for(self, predicate, timeout=10.0, what="condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if predicate():
                return
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}; screen:\n" + "\n".join(self.text()))

    def wait_for_text(self, needle, row=None, timeout=10.0):
        def seen():
            return needle in (self.row(row) if row else "\n".join(self.text()))
        self.wait_for(seen, timeout, f"{needle!r}" + (f" on row {row}" if row else ""))


def _apply_sgr(params, s):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            s.__init__()
        elif c == 1:
            s.bold = True
        elif c == 2:
            s.dim = True
        elif c == 22:
            s.bold = s.dim = False
        elif c == 4:
            s.underline = True
        elif c == 24:
            s.underline = False
        elif c == 7:
            s.reverse = True
        elif c == 27:
            s.reverse = False
        elif 30 <= c <= 37:
            s.fg = c - 30
        elif 90 <= c <= 97:
            s.fg = c - 90 + 8
        elif c == 39:
            s.fg = None
        elif 40 <= c <= 47:
            s.bg = c - 40
        elif 100 <= c <= 107:
            s.bg = c - 100 + 8
        elif c == 49:
            s.bg = None
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            if c == 38:
                s.fg = codes[i + 2]
            else:
                s.bg = codes[i + 2]
            i += 2
        i += 1
