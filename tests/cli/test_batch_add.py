"""The batch mode, `tavro add`, run as a script runs it: a table of command
lines against (exit status, standard output and error lines, the archives
afterwards as zipfile and unzip -t read them)."""

import fcntl
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import time
import unittest

from cli_support import BINARY, ScratchTest, clean_environment

DATA = bytes(range(256)) * 40
GAME = {"GAME.EXE": DATA, "file_id.diz": b"old description\r\n"}

# A description that keeps the rules, and what the archives must hold for it.
DESC = b"Great Game v1.0\r\nA game of skill\nand chance\r"
DESC_WRITTEN = b"Great Game v1.0\r\nA game of skill\r\nand chance\r\n"
# Line 3 too long, twelve lines: cut to 45 characters, two lines skipped.
LONG_LINE = b"0123456789" * 6
BROKEN = b"one\r\ntwo\r\n" + LONG_LINE + b"\r\n" + b"".join(b"l%d\r\n" % i for i in range(4, 13))
BROKEN_WRITTEN = b"one\r\ntwo\r\n" + LONG_LINE[:45] + b"\r\n" + b"".join(b"l%d\r\n" % i for i in range(4, 11))
COMMENT = b"\x1b[1;33mWelcome to The BBS\x1b[0m\r\n\xc9\xcd\xbb\x1a trailing"


