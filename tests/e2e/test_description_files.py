"""Description files the user may leave in the start directory, met by the
real program in a real terminal: a FIFO named FILE_ID.DIZ stops the program
at once with the run-time error (never a wait), and a FILE_ID.DIZ that is a
symbolic link to a file elsewhere is read through, then written as a regular
file in the start directory while the file it pointed to stays as it was."""

import os
import shutil
import stat
import tempfile
import unittest

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


def dialog_shown(pane):
    return "Choose ZIP File to Process" in pane.row(4) and "*.ZIP" in pane.row(6)


class DescriptionFilesEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def start(self):
        pane = Pane(BINARY, cwd=self.dir, env={"COMSPEC": ""})
        self.addCleanup(pane.close)
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        return pane

    def test_a_fifo_with_a_writer_stops_the_program_at_once(self):
        fifo = os.path.join(self.dir, "FILE_ID.DIZ")
        os.mkfifo(fifo)
        # A writer that keeps the FIFO open with text in it: a program that
        # read it would get that text and then wait for more.
        writer = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
        self.addCleanup(os.close, writer)
        os.write(writer, b"from a writer\r\n")
        pane = self.start()
        pane.keys("s")
        pane.wait_for(pane.dead, what="the program to stop")
        self.assertEqual(pane.exit_status(), 5)
        self.assertEqual(pane.query("#{alternate_on}"), "0")
        self.assertIn("Runtime error 005 at opening FILE_ID.DIZ (not a regular file).", "\n".join(pane.text()))
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))

    def test_a_link_is_read_through_and_replaced_by_a_regular_file(self):
        elsewhere = tempfile.mkdtemp(prefix="tavro-e2e-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        target = os.path.join(elsewhere, "kept.diz")
        with open(target, "wb") as f:
            # Two paragraphs, so that the editor's re-wrap keeps the lines apart.
            f.write(b"Kept elsewhere\n\nwith LF line ends\n")
        os.symlink(target, os.path.join(self.dir, "FILE_ID.DIZ"))
        pane = self.start()
        pane.keys("s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        pane.literal("new.zip")
        pane.keys("Enter")
        pane.wait_for_text("Enter the FILE_ID.DIZ Text for File", row=3)
        pane.keys("F10")  # the editor: on with the text as loaded
        pane.wait_for_text("Choose Processing Options for File", row=4)
        pane.keys("F10")  # the processing options as they open
        diz = os.path.join(self.dir, "FILE_ID.DIZ")
        pane.wait_for(lambda: stat.S_ISREG(os.lstat(diz).st_mode), what="FILE_ID.DIZ as a regular file")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the dialog of the next pass")
        pane.keys("Escape")
        pane.wait_for(lambda: main_screen_shown(pane), what="the main menu")
        with open(diz, "rb") as f:
            self.assertEqual(f.read(), b"Kept elsewhere\r\n\r\nwith LF line ends\r\n")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"Kept elsewhere\n\nwith LF line ends\n")


if __name__ == "__main__":
    unittest.main()
