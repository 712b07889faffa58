"""The editor's listing preview (F2) in a real 80 x 25 terminal, under
xterm-256color and screen: F2 reaches the program as the terminal sends
it, the window shows the PCBoard entry of the text as typed with the
archive's name, size 0 and today's date for an archive that does not
exist yet, and any key gives the editor back as it was."""

import os
import shutil
import tempfile
import time
import unittest

from test_editor import BINARY, dialog_shown, editor_shown, main_screen_shown, text_row
from tmux_pane import Pane


class PreviewEndToEnd:
    TERM = None

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-e2e-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.pane = Pane(BINARY, cwd=self.dir, env={"COMSPEC": "", "TERM": self.TERM, "TZ": "UTC"})
        self.addCleanup(self.pane.close)
        self.pane.wait_for(lambda: main_screen_shown(self.pane), what="the main screen")
        self.pane.keys("s")
        self.pane.wait_for(lambda: dialog_shown(self.pane), timeout=15, what="the file dialog")
        self.pane.literal("NEWGAME.ZIP")
        self.pane.keys("Enter")
        self.pane.wait_for(lambda: editor_shown(self.pane), what="the editor")

    def test_f2_shows_the_entry_and_any_key_closes_it(self):
        self.pane.literal("X")
        self.pane.wait_for(lambda: text_row(self.pane, 1) == "X".ljust(45), what="the typed X")
        editor = [self.pane.row(r) for r in range(1, 26)]
        self.pane.keys("F2")
        self.pane.wait_for(lambda: "Listing Preview: PCBoard DIR" in self.pane.row(10), what="the preview")
        today = time.strftime("%m-%d-%y", time.gmtime())
        # The archive's entry between its neighbours, the text as it stands.
        self.assertEqual(self.pane.row(11)[1:33], "BBSDOORS.ZIP   183204  " + today + " ")
        self.assertEqual(self.pane.row(12), "\u2551NEWGAME.ZIP         0  " + today + "  "
                         + "X".ljust(45) + "\u2551")
        self.assertTrue(self.pane.row(13).startswith("\u2551ZMODEM32.ZIP"), self.pane.row(13))
        self.pane.keys("Space")
        self.pane.wait_for(lambda: [self.pane.row(r) for r in range(1, 26)] == editor, what="the editor again")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "NEWGAME.ZIP")))


class PreviewUnderXterm(PreviewEndToEnd, unittest.TestCase):
    TERM = "xterm-256color"


class PreviewUnderScreen(PreviewEndToEnd, unittest.TestCase):
    TERM = "screen"


if __name__ == "__main__":
    unittest.main()