class BatchAdd(ScratchTest):
    def assert_lines(self, lines, expected):
        """Each line equals its expected text, or fully matches its pattern."""
        self.assertEqual(len(lines), len(expected), lines)
        for line, want in zip(lines, expected):
            if isinstance(want, re.Pattern):
                self.assertRegex(line, want)
                self.assertIsNotNone(want.fullmatch(line), line)
            else:
                self.assertEqual(line, want)

    def setUp(self):
        super().setUp()
        self.write("desc.txt", DESC)
        self.write("broken.txt", BROKEN)
        self.write("comment.ans", COMMENT)
        self.make_zip("GAME.ZIP", GAME, b"old comment")
        self.make_zip("b.zip", {"README": b"read me"})

    def test_table_of_command_lines(self):
        game_with_diz = {"GAME.EXE": DATA, "FILE_ID.DIZ": DESC_WRITTEN}
        cases = [
            # (args, status, stdout, stderr, {archive: (entries, comment)})
            (["add", "--diz", "desc.txt", "GAME.ZIP"], 0,
             ["GAME.ZIP: added FILE_ID.DIZ"], [],
             {"GAME.ZIP": (game_with_diz, b"old comment")}),
            (["add", "--sdi", "desc.txt", "b.zip"], 0,
             ["b.zip: added DESC.SDI"], [],
             {"b.zip": ({"README": b"read me", "DESC.SDI": DESC_WRITTEN}, b"")}),
            (["add", "--comment", "comment.ans", "GAME.ZIP"], 0,
             ["GAME.ZIP: added comment"], [],
             {"GAME.ZIP": (GAME, COMMENT)}),
            (["add", "--diz", "desc.txt", "--sdi", "desc.txt", "--comment", "comment.ans", "GAME.ZIP", "b.zip"], 0,
             ["GAME.ZIP: added FILE_ID.DIZ, DESC.SDI, comment", "b.zip: added FILE_ID.DIZ, DESC.SDI, comment"], [],
             {"GAME.ZIP": ({**game_with_diz, "DESC.SDI": DESC_WRITTEN}, COMMENT),
              "b.zip": ({"README": b"read me", "FILE_ID.DIZ": DESC_WRITTEN, "DESC.SDI": DESC_WRITTEN}, COMMENT)}),
            # options after the names, and a new archive (".zip" added, as the archiver does)
            (["add", "GAME.ZIP", "fresh", "--create", "--diz", "desc.txt"], 0,
             ["GAME.ZIP: added FILE_ID.DIZ", "fresh.zip: created with FILE_ID.DIZ"], [],
             {"GAME.ZIP": (game_with_diz, b"old comment"), "fresh.zip": ({"FILE_ID.DIZ": DESC_WRITTEN}, b"")}),
            # a description that breaks the rules is written as the rules give it, with warnings
            (["add", "--diz", "broken.txt", "b.zip"], 0,
             ["b.zip: added FILE_ID.DIZ"],
             ["tavro: broken.txt:3: warning: line longer than 45 characters, cut",
              "tavro: broken.txt:11: warning: more than ten lines, the rest skipped"],
             {"b.zip": ({"README": b"read me", "FILE_ID.DIZ": BROKEN_WRITTEN}, b"")}),
            # the built-in archiver cannot verify authenticity: said once, the files still added
            (["add", "--av", "--diz", "desc.txt", "GAME.ZIP"], 0,
             ["GAME.ZIP: added FILE_ID.DIZ"],
             ["tavro: warning: the built-in archiver has no authenticity verification (-!); adding without it"],
             {"GAME.ZIP": (game_with_diz, b"old comment")}),
            # one failing in the middle: the others are updated, exit 1
            (["add", "--diz", "desc.txt", "GAME.ZIP", "bad.zip", "b.zip"], 1,
             ["GAME.ZIP: added FILE_ID.DIZ", "b.zip: added FILE_ID.DIZ"],
             # the reason is the ZIP engine's own words
             [re.compile(r"tavro: (bad\.zip: )?.*\bbad\.zip\b.*not a ZIP archive.*")],
             {"GAME.ZIP": (game_with_diz, b"old comment"),
              "b.zip": ({"README": b"read me", "FILE_ID.DIZ": DESC_WRITTEN}, b"")}),
            # an archive whose description keeps the rules is left as it is
            (["add", "--keep-existing", "--diz", "desc.txt", "--comment", "comment.ans", "GAME.ZIP", "b.zip"], 0,
             ["GAME.ZIP: kept: has file_id.diz", "b.zip: added FILE_ID.DIZ, comment"], [],
             {"GAME.ZIP": (GAME, b"old comment"),
              "b.zip": ({"README": b"read me", "FILE_ID.DIZ": DESC_WRITTEN}, COMMENT)}),
            # a comment alone never creates an archive
            (["add", "--comment", "comment.ans", "none.zip", "b.zip"], 1,
             ["b.zip: added comment"], ["tavro: none.zip: there is no such archive to comment"],
             {"b.zip": ({"README": b"read me"}, COMMENT)}),
        ]
        for args, status, out, err, archives in cases:
            with self.subTest(args=args):
                self.make_zip("GAME.ZIP", GAME, b"old comment")
                self.make_zip("b.zip", {"README": b"read me"})
                self.write("bad.zip", b"this is not a zip archive\n")
                for leftover in ("fresh.zip", "none.zip"):
                    if os.path.exists(self.path(leftover)):
                        os.unlink(self.path(leftover))
                outcome = self.run_here(*args)
                self.assertEqual((outcome.status, outcome.out), (status, out), outcome)
                self.assert_lines(outcome.err, err)
                for name, (entries, comment) in archives.items():
                    self.assert_zip(name, entries, comment)
                self.assertEqual(self.read("bad.zip"), b"this is not a zip archive\n")
                self.assertFalse(os.path.exists(self.path("none.zip")))
                # nothing is left beside the archives, and no description file is written here
                self.assertEqual(sorted(os.listdir(self.dir)),
                                 sorted(["GAME.ZIP", "b.zip", "bad.zip", "desc.txt", "broken.txt", "comment.ans"]
                                        + [n for n in ("fresh.zip",) if n in archives]))

    def test_bytes_after_the_end_record_are_dropped_and_counted(self):
        self.make_zip("GAME.ZIP", GAME, b"old comment")
        self.write("GAME.ZIP", self.read("GAME.ZIP") + b"\x1a" * 17)
        outcome = self.run_here("add", "--diz", "desc.txt", "GAME.ZIP")
        self.assertEqual((outcome.status, outcome.out),
                         (0, ["GAME.ZIP: added FILE_ID.DIZ; dropped 17 bytes after the end record"]), outcome)
        self.assert_zip("GAME.ZIP", {"GAME.EXE": DATA, "FILE_ID.DIZ": DESC_WRITTEN}, b"old comment")

    def test_usage_errors_exit_2_and_change_nothing(self):
        before = self.read("GAME.ZIP")
        cases = [
            (["--frobnicate"], "tavro: unknown option '--frobnicate'"),
            (["-x"], "tavro: unknown option '-x'"),
            (["stray"], "tavro: unexpected argument 'stray'"),
            (["--version=2"], "tavro: option '--version' takes no value"),
            (["add", "GAME.ZIP"], "tavro: add: nothing to do; give --diz, --sdi or --comment"),
            (["add", "--diz", "desc.txt"], "tavro: add: no archive named"),
            (["add", "--diz"], "tavro: option '--diz' needs a file name"),
            (["add", "--diz", "", "GAME.ZIP"], "tavro: option '--diz' needs a file name"),
            (["add", "--d", "desc.txt", "GAME.ZIP"], "tavro: ambiguous option '--d'"),
            (["add", "--diz", "desc.txt", "--zap", "GAME.ZIP"], "tavro: unknown option '--zap'"),
            (["add", "--keep-existing=no", "--diz", "desc.txt", "GAME.ZIP"],
             "tavro: option '--keep-existing' takes no value"),
            (["check"], "tavro: check: no archive named"),
            (["check", "--ansi", "GAME.ZIP"], "tavro: unknown option '--ansi'"),
            (["show", "--json"], "tavro: unknown option '--json'"),
            (["show"], "tavro: show: no archive named"),
            (["show", "GAME.ZIP", "b.zip"], "tavro: show: one archive at a time ('b.zip' is a second)"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                outcome = self.run_here(*args)
                self.assertEqual((outcome.status, outcome.out, outcome.err), (2, [], [message, "Try 'tavro --help'."]))
        self.assertEqual(self.read("GAME.ZIP"), before)

    def test_unusable_input_files_change_no_archive(self):
        os.mkdir(self.path("adir"))
        os.mkfifo(self.path("fifo"))
        self.write("big.txt", b"x" * 65536)
        self.write("max.txt", b"y" * 65535)
        # a first line of a mebibyte and more: the other nine are never reached
        self.write("endless.txt", b"z" * (1 << 20) + b"\nsecond\n")
        self.write("empty.txt", b"")
        self.write("blank.txt", b"\r\n\n\r\n\x1a")
        cases = [
            (["--diz", "empty.txt"], "tavro: the description file empty.txt holds no description (its lines are all empty)"),
            (["--sdi", "blank.txt"], "tavro: the description file blank.txt holds no description (its lines are all empty)"),
            (["--diz", "missing.txt"], "tavro: cannot read the description file missing.txt: No such file or directory"),
            (["--sdi", "adir"], "tavro: the description file adir is a directory"),
            (["--comment", "missing.txt"], "tavro: cannot read the comment file missing.txt: No such file or directory"),
            (["--comment", "adir"], "tavro: the comment file adir is a directory"),
            (["--comment", "fifo"], "tavro: the comment file fifo is not a regular file"),
            (["--comment", "big.txt"], "tavro: the comment file big.txt holds more than 65,535 bytes"),
            (["--sdi", "endless.txt"],
             "tavro: the description file endless.txt holds more than 1,048,576 bytes before its tenth line ends"),
        ]
        before = {n: self.read(n) for n in ("GAME.ZIP", "b.zip")}
        for options, message in cases:
            with self.subTest(options=options):
                # the description given beside it is fine: still nothing is changed
                outcome = self.run_here("add", "--diz", "desc.txt", *options, "GAME.ZIP", "b.zip")
                self.assertEqual((outcome.status, outcome.out, outcome.err),
                                 (1, [], [message, "tavro: no archive was changed"]))
                self.assertEqual({n: self.read(n) for n in before}, before)
        outcome = self.run_here("add", "--comment", "max.txt", "b.zip")
        self.assertEqual((outcome.status, outcome.out), (0, ["b.zip: added comment"]))
        self.assert_zip("b.zip", {"README": b"read me"}, b"y" * 65535)
        # a long file whose ten lines end early is read as far as they go
        self.write("tail.txt", DESC + b"".join(b"l%d\n" % i for i in range(4, 11)) + b"t" * (2 << 20))
        outcome = self.run_here("add", "--diz", "tail.txt", "b.zip")
        self.assertEqual((outcome.status, outcome.out, outcome.err),
                         (0, ["b.zip: added FILE_ID.DIZ"], ["tavro: tail.txt:11: warning: more than ten lines, the rest skipped"]))
        self.assert_zip("b.zip", {"README": b"read me", "FILE_ID.DIZ": DESC_WRITTEN
                                  + b"".join(b"l%d\r\n" % i for i in range(4, 11))}, b"y" * 65535)

    def test_dry_run_leaves_every_byte_as_it_was(self):
        names = ["GAME.ZIP", "b.zip", "desc.txt", "comment.ans"]
        before = {n: (self.read(n), os.stat(self.path(n)).st_mtime_ns) for n in names}
        outcome = self.run_here("add", "--dry-run", "--create", "--diz", "broken.txt", "--sdi", "desc.txt",
                                "--comment", "comment.ans", "GAME.ZIP", "b.zip", "new.zip")
        self.assertEqual(outcome.status, 0)
        self.assertEqual(outcome.out, ["GAME.ZIP: would add FILE_ID.DIZ, DESC.SDI, comment",
                                       "b.zip: would add FILE_ID.DIZ, DESC.SDI, comment",
                                       "new.zip: would create with FILE_ID.DIZ, DESC.SDI, comment"])
        self.assertEqual(outcome.err, ["tavro: broken.txt:3: warning: line longer than 45 characters, cut",
                                       "tavro: broken.txt:11: warning: more than ten lines, the rest skipped"])
        self.assertEqual({n: (self.read(n), os.stat(self.path(n)).st_mtime_ns) for n in names}, before)
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(names + ["broken.txt"]))
        # a dry run still reads the archives and says which would fail
        self.write("bad.zip", b"nope")
        outcome = self.run_here("add", "--dry-run", "--diz", "desc.txt", "bad.zip")
        self.assertEqual((outcome.status, outcome.out), (1, []))
        self.assertEqual(self.read("bad.zip"), b"nope")

    def test_names_are_taken_as_given(self):
        odd = [b"my upload.zip", b"-dash.zip", b"caf\xe9 \xff.zip", b"*.zip", b"$(touch pwned).zip"]
        for name in odd:
            self.make_zip(name, {"A": b"a"})
        self.write(b"-desc with blanks".decode(), DESC)
        outcome = self.run_here("add", "--diz", "-desc with blanks", "--", *[n.decode("utf-8", "surrogateescape")
                                                                            for n in odd])
        self.assertEqual(outcome.status, 0, outcome)
        shown = [b"my upload.zip", b"-dash.zip", b"caf\\xe9 \\xff.zip", b"*.zip", b"$(touch pwned).zip"]
        self.assertEqual([line.encode("utf-8", "surrogateescape") for line in outcome.out],
                         [n + b": added FILE_ID.DIZ" for n in shown])
        for name in odd:
            self.assert_zip(name, {"A": b"a", "FILE_ID.DIZ": DESC_WRITTEN})
        self.assertFalse(os.path.exists(self.path("pwned")))
        # without "--" a name with a leading dash is an option
        outcome = self.run_here("add", "--diz", "desc.txt", "-dash.zip")
        self.assertEqual(outcome.status, 2)

    def test_the_end_mark_and_lone_line_ends(self):
        self.write("marked.txt", b"first\nsecond\x1athird\r\nfourth\r\n")
        outcome = self.run_here("add", "--diz", "marked.txt", "b.zip")
        self.assertEqual(outcome.err, ["tavro: marked.txt:2: warning: end-of-text mark (0x1A) before the end, the rest skipped"])
        self.assert_zip("b.zip", {"README": b"read me", "FILE_ID.DIZ": b"first\r\nsecond\r\n"})

    def test_empty_lines_between_text_lines_are_kept(self):
        self.write("gaps.txt", b"\nTitle\n\n\nBody text\n\n\n")
        outcome = self.run_here("add", "--diz", "gaps.txt", "b.zip")
        self.assertEqual((outcome.status, outcome.err), (0, []))
        self.assert_zip("b.zip", {"README": b"read me", "FILE_ID.DIZ": b"\r\nTitle\r\n\r\n\r\nBody text\r\n"})

    def test_entries_are_stored_as_the_user_would_create_them(self):
        self.run_here("add", "--diz", "desc.txt", "b.zip")
        import zipfile
        with zipfile.ZipFile(os.fsdecode(self.path("b.zip"))) as z:
            mode = (z.getinfo("FILE_ID.DIZ").external_attr >> 16) & 0o7777
        umask = os.umask(0)
        os.umask(umask)
        self.assertEqual(mode, 0o666 & ~umask)

    def test_utf8_input_is_turned_into_code_page_437(self):
        forty_four = b"a" * 44
        self.write("utf8.txt", forty_four + "\u00e9\r\n".encode() + "price: 5\u20ac\r\n".encode())
        self.write("comment.txt", "\u2554\u2550\u2557 caf\u00e9\r\n".encode())
        self.write("cp437.txt", b"\xc9\xcd\xbb caf\x82\r\n")
        # line 1 too long, line 2 and a comment line 2 with a character code page 437 has not
        self.write("long.txt", b"b" * 50 + "\r\nprice: 5\u20ac\r\n".encode())
        self.write("euro.txt", "one\r\n5\u20ac\r\n".encode())
        cases = [
            # (args, stderr, FILE_ID.DIZ, comment)
            (["--diz", "utf8.txt", "--comment", "comment.txt"],
             ["tavro: utf8.txt:2: warning: U+20AC has no code page 437 form, written as ?"],
             forty_four + b"\x82\r\nprice: 5?\r\n", b"\xc9\xcd\xbb caf\x82\r\n"),
            # --raw: bytes as they are, so 44 letters and the two bytes of the e are too long
            (["--raw", "--diz", "utf8.txt", "--comment", "comment.txt"],
             ["tavro: utf8.txt:1: warning: line longer than 45 characters, cut"],
             forty_four + b"\xc3\r\nprice: 5\xe2\x82\xac\r\n", "\u2554\u2550\u2557 caf\u00e9\r\n".encode()),
            # the warnings in the order of the lines, whichever rule found them
            (["--diz", "long.txt", "--comment", "euro.txt"],
             ["tavro: long.txt:1: warning: line longer than 45 characters, cut",
              "tavro: long.txt:2: warning: U+20AC has no code page 437 form, written as ?",
              "tavro: euro.txt:2: warning: U+20AC has no code page 437 form, written as ?"],
             b"b" * 45 + b"\r\nprice: 5?\r\n", b"one\r\n5?\r\n"),
            # code page 437 already: unchanged
            (["--diz", "cp437.txt"], [], b"\xc9\xcd\xbb caf\x82\r\n", b""),
        ]
        for args, err, diz, comment in cases:
            with self.subTest(args=args):
                self.make_zip("u.zip", {})
                outcome = self.run_here("add", *args, "u.zip")
                self.assertEqual((outcome.status, outcome.err), (0, err))
                self.assert_zip("u.zip", {"FILE_ID.DIZ": diz}, comment)

    def test_a_read_only_archive_is_refused_and_kept(self):
        os.chmod(self.path("GAME.ZIP"), stat.S_IRUSR)
        before = self.read("GAME.ZIP")
        outcome = self.run_here("add", "--diz", "desc.txt", "GAME.ZIP", "b.zip")
        self.assertEqual(outcome.status, 1)
        self.assertEqual(outcome.out, ["b.zip: added FILE_ID.DIZ"])
        self.assert_lines(outcome.err, [re.compile(r"tavro: (GAME\.ZIP: )?.*\bGAME\.ZIP\b.*read-only.*")])
        self.assertEqual(self.read("GAME.ZIP"), before)


class ScriptSafety(ScratchTest):
    """The rules that let a script trust a batch run: no archive made that
    nobody asked for, names matched in another letter case only when that
    is unambiguous, standard input as a file, and no byte of a name
    reaching the terminal as a control."""

    def setUp(self):
        super().setUp()
        self.write("desc.txt", DESC)
        self.write("broken.txt", BROKEN)

    def reset(self):
        for name in os.listdir(self.dir):
            if os.path.isdir(self.path(name)):
                shutil.rmtree(self.path(name))
            else:
                os.unlink(self.path(name))
        os.mkdir(self.path("sub"))
        self.make_zip("sub/Demo.Zip", {"D": b"d"})
        self.write("desc.txt", DESC)
        self.write("broken.txt", BROKEN)
        self.make_zip("GAME.ZIP", {"GAME.EXE": b"x"})
        self.make_zip("TWO.ZIP", {"A": b"a"})
        self.make_zip("Two.zip", {"B": b"b"})
        self.make_zip(b"evil\x1b]0;pwned\x07.zip", {"A": b"a"})
        os.symlink("nowhere.zip", self.path("link.zip"))  # dangling

    def test_table_of_command_lines(self):
        game = {"GAME.EXE": b"x"}
        with_diz = {**game, "FILE_ID.DIZ": DESC_WRITTEN}
        no_such = "no such archive (use --create to make a new one)"
        cases = [
            # (args, standard input, status, stdout, stderr, {archive: entries or None for absent})
            (["--diz", "desc.txt", "new.zip"], None, 1, [], ["tavro: new.zip: " + no_such], {"new.zip": None}),
            (["--diz", "desc.txt", "new"], None, 1, [], ["tavro: new.zip: " + no_such], {"new.zip": None}),
            (["--diz", "desc.txt", "--create", "new"], None, 0, ["new.zip: created with FILE_ID.DIZ"], [],
             {"new.zip": {"FILE_ID.DIZ": DESC_WRITTEN}}),
            (["--dry-run", "--diz", "desc.txt", "new.zip"], None, 1, [], ["tavro: new.zip: " + no_such],
             {"new.zip": None}),
            (["--dry-run", "--create", "--diz", "desc.txt", "new.zip"], None, 0,
             ["new.zip: would create with FILE_ID.DIZ"], [], {"new.zip": None}),
            # a link to a name where nothing exists is no archive; --create makes it there, and says so
            (["--diz", "desc.txt", "link.zip"], None, 1, [],
             ["tavro: link.zip: no such archive (a link to nowhere.zip that does not exist; use --create to make it)"],
             {"nowhere.zip": None}),
            (["--dry-run", "--diz", "desc.txt", "link"], None, 1, [],
             ["tavro: link.zip: no such archive (a link to nowhere.zip that does not exist; use --create to make it)"],
             {"nowhere.zip": None}),
            (["--comment", "desc.txt", "link.zip"], None, 1, [],
             ["tavro: link.zip: there is no such archive to comment (a link to nowhere.zip that does not exist)"],
             {"nowhere.zip": None}),
            (["--dry-run", "--create", "--diz", "desc.txt", "link.zip"], None, 0,
             ["link.zip: would create nowhere.zip (the link's target) with FILE_ID.DIZ"], [], {"nowhere.zip": None}),
            (["--create", "--diz", "desc.txt", "link.zip"], None, 0,
             ["link.zip: created nowhere.zip (the link's target) with FILE_ID.DIZ"], [],
             {"nowhere.zip": {"FILE_ID.DIZ": DESC_WRITTEN}}),
            # a glob the shell found nothing for arrives as it was typed
            (["--diz", "desc.txt", "--", "*.zip"], None, 1, [], ["tavro: *.zip: " + no_such], {"*.zip": None}),
            # one archive in another letter case is the archive, and the line says so
            (["--diz", "desc.txt", "game", "game.zip"], None, 0,
             ["GAME.ZIP (given as game): added FILE_ID.DIZ", "GAME.ZIP (given as game.zip): added FILE_ID.DIZ"], [],
             {"GAME.ZIP": with_diz, "game.zip": None}),
            # in another directory too
            (["--diz", "desc.txt", "sub/demo"], None, 0, ["sub/Demo.Zip (given as sub/demo): added FILE_ID.DIZ"], [],
             {"sub/Demo.Zip": {"D": b"d", "FILE_ID.DIZ": DESC_WRITTEN}, "sub/demo.zip": None}),
            # two are an error, and neither is touched
            (["--diz", "desc.txt", "--create", "two", "GAME.ZIP"], None, 1, ["GAME.ZIP: added FILE_ID.DIZ"],
             ["tavro: two.zip: no archive of that exact name, and 2 match it in another letter case "
              "(TWO.ZIP, Two.zip)"],
             {"TWO.ZIP": {"A": b"a"}, "Two.zip": {"B": b"b"}, "two.zip": None}),
            # "-" is standard input for each option, read by the same rules as a file
            (["--diz", "-", "GAME.ZIP"], BROKEN, 0, ["GAME.ZIP: added FILE_ID.DIZ"],
             ["tavro: (standard input):3: warning: line longer than 45 characters, cut",
              "tavro: (standard input):11: warning: more than ten lines, the rest skipped"],
             {"GAME.ZIP": {**game, "FILE_ID.DIZ": BROKEN_WRITTEN}}),
            (["--sdi", "-", "GAME.ZIP"], DESC, 0, ["GAME.ZIP: added DESC.SDI"], [],
             {"GAME.ZIP": {**game, "DESC.SDI": DESC_WRITTEN}}),
            (["--comment", "-", "GAME.ZIP"], COMMENT, 0, ["GAME.ZIP: added comment"], [], {"GAME.ZIP": game}),
            (["--diz", "-", "GAME.ZIP"], b"", 1, [],
             ["tavro: the description file on standard input holds no description (its lines are all empty)",
              "tavro: no archive was changed"], {"GAME.ZIP": game}),
            (["--comment", "-", "GAME.ZIP"], b"c" * 65536, 1, [],
             ["tavro: the comment file on standard input holds more than 65,535 bytes",
              "tavro: no archive was changed"], {"GAME.ZIP": game}),
            # one file for both descriptions: read once, warned about once
            (["--diz", "broken.txt", "--sdi", "broken.txt", "GAME.ZIP"], None, 0,
             ["GAME.ZIP: added FILE_ID.DIZ, DESC.SDI"],
             ["tavro: broken.txt:3: warning: line longer than 45 characters, cut",
              "tavro: broken.txt:11: warning: more than ten lines, the rest skipped"],
             {"GAME.ZIP": {**game, "FILE_ID.DIZ": BROKEN_WRITTEN, "DESC.SDI": BROKEN_WRITTEN}}),
            (["--diz", "missing.txt", "--sdi", "missing.txt", "GAME.ZIP"], None, 1, [],
             ["tavro: cannot read the description file missing.txt: No such file or directory",
              "tavro: no archive was changed"], {"GAME.ZIP": game}),
            # --quiet: the warnings and the lines of the archives done are left out, the errors kept
            (["--quiet", "--av", "--diz", "broken.txt", "GAME.ZIP", "gone.zip"], None, 1, [],
             ["tavro: gone.zip: " + no_such], {"GAME.ZIP": {**game, "FILE_ID.DIZ": BROKEN_WRITTEN}}),
            # control bytes and invalid UTF-8 of names are shown escaped, in output and errors alike
            (["--diz", "desc.txt", b"evil\x1b]0;pwned\x07.zip", b"caf\xe9\x9b\n.zip"], None, 1,
             ["evil\\e]0;pwned\\a.zip: added FILE_ID.DIZ"], ["tavro: caf\\xe9\\x9b\\n.zip: " + no_such],
             {b"evil\x1b]0;pwned\x07.zip": {"A": b"a", "FILE_ID.DIZ": DESC_WRITTEN}}),
            (["--diz", b"\x1b[2Jdesc", "GAME.ZIP"], None, 1, [],
             ["tavro: cannot read the description file \\e[2Jdesc: No such file or directory",
              "tavro: no archive was changed"], {}),
        ]
        for args, given, status, out, err, archives in cases:
            with self.subTest(args=args):
                self.reset()
                outcome = self.run_here("add", *args, input=given)
                self.assertEqual((outcome.status, outcome.out, outcome.err), (status, out, err))
                self.assertEqual(os.readlink(self.path("link.zip")), b"nowhere.zip")  # never replaced
                for name, entries in archives.items():
                    if entries is None:
                        self.assertFalse(os.path.exists(self.path(name)), name)
                    else:
                        self.assert_zip(name, entries, COMMENT if "-" in args and "--comment" in args
                                        and status == 0 else b"")

    def test_concurrent_creates_of_one_archive_say_created_once(self):
        for round_number in range(5):
            with self.subTest(round=round_number):
                if os.path.exists(self.path("new.zip")):
                    os.unlink(self.path("new.zip"))
                runs = [subprocess.Popen([BINARY, "add", "--create", "--diz", "desc.txt", "new.zip"], cwd=self.dir,
                                         env=clean_environment(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE) for _ in range(8)]
                outcomes = [(run.wait(timeout=30), run.stdout.read().decode(), run.stderr.read().decode())
                            for run in runs]
                for run in runs:
                    run.stdout.close()
                    run.stderr.close()
                self.assertEqual(sorted(outcomes), [(0, "new.zip: added FILE_ID.DIZ\n", "")] * 7
                                 + [(0, "new.zip: created with FILE_ID.DIZ\n", "")])
                self.assert_zip("new.zip", {"FILE_ID.DIZ": DESC_WRITTEN})

    def test_usage_errors(self):
        cases = [
            (["add", "--diz", "-", "--comment", "-", "GAME.ZIP"],
             "tavro: add: standard input ('-') can be read for one option only"),
            (["--version", "extra"], "tavro: unexpected argument 'extra'"),
            (["--help", "--version"], "tavro: unexpected argument '--version'"),
            (["add", "--help", "GAME.ZIP"], "tavro: unexpected argument 'GAME.ZIP'"),
            (["add", "--diz", "desc.txt", b"--\x1b[31m"], "tavro: unknown option '--\\e[31m'"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                outcome = self.run_here(*args)
                self.assertEqual((outcome.status, outcome.out, outcome.err), (2, [], [message, "Try 'tavro --help'."]))

    def test_a_write_error_on_standard_output_is_reported(self):
        self.make_zip("GAME.ZIP", {"GAME.EXE": b"x"})
        # every command and mode that writes to standard output (check and show
        # after the add, on the archive it gave a description)
        for args in (["--help"], ["--version"], ["add", "--help"], ["add", "--diz", "desc.txt", "GAME.ZIP"],
                     ["check", "GAME.ZIP"], ["check", "--json", "GAME.ZIP"], ["check", "--help"],
                     ["show", "GAME.ZIP"], ["show", "--ansi", "GAME.ZIP"], ["show", "--help"],
                     ["list", "GAME.ZIP"], ["list", "--format", "json", "GAME.ZIP"], ["list", "--help"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                done = subprocess.run([BINARY, *args], cwd=self.dir, env=clean_environment(), stdout=full,
                                      stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual((done.returncode, done.stderr),
                                 (1, b"tavro: write error: No space left on device\n"))
        # the archive was updated all the same: only the report of it was lost
        self.assert_zip("GAME.ZIP", {"GAME.EXE": b"x", "FILE_ID.DIZ": DESC_WRITTEN})


# An archive of no entries: its end record alone (a 0-byte file is no archive).
EMPTY_ZIP = b"PK\x05\x06" + bytes(18)


class NotAnArchive(ScratchTest):
    """A failed upload's 0 bytes, or a file shorter than an end record, are
    no archive: refused with status 1 and left as they are, --create or not,
    by either archiver."""

    def test_refused_and_left_alone(self):
        self.write("desc.txt", DESC)
        self.write("command.com", b"#!/bin/sh\ntouch ran\n")
        os.chmod(self.path("command.com"), 0o755)
        for name, data, reason in (("EMPTYUP.ZIP", b"", "empty file"), ("SHORT.ZIP", EMPTY_ZIP[:21], "too short")):
            self.write(name, data)
            for options, env in (([], {}), (["--create"], {}), (["--dry-run"], {}),
                                 ([], {"COMSPEC": os.path.join(self.dir, "command.com")})):
                with self.subTest(name=name, options=options, env=env):
                    outcome = self.run_here("add", *options, "--diz", "desc.txt", name[:-4].lower(), **env)
                    self.assertEqual((outcome.status, outcome.out), (1, []), outcome)
                    self.assertEqual(outcome.err, [f"tavro: {name}: not a ZIP archive ({reason}); remove it to make "
                                                   "a new archive of that name"])
                    self.assertEqual(self.read(name), data)
                    self.assertFalse(os.path.exists(self.path("ran")))


class BatchAddWithCommandInterpreter(ScratchTest):
    """With COMSPEC set the DOS archiver runs, as in the full-screen mode."""

    def setUp(self):
        super().setUp()
        self.log = os.path.join(self.dir, "runs.log")
        self.interpreter = os.path.join(self.dir, "command.com")
        self.write("command.com", (
            "#!/bin/sh\n"
            f"printf '%s|%s|' \"$1\" \"$DIZCMT\" >> '{self.log}'\n"
            f"cat FILE_ID.DIZ 2>/dev/null | od -An -c | tr -s ' \\n' ' ' >> '{self.log}'\n"
            f"echo >> '{self.log}'\n"
            "[ -f \"$DIZCMT\" ] && cat \"$DIZCMT\" > seen-comment\n"
            "echo 'PKZIP chatter'\n"
            "case \"$1\" in *FAIL*) exit 3;; esac\n").encode())
        os.chmod(self.interpreter, 0o755)
        self.write("desc.txt", DESC)
        self.write("comment.ans", COMMENT)

    def test_the_runs_and_the_authenticity_switch(self):
        self.write("GAME.ZIP", EMPTY_ZIP)
        self.write("FAIL.ZIP", EMPTY_ZIP)
        outcome = self.run_here("add", "--av", "--diz", "desc.txt", "--comment", "comment.ans",
                                "GAME.ZIP", "FAIL.ZIP", COMSPEC=self.interpreter)
        self.assertEqual(outcome.status, 1)
        self.assertEqual(outcome.out, ["GAME.ZIP: added FILE_ID.DIZ, comment"])
        self.assertEqual(outcome.err, ["PKZIP chatter", "PKZIP chatter", "PKZIP chatter",
                                       "tavro: FAIL.ZIP: the archiver run '/CPKZIP.EXE -a -! FAIL.ZIP FILE_ID.DIZ' "
                                       "ended with exit code 3"])
        with open(self.log) as f:
            runs = [line.split("|")[:2] for line in f.read().splitlines()]
        self.assertEqual(runs, [["/CPKZIP.EXE -a -! GAME.ZIP FILE_ID.DIZ", "comment.ans"],
                                ["/CPKZIP.EXE GAME.ZIP -z < %DIZCMT%", "comment.ans"],
                                ["/CPKZIP.EXE -a -! FAIL.ZIP FILE_ID.DIZ", "comment.ans"]])
        # the description file the DOS archiver adds is written here, by the writing rules
        self.assertEqual(self.read("FILE_ID.DIZ"), DESC_WRITTEN)

    def test_a_command_line_that_would_name_the_wrong_file_is_not_run(self):
        long_name = "x" * 110 + ".ZIP"  # "/CPKZIP.EXE -a " + 114 + " FILE_ID.DIZ": 141 characters
        cases = [
            ("MY GAME.ZIP", "the archive name MY GAME.ZIP holds a blank, which the command interpreter would "
                            "split or redirect at"),
            ("A|B.ZIP", 'the archive name A|B.ZIP holds "|", which the command interpreter would split or redirect at'),
            (long_name, "the command line would be 141 characters long, and DOS passes only 126 on"),
        ]
        for name, why in cases:
            with self.subTest(name=name):
                outcome = self.run_here("add", "--create", "--diz", "desc.txt", name, COMSPEC=self.interpreter)
                self.assertEqual(outcome.status, 1)
                self.assertEqual(outcome.out, [])
                self.assertEqual(outcome.err, [f"tavro: {name}: not run: {why}"])
                self.assertFalse(os.path.exists(self.log), "the interpreter never ran")
        # One that fits is run as before.
        fits = "x" * 99
        outcome = self.run_here("add", "--create", "--diz", "desc.txt", fits, COMSPEC=self.interpreter)
        self.assertEqual((outcome.status, outcome.out), (0, [f"{fits}.zip: created with FILE_ID.DIZ"]))

    def test_an_interpreter_that_cannot_start_stops_that_archive(self):
        self.write("GAME.ZIP", EMPTY_ZIP)
        missing = os.path.join(self.dir, "none", "COMMAND.COM")
        outcome = self.run_here("add", "--diz", "desc.txt", "--comment", "comment.ans", "GAME.ZIP", COMSPEC=missing)
        self.assertEqual((outcome.status, outcome.out), (1, []))
        # One error: the comment run is not tried after the add run failed.
        self.assertEqual(outcome.err, [f"tavro: GAME.ZIP: cannot start {missing}: No such file or directory"])

    def test_dry_run_shows_the_command_lines(self):
        self.write("GAME.ZIP", EMPTY_ZIP)
        outcome = self.run_here("add", "--dry-run", "--sdi", "desc.txt", "GAME.ZIP", COMSPEC=self.interpreter)
        self.assertEqual((outcome.status, outcome.err), (0, []))
        self.assertEqual(outcome.out, [f"GAME.ZIP: would run {self.interpreter} /CPKZIP.EXE -a GAME.ZIP DESC.SDI"])
        self.assertFalse(os.path.exists(self.log))
        self.assertFalse(os.path.exists(self.path("DESC.SDI")))

    def test_a_comment_on_standard_input_and_a_missing_archive(self):
        self.write("GAME.ZIP", EMPTY_ZIP)
        outcome = self.run_here("add", "--comment", "-", "GAME.ZIP", "NONE.ZIP", input=COMMENT,
                                COMSPEC=self.interpreter)
        self.assertEqual((outcome.status, outcome.out), (1, ["GAME.ZIP: added comment"]))
        self.assertEqual(outcome.err, ["PKZIP chatter",
                                       "tavro: NONE.ZIP: there is no such archive to comment"])
        self.assertEqual(self.read("seen-comment"), COMMENT)
        with open(self.log) as f:
            self.assertEqual([line.split("|")[0] for line in f.read().splitlines()],
                             ["/CPKZIP.EXE GAME.ZIP -z < %DIZCMT%"])


class BatchAddEndedBySignal(ScratchTest):
    """Signals while `tavro add` waits on an archive that another update
    holds: each request to end (SIGINT, SIGQUIT, SIGUSR1, a real-time
    signal ...) ends the program at once with 128 + the signal's number, a
    fault signal as that signal does, its staged description file removed
    and the archive untouched; SIGPIPE and SIGXFSZ do not end it. What a
    run killed by SIGKILL left is removed by the next run."""

    def setUp(self):
        super().setUp()
        self.write("desc.txt", DESC)
        self.make_zip("GAME.ZIP", GAME)
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)

    def start_waiting(self):
        """`tavro add` started while GAME.ZIP is locked, once it has staged its
        description; returns the process and the open, locked archive."""
        held = open(self.path("GAME.ZIP"), "rb")
        fcntl.flock(held, fcntl.LOCK_EX)  # the update waits for this lock
        child = subprocess.Popen([BINARY, "add", "--diz", "desc.txt", "GAME.ZIP"], cwd=self.dir,
                                 env=clean_environment(TMPDIR=self.tmp), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))  # faults
        deadline = time.monotonic() + 10
        while not os.listdir(self.tmp) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertRegex(os.listdir(self.tmp)[0], rf"^tavro-FILE_ID\.DIZ-{child.pid}-[A-Za-z0-9]{{6}}$")
        return child, held

    def test_signal_table(self):
        before = self.read("GAME.ZIP")
        requests = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1, signal.SIGUSR2,
                    signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGPWR,
                    signal.SIGRTMIN, signal.SIGRTMAX]
        faults = [signal.SIGSEGV, signal.SIGTRAP, signal.SIGSYS, signal.SIGABRT]
        for signal_number in requests + faults:
            with self.subTest(signal=signal.Signals(signal_number).name):
                child, held = self.start_waiting()
                child.send_signal(signal_number)
                out, _ = child.communicate(timeout=2)  # long before the lock wait would give up
                held.close()
                # A fault ends the process as the signal does (Popen's -N).
                self.assertEqual(child.returncode, -signal_number if signal_number in faults else 128 + signal_number)
                self.assertEqual(out, b"")
                self.assertEqual(os.listdir(self.tmp), [])
                self.assertEqual(self.read("GAME.ZIP"), before)
                self.assertEqual(sorted(os.listdir(self.dir)), ["GAME.ZIP", "desc.txt", "tmp"])

    def test_a_broken_pipe_or_file_size_signal_does_not_end_it(self):
        child, held = self.start_waiting()
        child.send_signal(signal.SIGPIPE)
        child.send_signal(signal.SIGXFSZ)
        time.sleep(0.2)
        self.assertIsNone(child.poll())
        held.close()
        out, err = child.communicate(timeout=10)
        self.assertEqual((child.returncode, out, err), (0, b"GAME.ZIP: added FILE_ID.DIZ\n", b""))
        self.assertEqual(os.listdir(self.tmp), [])

    def test_what_a_killed_run_left_is_removed_by_the_next(self):
        child, held = self.start_waiting()
        left = os.listdir(self.tmp)
        child.kill()
        child.communicate(timeout=2)
        held.close()
        self.assertEqual(os.listdir(self.tmp), left)  # SIGKILL leaves it
        # A run still going keeps its own; names of another form are not the program's.
        running = [f"tavro-DESC.SDI-{os.getpid()}-AbC123", "tavro-FILE_ID.DIZ-staged", "tavro-comment-1x-AbC123"]
        for name in running:
            with open(os.path.join(self.tmp, name), "w") as f:
                f.write("x")
        # A dry run changes nothing, not even this.
        self.assertEqual(self.run_here("add", "--dry-run", "--diz", "desc.txt", "GAME.ZIP", TMPDIR=self.tmp).status, 0)
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(left + running))
        outcome = self.run_here("add", "--diz", "desc.txt", "GAME.ZIP", TMPDIR=self.tmp)
        self.assertEqual((outcome.status, outcome.out), (0, ["GAME.ZIP: added FILE_ID.DIZ"]))
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(running))


if __name__ == "__main__":
    unittest.main()
