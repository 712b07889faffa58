"""Start on the main menu in a real terminal: the title slides in, the file
dialog lists the directory's archives, Esc returns to the main menu, and a
typed name starts the next pass; browsing never moves the program's own
working directory."""

import os
import shutil
import tempfile
import unittest
import zipfile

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


def empty_zip(path):
    with open(path, "wb") as f:
        f.write(b"PK\x05\x06" + bytes(18))


def entries(path):
    with zipfile.ZipFile(path) as archive:
        return archive.namelist()


class TheArchiveChosenIsTheOneUpdated(unittest.TestCase):
    """Whatever the path or the name typed, the pass adds to the archive the
    dialog showed."""

    def setUp(self):
        self.dir = os.path.realpath(tempfile.mkdtemp(prefix="tavro-e2e-"))
        self.addCleanup(shutil.rmtree, self.dir, True)

    def run_pass(self, start, keys_in_dialog):
        pane = Pane(BINARY, cwd=start, env={"COMSPEC": ""})
        self.addCleanup(pane.close)
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        pane.keys("s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        keys_in_dialog(pane)
        pane.wait_for_text("Enter the FILE_ID.DIZ Text for File", row=3)
        pane.literal("GAME v1")  # over the prompt, which is never added
        pane.wait_for_text("GAME v1", row=9)
        pane.keys("F10")
        pane.wait_for_text("Choose Processing Options for File", row=4)
        pane.keys("F10")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the dialog of the next pass")
        pane.keys("Escape")
        pane.wait_for(lambda: main_screen_shown(pane), what="the main menu")

    def test_a_start_directory_with_a_path_longer_than_255_bytes(self):
        for depth in (247, 300, 1000):
            with self.subTest(path_length=depth):
                start = os.path.join(self.dir, str(depth))
                while len(start) < depth - 9:
                    start = os.path.join(start, "d" * min(100, depth - 10 - len(start)))
                os.makedirs(start)
                empty_zip(os.path.join(start, "GAME.ZIP"))
                self.run_pass(start, lambda pane: (pane.keys("Tab"), pane.keys("Enter")))
                self.assertEqual(entries(os.path.join(start, "GAME.ZIP")), ["FILE_ID.DIZ"])
                parent = os.path.dirname(start)
                self.assertEqual(sorted(os.listdir(start)), ["FILE_ID.DIZ", "GAME.ZIP"])
                self.assertEqual(sorted(n for n in os.listdir(parent) if n.lower().endswith((".zip", ".zi"))), [])

    def test_a_name_typed_after_entering_a_subdirectory_means_the_file_there(self):
        os.mkdir(os.path.join(self.dir, "sub"))
        empty_zip(os.path.join(self.dir, "sub", "GAME.ZIP"))

        def into_sub_and_type(pane):
            pane.keys("Tab", "Tab", "Down", "Enter")  # the directory list: [..] -> [sub]
            pane.wait_for(lambda: "GAME.ZIP" in pane.row(9), what="the subdirectory's file list")
            pane.keys("BTab", "BTab")
            pane.literal("GAME.ZIP")
            pane.keys("Enter")

        self.run_pass(self.dir, into_sub_and_type)
        self.assertEqual(entries(os.path.join(self.dir, "sub", "GAME.ZIP")), ["FILE_ID.DIZ"])
        # The description file is written where the program was started, and no archive appears there.
        self.assertEqual(sorted(os.listdir(self.dir)), ["FILE_ID.DIZ", "sub"])


class TheScreenFollowsTheProgram(unittest.TestCase):
    """A key and a mouse report the program ignores, arriving together: the
    screen the key leads to is shown at once, not at the next key."""

    def test_after_the_menu_the_dialog_and_the_editor(self):
        directory = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, directory, True)
        empty_zip(os.path.join(directory, "GAME.ZIP"))
        pane = Pane(BINARY, cwd=directory, env={"COMSPEC": ""})
        self.addCleanup(pane.close)
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")

        def report(button):  # an X10 press of `button` at cell (40, 20)
            return b"\x1b[M" + bytes([32 + button, 32 + 40, 32 + 20])

        middle, right = report(1), report(2)
        pane.raw(b"i" + middle)
        pane.wait_for(lambda: "HOW TO USE TAVRO" in "\n".join(pane.text()), what="the instructions")
        pane.keys("Escape")
        pane.wait_for(lambda: main_screen_shown(pane), what="the main menu")
        pane.keys("s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        pane.keys("Tab")
        pane.raw(b"\r" + middle + right)
        pane.wait_for(lambda: "Enter the FILE_ID.DIZ Text for File" in pane.row(3), what="the editor")
        pane.raw(b"\x1b[21~" + middle)  # F10
        pane.wait_for(lambda: "Choose Processing Options for File" in pane.row(4), what="the options dialog")
