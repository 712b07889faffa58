"""The bash completion file, loaded in bash as bash-completion loads it,
asked what a Tab would offer; with the bash-completion helpers and without."""

import os
import shutil
import subprocess
import tempfile
import unittest

from cli_support import SOURCE_DIR

COMPLETION = os.path.join(SOURCE_DIR, "completion", "tavro")
HELPERS = "/usr/share/bash-completion/bash_completion"


def offered(line, cwd, with_helpers):
    """What Tab offers at the end of `line`: COMPREPLY, one word a line."""
    script = ""
    if with_helpers:
        script += f"source {HELPERS}\n"
    script += f"source {COMPLETION}\n"
    script += ('COMP_LINE="$1"; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<< "$COMP_LINE"\n'
               '[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")\n'
               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
               "_tavro tavro \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
               'printf "%s\\n" "${COMPREPLY[@]}"\n')
    done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash", line], cwd=cwd,
                          capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, done.stderr
    return sorted(w for w in done.stdout.splitlines() if w)


class Completion(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-completion-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for name in ("GAME.ZIP", "demo.zip", "notes.txt", "desc.diz", "SPACE.7Z", "old.tar.gz"):
            open(os.path.join(self.dir, name), "w").close()
        os.mkdir(os.path.join(self.dir, "uploads"))

    def test_what_tab_offers(self):
        cases = [
            ("tavro add --d", ["--diz", "--dry-run"]),
            ("tavro add --", ["--", "--av", "--comment", "--create", "--diz", "--dry-run", "--help",
                              "--keep-existing", "--quiet", "--sdi"]),
            ("tavro check --", ["--", "--help", "--json"]),
            ("tavro show --a", ["--ansi"]),
            ("tavro check ", ["GAME.ZIP", "SPACE.7Z", "demo.zip", "old.tar.gz", "uploads/"]),
            ("tavro show G", ["GAME.ZIP"]),
            ("tavro --v", ["--version"]),
            ("tavro a", ["add"]),
            ("tavro ", ["--help", "--version", "-V", "-h", "add", "check", "list", "show"]),
            # list: its options and formats; check, show and list take the other formats, add only ZIP
            ("tavro list --", ["--", "--format", "--help", "--utf8"]),
            ("tavro list --format ", ["descript.ion", "files.bbs", "json", "pcboard"]),
            ("tavro list --format f", ["files.bbs"]),
            ("tavro list ", ["GAME.ZIP", "SPACE.7Z", "demo.zip", "old.tar.gz", "uploads/"]),
            ("tavro check S", ["SPACE.7Z"]),
            # archives: *.zip in any letter case, and directories to go into
            ("tavro add --diz desc.diz ", ["GAME.ZIP", "demo.zip", "uploads/"]),
            ("tavro add --diz desc.diz G", ["GAME.ZIP"]),
            # the file options take any file
            ("tavro add --diz ", ["GAME.ZIP", "SPACE.7Z", "demo.zip", "desc.diz", "notes.txt", "old.tar.gz",
                                  "uploads"]),
            ("tavro add --comment n", ["notes.txt"]),
            # after "--" every word is an archive
            ("tavro add --diz desc.diz -- ", ["GAME.ZIP", "demo.zip", "uploads/"]),
        ]
        helpers = [False] + ([True] if os.path.exists(HELPERS) else [])
        for with_helpers in helpers:
            for line, expected in cases:
                with self.subTest(line=line, with_helpers=with_helpers):
                    self.assertEqual(offered(line, self.dir, with_helpers), expected)


if __name__ == "__main__":
    unittest.main()
