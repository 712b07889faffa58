"""The manual page: groff finds nothing to warn about, man renders its
sections, and it documents exactly the options that --help lists."""

import json
import os
import re
import shutil
import subprocess
import unittest

from cli_support import BUILD_DIR, SOURCE_DIR, ScratchTest, clean_environment, run

MANUAL = os.path.join(BUILD_DIR, "man", "tavro.1")


def options_in(text):
    return set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*|-[a-zA-Z])\b", text))


class Manual(unittest.TestCase):
    def test_groff_reports_no_warnings(self):
        checked = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", MANUAL], capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stderr), (0, ""))

    def test_man_renders_the_sections_users_expect(self):
        env = clean_environment(MANWIDTH="80", MAN_KEEP_FORMATTING="", LANG="C.UTF-8")
        shown = subprocess.run(["man", "-l", MANUAL], capture_output=True, text=True, env=env)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        headings = [line for line in shown.stdout.splitlines() if re.fullmatch(r"[A-Z][A-Z ]+", line)]
        # in the order of man-pages(7), the program's own two after DESCRIPTION and OPTIONS
        self.assertEqual(headings, ["NAME", "SYNOPSIS", "DESCRIPTION", "SCREENS AND KEYS", "OPTIONS", "BATCH MODE",
                                    "EXIT STATUS", "ENVIRONMENT", "FILES", "BUGS", "EXAMPLES", "AUTHORS",
                                    "COPYRIGHT", "SEE ALSO"])
        footer = shown.stdout.splitlines()[-1]
        self.assertIn("tavro 1.33S", footer)
        # the page's own date, in ISO form (not the program's release date)
        self.assertRegex(footer, r"\b20\d\d-\d\d-\d\d\b")
        self.assertIn("MIT", shown.stdout)

    def test_mandoc_lint_finds_nothing(self):
        if shutil.which("mandoc") is None:
            self.skipTest("mandoc is not installed (scripts/install-deps.sh installs it)")
        checked = subprocess.run(["mandoc", "-Tlint", "-W", "style", MANUAL], capture_output=True, text=True)
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def test_help_and_manual_agree_on_the_options(self):
        help_options = options_in("\n".join(run(["--help"]).out))
        env = clean_environment(MANWIDTH="200", LANG="C.UTF-8")
        shown = subprocess.run(["man", "-l", MANUAL], capture_output=True, text=True, env=env).stdout
        sections = re.split(r"^(?=[A-Z][A-Z ]+$)", shown, flags=re.M)
        body = "".join(s for s in sections if s.startswith(("OPTIONS", "BATCH MODE")))
        self.assertEqual(options_in(body) - {"--"}, help_options - {"--"})
        self.assertTrue({"--help", "-h", "--version", "-V", "--diz", "--sdi", "--comment", "--av",
                         "--dry-run"} <= help_options)

    def test_the_terminal_size_is_the_readmes(self):
        env = clean_environment(MANWIDTH="200", LANG="C.UTF-8")
        shown = subprocess.run(["man", "-l", MANUAL], capture_output=True, text=True, env=env).stdout
        with open(os.path.join(SOURCE_DIR, "README.md")) as f:
            readme = f.read()
        needed = re.search(r"terminal of at least (\d+) x (\d+)", readme)
        self.assertIsNotNone(needed)
        self.assertEqual(re.findall(r"at least (\d+) columns by (\d+) rows", shown), [needed.groups()])
        self.assertEqual(needed.groups(), ("80", "24"))


class JsonKeys(ScratchTest):
    def test_the_manual_names_every_key_of_check_json(self):
        self.make_zip("GAME.ZIP", {"FILE_ID.DIZ": b"Game\r\n", "DOCS/DESC.SDI": b"x\r\n"}, b"comment")
        out = self.run_here("check", "--json", "GAME.ZIP").out
        keys = set()

        def collect(value):
            if isinstance(value, dict):
                keys.update(value)
                for item in value.values():
                    collect(item)
            elif isinstance(value, list):
                for item in value:
                    collect(item)

        collect(json.loads(out[0]))
        self.assertTrue({"version", "archive_bytes", "name_bytes", "utf8", "sauce", "in_folders"} <= keys)
        env = clean_environment(MANWIDTH="200", LANG="C.UTF-8")
        shown = subprocess.run(["man", "-l", MANUAL], capture_output=True, text=True, env=env).stdout
        section = shown[shown.index("Checking archives"):shown.index("Showing a description")]
        section = re.sub("\u2010\n\\s*", "", section)  # a word man hyphenated at a line's end, whole again
        self.assertEqual({k for k in keys if not re.search(r"(?<![\w-])" + re.escape(k) + r"(?![\w-])", section)},
                         set())


if __name__ == "__main__":
    unittest.main()
