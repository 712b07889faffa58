"""The instructions viewer in a real 80 x 25 terminal, under xterm-256color
and linux: opened from the main menu, scrolled to the end and back, moved,
and closed by Escape, F10 and the close button, each time back at the main
menu."""

import os
import unittest

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))
TERMS = ("xterm-256color", "linux")

TITLE = "TAVRO Version 1.33S Instructions"
RULE = " " + "_" * 64
# curses colour numbers of the PC colours the window uses
BLUE, LIGHT_GREY, LIGHT_CYAN, WHITE, YELLOW = 4, 7, 14, 15, 11


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


def viewer_shown(pane, left=6, top=2):
    return pane.row(top)[left + 17:left + 17 + len(TITLE)] == TITLE


def text_row(pane, row, left=6):
    """The 67 text cells of a row of the window whose frame starts at `left`."""
    return pane.row(row)[left:left + 67]


def slider_row(pane, column=74, top=2):
    text = pane.text()
    rows = [r for r in range(top + 2, top + 20) if text[r - 1].ljust(80)[column - 1] == "\u25d8"]
    return rows[0] if len(rows) == 1 else None


class InstructionsEndToEnd(unittest.TestCase):
    def open_viewer(self, term):
        pane = Pane(BINARY, env={"TERM": term})
        self.addCleanup(pane.close)
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        pane.keys("i")
        pane.wait_for(lambda: viewer_shown(pane), what="the instructions window")
        return pane

    def back_at_the_main_menu(self, pane):
        pane.wait_for(lambda: main_screen_shown(pane), what="the main menu again")
        self.assertEqual(pane.row(13)[28:52], " Start Program          ")
        self.assertFalse(pane.dead())

    def test_opens_over_the_backdrop_and_scrolls_to_the_end_and_back(self):
        for term in TERMS:
            with self.subTest(term=term):
                pane = self.open_viewer(term)
                self.assertEqual(pane.row(1), "\u2591" * 80)  # the light-shade backdrop
                self.assertEqual(pane.row(2)[5:10], "\u2554\u2550[\u25a0]")
                self.assertEqual(pane.row(23)[5], "\u255a")
                self.assertEqual(text_row(pane, 3)[:9], "   TAVRO ")
                self.assertEqual((pane.row(3)[73], pane.row(22)[73]), ("\u2191", "\u2193"))
                self.assertEqual(slider_row(pane), 4)
                if term == "xterm-256color":
                    body, title, close = pane.cell(8, 3), pane.cell(30, 2), pane.cell(9, 2)
                    self.assertEqual((body.fg, body.bg), (LIGHT_CYAN, BLUE))
                    self.assertEqual((title.char, title.fg, title.bg), ("V", WHITE, BLUE))
                    self.assertEqual((close.fg, close.bg), (YELLOW, BLUE))
                    self.assertEqual((pane.cell(6, 10).fg, pane.cell(6, 10).bg), (LIGHT_GREY, BLUE))

                pane.keys("C-NPage")  # the last line on the bottom row
                pane.wait_for(lambda: text_row(pane, 22).rstrip() == RULE, what="the rule on the bottom row")
                for _ in range(25):  # on until the last line stands alone on top
                    pane.keys("Down")
                pane.wait_for(lambda: text_row(pane, 3).rstrip() == RULE and slider_row(pane) == 21,
                              what="the rule alone on the top row")
                self.assertTrue(all(text_row(pane, r).strip() == "" for r in range(4, 23)))
                pane.keys("NPage", "Home", "End")  # nothing moves
                pane.keys("C-PPage")
                pane.wait_for(lambda: text_row(pane, 3)[:9] == "   TAVRO " and slider_row(pane) == 4,
                              what="line 1 on the top row again")
                pane.keys("Escape")
                self.back_at_the_main_menu(pane)

    def test_f10_and_the_close_button_close_it_and_it_reopens_at_line_one(self):
        for term in TERMS:
            with self.subTest(term=term):
                pane = self.open_viewer(term)
                pane.keys("NPage")
                pane.wait_for(lambda: slider_row(pane) not in (None, 4), what="a page down")
                pane.keys("F10")
                self.back_at_the_main_menu(pane)
                pane.keys("i")
                pane.wait_for(lambda: viewer_shown(pane), what="the instructions again")
                self.assertEqual(text_row(pane, 3)[:9], "   TAVRO ")
                pane.click(9, 2)
                self.back_at_the_main_menu(pane)
                pane.keys("e")
                pane.wait_for(pane.dead, what="the program to end")
                self.assertEqual(pane.exit_status(), 0)

    def test_keys_typed_ahead_all_count(self):
        pane = self.open_viewer("xterm-256color")
        line_20 = text_row(pane, 22)
        pane.keys("-N", "19", "Down")  # nineteen keys in one write
        pane.wait_for(lambda: text_row(pane, 3) == line_20, what="line 20 on the top row")
        pane.keys("-N", "200", "Down")
        pane.wait_for(lambda: text_row(pane, 3).rstrip() == RULE, what="the rule alone on the top row")
        pane.keys("Escape")
        self.back_at_the_main_menu(pane)

    def test_moved_with_ctrl_f5_it_still_scrolls_and_closes_where_it_stands(self):
        pane = self.open_viewer("xterm-256color")
        pane.keys("C-F5", "Left", "Left", "Down", "Enter")
        pane.wait_for(lambda: viewer_shown(pane, left=4, top=3), what="the window moved")
        self.assertEqual(pane.row(2)[:80], "\u2591" * 80)  # what it uncovered is back
        pane.click(72, 23)  # the down arrow in its new place
        pane.wait_for(lambda: text_row(pane, 4, left=4).startswith("DESC.SDI"), what="one line down")
        pane.click(7, 3)  # the close button in its new place
        self.back_at_the_main_menu(pane)


if __name__ == "__main__":
    unittest.main()
