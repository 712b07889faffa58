"""Archives in the other formats an upload queue holds, made here by the
writers Debian ships (7z from p7zip-full, gcab, bsdtar, lha from
jlha-utils, arj): `tavro check`, `show` and `list` read their
descriptions, ARJ and files of no archive format are refused as such,
damaged and oversized ones are clear errors, and `tavro add` leaves them
as they are. A test whose writer is missing is skipped and says so. RAR
has no free writer, so no test here makes one."""

import gzip
import os
import shutil
import subprocess
import unittest

from cli_support import ScratchTest

DIZ = b"Space Warriors v2.1\r\nShoot the aliens.\r\n\r\nShareware\r\n"
DATA = bytes(range(256)) * 40
LISTED = [b"Space Warriors v2.1", b"Shoot the aliens.", b"", b"Shareware"]


def need(tool):
    if shutil.which(tool) is None:
        raise unittest.SkipTest(f"{tool} is not installed (scripts/install-deps.sh installs it): not tested")


class OtherFormats(ScratchTest):
    def setUp(self):
        super().setUp()
        self.write("FILE_ID.DIZ", DIZ)
        self.write("GAME.EXE", DATA)

    def make(self, name, *command):
        """Runs the writer in the scratch directory; the description files
        it read are removed afterwards, so nothing is read from them."""
        done = subprocess.run(list(command), cwd=self.dir, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(os.path.exists(self.path(name)), name)
        return name

    def made(self):
        """(archive name, writer) for every writer installed; the writers
        that are missing are named in the test's output."""
        writers = [
            ("GAME.7Z", "7z", ["7z", "a", "-bd", "-y", "GAME.7Z", "GAME.EXE", "FILE_ID.DIZ"]),
            ("GAME.CAB", "gcab", ["gcab", "-c", "-z", "GAME.CAB", "GAME.EXE", "FILE_ID.DIZ"]),
            ("GAME.LZH", "lha", ["lha", "a", "GAME.LZH", "GAME.EXE", "FILE_ID.DIZ"]),
            ("GAME.TAR", "bsdtar", ["bsdtar", "-cf", "GAME.TAR", "GAME.EXE", "FILE_ID.DIZ"]),
            ("GAME.TGZ", "bsdtar", ["bsdtar", "-czf", "GAME.TGZ", "GAME.EXE", "FILE_ID.DIZ"]),
            ("GAME.TAR.BZ2", "bsdtar", ["bsdtar", "-cjf", "GAME.TAR.BZ2", "GAME.EXE", "FILE_ID.DIZ"]),
            ("GAME.TAR.XZ", "bsdtar", ["bsdtar", "-cJf", "GAME.TAR.XZ", "GAME.EXE", "FILE_ID.DIZ"]),
            ("GAME.TAR.ZST", "bsdtar", ["bsdtar", "--zstd", "-cf", "GAME.TAR.ZST", "GAME.EXE", "FILE_ID.DIZ"]),
        ]
        made = []
        for name, tool, command in writers:
            if shutil.which(tool) is None:
                print(f"\n{tool} is not installed: {name} not tested")
                continue
            done = subprocess.run(command, cwd=self.dir, capture_output=True, timeout=120)
            if tool == "bsdtar" and done.returncode != 0 and name.endswith(".ZST"):
                print(f"\nbsdtar cannot write zstd here: {name} not tested")
                continue
            self.assertEqual(done.returncode, 0, (command, done.stdout + done.stderr))
            made.append(name)
        if not made:
            raise unittest.SkipTest("no writer of another archive format is installed")
        os.unlink(self.path("FILE_ID.DIZ"))
        return made

    def test_check_show_and_list_read_each_format(self):
        for name in self.made():
            with self.subTest(archive=name):
                done = self.run_here("check", name)
                self.assertEqual((done.status, done.out, done.err),
                                 (0, [f"{name}: ok; FILE_ID.DIZ (4 lines), no comment"], []))
                done = self.run_here("show", name)
                self.assertEqual((done.status, done.out), (0, [line.decode() for line in LISTED]))
                done = self.run_here("list", "--format", "descript.ion", name)
                self.assertEqual((done.status, done.out),
                                 (0, [name + " Space Warriors v2.1 Shoot the aliens. - Shareware"]))

    def test_add_leaves_them_as_they_are(self):
        made = self.made()
        self.write("desc.txt", b"New text\r\n")
        files = sorted(os.listdir(self.dir))
        for name in made:
            with self.subTest(archive=name):
                before = self.read(name)
                done = self.run_here("add", "--diz", "desc.txt", name)
                self.assertEqual(done.status, 1)
                self.assertEqual(len(done.err), 1, done)
                self.assertIn("only ZIP archives can be updated", done.err[0])
                self.assertEqual(self.read(name), before)
                self.assertEqual(sorted(os.listdir(self.dir)), files)  # no temporary file left

    def test_arj_and_what_is_no_archive(self):
        self.write("NOTES.TXT", b"Just some text, no archive at all.\r\n" * 20)
        self.write("DATA.GZ", gzip.compress(b"plain text, not a tar archive\n" * 50))
        cases = [("NOTES.TXT", "not an archive"), ("DATA.GZ", "not an archive")]
        if shutil.which("arj"):
            self.make("GAME.ARJ", "arj", "a", "GAME.ARJ", "FILE_ID.DIZ")
            cases.append(("GAME.ARJ", "cannot read ARJ archives"))
        else:
            print("\narj is not installed: the ARJ refusal not tested")
        for name, reason in cases:
            with self.subTest(archive=name):
                done = self.run_here("check", name)
                self.assertEqual((done.status, done.out), (1, [f"{name}: cannot be read: {reason}"]))
                done = self.run_here("show", name)
                self.assertEqual((done.status, done.err), (1, [f"tavro: {name}: {reason}"]))
                done = self.run_here("list", name)
                self.assertEqual((done.status, done.out, done.err), (1, [], [f"tavro: {name}: {reason}"]))
        if shutil.which("arj"):
            done = self.run_here("add", "--diz", "FILE_ID.DIZ", "GAME.ARJ")
            self.assertEqual(done.status, 1)
            self.assertIn("only ZIP archives can be updated (this is an ARJ archive)", done.err[0])

    def test_damaged_archives_are_clear_errors(self):
        need("7z")
        need("bsdtar")
        self.make("GAME.7Z", "7z", "a", "-bd", "GAME.7Z", "GAME.EXE", "FILE_ID.DIZ")
        self.make("GAME.TGZ", "bsdtar", "-czf", "GAME.TGZ", "GAME.EXE", "FILE_ID.DIZ")
        for name, kind in (("GAME.7Z", "7z"), ("GAME.TGZ", "compressed tar")):
            whole = self.read(name)
            self.write("CUT_" + name, whole[:len(whole) // 2])
            with self.subTest(archive=name):
                done = self.run_here("check", "CUT_" + name)
                self.assertEqual(done.status, 1)
                self.assertTrue(done.out[0].startswith(f"CUT_{name}: cannot be read: damaged {kind} archive ("),
                                done.out)
                done = self.run_here("list", "CUT_" + name)
                self.assertEqual((done.status, done.out), (1, []))
                self.assertIn(f"damaged {kind} archive", done.err[0])

    def test_a_description_over_64_kib_is_refused(self):
        need("bsdtar")
        self.write("FILE_ID.DIZ", b"A" * 40 + b"\r\n" + b"x" * (64 * 1024))
        self.make("BIG.TAR", "bsdtar", "-cf", "BIG.TAR", "GAME.EXE", "FILE_ID.DIZ")
        done = self.run_here("check", "BIG.TAR")
        self.assertEqual(done.status, 1)
        self.assertEqual(done.out, ['BIG.TAR: breaks the rules: entry "FILE_ID.DIZ" is larger than the 65536 bytes that '
                                    'are read; FILE_ID.DIZ (unreadable), no comment'])
        done = self.run_here("list", "BIG.TAR")
        self.assertEqual((done.status, done.err), (1, ['tavro: BIG.TAR: entry "FILE_ID.DIZ" is larger than the 65536 bytes that are read']))

    def test_encrypted_7z(self):
        need("7z")
        self.make("LOCKED.7Z", "7z", "a", "-bd", "-psecret", "LOCKED.7Z", "FILE_ID.DIZ")
        done = self.run_here("check", "LOCKED.7Z")
        self.assertEqual((done.status, done.out),
                         (1, ["LOCKED.7Z: breaks the rules: FILE_ID.DIZ is encrypted; FILE_ID.DIZ (encrypted), "
                              "no comment"]))
        done = self.run_here("show", "LOCKED.7Z")
        self.assertEqual((done.status, done.err),
                         (1, ['tavro: LOCKED.7Z: entry "FILE_ID.DIZ" is encrypted and cannot be read']))

    def test_lower_case_names_and_desc_sdi(self):
        need("7z")
        os.rename(self.path("FILE_ID.DIZ"), self.path("desc.sdi"))
        self.make("SDI.7Z", "7z", "a", "-bd", "SDI.7Z", "GAME.EXE", "desc.sdi")
        done = self.run_here("check", "SDI.7Z")
        self.assertEqual(done.out, ["SDI.7Z: ok; desc.sdi (4 lines), no comment"])


if __name__ == "__main__":
    unittest.main()
