"""The demonstration directory that `make run` starts the program in: what
scripts/make-demo.sh puts there, and that the program can do a whole job
on it (the archives are real ZIP files the built-in archiver updates)."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from cli_support import BINARY, clean_environment

SCRIPT = os.path.join(os.path.dirname(__file__), "../../scripts/make-demo.sh")


class DemoDirectory(unittest.TestCase):
    def setUp(self):
        self.parent = tempfile.mkdtemp(prefix="tavro-demo-")
        self.addCleanup(shutil.rmtree, self.parent)
        self.demo = os.path.join(self.parent, "demo")

    def make(self):
        subprocess.run(["bash", SCRIPT, self.demo], check=True)

    def test_three_archives_one_with_an_old_description_and_a_line_drawn_comment(self):
        self.make()
        self.assertEqual(sorted(os.listdir(self.demo)),
                         ["ANSIPACK.ZIP", "BBSTOOLS.ZIP", "SPACEWAR.ZIP", "comment.diz"])
        holding = []
        for name in ("ANSIPACK.ZIP", "BBSTOOLS.ZIP", "SPACEWAR.ZIP"):
            with zipfile.ZipFile(os.path.join(self.demo, name)) as z:
                self.assertIsNone(z.testzip(), name)
                if "FILE_ID.DIZ" in z.namelist():
                    holding.append(name)
                    lines = z.read("FILE_ID.DIZ").split(b"\r\n")
                    self.assertTrue(all(len(line) <= 45 for line in lines))
        self.assertEqual(holding, ["BBSTOOLS.ZIP"])
        with open(os.path.join(self.demo, "comment.diz"), "rb") as f:
            comment = f.read()
        self.assertEqual(comment[:2], b"\xc9\xcd")  # CP437 double-line corner and line
        self.assertIn(b"\xba", comment)
        self.assertIn("Uploaded with TAVRO", comment.decode("cp437"))
        self.assertTrue(comment.endswith(b"\xbc\r\n"))

    def test_made_anew_each_time(self):
        self.make()
        with open(os.path.join(self.demo, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"left by a run\r\n")
        self.make()
        self.assertNotIn("FILE_ID.DIZ", os.listdir(self.demo))

    def test_a_whole_job_on_it_replaces_the_old_description_and_sets_the_comment(self):
        self.make()
        with open(os.path.join(self.demo, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"BBS Tools v2.0\r\n")
        done = subprocess.run([BINARY, "add", "--diz", "FILE_ID.DIZ", "--comment", "comment.diz", "BBSTOOLS.ZIP"],
                              cwd=self.demo, env=clean_environment(), capture_output=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        with zipfile.ZipFile(os.path.join(self.demo, "BBSTOOLS.ZIP")) as z:
            self.assertEqual(z.namelist().count("FILE_ID.DIZ"), 1)
            self.assertEqual(z.read("FILE_ID.DIZ"), b"BBS Tools v2.0\r\n")
            with open(os.path.join(self.demo, "comment.diz"), "rb") as f:
                self.assertEqual(z.comment, f.read())


if __name__ == "__main__":
    unittest.main()
