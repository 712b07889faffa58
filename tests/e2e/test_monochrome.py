"""The program on a terminal without colour (NO_COLOR set, or a terminal
that has none): every highlighted or focused element must still be told
from its neighbours by reverse video, bold, underline or dim, as a person
at the terminal sees it."""

import os
import shutil
import tempfile
import unittest

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


def dialog_shown(pane):
    return "Choose ZIP File to Process" in pane.row(4) and "*.ZIP" in pane.row(6)


class MonochromeEndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for name in ("A.ZIP", "B.ZIP"):
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(b"PK\x05\x06" + bytes(18))
        os.mkdir(os.path.join(self.dir, "SUB"))

    def start(self, env):
        pane = Pane(BINARY, cwd=self.dir, env=env)
        self.addCleanup(pane.close)
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        return pane

    def assertApart(self, cells, a, b, what):
        """Cells a and b, (column, row) 1-based, differ in their looks."""
        first, second = cells[a[1] - 1][a[0] - 1], cells[b[1] - 1][b[0] - 1]
        self.assertNotEqual(first.look(), second.look(), f"{what}: {first} at {a}, {second} at {b}")

    def assertNoColour(self, cells):
        coloured = [(c, r) for r, row in enumerate(cells, 1) for c, cell in enumerate(row, 1)
                    if cell.fg is not None or cell.bg is not None]
        self.assertEqual(coloured[:5], [], "cells drawn in colour")

    def test_no_color_main_menu_file_dialog_and_farewell(self):
        pane = self.start({"NO_COLOR": "1"})
        cells = pane.cells()
        self.assertNoColour(cells)
        # The highlighted item is a bar in reverse video, blanks included; hot keys stand out.
        self.assertTrue(cells[12][28].reverse and not cells[13][28].reverse)
        self.assertApart(cells, (31, 13), (31, 14), "highlighted item against the next")
        self.assertApart(cells, (30, 13), (31, 13), "highlighted item's hot key")
        self.assertApart(cells, (30, 14), (31, 14), "an item's hot key")
        # No underline drawn through the frames and the blank interior of the message box.
        frame = [cell for cell in cells[11][25:55] if "\u2500" <= cell.char <= "\u257f"]
        self.assertGreater(len(frame), 10)
        self.assertFalse(any(cell.underline for cell in frame), "menu frame underlined")
        self.assertTrue(cells[11][35].underline, cells[11][35])  # "M" of the yellow title
        self.assertFalse(any(cells[20][c].underline for c in range(22, 57) if cells[20][c].char == " "))

        pane.keys("Down")
        pane.wait_for(lambda: pane.cell(31, 14).reverse, what="the highlight on Instructions")
        self.assertFalse(pane.cell(31, 13).reverse)

        pane.keys("Up", "s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        before = pane.cells()
        self.assertNoColour(before)
        # "Name:" (20,5) is focused, "Files:" (20,8) is not; the current file against the next.
        self.assertApart(before, (21, 5), (21, 8), "focused label against another")
        self.assertApart(before, (21, 9), (21, 10), "current file against the next")
        self.assertEqual(before[8][20].char, "B")
        # Tab moves the focus to the file list: the name box and both labels change.
        pane.keys("Tab")
        pane.wait_for(lambda: pane.cell(21, 8).look() != before[7][20].look(), what="the Files label to change")
        after = pane.cells()
        for column, row, what in ((20, 6, "name box"), (21, 5, "Name label"), (21, 8, "Files label")):
            self.assertNotEqual(before[row - 1][column - 1].look(), after[row - 1][column - 1].look(),
                                f"{what} the same with and without the focus")
        # Tab on to OK (52,6): its text changes; its hot key stands out from its text.
        pane.keys("Tab", "Tab")
        pane.wait_for(lambda: pane.cell(56, 6).look() != after[5][55].look(), what="OK to take the focus")
        self.assertApart(pane.cells(), (55, 6), (56, 6), "OK's hot key")

        pane.keys("Escape")
        pane.wait_for(lambda: main_screen_shown(pane), what="the main menu again")
        pane.keys("e")
        pane.wait_for(pane.dead, what="the program to end")
        self.assertEqual(pane.exit_status(), 0)
        last = pane.cells()
        self.assertEqual(pane.row(18)[35:45], "Thank You!")
        self.assertTrue(last[17][35].underline and last[17][35].dim, last[17][35])
        self.assertTrue(last[2][2].bold and not last[2][2].underline, last[2][2])  # the white frame
        self.assertNoColour(last)

    def test_no_color_editor_and_options_dialog(self):
        pane = self.start({"NO_COLOR": "1", "COMSPEC": ""})
        pane.keys("s")
        pane.wait_for(lambda: dialog_shown(pane), timeout=15, what="the file dialog")
        pane.keys("Tab", "Enter")  # the current file, B.ZIP
        pane.wait_for_text("Compose your FILE_ID.DIZ/DESC.SDI text here.", row=9)
        text = pane.cells()
        self.assertNoColour(text)
        pane.keys("Tab")
        pane.wait_for(lambda: pane.cell(36, 22).look() != text[21][35].look(), what="the button to take the focus")
        button = pane.cells()
        for column, row, what in ((18, 9, "description text"), (36, 22, "button text"), (32, 22, "F10")):
            self.assertNotEqual(text[row - 1][column - 1].look(), button[row - 1][column - 1].look(),
                                f"{what} the same with and without the focus")
        self.assertApart(text, (32, 22), (36, 22), "F10 against the button text")
        self.assertApart(button, (32, 22), (36, 22), "F10 against the focused button text")

        # The options dialog: the item cursor on item 1 in the focused list, then on Process.
        pane.keys("F10")
        pane.wait_for_text("Choose Processing Options for File", row=4)
        options = pane.cells()
        self.assertNoColour(options)
        self.assertEqual(options[10][26].char, "D")
        self.assertApart(options, (28, 11), (28, 12), "cursor item against the next item")
        self.assertApart(options, (27, 11), (27, 12), "cursor item's hot key against the next item's")
        self.assertApart(options, (27, 12), (28, 12), "an item's hot key against its text")
        pane.keys("Tab")
        pane.wait_for(lambda: pane.cell(22, 21).look() != options[20][21].look(), what="Process to take the focus")
        self.assertNotEqual(pane.cell(28, 11).look(), options[10][27].look(), "the item cursor the same without the focus")
        pane.keys("Escape")
        pane.wait_for(lambda: main_screen_shown(pane), what="the main menu after the abort")

    def test_a_terminal_without_colours_or_dim(self):
        # vt100 has bold, underline and reverse, no colours and no dim.
        pane = self.start({"TERM": "vt100"})
        cells = pane.cells()
        self.assertNoColour(cells)
        self.assertTrue(cells[12][28].reverse and not cells[13][28].reverse)
        self.assertApart(cells, (30, 13), (31, 13), "highlighted item's hot key")
        self.assertApart(cells, (30, 14), (31, 14), "an item's hot key")
        self.assertFalse(any(cell.dim for row in cells for cell in row), "dim on a terminal without it")
        pane.keys("e")
        pane.wait_for(pane.dead, what="the program to end")
        self.assertEqual(pane.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
