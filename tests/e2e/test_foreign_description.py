"""A FILE_ID.DIZ written by another tool, one line per row with an indented
line and a rule of dashes, in a real 80 x 25 terminal: the editor shows it
line for line, an edit (with Ctrl+Z taking a slip back) changes only what
was typed, a paste keeps its lines and rings the bell for the one that does
not fit, and the archive's FILE_ID.DIZ entry, read with unzip, holds exactly
the lines the screen showed."""

import io
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))
FOREIGN = ["SUPER GAME v2.1", "  A text adventure.", "-----", "Requires FOSSIL."]


def text_row(pane, line):
    """The 45 cells of text line `line` of the view (row 9 is the first)."""
    return pane.row(8 + line)[17:62]


class ForeignDescriptionEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with open(os.path.join(self.dir, "FILE_ID.DIZ"), "wb") as f:
            f.write("".join(line + "\r\n" for line in FOREIGN).encode("cp437"))
        self.archive = os.path.join(self.dir, "GAME.ZIP")
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("GAME.EXE", b"MZ" + b"\0" * 200)
        with open(self.archive, "wb") as f:
            f.write(buffer.getvalue())
        self.pane = Pane(BINARY, cwd=self.dir, env={"COMSPEC": "", "TERM": "xterm-256color"})
        self.addCleanup(self.pane.close)

    def wait_for_row(self, line, text):
        self.pane.wait_for(lambda: text_row(self.pane, line) == text.ljust(45),
                           what=f"line {line} showing {text!r}")

    def test_loaded_edited_and_processed_line_for_line(self):
        p = self.pane
        p.wait_for(lambda: "Main Menu" in p.row(12), what="the main screen")
        p.keys("s")
        p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4), timeout=15, what="the file dialog")
        p.literal("GAME.ZIP")
        p.keys("Enter")
        p.wait_for(lambda: "Enter the FILE_ID.DIZ Text for File" in p.row(3), what="the editor")

        # Shown as the file holds it: nothing glued, nothing moved.
        self.wait_for_row(1, FOREIGN[0])
        self.assertEqual([text_row(p, line).rstrip() for line in range(1, 5)], FOREIGN)
        self.assertEqual(text_row(p, 5).strip(), "")

        # Line 2 gets more words; a slip typed on line 5 is taken back with Ctrl+Z.
        p.keys("Down", "End")
        p.literal(" For DOS BBS doors.")
        self.wait_for_row(2, "  A text adventure. For DOS BBS doors.")
        p.keys("Down", "Down", "Down")
        p.literal("oops")
        self.wait_for_row(5, "oops")
        p.keys("C-z")
        self.wait_for_row(5, "")
        p.literal("Registered version, 2 disks.")
        self.wait_for_row(5, "Registered version, 2 disks.")
        first = text_row(p, 1)
        self.assertEqual([text_row(p, line).rstrip() for line in range(1, 6)],
                         [FOREIGN[0], "  A text adventure. For DOS BBS doors.", "-----", "Requires FOSSIL.",
                          "Registered version, 2 disks."])
        self.assertEqual(p.bells(), 0)

        # A paste on line 6 keeps its lines; the one that no longer fits is
        # dropped at line 10, with one bell.
        p.keys("Down")
        p.paste("Call 555-0123\nUploaded by SysOp  \nCREDITS\nDisk 1 of 2\nDisk 2 of 2\nno room for this")
        p.wait_for(lambda: text_row(p, 9).rstrip() == "Disk 2 of 2", what="line 10 showing the last pasted line")
        p.wait_for(lambda: p.bells() == 1, timeout=3, what="one bell")
        shown = [first] + [text_row(p, line) for line in range(1, 10)]  # the view now starts at line 2
        self.assertEqual([row.rstrip() for row in shown[5:]],
                         ["Call 555-0123", "Uploaded by SysOp", "CREDITS", "Disk 1 of 2", "Disk 2 of 2"])

        p.keys("F10")
        p.wait_for(lambda: "Choose Processing Options for File" in p.row(4), what="the options dialog")
        p.keys("F10")  # FILE_ID.DIZ, as the dialog opens
        p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4), timeout=15, what="the next pass")

        entry = subprocess.run(["unzip", "-p", self.archive, "FILE_ID.DIZ"], capture_output=True, check=True).stdout
        self.assertTrue(entry.endswith(b"\r\n"))
        lines = entry.decode("cp437").split("\r\n")[:-1]
        # Blanks at the ends of lines cannot be seen; the pasted ones are kept,
        # and that line was not filled from the one pasted after it.
        self.assertEqual(lines[6], "Uploaded by SysOp  ")
        self.assertEqual([line.rstrip() for line in lines], [row.rstrip() for row in shown])


class TitleAndArtEndToEnd(unittest.TestCase):
    """A title that grows past its line, and art padded with blanks: no line
    is pulled into another, in either typing mode."""

    ART = ["SPACEWAR 3D v1.2", "Two-player space combat", "  /\\_/\\".ljust(45), " ( o.o )".ljust(45)]

    def start(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        with open(os.path.join(self.dir, "FILE_ID.DIZ"), "wb") as f:
            f.write("".join(line + "\r\n" for line in self.ART).encode("cp437"))
        self.archive = os.path.join(self.dir, "SPACEWAR.ZIP")
        with zipfile.ZipFile(self.archive, "w") as z:
            z.writestr("SPACEWAR.EXE", b"MZ" + b"\0" * 100)
        p = Pane(BINARY, cwd=self.dir, env={"COMSPEC": "", "TERM": "xterm-256color"})
        self.addCleanup(p.close)
        p.wait_for(lambda: "Main Menu" in p.row(12), what="the main screen")
        p.keys("s")
        p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4), timeout=15, what="the file dialog")
        p.literal("SPACEWAR.ZIP")
        p.keys("Enter")
        p.wait_for(lambda: text_row(p, 1).rstrip() == self.ART[0], what="the editor with the loaded text")
        return p

    def test_a_long_title_wraps_onto_a_line_of_its_own_and_art_stays_put(self):
        for mode in ("overtype", "insert"):
            with self.subTest(mode=mode):
                p = self.start()
                if mode == "insert":
                    p.keys("IC")
                p.keys("Down", "Up", "End")
                p.literal(" - the ultimate two-player space duel")
                p.wait_for(lambda: text_row(p, 2).rstrip() == "space duel", what="the wrapped words on line 2")
                # Two characters inserted at the start of an art line shift that line only.
                p.keys("Down", "Down", "Home")
                if mode == "overtype":
                    p.keys("IC")
                p.literal("XY")
                expected = ["SPACEWAR 3D v1.2 - the ultimate two-player", "space duel", "Two-player space combat",
                            "XY  /\\_/\\", " ( o.o )"]
                p.wait_for(lambda: text_row(p, 4).startswith("XY  /"), what="the typed characters")
                self.assertEqual([text_row(p, line).rstrip() for line in range(1, 6)], expected)
                self.assertEqual(p.bells(), 0)
                p.keys("F10")
                p.wait_for(lambda: "Choose Processing Options for File" in p.row(4), what="the options dialog")
                p.keys("F10")
                p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4), timeout=15, what="the next pass")
                entry = subprocess.run(["unzip", "-p", self.archive, "FILE_ID.DIZ"], capture_output=True,
                                       check=True).stdout
                self.assertEqual([line.rstrip() for line in entry.decode("cp437").split("\r\n")[:-1]], expected)
                # The art lines keep their padding to column 45.
                self.assertIn(b"XY  /\\_/\\" + b" " * 36 + b"\r\n", entry)
                p.close()

if __name__ == "__main__":
    unittest.main()
