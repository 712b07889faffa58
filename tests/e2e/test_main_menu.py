"""The real program in a real 80 x 25 terminal: main screen, menu by keys
and mouse, the farewell screen that stays after exit, and a terminal that
is too small at start-up."""

import os
import unittest

from tmux_pane import Pane

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))

# curses colour numbers of the PC colours the main screen uses
BLUE, YELLOW, WHITE, LIGHT_GREEN = 4, 11, 15, 10


def main_screen_shown(pane):
    return "Main Menu" in pane.row(12) and "Start TAVRO Program Version 1.33S" in pane.row(21)


class MainMenuEndToEnd(unittest.TestCase):
    def start(self, width=80, height=25, **kw):
        pane = Pane(BINARY, width, height, **kw)
        self.addCleanup(pane.close)
        return pane

    def test_main_screen_then_exit_leaves_the_farewell_and_code_zero(self):
        pane = self.start()
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        self.assertEqual(pane.row(13)[28:52], " Start Program          ")
        self.assertEqual(pane.row(14)[28:52], " Instructions           ")
        self.assertEqual(pane.row(15)[28:52], " Exit Program           ")
        self.assertEqual(pane.row(1)[0], "\u2593")  # 0xB2 dark shade
        self.assertEqual(pane.row(12)[25], "\u2552")  # frame style 4 corner
        hot = pane.cell(30, 13)
        self.assertEqual((hot.char, hot.fg, hot.bg), ("S", YELLOW, BLUE))
        other = pane.cell(31, 14)
        self.assertEqual((other.char, other.fg, other.bg), ("n", LIGHT_GREEN, BLUE))

        pane.keys("e")
        pane.wait_for(pane.dead, what="the program to end")
        self.assertEqual(pane.exit_status(), 0)
        self.assertEqual(pane.query("#{alternate_on}"), "0")
        self.assertEqual(pane.query("#{cursor_x},#{cursor_y}"), "0,20")  # the prompt goes on at row 21
        self.assertEqual(pane.row(3)[2], "\u2554")   # double-line frame from (3,3)
        self.assertEqual(pane.row(20)[78], "\u255d")  # ... to (79,20)
        self.assertEqual(pane.row(18)[35:45], "Thank You!")

    def test_the_mouse_picks_a_menu_item_through_a_real_pane(self):
        for term in ("tmux-256color", "xterm-256color", "screen"):
            with self.subTest(term=term):
                pane = self.start(env={"TERM": term})
                pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
                pane.wait_for(lambda: pane.query("#{mouse_any_flag}#{mouse_button_flag}") != "00",
                              what="mouse reporting")
                pane.click(40, 15)  # Exit
                pane.wait_for(pane.dead, what="the program to end after the click")
                self.assertEqual(pane.exit_status(), 0)
                self.assertIn("Thank You!", pane.row(18))

    def test_keys_move_the_highlight_and_escape_is_ignored(self):
        pane = self.start()
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        pane.keys("Down")
        pane.wait_for_text("  Display Instructions for TAVRO ", row=21)
        pane.keys("Escape")
        pane.keys("Up", "Up")
        pane.wait_for_text(" Exit TAVRO Program Version 1.33S ", row=21)
        self.assertFalse(pane.dead())
        pane.keys("Enter")
        pane.wait_for(pane.dead, what="the program to end")
        self.assertEqual(pane.exit_status(), 0)

    def test_a_small_terminal_shows_a_notice_until_it_is_large_enough(self):
        pane = self.start(79, 24)
        pane.wait_for_text("at least 80 x 24")
        self.assertIn("This one is 79 x 24", "\n".join(pane.text()))
        pane.resize(80, 24)
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen after the resize")
        pane.keys("e")
        pane.wait_for(pane.dead, what="the program to end")
        self.assertEqual(pane.exit_status(), 0)

    def test_a_larger_terminal_shows_the_screen_centred(self):
        pane = self.start(100, 30)
        # Origin (11,3): the menu title row 12 is terminal row 14.
        pane.wait_for(lambda: "Main Menu" in pane.row(14), what="the centred main screen")
        self.assertEqual(pane.row(14)[10 + 25], "\u2552")
        pane.click(10 + 40, 2 + 15)  # Exit, through the offset
        pane.wait_for(pane.dead, what="the program to end after the click")
        self.assertEqual(pane.exit_status(), 0)

    def test_sigterm_restores_the_terminal(self):
        pane = self.start()
        pane.wait_for(lambda: main_screen_shown(pane), what="the main screen")
        pid = pane.program_pid()
        os.kill(pid, 15)
        pane.wait_for(pane.dead, what="the program to end")
        self.assertEqual(pane.query("#{alternate_on}"), "0")
        self.assertEqual(pane.query("#{mouse_any_flag}#{mouse_button_flag}"), "00")


if __name__ == "__main__":
    unittest.main()
