"""Which text a pass starts from, in a real 80 x 25 terminal, as a sysop
meets it going through a directory of uploads: the last pass's FILE_ID.DIZ
while SPACEWAR.ZIP holds its own (row 20 says so until F3), an Abort in the
options dialog that keeps what was typed for the next Start, a typo in the
file dialog that makes a new archive (the title says "(new)"), and a 0-byte
failed upload that is refused and left as it was."""

import os
import shutil
import tempfile
import unittest
import zipfile

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))
BLUE, YELLOW = 4, 11
LAST_PASS = "BBS TOOLS v2 - sysop utilities"
OWN = "SPACEWAR! The classic game"
NOTE = " SPACEWAR.ZIP holds its own description: F3 shows it "


def text_row(pane, line):
    """The 45 cells of text line `line` of the view (row 9 is the first)."""
    return pane.row(8 + line)[17:62]


class StartTextEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with zipfile.ZipFile(os.path.join(self.dir, "SPACEWAR.ZIP"), "w") as z:
            z.writestr("FILE_ID.DIZ", OWN + "\r\nfor two players\r\n")
            z.writestr("SW.EXE", b"MZ" + bytes(100))
        with open(os.path.join(self.dir, "FILE_ID.DIZ"), "wb") as f:
            f.write(LAST_PASS.encode() + b"\r\n")
        open(os.path.join(self.dir, "EMPTYUP.ZIP"), "wb").close()
        self.pane = Pane(BINARY, cwd=self.dir, env={"COMSPEC": "", "TERM": "xterm-256color"})
        self.addCleanup(self.pane.close)
        self.pane.wait_for(lambda: "Main Menu" in self.pane.row(12), what="the main screen")

    def choose(self, name):
        p = self.pane
        p.keys("s")
        p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4), timeout=15, what="the file dialog")
        p.keys("C-u")
        p.literal(name)
        p.keys("Enter")
        p.wait_for(lambda: "Enter the FILE_ID.DIZ Text for File" in p.row(3), what="the editor")

    def test_the_last_passs_text_the_archives_own_and_an_abort(self):
        p = self.pane
        self.choose("spacewar")
        p.wait_for(lambda: text_row(p, 1).rstrip() == LAST_PASS, what="the last pass's text")
        self.assertEqual(p.row(4)[34:46], "SPACEWAR.ZIP")
        # Row 20: the line centred, yellow on blue, the shade either side.
        self.assertEqual(p.row(20), "\u2593" * 13 + NOTE + "\u2593" * 14)
        line = p.cells()[19]
        self.assertEqual({(c.fg, c.bg) for c in line[13:13 + len(NOTE)]}, {(YELLOW, BLUE)})
        # F3: the archive's own text, and the line is gone.
        p.keys("F3")
        p.wait_for(lambda: text_row(p, 1).rstrip() == OWN, what="the archive's own text")
        p.wait_for(lambda: p.row(20) == "\u2593" * 80, what="row 20 the backdrop again")
        # Typed over, then Abort: the next Start goes on from what was typed.
        p.literal("NEW")
        p.keys("F10")
        p.wait_for(lambda: "Choose Processing Options for File" in p.row(4), what="the options dialog")
        p.keys("a")
        p.wait_for(lambda: "Main Menu" in p.row(12), what="the main screen")
        self.choose("SPACEWAR.ZIP")
        p.wait_for(lambda: text_row(p, 1).rstrip() == "NEWCEWAR! The classic game", what="the kept text")
        # Edited, it is another text than the archive's own again: row 20 says so.
        self.assertEqual(p.row(20), "\u2593" * 13 + NOTE + "\u2593" * 14)
        with open(os.path.join(self.dir, "FILE_ID.DIZ"), "rb") as f:
            self.assertEqual(f.read(), LAST_PASS.encode() + b"\r\n", "Abort wrote nothing")

    def test_a_typo_is_a_new_archive_and_an_empty_file_no_archive(self):
        p = self.pane
        self.choose("spacewr")
        self.assertEqual(p.row(4)[31:48], "spacewr.zip (new)")
        p.keys("F10")
        p.wait_for(lambda: "Choose Processing Options for File" in p.row(4), what="the options dialog")
        self.assertEqual(p.row(5)[31:48], "spacewr.zip (new)")
        p.keys("Escape")
        p.wait_for(lambda: "Main Menu" in p.row(12), what="the main screen")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "spacewr.zip")))

        self.choose("emptyup")
        p.keys("F10")
        p.wait_for(lambda: "Choose Processing Options for File" in p.row(4), what="the options dialog")
        p.keys("p")
        p.wait_for_text("Press any key to continue . . .")
        self.assertIn("Error: cannot read EMPTYUP.ZIP: not a ZIP archive (empty file)", p.row(2))
        self.assertIn("EMPTYUP.ZIP was left as it was.", p.row(3))
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "EMPTYUP.ZIP")), 0)


if __name__ == "__main__":
    unittest.main()
