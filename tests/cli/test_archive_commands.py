"""`tavro check`, `tavro show` and `tavro add --keep-existing`, run as a
sysop runs them over a queue of uploads: a table of archives against the
exit status, the line printed and the JSON fields; what `show` writes,
byte for byte; and which archives `--keep-existing` leaves untouched."""

import json
import os
import re
import struct
import unittest

from cli_support import ScratchTest, run

DATA = bytes(range(256)) * 400  # 100 KB of something else in every archive
GOOD = b"Great Game v1.0\r\nA game of skill\r\nand chance\r\n"
ELEVEN = b"".join(b"line %d\r\n" % i for i in range(1, 12))
FIFTEEN = b"".join(b"line %d\r\n" % i for i in range(1, 16))
LINE_46 = b"short\r\n" + b"x" * 46 + b"\r\n"
ANSI_DIZ = b"\x1b[1;31mRed Game\x1b[0m\r\nrings\x07\r\n"
ANSI_COMMENT = b"\x1b[1;33mWelcome\x1b[0m\r\n"
# What ANSI editors put after the text: the end mark, a COMNT block of one
# 64-byte line, and the 128-byte SAUCE record.
SAUCE = b"\x1a" + b"COMNT" + b"drawn for the board".ljust(64) + b"SAUCE00" + b"Title".ljust(35) + bytes(86)


def encrypt_flag(data, name):
    """The archive `data` with entry `name` marked encrypted (general-purpose
    bit 0) in its local header and its central record, as a zip tool that
    encrypts would mark it."""
    data = bytearray(data)
    for signature, flags_at, name_length_at, name_at in ((b"PK\x03\x04", 6, 26, 30), (b"PK\x01\x02", 8, 28, 46)):
        at = data.find(signature)
        while at >= 0:
            length = struct.unpack_from("<H", data, at + name_length_at)[0]
            if bytes(data[at + name_at:at + name_at + length]) == name:
                flags = struct.unpack_from("<H", data, at + flags_at)[0]
                struct.pack_into("<H", data, at + flags_at, flags | 1)
            at = data.find(signature, at + 4)
    return bytes(data)


class ArchiveQueue(ScratchTest):
    """A directory of uploads, one archive for each case."""

    def setUp(self):
        super().setUp()
        self.make_zip("good.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": GOOD})
        self.make_zip("none.zip", {"GAME.EXE": DATA})
        self.make_zip("lower.zip", {"GAME.EXE": DATA, "file_id.diz": GOOD})
        self.make_zip("sdi.zip", {"GAME.EXE": DATA, "desc.sdi": GOOD})
        self.make_zip("cases.zip", {"FILE_ID.DIZ": GOOD, "GAME.EXE": DATA, "File_Id.Diz": GOOD})
        self.make_zip("eleven.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": ELEVEN})
        self.make_zip("fifteen.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": FIFTEEN})
        self.make_zip("long.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": LINE_46})
        self.make_zip("lf.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": GOOD.replace(b"\r\n", b"\n")})
        self.make_zip("mark.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": b"one\r\ntwo\x1athree\r\n"})
        self.make_zip("ansi.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": ANSI_DIZ}, ANSI_COMMENT)
        self.make_zip("comment.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": GOOD}, ANSI_COMMENT)
        self.make_zip("plain.zip", {"FILE_ID.DIZ": GOOD}, b"A plain comment\r\n")
        with open(self.path("encrypted.zip"), "wb") as f:
            f.write(encrypt_flag(self.read(self.make_zip("e.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": GOOD})),
                                 b"FILE_ID.DIZ"))
        os.unlink(self.path("e.zip"))
        whole = self.read("good.zip")
        self.write("truncated.zip", whole[:len(whole) // 2])
        os.mkdir(self.path("x.zip"))
        # a failed upload, and fewer bytes than an end record
        self.write("emptyup.zip", b"")
        self.write("short.zip", whole[-21:])
        self.make_zip("blank.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": b"   \r\n\r\n \r\n"})
        self.make_zip("utf8.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": "Caf\u00e9 \u2500 Game\r\n".encode()})
        self.make_zip("cp437.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": b"Caf\x82 \xc4\xcd Game\r\n"})
        self.make_zip("folder.zip", {"GAME.EXE": DATA, "DOCS/FILE_ID.DIZ": GOOD, "DOCS/desc.sdi": GOOD})
        self.make_zip("sauce.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": GOOD + SAUCE})


