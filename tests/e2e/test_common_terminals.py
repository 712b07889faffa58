"""The terminals people have: 80 x 24 (every screen and a whole job in the
demonstration directory), a terminal too small to use, a function key
whose bytes come over a slow link, a TERM this host's terminfo lacks, and
the mouse wheel in a real pane."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile

from tmux_pane import Pane

BINARY = os.path.abspath(os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro")))
MAKE_DEMO = os.path.join(os.path.dirname(__file__), "../../scripts/make-demo.sh")
SHADE = "\u2593"


class Base(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.err = os.path.join(self.dir, "stderr.txt")

    def start(self, width=80, height=25, env=None, cwd=None):
        # Standard error goes to a file, to be read after the program ended.
        pane = Pane(f"{BINARY} 2>{self.err}", width, height, env=env, cwd=cwd or self.dir)
        self.addCleanup(pane.close)
        return pane

    def stderr(self):
        with open(self.err) as f:
            return f.read()

    def main_menu(self, pane):
        return "Main Menu" in pane.row(12) and "Start TAVRO Program" in pane.row(21)


class EightyByTwentyFour(Base):
    def test_every_screen_shows_rows_1_to_24_and_a_whole_job_ends_with_exit(self):
        demo = os.path.join(self.dir, "demo")
        subprocess.run(["bash", MAKE_DEMO, demo], check=True)
        p = self.start(80, 24, env={"COMSPEC": "", "DIZCMT": os.path.join(demo, "comment.diz")}, cwd=demo)
        p.wait_for(lambda: self.main_menu(p), what="the main menu at 80 x 24")
        self.assertEqual(p.row(1), SHADE * 80)
        self.assertEqual(p.row(24), SHADE * 80)

        p.keys("s")
        p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4) and "BBSTOOLS.ZIP" in "\n".join(p.text())
                   and "TAVRO Version 1.33S" in p.row(2), timeout=15, what="the file dialog")
        # The outer frame's sides reach row 24; its bottom line is the row left out.
        self.assertEqual((p.row(24)[0], p.row(24)[1:79], p.row(24)[79]), ("\u2502", SHADE * 78, "\u2502"))
        name = "BBSTOOLS.ZIP"  # holds an old FILE_ID.DIZ
        p.literal(name)
        p.keys("Enter")
        p.wait_for(lambda: "Enter the FILE_ID.DIZ Text for File" in p.row(3) and name in p.row(4), what="the editor")
        self.assertEqual(p.row(24), SHADE * 80)
        # The editor starts from the archive's own description; Delete takes
        # both of its lines away, one after the other.
        p.wait_for_text("BBS Tools v1.0 - door kit for sysops", row=9)
        p.keys(*["DC"] * 36, "Down", *["DC"] * 28, "Up")
        p.wait_for(lambda: "Old description" not in "\n".join(p.text()), what="the old description deleted")
        p.literal("Shown on 24 rows")
        p.wait_for_text("Shown on 24 rows", row=9)
        p.keys("F10")
        p.wait_for(lambda: "Choose Processing Options for File" in p.row(4), what="the options dialog")
        self.assertIn(name, p.row(5))
        self.assertEqual(p.row(24), SHADE * 80)
        p.keys("i")  # the ZIP comment
        p.wait_for(lambda: p.row(14)[22:25] == "[\u221a]", what="the comment ticked")
        p.keys("p")
        p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4), timeout=15, what="the next pass")
        with zipfile.ZipFile(os.path.join(demo, name)) as z:
            self.assertEqual(z.read("FILE_ID.DIZ"), b"Shown on 24 rows\r\n")
            with open(os.path.join(demo, "comment.diz"), "rb") as f:
                self.assertEqual(z.comment, f.read())
        p.keys("Escape")
        p.wait_for(lambda: self.main_menu(p), what="the main menu after Cancel")

        p.keys("i")
        p.wait_for(lambda: "TAVRO Version 1.33S Instructions" in p.row(2), what="the instructions")
        self.assertEqual(p.row(24), "\u2591" * 80)  # the window ends above; the backdrop
        p.keys("Escape")
        p.wait_for(lambda: self.main_menu(p), what="the main menu after the instructions")
        p.keys("e")
        p.wait_for(p.dead, what="the program to end")
        self.assertEqual(p.exit_status(), 0)
        self.assertIn("Thank You!", p.row(18))
        self.assertEqual(self.stderr(), "")

    def test_a_smaller_terminal_can_be_left_from_its_notice(self):
        for key in ("Escape", "q", "F10", "C-c"):
            with self.subTest(key=key):
                p = self.start(79, 24)
                p.wait_for_text("at least 80 x 24")
                p.wait_for_text("Esc, q, F10 or Ctrl+C")
                p.keys(key)
                p.wait_for(p.dead, what="the program to end")
                self.assertEqual(p.exit_status(), 1)
                self.assertEqual(p.query("#{alternate_on}"), "0")
                self.assertEqual(p.query("#{mouse_any_flag}#{mouse_button_flag}"), "00")
                self.assertEqual(self.stderr(),
                                 "tavro: TAVRO needs a terminal of at least 80 x 24; this one is 79 x 24.\n")
                p.close()


class InsertMode(Base):
    def test_typing_in_insert_mode_moves_the_rest_of_the_line_and_nothing_else(self):
        # The terminal moves the rest of the line itself (deleting and
        # inserting a cell); what shows must be what curses would have drawn.
        for term, width, height in (("xterm-256color", 80, 25), ("screen", 100, 30), ("tmux-256color", 80, 24)):
            with self.subTest(term=term, width=width):
                p = self.start(width, height, env={"TERM": term})
                top = (height - 25) // 2 if height >= 25 else 0
                left = (width - 80) // 2
                p.wait_for(lambda: "Main Menu" in p.row(top + 12), what="the main menu")
                p.keys("s")
                p.wait_for(lambda: "Choose ZIP File to Process" in p.row(top + 4), timeout=15, what="the dialog")
                p.literal("NEW.ZIP")
                p.keys("Enter")
                p.wait_for(lambda: "Enter the FILE_ID.DIZ Text for File" in p.row(top + 3), what="the editor")
                p.literal("Compose your FILE_ID.DIZ/DESC.SDI text")  # in place of the prompt
                short = "Compose your FILE_ID.DIZ/DESC.SDI text  "
                p.wait_for(lambda: p.row(top + 9)[left + 17:left + 17 + len(short)] == short, what="the shorter line")
                time.sleep(0.2)
                before = [p.row(top + r) for r in range(1, min(height, 25) + 1)]
                p.keys("Home", "Right", "Right", "Right", "IC")
                p.literal("abc")
                line = "Comabcpose your FILE_ID.DIZ/DESC.SDI text "
                p.wait_for(lambda: p.row(top + 9)[left + 17:left + 17 + len(line)] == line, what="the typed text")
                after = [p.row(top + r) for r in range(1, min(height, 25) + 1)]
                row = top + 9 - 1 - top
                self.assertEqual(after[row][:left + 17], before[row][:left + 17])
                self.assertEqual(after[row][left + 17 + len(line):], before[row][left + 17 + len(line):])
                self.assertEqual(after[:row] + after[row + 1:], before[:row] + before[row + 1:])
                p.close()


class SlowLink(Base):
    """F10 (ESC [ 2 1 ~) in the editor, its bytes 150 ms apart: it opens
    the options dialog, unless the escape delay is shorter than the gaps."""

    def editor_then_split_f10(self, env):
        p = self.start(env=env)
        p.wait_for(lambda: self.main_menu(p), what="the main menu")
        p.keys("s")
        p.wait_for(lambda: "Choose ZIP File to Process" in p.row(4), timeout=15, what="the file dialog")
        p.literal("NEW.ZIP")
        p.keys("Enter")
        p.wait_for(lambda: "Enter the FILE_ID.DIZ Text for File" in p.row(3), what="the editor")
        for piece in (b"\x1b", b"[", b"2", b"1", b"~"):
            p.raw(piece)
            time.sleep(0.15)
        return p

    def options_shown(self, p):
        return "Choose Processing Options for File" in p.row(4)

    def test_the_split_key_is_f10_by_default_and_with_a_longer_escdelay(self):
        for env in ({}, {"ESCDELAY": "300"}):
            with self.subTest(env=env):
                p = self.editor_then_split_f10(env)
                p.wait_for(lambda: self.options_shown(p), what="the options dialog after the split F10")
                # A lone Escape still works: the options dialog is left for the main menu.
                p.keys("Escape")
                p.wait_for(lambda: self.main_menu(p), what="the main menu after Escape")
                p.close()

    def test_a_shorter_escdelay_is_honoured(self):
        p = self.editor_then_split_f10({"ESCDELAY": "50"})
        p.wait_for_text("[21~", row=9)
        self.assertFalse(self.options_shown(p))


class UnknownTerm(Base):
    def private_terminfo(self):
        """A terminfo directory holding only an rxvt entry (this host has
        none), which the system's database does not have either."""
        directory = os.path.join(self.dir, "terminfo")
        source = subprocess.run(["infocmp", "-x", "xterm"], capture_output=True, text=True, check=True).stdout
        lines = [("rxvt|rxvt for the tests," if line.startswith("xterm|") else line) for line in source.splitlines()]
        subprocess.run(["tic", "-x", "-o", directory, "-"], input="\n".join(lines) + "\n", text=True, check=True,
                       capture_output=True)
        return directory

    def test_a_family_entry_stands_in_and_is_named_after_the_run(self):
        terminfo = self.private_terminfo()
        cases = [("xterm-kitty", "xterm-256color"), ("alacritty", "xterm-256color"),
                 ("st-256color", "xterm-256color"), ("putty", "xterm"), ("rxvt-custom", "rxvt"),
                 # an OSC sequence in TERM reaches standard error escaped
                 ("xterm-\x1b]0;owned\x07", "xterm-256color")]
        for term, entry in cases:
            with self.subTest(term=term):
                p = self.start(env={"TERM": term, "TERMINFO": terminfo})
                p.wait_for(lambda: self.main_menu(p), what=f"the main menu under TERM={term}")
                p.keys("e")
                p.wait_for(p.dead, what="the program to end")
                self.assertEqual(p.exit_status(), 0)
                shown = term.replace("\x1b", "\\e").replace("\x07", "\\a")
                self.assertEqual(self.stderr(), f"tavro: TERM={shown} is unknown here; used {entry}\n")
                p.close()

    def test_no_family_no_start(self):
        for term in ("no-such-terminal", "dumb"):
            with self.subTest(term=term):
                p = self.start(env={"TERM": term})
                p.wait_for(p.dead, what="the program to refuse")
                self.assertEqual(p.exit_status(), 1)
                self.assertIn(f"TERM={term}", self.stderr())
                p.close()


class Wheel(Base):
    def test_the_wheel_scrolls_the_instructions_three_lines_a_notch(self):
        p = self.start(env={"TERM": "xterm-256color"})
        p.wait_for(lambda: self.main_menu(p), what="the main menu")
        p.keys("i")
        p.wait_for(lambda: "TAVRO Version 1.33S Instructions" in p.row(2), what="the instructions")
        rows = [p.row(r)[6:73] for r in range(3, 23)]
        p.raw(b"\x1b[<65;40;10M")  # SGR wheel down at (40, 10)
        p.wait_for(lambda: p.row(3)[6:73] == rows[3], what="three lines scrolled")
        p.raw(b"\x1b[<64;40;10M")
        p.wait_for(lambda: p.row(3)[6:73] == rows[0], what="back to the top")
        p.keys("Escape")
        p.wait_for(lambda: self.main_menu(p), what="the main menu")
        p.raw(b"\x1b[<65;40;14M")  # the wheel on the main menu does nothing
        p.keys("e")
        p.wait_for(p.dead, what="the program to end")
        self.assertEqual(p.exit_status(), 0)


if __name__ == "__main__":
    unittest.main()
