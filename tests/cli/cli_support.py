"""Running the real program from tests: its exit status and output lines,
scratch directories, archives made and checked by tools other than the
program (Python's zipfile and unzip -t)."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

BINARY = os.environ.get("TAVRO_BINARY", os.path.join(os.path.dirname(__file__), "../../build/tavro"))
BUILD_DIR = os.environ.get("TAVRO_BUILD_DIR", os.path.dirname(os.path.abspath(BINARY)))
SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "../.."))


class Outcome:
    def __init__(self, completed):
        self.status = completed.returncode
        self.out = completed.stdout.decode("utf-8", "surrogateescape").splitlines()
        self.err = completed.stderr.decode("utf-8", "surrogateescape").splitlines()

    def __repr__(self):
        return f"Outcome(status={self.status}, out={self.out!r}, err={self.err!r})"


def clean_environment(**extra):
    """The caller's environment without the variables the program reads,
    then `extra`."""
    env = {k: v for k, v in os.environ.items() if k not in ("COMSPEC", "DIZCMT", "NO_COLOR")}
    env.update(extra)
    return env


def run(args, cwd=None, env=None, stdin=subprocess.DEVNULL, timeout=60, input=None):
    """Runs the program with `args` (str or bytes each), never through a shell;
    `input`, when given, is its standard input."""
    feed = {"input": input} if input is not None else {"stdin": stdin}
    completed = subprocess.run([BINARY, *args], cwd=cwd, env=env or clean_environment(), capture_output=True,
                               timeout=timeout, **feed)
    return Outcome(completed)


class ScratchTest(unittest.TestCase):
    """A test with its own scratch directory, removed afterwards."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-cli-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, name):
        return os.path.join(os.fsencode(self.dir), os.fsencode(name))

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return name

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def make_zip(self, name, entries, comment=b""):
        """An archive made by zipfile: entries maps names to bytes."""
        with zipfile.ZipFile(os.fsdecode(self.path(name)), "w", zipfile.ZIP_DEFLATED) as z:
            for entry, data in entries.items():
                z.writestr(entry, data)
            z.comment = comment
        return name

    def run_here(self, *args, input=None, **env):
        return run(list(args), cwd=self.dir, env=clean_environment(**env), input=input)

    def assert_zip(self, name, entries, comment=b""):
        """The archive holds exactly `entries` (name -> bytes) and `comment`,
        passes zipfile's CRC check and unzip -t."""
        path = self.path(name)
        with zipfile.ZipFile(os.fsdecode(path)) as z:
            self.assertIsNone(z.testzip(), name)
            self.assertEqual({i.filename: z.read(i) for i in z.infolist()}, entries, name)
            self.assertEqual(z.comment, comment, name)
        tested = subprocess.run(["unzip", "-tqq", path], capture_output=True)
        self.assertEqual(tested.returncode, 0, tested.stdout + tested.stderr)