class Check(ArchiveQueue):
    # (archive, status, line, {JSON field: value}, {JSON field of the first description: value})
    CASES = [
        ("good.zip", 0, "good.zip: ok; FILE_ID.DIZ (3 lines), no comment",
         {"verdict": "ok", "ok": True, "problems": [], "comment": None},
         {"name": "FILE_ID.DIZ", "lines": 3, "line_ends": "crlf", "size": len(GOOD), "encrypted": False}),
        ("none.zip", 1, "none.zip: no description; no comment",
         {"verdict": "no-description", "ok": False, "descriptions": []}, None),
        ("lower.zip", 0, "lower.zip: ok; file_id.diz (3 lines), no comment",
         {"verdict": "ok"}, {"name": "file_id.diz"}),
        ("sdi.zip", 0, "sdi.zip: ok; desc.sdi (3 lines), no comment", {"verdict": "ok"}, {"name": "desc.sdi"}),
        ("cases.zip", 1, "cases.zip: breaks the rules: 2 entries named FILE_ID.DIZ in different letter cases; "
                         "FILE_ID.DIZ (3 lines), File_Id.Diz (3 lines), no comment",
         {"verdict": "breaks-rules", "problems": ["2 entries named FILE_ID.DIZ in different letter cases"]},
         {"name": "FILE_ID.DIZ"}),
        # every line is counted, the ones past the tenth too
        ("eleven.zip", 1, "eleven.zip: breaks the rules: FILE_ID.DIZ has 11 lines, 10 allowed; "
                          "FILE_ID.DIZ (11 lines), no comment",
         {"problems": ["FILE_ID.DIZ has 11 lines, 10 allowed"]},
         {"lines": 11, "too_many_lines": True, "long_lines": []}),
        ("fifteen.zip", 1, "fifteen.zip: breaks the rules: FILE_ID.DIZ has 15 lines, 10 allowed; "
                           "FILE_ID.DIZ (15 lines), no comment",
         {"problems": ["FILE_ID.DIZ has 15 lines, 10 allowed"]}, {"lines": 15, "too_many_lines": True}),
        ("long.zip", 1, "long.zip: breaks the rules: FILE_ID.DIZ has line 2 over 45 characters; "
                        "FILE_ID.DIZ (2 lines), no comment",
         {"verdict": "breaks-rules"}, {"long_lines": [2], "too_many_lines": False}),
        ("lf.zip", 1, "lf.zip: breaks the rules: FILE_ID.DIZ has LF-only line ends; FILE_ID.DIZ (3 lines), no comment",
         {"verdict": "breaks-rules"}, {"line_ends": "lf", "lines": 3}),
        ("mark.zip", 1, "mark.zip: breaks the rules: FILE_ID.DIZ has text after the end mark (0x1A) in line 2; "
                        "FILE_ID.DIZ (2 lines), no comment",
         {"verdict": "breaks-rules"}, {"end_mark_line": 2}),
        # control bytes and ANSI escapes are reported, not an error
        ("ansi.zip", 0, "ansi.zip: ok; FILE_ID.DIZ (2 lines, control bytes in line 2, ANSI escapes in line 1), "
                        "comment (%d bytes, ANSI escapes)" % len(ANSI_COMMENT),
         {"verdict": "ok", "comment": {"bytes": len(ANSI_COMMENT), "ansi_escapes": True}},
         {"control_line": 2, "escape_line": 1}),
        ("plain.zip", 0, "plain.zip: ok; FILE_ID.DIZ (3 lines), comment (17 bytes)",
         {"comment": {"bytes": 17, "ansi_escapes": False}}, {"control_line": None, "escape_line": None}),
        ("encrypted.zip", 1, "encrypted.zip: breaks the rules: FILE_ID.DIZ is encrypted; FILE_ID.DIZ (encrypted), "
                             "no comment",
         {"verdict": "breaks-rules"}, {"encrypted": True, "lines": None}),
        ("truncated.zip", 1, re.compile(r"truncated\.zip: cannot be read: .*ZIP archive.*"),
         {"verdict": "unreadable", "descriptions": [], "comment": None}, None),
        ("x.zip", 1, "x.zip: cannot be read: it is a directory, not an archive",
         {"verdict": "unreadable", "error": "it is a directory, not an archive"}, None),
        ("emptyup.zip", 1, "emptyup.zip: not a ZIP archive (empty file)",
         {"verdict": "not-a-zip", "error": "not a ZIP archive (empty file)", "descriptions": []}, None),
        ("short.zip", 1, "short.zip: not a ZIP archive (too short)",
         {"verdict": "not-a-zip", "error": "not a ZIP archive (too short)"}, None),
        ("blank.zip", 1, "blank.zip: breaks the rules: FILE_ID.DIZ has no text; FILE_ID.DIZ (3 lines), no comment",
         {"verdict": "breaks-rules", "problems": ["FILE_ID.DIZ has no text"]}, {"empty": True}),
        ("utf8.zip", 0, "utf8.zip: ok; FILE_ID.DIZ (1 line, UTF-8 text: a BBS shows it as code page 437), no comment",
         {"verdict": "ok"}, {"utf8": True, "empty": False}),
        ("cp437.zip", 0, "cp437.zip: ok; FILE_ID.DIZ (1 line), no comment", {"verdict": "ok"}, {"utf8": False}),
        ("folder.zip", 1, "folder.zip: no description (DOCS/FILE_ID.DIZ and DOCS/desc.sdi are in folders; "
                          "BBS software reads the top level); no comment",
         {"verdict": "no-description", "in_folders": ["DOCS/FILE_ID.DIZ", "DOCS/desc.sdi"]}, None),
        ("sauce.zip", 0, "sauce.zip: ok; FILE_ID.DIZ (3 lines, SAUCE record), no comment",
         {"verdict": "ok", "problems": [], "in_folders": []}, {"sauce": True, "end_mark_line": None}),
    ]

    def assert_line(self, line, want):
        if isinstance(want, re.Pattern):
            self.assertIsNotNone(want.fullmatch(line), line)
        else:
            self.assertEqual(line, want)

    def test_table_of_archives(self):
        before = {name: self.read(name) for name, *_ in self.CASES if name != "x.zip"}
        for name, status, line, fields, first in self.CASES:
            with self.subTest(archive=name):
                outcome = self.run_here("check", name)
                self.assertEqual((outcome.status, outcome.err, len(outcome.out)), (status, [], 1), outcome)
                self.assert_line(outcome.out[0], line)
                outcome = self.run_here("check", "--json", name)
                self.assertEqual((outcome.status, len(outcome.out)), (status, 1), outcome)
                report = json.loads(outcome.out[0])
                self.assertEqual((report["version"], report["archive"], report["archive_bytes"]), (1, name, None))
                self.assertEqual(report["ok"], status == 0)
                self.assertEqual({k: report[k] for k in fields}, fields)
                if first is not None:
                    self.assertEqual({k: report["descriptions"][0][k] for k in first}, first)
        # read through the ZIP engine without changing a byte
        self.assertEqual({name: self.read(name) for name in before}, before)

    def test_a_queue_at_once(self):
        names = [name for name, *_ in self.CASES]
        outcome = self.run_here("check", *names)
        self.assertEqual(outcome.status, 1)
        self.assertEqual(len(outcome.out), len(names))
        for line, (_, _, want, _, _) in zip(outcome.out, self.CASES):
            self.assert_line(line, want)
        # every archive good: 0
        outcome = self.run_here("check", "--", "good.zip", "lower.zip", "ansi.zip")
        self.assertEqual((outcome.status, len(outcome.out)), (0, 3))
        outcome = self.run_here("check", "--json", *names)
        self.assertEqual([json.loads(line)["archive"] for line in outcome.out], names)

    def test_names_reach_the_output_safely(self):
        odd = "up\x1b]0;pwned\x07\u009b2J.zip"
        self.make_zip(odd, {"FILE_ID.DIZ": GOOD})
        outcome = self.run_here("check", odd, "missing\x1b[2J.zip")
        # escaped as the batch mode escapes every name it prints
        self.assertEqual(outcome.out, ["up\\e]0;pwned\\a\\xc2\\x9b2J.zip: ok; FILE_ID.DIZ (3 lines), no comment",
                                       "missing\\e[2J.zip: cannot be read: No such file or directory"])
        outcome = self.run_here("check", "--json", odd)
        self.assertNotRegex(outcome.out[0], "[\x00-\x1f\x7f-\x9f]")
        self.assertEqual(json.loads(outcome.out[0])["archive"], odd)


