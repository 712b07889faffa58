"""`tavro list`, run as a sysop runs it over a directory of uploads: every
listing form byte for byte over a table of archives (8.3 and long names,
one to ten lines, empty lines inside, no description, a damaged archive),
the PCBoard columns checked against the DIR layout itself, JSON parsed
back to the description's bytes, and the exit status."""

import calendar
import json
import os
import subprocess
import unittest

from cli_support import BINARY, ScratchTest, clean_environment

DATA = bytes(range(256)) * 40  # something else in every archive

# 1995-07-14 12:00 UTC: every archive's modification time; the tests run in UTC.
STAMP = calendar.timegm((1995, 7, 14, 12, 0, 0))
DATE = b"07-14-95"

TEN = b"".join(b"Line %d of the description\r\n" % i for i in range(1, 11))
GAPS = b"First paragraph,\r\nstill the first.\r\n\r\nSecond paragraph.\r\n\r\n\r\nThird.\r\n"
# Leading and trailing empty lines, and blanks at line ends, which the
# listing leaves out; code page 437 line drawing kept as bytes.
PADDED = b"\r\n\r\n\xc9\xcd\xcd\xbb Boxed  \r\nTwo  \r\n\r\n\r\n"
FULL = b"x" * 45 + b"\r\n" + b"y" * 45 + b"\r\n"


def columns(*fields):
    """A line of the DIR layout: each field is (first column, last column,
    text, 'left' or 'right'), columns counted from 1 as the layout gives
    them; blanks elsewhere, none after the last field's text."""
    line = bytearray(b" " * 78)
    end = 0
    for first, last, text, justify in fields:
        width = last - first + 1
        assert len(text) <= width, (text, width)
        text = text.ljust(width) if justify == "left" else text.rjust(width)
        line[first - 1:last] = text
        end = max(end, last if justify == "right" else first - 1 + len(text.rstrip()))
    return bytes(line[:end])


def dir_entry(name, size, lines):
    """The PCBoard DIR entry, from the layout: name 1-12, size right-justified
    15-21, date 24-31, description 34-78; a longer name on a line of its
    own; further lines as 31 blanks, '|', a blank and the text."""
    fields = [(15, 21, size, "right"), (24, 31, DATE, "left"), (34, 78, lines[0], "left")]
    out = []
    if len(name) > 12:
        out.append(name)
        out.append(columns(*fields))
    else:
        out.append(columns((1, 12, name, "left"), *fields))
    for text in lines[1:]:
        out.append(b" " * 31 + b"|" + (b" " + text if text else b""))
    return b"".join(line + b"\r\n" for line in out)


