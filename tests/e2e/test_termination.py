"""The real program ended by a signal in each state where it waits, in a
real 80 x 25 terminal: it ends at once with 128 + the signal number and the
terminal as the shell expects it. And the bell: the farewell screen's two
beeps both reach the terminal."""

import os
import shutil
import signal
import tempfile
import time
import unittest

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


def sliding_in(pane):
    # The title grows out of column 15 of row 2, its end first.
    row = pane.row(2)
    return "1994" in row and "TAVRO Version" not in row


def dialog_shown(pane):
    return "Choose ZIP File to Process" in pane.row(4) and "*.ZIP" in pane.row(6)


def editor_shown(pane):
    return "Enter the FILE_ID.DIZ Text for File" in pane.row(3)


def options_shown(pane):
    return "Choose Processing Options for File" in pane.row(4)


def screen_text(pane):
    return "\n".join(pane.row(row) for row in range(1, 26))


class TerminationEndToEnd(unittest.TestCase):
    def start(self, comspec_script=None, env=None):
        directory = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, directory, True)
        with open(os.path.join(directory, "A.ZIP"), "wb") as f:
            f.write(b"PK\x05\x06" + bytes(18))
        comspec = ""
        if comspec_script is not None:
            comspec = os.path.join(directory, "interpreter.sh")
            with open(comspec, "w") as f:
                f.write("#!/bin/sh\n" + comspec_script + "\n")
            os.chmod(comspec, 0o755)
        pane = Pane(BINARY, cwd=directory, env={"COMSPEC": comspec, **(env or {})})
        self.addCleanup(pane.close)
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        return pane

    def assert_ended_by(self, pane, number):
        pid = pane.program_pid()
        sent = time.monotonic()
        os.kill(pid, number)
        pane.wait_for(pane.dead, timeout=3, what="the program to end")
        self.assertLess(time.monotonic() - sent, 3)
        self.assertEqual(pane.exit_status(), 128 + number)
        self.assertEqual(pane.query("#{alternate_on} #{mouse_any_flag} #{cursor_flag} #{keypad_cursor_flag}"),
                         "0 0 1 0")

    def test_the_main_menu(self):
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal.Signals(number).name):
                self.assert_ended_by(self.start(), number)

    def test_the_title_sliding_in(self):
        pane = self.start()
        pane.keys("s")
        pane.wait_for(lambda: sliding_in(pane), timeout=5, what="the title sliding in")
        self.assert_ended_by(pane, signal.SIGTERM)

    def test_the_file_dialog(self):
        pane = self.start()
        pane.keys("s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        self.assert_ended_by(pane, signal.SIGTERM)

    def open_options(self, pane):
        """From the main menu through the file dialog (A.ZIP) and the editor to the options dialog."""
        pane.keys("s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        pane.keys("Tab")
        pane.keys("Enter")
        pane.wait_for(lambda: editor_shown(pane), what="the editor")
        pane.literal("A description")  # over the prompt, which is never added
        pane.keys("F10")
        pane.wait_for(lambda: options_shown(pane), what="the options dialog")

    def test_the_editor_and_the_options_dialog(self):
        pane = self.start()
        pane.keys("s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        pane.keys("Tab")
        pane.keys("Enter")
        pane.wait_for(lambda: editor_shown(pane), what="the editor")
        self.assert_ended_by(pane, signal.SIGTERM)
        pane = self.start()
        self.open_options(pane)
        self.assert_ended_by(pane, signal.SIGTERM)

    def test_a_command_interpreter_still_running(self):
        pane = self.start(comspec_script="sleep 30")
        self.open_options(pane)
        pane.keys("p")
        pane.wait_for(lambda: pane.query("#{alternate_on}") == "0", what="the terminal handed over")
        time.sleep(0.3)  # the interpreter has started
        self.assert_ended_by(pane, signal.SIGTERM)

    def test_the_pause_after_a_failed_interpreter_run(self):
        pane = self.start(comspec_script="exit 3")
        self.open_options(pane)
        pane.keys("p")
        pane.wait_for(lambda: "Press any key to continue" in screen_text(pane), what="the failure pause")
        self.assert_ended_by(pane, signal.SIGTERM)

    def test_the_pause_after_a_failed_built_in_run(self):
        # The comment ticked with DIZCMT naming no file: the built-in archiver fails and waits.
        pane = self.start(env={"DIZCMT": "/nonexistent/comment.diz"})
        self.open_options(pane)
        pane.keys("i")
        pane.keys("p")
        pane.wait_for(lambda: "Press any key to continue" in screen_text(pane), what="the failure pause")
        self.assert_ended_by(pane, signal.SIGTERM)

    def test_the_farewell_rings_twice(self):
        pane = self.start()
        pane.keys("e")
        pane.wait_for(pane.dead, what="the program to end")
        self.assertEqual(pane.exit_status(), 0)
        pane.wait_for(lambda: pane.bells() == 2, timeout=3, what="two bells")
        self.assertIn("Thank You!", pane.row(18))


if __name__ == "__main__":
    unittest.main()