class NameForms(ScratchTest):
    """`check` and `show` find an archive as `add` does, and say which file they read."""

    def setUp(self):
        super().setUp()
        self.make_zip("GOOD01.ZIP", {"FILE_ID.DIZ": GOOD})
        self.make_zip("Twin.zip", {"FILE_ID.DIZ": GOOD})
        self.make_zip("TWIN.ZIP", {"FILE_ID.DIZ": GOOD})

    def test_check_and_show_take_each_name_form(self):
        ok = "ok; FILE_ID.DIZ (3 lines), no comment"
        cases = [
            # (name given, status, line)
            ("GOOD01.ZIP", 0, "GOOD01.ZIP: " + ok),
            ("GOOD01", 0, "GOOD01.ZIP (given as GOOD01): " + ok),
            ("good01", 0, "GOOD01.ZIP (given as good01): " + ok),
            ("good01.zip", 0, "GOOD01.ZIP (given as good01.zip): " + ok),
            ("Twin.zip", 0, "Twin.zip: " + ok),  # the exact name wins over other cases
            ("twin", 1, "twin.zip (given as twin): cannot be read: no archive of that exact name, and 2 match it "
                        "in another letter case (TWIN.ZIP, Twin.zip)"),
            ("gone", 1, "gone.zip (given as gone): cannot be read: No such file or directory"),
        ]
        for name, status, line in cases:
            with self.subTest(name=name):
                outcome = self.run_here("check", name)
                self.assertEqual((outcome.status, outcome.out, outcome.err), (status, [line], []))
        report = json.loads(self.run_here("check", "--json", "good01").out[0])
        self.assertEqual((report["archive"], report["verdict"]), ("GOOD01.ZIP", "ok"))

        shown = self.run_here("show", "good01")
        self.assertEqual((shown.status, shown.out), (0, GOOD.decode().splitlines()))
        self.assertEqual(shown.err, ["tavro: showing GOOD01.ZIP (given as good01)"])
        shown = self.run_here("show", "gone")
        self.assertEqual((shown.status, shown.out, shown.err), (1, [], ["tavro: gone.zip: No such file or directory"]))

    def test_json_gives_a_name_that_is_not_utf8_as_its_bytes(self):
        latin1 = "caf\u00e9.zip".encode("latin-1")
        self.make_zip(latin1, {"FILE_ID.DIZ": GOOD})
        outcome = run([b"check", b"--json", latin1], cwd=self.dir)
        self.assertEqual(outcome.status, 0, outcome)
        report = json.loads(outcome.out[0])
        self.assertEqual(report["version"], 1)
        self.assertEqual(report["archive"], "caf\ufffd.zip")
        self.assertEqual(bytes.fromhex(report["archive_bytes"]), latin1)
        self.assertTrue(os.path.exists(os.path.join(os.fsencode(self.dir), bytes.fromhex(report["archive_bytes"]))))
        self.assertEqual(report["descriptions"][0]["name_bytes"], None)