class Listing(ScratchTest):
    # (archive, its entries, the description lines the listing shows)
    ARCHIVES = [
        ("GAME.ZIP", {"GAME.EXE": DATA, "FILE_ID.DIZ": b"Great Game v1.0\r\n"}, [b"Great Game v1.0"]),
        ("TEN.ZIP", {"FILE_ID.DIZ": TEN}, [b"Line %d of the description" % i for i in range(1, 11)]),
        ("Gaps In Name.zip", {"FILE_ID.DIZ": GAPS},
         [b"First paragraph,", b"still the first.", b"", b"Second paragraph.", b"", b"", b"Third."]),
        ("PADDED.ZIP", {"README.TXT": DATA, "FILE_ID.DIZ": PADDED}, [b"\xc9\xcd\xcd\xbb Boxed", b"Two"]),
        ("FULL.ZIP", {"FILE_ID.DIZ": FULL}, [b"x" * 45, b"y" * 45]),
        ("SDIONLY.ZIP", {"desc.sdi": b"From DESC.SDI\n"}, [b"From DESC.SDI"]),
        ("EMPTY.ZIP", {"README.TXT": DATA}, []),
        ("exactly12.zp", {"FILE_ID.DIZ": b"Twelve\r\n"}, [b"Twelve"]),
    ]

    def setUp(self):
        super().setUp()
        for name, entries, _ in self.ARCHIVES:
            self.make_zip(name, entries)
            os.utime(self.path(name), (STAMP, STAMP))
        whole = self.read("GAME.ZIP")
        self.write("DAMAGED.ZIP", whole[:len(whole) // 2])
        os.utime(self.path("DAMAGED.ZIP"), (STAMP, STAMP))

    def size(self, name):
        return b"%d" % os.path.getsize(self.path(name))

    def names(self):
        return [name for name, *_ in self.ARCHIVES]

    def list(self, *args):
        return self.run_raw("list", *args)

    def run_raw(self, *args):
        return subprocess.run([BINARY, *args], cwd=self.dir, env=clean_environment(TZ="UTC"), capture_output=True,
                              timeout=60)

    def test_pcboard_entries_keep_the_dir_columns(self):
        for name, _, lines in self.ARCHIVES:
            with self.subTest(archive=name):
                done = self.list(name)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                want = dir_entry(name.encode(), self.size(name), lines or [b"(no description)"])
                self.assertEqual(done.stdout, want)
                # The columns themselves, counted on the bytes.
                first = done.stdout.split(b"\r\n")[1 if len(name) > 12 else 0]
                self.assertNotEqual(first[20:21], b" ")  # the size ends in column 21
                self.assertEqual(first[23:31], DATE)
                self.assertEqual(first[31:33], b"  ")
                for line in done.stdout.split(b"\r\n")[1:-1]:
                    if line.startswith(b" " * 31):
                        self.assertEqual(line[31:32], b"|")
                    self.assertLessEqual(len(line), 78)

    def test_a_listing_of_the_whole_directory(self):
        names = self.names()
        done = self.list("--", *names)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout, b"".join(
            dir_entry(n.encode(), self.size(n), lines or [b"(no description)"]) for n, _, lines in self.ARCHIVES))
        # As a sysop's DOS software reads it: every line ends CR LF, no bare LF.
        self.assertNotIn(b"\n", done.stdout.replace(b"\r\n", b""))

    def test_two_entries_literally(self):
        # Written out by hand from the layout, to catch a helper that errs with the program.
        done = self.list("GAME.ZIP", "Gaps In Name.zip")
        game, gaps = self.size("GAME.ZIP"), self.size("Gaps In Name.zip")
        self.assertEqual(done.stdout,
                         b"GAME.ZIP      " + game.rjust(7) + b"  07-14-95  Great Game v1.0\r\n"
                         b"Gaps In Name.zip\r\n"
                         b"              " + gaps.rjust(7) + b"  07-14-95  First paragraph,\r\n"
                         b"                               | still the first.\r\n"
                         b"                               |\r\n"
                         b"                               | Second paragraph.\r\n"
                         b"                               |\r\n"
                         b"                               |\r\n"
                         b"                               | Third.\r\n")

    def test_files_bbs(self):
        names = ["GAME.ZIP", "Gaps In Name.zip", "EMPTY.ZIP"]
        done = self.list("--format", "files.bbs", *names)
        self.assertEqual(done.returncode, 0)
        # The description's column follows the longest name (16) and a blank.
        pad = b" " * 17
        self.assertEqual(done.stdout,
                         b"GAME.ZIP         Great Game v1.0\r\n"
                         b"Gaps In Name.zip First paragraph,\r\n" + pad + b"still the first.\r\n" + pad + b"\r\n" +
                         pad + b"Second paragraph.\r\n" + pad + b"\r\n" + pad + b"\r\n" + pad + b"Third.\r\n"
                         b"EMPTY.ZIP        (no description)\r\n")
        # Short names alone: the classic column 14.
        done = self.list("--format=files.bbs", "TEN.ZIP")
        self.assertEqual(done.stdout.split(b"\r\n")[:2],
                         [b"TEN.ZIP      Line 1 of the description", b" " * 13 + b"Line 2 of the description"])

    def test_descript_ion(self):
        done = self.list("--format", "descript.ion", "GAME.ZIP", "Gaps In Name.zip", "PADDED.ZIP", "EMPTY.ZIP",
                         "TEN.ZIP")
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout,
                         b"GAME.ZIP Great Game v1.0\r\n"
                         b"\"Gaps In Name.zip\" First paragraph, still the first. - Second paragraph. - Third.\r\n"
                         b"PADDED.ZIP \xc9\xcd\xcd\xbb Boxed Two\r\n"
                         b"EMPTY.ZIP (no description)\r\n"
                         b"TEN.ZIP " + b" ".join(b"Line %d of the description" % i for i in range(1, 11)) + b"\r\n")

    def test_json_gives_the_bytes_back(self):
        done = self.list("--format", "json", *self.names(), "DAMAGED.ZIP")
        self.assertEqual(done.returncode, 1)
        self.assertNotIn(b"\r", done.stdout)
        objects = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
        self.assertEqual(len(objects), len(self.ARCHIVES) + 1)
        for (name, _, lines), got in zip(self.ARCHIVES, objects):
            with self.subTest(archive=name):
                self.assertEqual((got["archive"], got["name"], got["date"]), (name, name, "1995-07-14"))
                self.assertEqual(got["size"], os.path.getsize(self.path(name)))
                self.assertIsNone(got["error"])
                self.assertEqual([line["text"].encode("latin-1") for line in got["lines"]], lines)
                for line in got["lines"]:
                    raw = line["text"].encode("latin-1")
                    self.assertEqual(line["hex"], raw.hex() if any(b >= 0x80 for b in raw) else None)
        self.assertEqual(objects[2]["description"], "FILE_ID.DIZ")
        self.assertEqual(objects[5]["description"], "desc.sdi")
        self.assertIsNone(objects[6]["description"])
        damaged = objects[-1]
        self.assertEqual((damaged["archive"], damaged["lines"], damaged["size"], damaged["date"]),
                         ("DAMAGED.ZIP", None, os.path.getsize(self.path("DAMAGED.ZIP")), "1995-07-14"))
        self.assertIn("ZIP archive", damaged["error"])
        # --utf8: the code page 437 characters themselves.
        done = self.list("--format", "json", "--utf8", "PADDED.ZIP")
        self.assertEqual(json.loads(done.stdout)["lines"][0], {"text": "╔══╗ Boxed", "hex": "c9cdcdbb20426f786564"})

    def test_utf8_for_reading_in_a_terminal(self):
        done = self.list("--utf8", "PADDED.ZIP")
        self.assertEqual(done.stdout, dir_entry(b"PADDED.ZIP", self.size("PADDED.ZIP"),
                                                ["╔══╗ Boxed".encode(), b"Two"]))

    def test_an_archive_that_cannot_be_read(self):
        done = self.list("GAME.ZIP", "DAMAGED.ZIP", "MISSING.ZIP", "TEN.ZIP")
        self.assertEqual(done.returncode, 1)
        # The others are listed; each failure is said on standard error.
        self.assertEqual(done.stdout, dir_entry(b"GAME.ZIP", self.size("GAME.ZIP"), [b"Great Game v1.0"]) +
                         dir_entry(b"TEN.ZIP", self.size("TEN.ZIP"),
                                   [b"Line %d of the description" % i for i in range(1, 11)]))
        errors = done.stderr.decode().splitlines()
        self.assertEqual(len(errors), 2, errors)
        self.assertTrue(errors[0].startswith("tavro: DAMAGED.ZIP: ") and "ZIP archive" in errors[0], errors)
        self.assertEqual(errors[1], "tavro: MISSING.ZIP: No such file or directory")

    def test_names_are_escaped(self):
        name = b"new\x1b[2Jgame.zip"
        self.make_zip(os.fsdecode(name), {"FILE_ID.DIZ": b"Escaped\r\n"})
        os.utime(self.path(name), (STAMP, STAMP))
        done = self.run_raw("list", name)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout.split(b"\r\n")[0], b"new\\e[2Jgame.zip")
        self.assertNotIn(b"\x1b", done.stdout)
        # A UTF-8 name in the listing's code page 437, a character it lacks as '?'.
        for name, listed in (("café.zip", b"caf\x82.zip"), ("日本.zip", b"??.zip")):
            self.make_zip(name, {"FILE_ID.DIZ": b"Named\r\n"})
            with self.subTest(name=name):
                self.assertEqual(self.run_raw("list", name).stdout.split(b"  ")[0], listed)
                self.assertEqual(self.run_raw("list", "--utf8", name).stdout.split(b"  ")[0],
                                 listed.decode("cp437").encode())

    def test_usage_errors(self):
        for args, message in [(["list"], "list: no archive named"),
                              (["list", "--format", "dbf", "GAME.ZIP"], "list: unknown format 'dbf'"),
                              (["list", "--format"], "needs a format name"),
                              (["list", "--colour", "GAME.ZIP"], "unknown option '--colour'")]:
            with self.subTest(args=args):
                done = self.run_raw(*args)
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertIn(message, done.stderr.decode())


if __name__ == "__main__":
    unittest.main()
