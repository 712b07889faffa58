"""--help, --version and the terminal check leave the terminal untouched:
run under a pseudo-terminal, the only bytes that reach it are the
program's own lines, and its modes are the same afterwards."""

import os
import pty
import subprocess
import termios
import unittest

from cli_support import BINARY, clean_environment, run


def run_on_pty(args, env, stdin_is_pty=True, stdout_is_pty=True):
    """Runs the program with the slave side of a new pty as its terminal;
    returns (exit status, every byte written to the pty, modes before, after)."""
    master, slave = pty.openpty()
    try:
        modes_before = termios.tcgetattr(slave)
        process = subprocess.Popen([BINARY, *args], env=env, start_new_session=True,
                                   stdin=slave if stdin_is_pty else subprocess.DEVNULL,
                                   stdout=slave if stdout_is_pty else subprocess.PIPE,
                                   stderr=slave)
        written = b""
        status = None
        while True:
            try:
                status = process.wait(timeout=10) if status is None else status
            except subprocess.TimeoutExpired:
                process.kill()
                raise
            try:
                os.set_blocking(master, False)
                chunk = os.read(master, 65536)
            except (BlockingIOError, OSError):
                chunk = b""
            if not chunk:
                break
            written += chunk
        if process.stdout:
            process.stdout.close()
        modes_after = termios.tcgetattr(slave)
        return status, written, modes_before, modes_after
    finally:
        os.close(master)
        os.close(slave)


class TerminalCheck(unittest.TestCase):
    def test_no_terminal_is_said_in_one_line_before_anything_is_drawn(self):
        cases = [
            ({"TERM": "dumb"}, True, True,
             b"tavro: TERM=dumb cannot show the full-screen mode (for scripts, see 'tavro add')\r\n"),
            ({"TERM": "no-such-terminal-type"}, True, True,
             b"tavro: TERM=no-such-terminal-type names a terminal the terminfo database does not know\r\n"),
            ({"TERM": ""}, True, True, b"tavro: TERM is not set, so the terminal's type is unknown\r\n"),
            # a TERM that would retitle the window is shown escaped
            ({"TERM": "no-such\x1b]0;owned\x07"}, True, True,
             b"tavro: TERM=no-such\\e]0;owned\\a names a terminal the terminfo database does not know\r\n"),
            ({"TERM": "xterm-256color"}, False, True,
             b"tavro: standard input is not a terminal; the full-screen mode needs one (for scripts, see 'tavro add')\r\n"),
            ({"TERM": "xterm-256color"}, True, False,
             b"tavro: standard output is not a terminal; the full-screen mode needs one (for scripts, see 'tavro add')\r\n"),
        ]
        for env, stdin_is_pty, stdout_is_pty, line in cases:
            with self.subTest(env=env, stdin=stdin_is_pty, stdout=stdout_is_pty):
                status, written, before, after = run_on_pty([], clean_environment(**env), stdin_is_pty, stdout_is_pty)
                self.assertEqual(status, 1)
                self.assertEqual(written, line)  # no escape sequence, no alternate screen
                self.assertEqual(after, before)

    def test_help_and_version_print_and_leave_the_terminal_alone(self):
        for args in (["--help"], ["-h"], ["--version"], ["-V"], ["add", "--help"]):
            with self.subTest(args=args):
                status, written, before, after = run_on_pty(args, clean_environment(TERM="xterm-256color"))
                self.assertEqual(status, 0)
                self.assertNotIn(b"\x1b", written)
                self.assertEqual(after, before)
                plain = run(args)
                self.assertEqual(written.replace(b"\r\n", b"\n"), ("\n".join(plain.out) + "\n").encode())

    def test_help_and_version_texts(self):
        version = run(["--version"])
        # the GNU form: name and version, copyright, licence, no warranty
        self.assertEqual((version.status, version.err), (0, []))
        self.assertEqual(version.out[0], "tavro 1.33S")
        self.assertEqual(len(version.out), 5, version.out)
        self.assertRegex(version.out[1], r"^Copyright \(C\) .*the TAVRO developers")
        self.assertIn("MIT", version.out[2])
        self.assertIn("NO WARRANTY", version.out[4])
        help_ = run(["--help"])
        self.assertEqual((help_.status, help_.err), (0, []))
        self.assertEqual(help_.out[0], "Usage: tavro")
        text = "\n".join(help_.out)
        for needed in ("DIZCMT", "COMSPEC", "NO_COLOR", "TERM", "FILE_ID.DIZ", "DESC.SDI", "Exit status:"):
            self.assertIn(needed, text)

    def test_a_usage_error_leaves_the_terminal_alone(self):
        status, written, before, after = run_on_pty(["--bogus"], clean_environment(TERM="xterm-256color"))
        self.assertEqual(status, 2)
        self.assertEqual(written, b"tavro: unknown option '--bogus'\r\nTry 'tavro --help'.\r\n")
        self.assertEqual(after, before)


if __name__ == "__main__":
    unittest.main()