def raw_controls(data):
    """The control characters in `data` (UTF-8) that a terminal would act
    on: C0 but the line feed, DEL, and C1."""
    return re.findall("[\x00-\x09\x0b-\x1f\x7f-\x9f]", data.decode("utf-8"))


class Show(ArchiveQueue):
    # Every kind of control a description or comment may carry: ESC in an
    # SGR sequence and in others (screen clear, a title change ended by BEL),
    # BEL, TAB, backspace, NUL, DEL, and bytes that are C1 controls in
    # Latin-1 (0x9B is CSI there) but letters in code page 437.
    HOSTILE = b"\x1b[1;31mRed\x1b[0m \x1b[2J\x1b]0;title\x07\r\nbell\x07 tab\t bs\x08 nul\x00 del\x7f\r\n\x9b\x85\x8e!\r\n"
    # The same as the screens draw it: CP437 glyphs.
    HOSTILE_SHOWN = ("\u2190[1;31mRed\u2190[0m \u2190[2J\u2190]0;title\u2022\n"
                     "bell\u2022 tab\u25cb bs\u25d8 nul  del\u2302\n"
                     "\u00a2\u00e0\u00c4!\n")
    RULE = "\u2500" * 45 + "\n"

    def setUp(self):
        super().setUp()
        self.make_zip("hostile.zip", {"FILE_ID.DIZ": self.HOSTILE + b"\x1ahidden\x1b[2J"}, self.HOSTILE)

    def show(self, *args, lang="C.UTF-8"):
        import subprocess
        from cli_support import BINARY, clean_environment
        env = clean_environment(LANG=lang, LC_ALL=lang)
        return subprocess.run([BINARY, "show", *args], cwd=self.dir, env=env, capture_output=True)

    def test_description_and_comment_as_glyphs(self):
        shown = self.show("hostile.zip")
        self.assertEqual((shown.returncode, shown.stderr), (0, b""))
        self.assertEqual(raw_controls(shown.stdout), [])
        # the description ends at its end mark; the comment keeps every byte
        self.assertEqual(shown.stdout.decode("utf-8"),
                         self.HOSTILE_SHOWN + self.RULE + self.HOSTILE_SHOWN)

    def test_ansi_passes_colour_sequences_of_the_comment_only(self):
        shown = self.show("--ansi", "hostile.zip")
        self.assertEqual(shown.returncode, 0)
        text = shown.stdout.decode("utf-8")
        description, comment = text.split(self.RULE)
        self.assertEqual(description, self.HOSTILE_SHOWN)
        self.assertEqual(comment, self.HOSTILE_SHOWN.replace("\u2190[1;31m", "\x1b[1;31m")
                         .replace("\u2190[0m", "\x1b[0m")[:-1] + "\x1b[0m\n")
        # nothing but those SGR sequences is a control
        self.assertEqual(raw_controls(text.replace("\x1b[1;31m", "").replace("\x1b[0m", "").encode()), [])

    def test_an_ascii_locale_gets_stand_ins(self):
        shown = self.show("hostile.zip", lang="C")
        self.assertEqual(shown.returncode, 0)
        self.assertTrue(all(32 <= b < 127 or b == 10 for b in shown.stdout), shown.stdout)
        self.assertEqual(shown.stdout.splitlines()[0], b"<[1;31mRed<[0m <[2J<]0;title*")

    def test_what_there_is_to_show(self):
        cases = [
            # (archive, status, stdout, stderr)
            ("good.zip", 0, GOOD.decode().replace("\r\n", "\n"), ""),
            ("lower.zip", 0, GOOD.decode().replace("\r\n", "\n"), ""),
            ("sdi.zip", 0, GOOD.decode().replace("\r\n", "\n"), ""),
            ("plain.zip", 0, GOOD.decode().replace("\r\n", "\n") + self.RULE + "A plain comment\n", ""),
            ("none.zip", 1, "", "tavro: none.zip: no description (FILE_ID.DIZ or DESC.SDI)\n"),
            ("encrypted.zip", 1, "", re.compile(r"tavro: encrypted\.zip: entry \"FILE_ID\.DIZ\" is encrypted.*\n")),
            ("x.zip", 1, "", "tavro: x.zip: it is a directory, not an archive\n"),
        ]
        for name, status, out, err in cases:
            with self.subTest(archive=name):
                shown = self.show(name)
                self.assertEqual((shown.returncode, shown.stdout.decode()), (status, out))
                if isinstance(err, re.Pattern):
                    self.assertRegex(shown.stderr.decode(), err)
                else:
                    self.assertEqual(shown.stderr.decode(), err)
        # both present: FILE_ID.DIZ is the description, as in a directory
        self.make_zip("both.zip", {"DESC.SDI": b"sdi\r\n", "FILE_ID.DIZ": b"diz\r\n"})
        self.assertEqual(self.show("both.zip").stdout, b"diz\n")


