"""The description editor in a real 80 x 25 terminal, under xterm-256color
and screen: the screen after choosing an archive, overtype at the start,
typing and wrapping a paragraph, the cursor shape of insert mode as the
terminal is told it, Tab to the button and back, a click on the button,
Escape, a multi-line paste, F10 writing the FILE_ID.DIZ the screen
showed, and F3 bringing in the archive's own description."""

import os
import shutil
import subprocess
import tempfile
import unittest

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))
RED = 1  # curses colour number of PC red, the text control's frame background
DEFAULT_LINE = "Compose your FILE_ID.DIZ/DESC.SDI text here."


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


def dialog_shown(pane):
    return "Choose ZIP File to Process" in pane.row(4) and "*.ZIP" in pane.row(6)


def editor_shown(pane):
    return "Enter the FILE_ID.DIZ Text for File" in pane.row(3) and pane.row(8)[16] in "\u2554\u250c"


def text_row(pane, line):
    """The 45 cells of text line `line` of the view (row 9 is the first)."""
    return pane.row(8 + line)[17:62]


class EditorEndToEnd:
    TERM = None

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.pane = Pane(BINARY, cwd=self.dir, env={"COMSPEC": "", "TERM": self.TERM}, record_output=True)
        self.addCleanup(self.pane.close)
        self.pane.wait_for(lambda: main_screen_shown(self.pane), what="the main screen")
        self.pane.keys("s")
        self.pane.wait_for(lambda: dialog_shown(self.pane), timeout=15, what="the file dialog")
        self.pane.literal("ARCHIVE.ZIP")
        self.pane.keys("Enter")
        self.pane.wait_for(lambda: editor_shown(self.pane), what="the editor")

    def cursor(self):
        return tuple(int(v) + 1 for v in self.pane.query("#{cursor_x} #{cursor_y}").split())

    def wait_for_row(self, line, text):
        self.pane.wait_for(lambda: text_row(self.pane, line) == text.ljust(45),
                           what=f"line {line} showing {text!r}")

    def test_the_editor_after_choosing_an_archive_and_typing_over_the_prompt(self):
        self.assertEqual(self.pane.row(4)[31:48], "ARCHIVE.ZIP (new)")  # no such archive yet
        self.assertEqual(text_row(self.pane, 1), DEFAULT_LINE + " ")
        frame = self.pane.cell(17, 8)
        self.assertEqual((frame.char, frame.bg), ("\u2554", RED))  # double line: the focus
        self.assertEqual(self.pane.row(9)[62], "\u2191")            # the scroll bar's up arrow
        self.assertEqual(self.pane.row(10)[62], "\u25d8")           # its mark, line 1
        self.assertEqual(self.pane.row(22)[28:53], "   F10 to Process File   ")
        self.assertEqual(self.cursor(), (18, 9))
        self.pane.literal("My")
        self.wait_for_row(1, "My")  # the prompt is a placeholder: typing replaces it whole
        self.assertEqual(self.cursor(), (20, 9))

    def test_typing_wraps_a_paragraph(self):
        self.pane.keys("Down")
        self.pane.literal("The quick brown fox jumps over the lazy dog and keeps running far away")
        self.wait_for_row(3, "and keeps running far away")
        self.assertEqual(text_row(self.pane, 2), "The quick brown fox jumps over the lazy dog ".ljust(45))
        self.assertEqual(self.cursor(), (18 + 26, 11))

    def test_insert_switches_the_cursor_shape(self):
        insert, overtype = ("block", "underline") if self.TERM.startswith("xterm") else ("very visible", "normal")
        self.pane.keys("IC")
        self.pane.wait_for(lambda: self.pane.cursor_shape() == insert, what=f"the {insert} cursor")
        self.pane.literal("X")
        self.wait_for_row(1, "X")
        self.pane.keys("IC")
        self.pane.wait_for(lambda: self.pane.cursor_shape() == overtype, what=f"the {overtype} cursor")

    def test_tab_to_the_button_and_back(self):
        self.pane.keys("Tab")
        # The button focused: frame style 5; the text control single-lined, no scroll bar.
        self.pane.wait_for(lambda: self.pane.row(21)[53] == "\u2556", what="the focused button")
        self.assertEqual(self.pane.row(21)[27], "\u250c")
        self.assertEqual(self.pane.row(23)[53], "\u255d")
        self.assertEqual(self.pane.row(8)[16], "\u250c")
        self.assertEqual("".join(self.pane.row(r)[62] for r in range(9, 18)), " " * 9)
        self.pane.keys("Tab")
        self.pane.wait_for(lambda: self.pane.row(8)[16] == "\u2554", what="the focused text control")
        self.assertEqual(self.pane.row(21)[53], "\u2510")
        self.assertEqual(self.pane.row(9)[62], "\u2191")
        self.assertEqual(self.cursor(), (18, 9))

    def test_a_click_on_the_button_goes_on_with_the_pass(self):
        self.pane.literal("Hi")
        self.wait_for_row(1, "Hi")
        self.pane.click(40, 22)
        self.pane.wait_for_text("Choose Processing Options for File", row=4)
        self.pane.keys("F10")  # the processing options as they open
        self.pane.wait_for(lambda: dialog_shown(self.pane), timeout=15, what="the dialog of the next pass")
        with open(os.path.join(self.dir, "FILE_ID.DIZ"), "rb") as f:
            self.assertEqual(f.read(), b"Hi\r\n")

    def test_escape_shows_the_editor_again(self):
        self.pane.keys("IC", "Down", "Down")
        self.pane.literal("abc")
        self.wait_for_row(3, "abc")
        self.pane.keys("Escape")
        self.wait_for_row(3, "")
        self.assertEqual(self.cursor(), (18, 9))
        # The first typing took the prompt away; Ctrl+Z brings back what
        # Escape dropped, then the prompt.
        self.assertEqual(text_row(self.pane, 1), "".ljust(45))
        self.pane.keys("C-z")
        self.wait_for_row(3, "abc")
        self.pane.keys("C-z")
        self.wait_for_row(1, DEFAULT_LINE)
        self.assertEqual(text_row(self.pane, 3), "".ljust(45))

    def test_a_multi_line_paste(self):
        # Bracketed paste: the Tab and the Escape in the text are text, not the form's keys.
        if b"\x1b[?2004h" not in self.pane.output():
            self.skipTest("the terminal console does not switch bracketed paste on")
        self.pane.keys("Down")
        self.pane.wait_for(lambda: self.cursor() == (18, 10), what="the cursor on line 2")
        self.pane.paste("first line\tof text\nsecond\x1bline\r\nthird")
        self.wait_for_row(4, "third")
        # Each line end starts the next line, with no empty line between;
        # the paste took the prompt away.
        self.assertEqual(text_row(self.pane, 1), "".ljust(45))
        self.assertEqual(text_row(self.pane, 2), "first line of text".ljust(45))
        self.assertEqual(text_row(self.pane, 3), "secondline".ljust(45))
        self.assertEqual(text_row(self.pane, 5), "".ljust(45))
        self.assertEqual(self.pane.row(8)[16], "\u2554")  # the text control kept the focus
        self.assertEqual(self.cursor(), (23, 12))

    def test_f10_writes_the_text_the_screen_showed(self):
        self.pane.keys("Down")
        self.pane.literal("The quick brown fox jumps over the lazy dog and keeps running far away")
        self.pane.literal("\u00e9\u20ac!")  # é is 0x82; the euro sign has no form and is not typed
        self.wait_for_row(3, "and keeps running far away\u00e9!")
        shown = [text_row(self.pane, line) for line in range(1, 10)]
        self.pane.keys("F10")
        self.pane.wait_for_text("Choose Processing Options for File", row=4)
        self.pane.keys("F10")  # the processing options as they open
        path = os.path.join(self.dir, "FILE_ID.DIZ")
        self.pane.wait_for(lambda: os.path.exists(path), what="FILE_ID.DIZ")
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data, b"\r\n"
                         + b"The quick brown fox jumps over the lazy dog \r\n"
                         + b"and keeps running far away\x82!\r\n")
        lines = data.decode("cp437").split("\r\n")[:-1]
        shown = [row.rstrip() for row in shown]
        while not shown[-1]:
            shown.pop()
        self.assertEqual([line.rstrip() for line in lines], shown)

    def test_f3_puts_the_archives_own_description_in_place_of_the_text(self):
        # The chosen archive does not exist yet: F3 rings the bell and changes nothing.
        self.pane.literal("X")
        self.wait_for_row(1, "X")
        self.pane.keys("F3")
        self.pane.wait_for(lambda: self.pane.bells() == 1, timeout=3, what="the bell")
        self.assertEqual(text_row(self.pane, 1), "X".ljust(45))
        self.assertEqual(self.cursor(), (19, 9))
        # Made meanwhile by another program: the archive is read at the key.
        made = os.path.join(self.dir, "made")
        os.mkdir(made)
        with open(os.path.join(made, "file_id.diz"), "wb") as f:
            f.write(b"SUPER GAME v2.1\r\n\r\n  Requires FOSSIL.\r\n" + b"-" * 3000 + b"\r\n")
        subprocess.run(["zip", "-q", "-9", os.path.join(self.dir, "ARCHIVE.ZIP"), "file_id.diz"], cwd=made, check=True)
        self.pane.keys("Down", "F3")
        self.wait_for_row(1, "SUPER GAME v2.1")
        self.assertEqual([text_row(self.pane, line).rstrip() for line in range(2, 10)],
                         ["", "  Requires FOSSIL.", "-" * 45, "", "", "", "", ""])
        self.assertEqual(self.cursor(), (18, 9))
        self.assertEqual(self.pane.bells(), 1)


class EditorUnderXterm(EditorEndToEnd, unittest.TestCase):
    TERM = "xterm-256color"


class EditorUnderScreen(EditorEndToEnd, unittest.TestCase):
    TERM = "screen"


if __name__ == "__main__":
    unittest.main()
