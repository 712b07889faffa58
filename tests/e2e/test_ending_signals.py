"""Every signal whose default action ends a process, sent to the real
program at the main menu and in the editor: it ends with the signal's
status (128 + the number, as the shell sees it), the terminal's modes are
the ones it started with (`stty -g` before and after, read with no shell in
between that would put them back) and the terminal has left the alternate
screen, mouse reporting and keypad mode, with the cursor shown. And a file
size limit of 0: writing FILE_ID.DIZ fails as a full disk does, run-time
error 101 with the terminal restored and no file left behind."""

import concurrent.futures
import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import unittest

from tmux_pane import Pane

BINARY = os.path.abspath(os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro")))

# Requests to end, faults, and the real-time signals at both ends of their range.
SIGNALS = ["HUP", "INT", "QUIT", "TERM", "USR1", "USR2", "ALRM", "VTALRM", "PROF", "IO", "PWR", "STKFLT", "XCPU",
           "SYS", "TRAP", "ABRT", "RTMIN", "RTMAX"]
TERMINAL_MODES = "#{alternate_on} #{mouse_any_flag} #{cursor_flag} #{keypad_cursor_flag}"
RESTORED = "0 0 1 0"


def signal_number(name):
    return getattr(signal, "SIG" + name)


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


def editor_shown(pane):
    return "Enter the FILE_ID.DIZ Text for File" in pane.row(3)


class EndingSignals(unittest.TestCase):
    def start(self, prelude=""):
        """The program in a pane of its own, in a directory holding A.ZIP; the
        terminal's modes as it found them are in the file `before` there."""
        directory = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, directory, True)
        with open(os.path.join(directory, "A.ZIP"), "wb") as f:
            f.write(b"PK\x05\x06" + bytes(18))
        script = f'stty -g > before; ulimit -c 0; {prelude} exec "$0"'
        pane = Pane(f"sh -c {shlex.quote(script)} {shlex.quote(BINARY)}", cwd=directory)
        self.addCleanup(pane.close)
        pane.wait_for(lambda: main_screen_shown(pane), timeout=20, what="the main screen")
        return pane, directory

    def modes_after(self, pane, directory):
        """(modes before, modes now) of the pane's terminal."""
        with open(os.path.join(directory, "before")) as f:
            before = f.read().strip()
        now = subprocess.run(["stty", "-F", pane.query("#{pane_tty}"), "-g"], capture_output=True, text=True,
                             check=True).stdout.strip()
        return before, now

    def end_with(self, name, in_editor):
        """Sends signal `name` at the main menu or in the editor; returns what
        there is to check once the program has ended."""
        pane, directory = self.start()
        if in_editor:
            pane.keys("s")
            pane.wait_for(lambda: "*.ZIP" in pane.row(6), timeout=20, what="the file dialog")
            pane.keys("Tab")
            pane.keys("Enter")
            pane.wait_for(lambda: editor_shown(pane), timeout=20, what="the editor")
        os.kill(pane.program_pid(), signal_number(name))
        pane.wait_for(pane.dead, timeout=5, what="the program to end")
        before, after = self.modes_after(pane, directory)
        return pane.exit_status(), after == before, pane.query(TERMINAL_MODES)

    def test_each_signal_at_the_main_menu_and_in_the_editor(self):
        cases = [(name, in_editor) for name in SIGNALS for in_editor in (False, True)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            outcomes = dict(zip(cases, pool.map(lambda c: self.end_with(*c), cases)))
        for (name, in_editor), (status, same_modes, terminal) in outcomes.items():
            with self.subTest(signal=name, where="editor" if in_editor else "main menu"):
                self.assertEqual(status, 128 + signal_number(name))
                self.assertTrue(same_modes, "the terminal's modes differ from the ones the program started with")
                self.assertEqual(terminal, RESTORED)

    def test_a_broken_pipe_signal_is_no_reason_to_end(self):
        pane, directory = self.start()
        os.kill(pane.program_pid(), signal.SIGPIPE)
        os.kill(pane.program_pid(), signal.SIGXFSZ)
        pane.keys("s")  # the program still answers
        pane.wait_for(lambda: "*.ZIP" in pane.row(6), timeout=20, what="the file dialog")
        self.assertFalse(pane.dead())

    def test_a_file_size_limit_of_nothing_is_a_full_disk(self):
        pane, directory = self.start(prelude="ulimit -f 0;")
        pane.keys("s")
        pane.wait_for(lambda: "*.ZIP" in pane.row(6), timeout=20, what="the file dialog")
        pane.literal("new")
        pane.keys("Enter")
        pane.wait_for(lambda: editor_shown(pane), timeout=20, what="the editor")
        pane.literal("A description")
        pane.keys("F10")
        pane.wait_for(lambda: "Choose Processing Options for File" in pane.row(4), what="the options dialog")
        pane.keys("p")
        pane.wait_for(pane.dead, timeout=10, what="the program to end")
        self.assertEqual(pane.exit_status(), 101)
        self.assertEqual(pane.row(1).rstrip(), "Runtime error 101 at writing FILE_ID.DIZ (file too large).")
        before, after = self.modes_after(pane, directory)
        self.assertEqual(after, before)
        self.assertEqual(pane.query(TERMINAL_MODES), RESTORED)
        # Nothing written: no description file, no temporary one, no archive.
        self.assertEqual(sorted(os.listdir(directory)), ["A.ZIP", "before"])


if __name__ == "__main__":
    unittest.main()
