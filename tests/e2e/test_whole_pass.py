"""The whole job in a real terminal, 80 x 25: Start, pick an archive in the
file dialog, type a description in the editor, F10, tick DESC.SDI and the
ZIP comment with the mouse in the options dialog, Process; the archive then
holds both description files and the comment. A second pass on the other
archive starts with the description just written; a third one is aborted
back to the main menu, and Exit leaves the farewell screen."""

import io
import os
import shutil
import tempfile
import unittest
import zipfile

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))
DESCRIPTION = "TAVRO demo upload, version 1.0"
WRITTEN = (DESCRIPTION + "\r\n").encode("cp437")
# A comment as BBS users write them: ANSI colour, line drawing, CR LF.
COMMENT = b"\x1b[1;33mThe Demo BBS\x1b[0m\r\n\xc9\xcd\xcd\xbb\r\n"
README = b"read me first\n" * 40


def zip_with_readme(path):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("README.TXT", README)
    with open(path, "wb") as f:
        f.write(buffer.getvalue())


def contents(path):
    with zipfile.ZipFile(path) as z:
        assert z.testzip() is None
        return [(i.filename, z.read(i)) for i in z.infolist()], z.comment


class WholePassEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.one = os.path.join(self.dir, "ONE.ZIP")
        self.two = os.path.join(self.dir, "TWO.ZIP")
        zip_with_readme(self.one)
        zip_with_readme(self.two)
        comment = os.path.join(self.dir, "comment.ans")
        with open(comment, "wb") as f:
            f.write(COMMENT)
        self.pane = Pane(BINARY, cwd=self.dir, env={"COMSPEC": "", "DIZCMT": comment})
        self.addCleanup(self.pane.close)

    # --- the screens, as a user recognises them ---
    def main_menu(self):
        return "Main Menu" in self.pane.row(12) and "Start TAVRO Program" in self.pane.row(21)

    def file_dialog(self):
        return "Choose ZIP File to Process" in self.pane.row(4) and "TWO.ZIP" in self.pane.row(9)

    def editor(self, name):
        return "Enter the FILE_ID.DIZ Text for File" in self.pane.row(3) and name in self.pane.row(4)

    def options(self, name):
        return "Choose Processing Options for File" in self.pane.row(4) and name in self.pane.row(5)

    def wait(self, predicate, what, *args):
        self.pane.wait_for(lambda: predicate(*args), timeout=15, what=what)

    def pick(self, down):
        """Tab from the name box to the file list (TWO.ZIP, then ONE.ZIP), Enter picks."""
        self.wait(self.file_dialog, "the file dialog")
        self.pane.keys("Tab")
        for _ in range(down):
            self.pane.keys("Down")
        self.pane.keys("Enter")

    def test_the_whole_job(self):
        p = self.pane
        self.wait(self.main_menu, "the main menu")
        p.keys("s")

        # Pass 1: ONE.ZIP, a new description, DESC.SDI and the comment ticked with the mouse.
        self.pick(1)
        self.wait(self.editor, "the editor on ONE.ZIP", "ONE.ZIP")
        self.assertIn("Compose your FILE_ID.DIZ/DESC.SDI text here.", p.row(9))
        p.keys(*["DC"] * 44)  # the default first line, deleted from the cursor at its start
        p.literal(DESCRIPTION)
        p.wait_for_text(DESCRIPTION, row=9)
        p.keys("F10")
        self.wait(self.options, "the options dialog on ONE.ZIP", "ONE.ZIP")
        self.assertEqual(p.row(11)[22:58], "[\u221a] DIZ format - (FILE_ID.DIZ)      ")
        self.assertEqual(p.row(12)[22:58], "[ ] SDI format - (DESC.SDI)         ")
        p.click(30, 12)
        p.click(40, 14)
        p.wait_for(lambda: p.row(14)[22:25] == "[\u221a]", what="the comment item ticked")
        self.assertEqual(p.row(12)[22:25], "[\u221a]")
        self.assertEqual(p.row(13)[22:25], "[ ]")
        p.keys("p")

        # The archiver adds both files and sets the comment; the next pass follows at once.
        self.wait(self.file_dialog, "the file dialog of pass 2")
        entries, comment = contents(self.one)
        self.assertEqual(entries, [("README.TXT", README), ("FILE_ID.DIZ", WRITTEN), ("DESC.SDI", WRITTEN)])
        self.assertEqual(comment, COMMENT)
        for name in ("FILE_ID.DIZ", "DESC.SDI"):
            with open(os.path.join(self.dir, name), "rb") as f:
                self.assertEqual(f.read(), WRITTEN)

        # Pass 2: TWO.ZIP, the description loaded back, the dialog fresh, F10 at once.
        self.pick(0)
        self.wait(self.editor, "the editor on TWO.ZIP", "TWO.ZIP")
        self.assertIn(DESCRIPTION, p.row(9))
        p.keys("F10")
        self.wait(self.options, "the options dialog on TWO.ZIP", "TWO.ZIP")
        self.assertEqual(p.row(12)[22:25], "[ ]", "the dialog does not remember the last pass")
        self.assertEqual(p.row(14)[22:25], "[ ]")
        p.keys("F10")
        self.wait(self.file_dialog, "the file dialog of pass 3")
        entries, comment = contents(self.two)
        self.assertEqual(entries, [("README.TXT", README), ("FILE_ID.DIZ", WRITTEN)])
        self.assertEqual(comment, b"")

        # Pass 3: abort from the options dialog; nothing more is written.
        with open(self.two, "rb") as f:
            before = f.read()
        self.pick(0)
        self.wait(self.editor, "the editor of pass 3", "TWO.ZIP")
        p.keys("F10")
        self.wait(self.options, "the options dialog of pass 3", "TWO.ZIP")
        p.keys("a")
        self.wait(self.main_menu, "the main menu after Abort")
        with open(self.two, "rb") as f:
            self.assertEqual(f.read(), before)

        p.keys("e")
        p.wait_for(p.dead, what="the program to end")
        self.assertEqual(p.exit_status(), 0)
        self.assertIn("Thank You!", p.row(18))


if __name__ == "__main__":
    unittest.main()