class KeepExisting(ArchiveQueue):
    def test_a_mix(self):
        self.write("new.txt", b"New description\r\n")
        kept = ["good.zip", "lower.zip", "sdi.zip", "comment.zip"]
        updated = ["none.zip", "lf.zip", "cases.zip", "encrypted.zip"]
        before = {name: (self.read(name), os.stat(self.path(name)).st_mtime_ns) for name in kept + updated}
        args = ["add", "--keep-existing", "--create", "--diz", "new.txt", "--comment", "new.txt", *kept, *updated,
                "truncated.zip", "fresh.zip"]

        outcome = self.run_here(*args[:1], "--dry-run", *args[1:])
        self.assertEqual(outcome.status, 1, outcome)
        self.assertEqual(outcome.out, ["good.zip: would be kept: has FILE_ID.DIZ",
                                       "lower.zip: would be kept: has file_id.diz",
                                       "sdi.zip: would be kept: has desc.sdi",
                                       "comment.zip: would be kept: has FILE_ID.DIZ"]
                         + [f"{name}: would add FILE_ID.DIZ, comment" for name in updated]
                         + ["fresh.zip: would create with FILE_ID.DIZ, comment"])
        self.assertEqual({name: (self.read(name), os.stat(self.path(name)).st_mtime_ns) for name in before}, before)

        outcome = self.run_here(*args)
        self.assertEqual(outcome.status, 1, outcome)
        self.assertEqual(outcome.out, ["good.zip: kept: has FILE_ID.DIZ",
                                       "lower.zip: kept: has file_id.diz",
                                       "sdi.zip: kept: has desc.sdi",
                                       "comment.zip: kept: has FILE_ID.DIZ"]
                         + [f"{name}: added FILE_ID.DIZ, comment" for name in updated]
                         + ["fresh.zip: created with FILE_ID.DIZ, comment"])
        self.assertEqual(len(outcome.err), 1)
        self.assertRegex(outcome.err[0], r"^tavro: .*truncated\.zip")
        for name in kept:
            self.assertEqual((self.read(name), os.stat(self.path(name)).st_mtime_ns), before[name], name)
        for name in updated + ["fresh.zip"]:
            outcome = self.run_here("check", "--json", name)
            report = json.loads(outcome.out[0])
            self.assertEqual((report["verdict"], [d["name"] for d in report["descriptions"]], report["comment"]),
                             ("ok", ["FILE_ID.DIZ"], {"bytes": 17, "ansi_escapes": False}), name)
        self.assert_zip("none.zip", {"GAME.EXE": DATA, "FILE_ID.DIZ": b"New description\r\n"}, b"New description\r\n")

    def test_with_the_dos_archiver(self):
        log = os.path.join(self.dir, "runs.log")
        self.write("command.com", f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{log}'\n".encode())
        os.chmod(self.path("command.com"), 0o755)
        self.write("new.txt", b"New description\r\n")
        outcome = self.run_here("add", "--keep-existing", "--diz", "new.txt", "good.zip", "none",
                                COMSPEC=os.path.join(self.dir, "command.com"))
        self.assertEqual((outcome.status, outcome.out), (0, ["good.zip: kept: has FILE_ID.DIZ",
                                                             "none.zip: added FILE_ID.DIZ"]), outcome)
        with open(log) as f:
            self.assertEqual(f.read().splitlines(), ["/CPKZIP.EXE -a none FILE_ID.DIZ"])


if __name__ == "__main__":
    unittest.main()
