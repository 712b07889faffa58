"""Start on the main menu in a real terminal: the title slides in, the file
dialog lists the directory's archives, Esc returns to the main menu, and a
typed name starts the next pass; browsing never moves the program's own
working directory."""

import os
import shutil
import tempfile
import unittest

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))
TITLE = " TAVRO Version 1.33S - Release Date March 29, 1994 "


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


def dialog_shown(pane):
    return "Choose ZIP File to Process" in pane.row(4) and "*.ZIP" in pane.row(6)


class ZipSelectionEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for name in ("A.ZIP", "B.ZIP", "C.ZIP", "notes.txt"):
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(b"PK\x05\x06" + bytes(18))
        os.mkdir(os.path.join(self.dir, "sub"))
        with open(os.path.join(self.dir, "sub", "D.ZIP"), "wb") as f:
            f.write(b"PK\x05\x06" + bytes(18))
        self.pane = Pane(BINARY, cwd=self.dir, env={"COMSPEC": ""})
        self.addCleanup(self.pane.close)
        self.pane.wait_for(lambda: main_screen_shown(self.pane), what="the main screen")

    def start_pass(self):
        self.pane.keys("s")
        self.pane.wait_for(lambda: dialog_shown(self.pane), timeout=15, what="the file dialog")

    def test_the_list_is_in_descending_order_and_escape_returns_to_the_menu(self):
        self.start_pass()
        self.assertEqual(self.pane.row(2)[14:65], TITLE)
        rows = [self.pane.row(r) for r in range(9, 13)]
        self.assertIn("C.ZIP", rows[0])
        self.assertIn("B.ZIP", rows[1])
        self.assertIn("A.ZIP", rows[2])
        self.assertNotIn("notes.txt", "\n".join(self.pane.text()))
        self.pane.keys("Escape")
        self.pane.wait_for(lambda: main_screen_shown(self.pane), what="the main menu after Esc")

    def test_a_typed_name_starts_the_next_pass_at_once(self):
        self.start_pass()
        self.pane.literal("new.zip")
        self.pane.keys("Enter")
        # On through the editor with a description typed over the prompt.
        self.pane.wait_for_text("Enter the FILE_ID.DIZ Text for File", row=3)
        self.pane.literal("A description")
        self.pane.keys("F10")
        # And through the processing options as they open.
        self.pane.wait_for_text("Choose Processing Options for File", row=4)
        self.pane.keys("F10")
        # The pass writes the description file and the next pass opens the dialog again.
        self.pane.wait_for(lambda: os.path.exists(os.path.join(self.dir, "FILE_ID.DIZ")),
                           what="FILE_ID.DIZ in the start directory")
        self.pane.wait_for(lambda: dialog_shown(self.pane), timeout=15, what="the dialog of the next pass")
        self.pane.keys("Escape")
        self.pane.wait_for(lambda: main_screen_shown(self.pane), what="the main menu")

    def test_browsing_keeps_the_programs_working_directory(self):
        self.start_pass()
        pid = self.pane.program_pid()
        self.pane.keys("Tab", "Tab")          # name box -> file list -> directory list
        self.pane.keys("Down", "Enter")       # [..] -> [sub]
        self.pane.wait_for(lambda: "D.ZIP" in "\n".join(self.pane.text()), what="the subdirectory's file list")
        self.assertIn(os.path.join(os.path.realpath(self.dir), "sub"), self.pane.row(21))
        self.assertEqual(os.readlink(f"/proc/{pid}/cwd"), os.path.realpath(self.dir))
        self.pane.keys("Escape")
        self.pane.wait_for(lambda: main_screen_shown(self.pane), what="the main menu")
        self.assertEqual(os.readlink(f"/proc/{pid}/cwd"), os.path.realpath(self.dir))


if __name__ == "__main__":
    unittest.main()
