"""The bash completion file, loaded in bash as bash-completion loads it,
asked what a Tab would offer; with the bash-completion helpers and without."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from cli_support import BINARY, SOURCE_DIR

COMPLETION = os.path.join(SOURCE_DIR, "completion", "tavro")
HELPERS = "/usr/share/bash-completion/bash_completion"


def bash_words(line, split_at_equals=True):
    """COMP_WORDS as bash makes them of `line`, the cursor at its end: words
    at blanks (an empty one after a final blank) and, as COMP_WORDBREAKS
    holds "=" by default, "=" a word of its own."""
    words = line.split(" ")
    if not split_at_equals:
        return words
    split = []
    for word in words:
        parts = word.split("=")
        for i, part in enumerate(parts):
            if i > 0:
                split.append("=")
            if part or i == 0 or i < len(parts) - 1:
                split.append(part)
    return split


def offered(line, cwd, with_helpers, split_at_equals=True):
    """What Tab offers at the end of `line`: COMPREPLY, one word a line."""
    script = ""
    if with_helpers:
        script += f"source {HELPERS}\n"
    script += f"source {COMPLETION}\n"
    script += ('COMP_LINE="$1"; COMP_POINT=${#COMP_LINE}; shift; COMP_WORDS=("$@")\n'
               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
               + ("" if split_at_equals else "COMP_WORDBREAKS=${COMP_WORDBREAKS//=}\n") +
               "_tavro tavro \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
               'printf "%s\\n" "${COMPREPLY[@]}"\n')
    done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash", line,
                           *bash_words(line, split_at_equals)], cwd=cwd, capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, done.stderr
    return sorted(w for w in done.stdout.splitlines() if w)


def help_synopses():
    """The Usage lines of --help, one string per synopsis ("tavro add [--diz FILE] ...")."""
    text = subprocess.run([BINARY, "--help"], capture_output=True, text=True, check=True).stdout
    usage = text[:text.index("\n\n")].replace("Usage:", "", 1)
    synopses = []
    for line in usage.splitlines():
        if line.split()[0] == "tavro":
            synopses.append(line.strip())
        else:
            synopses[-1] += " " + line.strip()
    # "-q, --quiet": the other spelling of an option the synopsis names
    aliases = dict(re.findall(r"^  (-\w), (--[\w-]+)", text, re.M))
    return synopses, {**aliases, **{v: k for k, v in aliases.items()}}


def help_options():
    """From --help: {command: (every spelling of its options, the options
    that take a file, {option: the values it takes})}, "" for the program's
    own options."""
    synopses, aliases = help_synopses()
    commands = {}
    for synopsis in synopses:
        words = synopsis.split()
        command = words[1] if len(words) > 1 and not words[1].startswith("-") else ""
        named = set(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*|--)(?![\w-])", synopsis))
        if not named and not command:
            continue  # the full-screen mode
        named |= {aliases[o] for o in named if o in aliases}
        if command:
            named |= {"--help", "-h"}  # every command answers --help
        options, files, values = commands.setdefault(command, (set(), set(), {}))
        options |= named
        files |= set(re.findall(r"\[(--[\w-]+) FILE\]", synopsis))
        # "[--format pcboard|files.bbs|...]"
        values.update({o: v.split("|") for o, v in re.findall(r"\[(--[\w-]+) ([\w.-]+(?:\|[\w.-]+)+)\]", synopsis)})
    return commands


class Completion(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-completion-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for name in ("GAME.ZIP", "demo.zip", "notes.txt", "desc.diz", "SPACE.7Z", "old.tar.gz"):
            open(os.path.join(self.dir, name), "w").close()
        os.mkdir(os.path.join(self.dir, "uploads"))

    def helpers(self):
        return [False] + ([True] if os.path.exists(HELPERS) else [])

    def test_what_tab_offers(self):
        archives = ["GAME.ZIP", "demo.zip", "uploads/"]  # what add updates: ZIP archives
        readable = ["GAME.ZIP", "SPACE.7Z", "demo.zip", "old.tar.gz", "uploads/"]  # what check, show, list read
        files = ["GAME.ZIP", "SPACE.7Z", "demo.zip", "desc.diz", "notes.txt", "old.tar.gz", "uploads"]
        cases = [
            ("tavro add --d", ["--diz", "--dry-run"]),
            ("tavro add --", ["--", "--av", "--comment", "--create", "--diz", "--dry-run", "--help",
                              "--keep-existing", "--quiet", "--raw", "--sdi"]),
            ("tavro add --r", ["--raw"]),
            ("tavro check --", ["--", "--help", "--json"]),
            ("tavro show --a", ["--ansi"]),
            ("tavro check ", readable),
            ("tavro check GAME.ZIP ", readable),  # check takes any number
            ("tavro show G", ["GAME.ZIP"]),
            # show takes one archive: none after it, its options still
            ("tavro show GAME.ZIP ", []),
            ("tavro show --ansi GAME.ZIP d", []),
            ("tavro show -- GAME.ZIP ", []),
            ("tavro show GAME.ZIP --a", ["--ansi"]),
            ("tavro show --ansi ", readable),
            ("tavro --v", ["--version"]),
            ("tavro a", ["add"]),
            ("tavro ", ["--help", "--version", "-V", "-h", "add", "check", "list", "show"]),
            # list: its options and formats; check, show and list take the other formats, add only ZIP
            ("tavro list --", ["--", "--format", "--help", "--utf8"]),
            ("tavro list --format ", ["descript.ion", "files.bbs", "json", "pcboard"]),
            ("tavro list --format f", ["files.bbs"]),
            ("tavro list --format=j", ["json"]),
            ("tavro list --format json ", readable),
            ("tavro list --utf8=", []),
            ("tavro list ", ["GAME.ZIP", "SPACE.7Z", "demo.zip", "old.tar.gz", "uploads/"]),
            ("tavro check S", ["SPACE.7Z"]),
            # archives: *.zip in any letter case, and directories to go into
            ("tavro add --diz desc.diz ", archives),
            ("tavro add --diz desc.diz G", ["GAME.ZIP"]),
            ("tavro add --diz=desc.diz G", ["GAME.ZIP"]),
            # the file options take any file, after a blank or after "="
            ("tavro add --diz ", files),
            ("tavro add --comment n", ["notes.txt"]),
            ("tavro add --diz=", files),
            ("tavro add --diz=des", ["desc.diz"]),
            ("tavro add --raw --sdi=n", ["notes.txt"]),
            # an option that takes no value gets none
            ("tavro add --raw=", []),
            # after "--" every word is an archive
            ("tavro add --diz desc.diz -- ", archives),
            ("tavro add --diz desc.diz -- --", []),
        ]
        for with_helpers in self.helpers():
            for line, expected in cases:
                with self.subTest(line=line, with_helpers=with_helpers):
                    self.assertEqual(offered(line, self.dir, with_helpers), expected)

    def test_an_equals_sign_bash_keeps_in_the_word(self):
        # with "=" taken out of COMP_WORDBREAKS the word is "--diz=des" whole,
        # and so is each reply
        for with_helpers in self.helpers():
            with self.subTest(with_helpers=with_helpers):
                self.assertEqual(offered("tavro add --diz=des", self.dir, with_helpers, split_at_equals=False),
                                 ["--diz=desc.diz"])

    def test_every_option_of_every_command_in_the_help(self):
        commands = help_options()
        self.assertIn("add", commands)  # the help was read
        self.assertIn("--raw", commands["add"][0])
        for with_helpers in self.helpers():
            for command, (options, file_options, values) in commands.items():
                with self.subTest(command=command or "(the program)", with_helpers=with_helpers):
                    line = f"tavro {command} -".replace("  ", " ")
                    self.assertEqual(set(offered(line, self.dir, with_helpers)), options)
                    for option in file_options:
                        self.assertEqual(offered(f"tavro {command} {option} n", self.dir, with_helpers),
                                         ["notes.txt"])
                        self.assertEqual(offered(f"tavro {command} {option}=n", self.dir, with_helpers),
                                         ["notes.txt"])
                    for option, taken in values.items():
                        self.assertEqual(offered(f"tavro {command} {option} ", self.dir, with_helpers),
                                         sorted(taken))
                        self.assertEqual(offered(f"tavro {command} {option}=", self.dir, with_helpers),
                                         sorted(taken))
            # and every command
            commands_offered = {w for w in offered("tavro ", self.dir, with_helpers) if not w.startswith("-")}
            self.assertEqual(commands_offered, set(commands) - {""})


if __name__ == "__main__":
    unittest.main()
