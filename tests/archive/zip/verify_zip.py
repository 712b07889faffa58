#!/usr/bin/env python3
"""Checks an updated ZIP archive with Python's zipfile, a reader independent of
the update engine.

  verify_zip.py NEW [--old OLD] [--entry NAME SOURCE [stored|deflated]]...
                [--comment FILE]

- NEW passes testzip() (every entry's CRC-32);
- each --entry NAME exists exactly once without regard to case, under exactly
  NAME, holds the bytes of SOURCE, has the source's modification time (DOS
  time and Unix timestamp) and no other extra field, and, when given, the
  compression method;
- every entry of OLD that no --entry replaces is in NEW unchanged (bytes
  compared; CRC-32, sizes and method for more than 2,000 entries), and NEW
  holds nothing else;
- the comment is the bytes of FILE, or OLD's comment when no FILE is given.
Prints "OK" or the first failure, exit code 0 or 1.
"""

import os
import struct
import sys
import time
import zipfile


def fail(message):
    print(message)
    sys.exit(1)


def extra_fields(extra):
    fields = {}
    pos = 0
    while pos + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, pos)
        fields[tag] = extra[pos + 4:pos + 4 + size]
        pos += 4 + size
    return fields


def main(argv):
    new_path = argv[1]
    old_path = None
    comment_path = None
    entries = []
    i = 2
    while i < len(argv):
        if argv[i] == "--old":
            old_path = argv[i + 1]
            i += 2
        elif argv[i] == "--comment":
            comment_path = argv[i + 1]
            i += 2
        elif argv[i] == "--entry":
            method = None
            if i + 3 < len(argv) and argv[i + 3] in ("stored", "deflated"):
                method = argv[i + 3]
            entries.append((argv[i + 1], argv[i + 2], method))
            i += 4 if method else 3
        else:
            fail("unknown argument " + argv[i])

    new = zipfile.ZipFile(new_path)
    bad = new.testzip()
    if bad is not None:
        fail("testzip: bad entry " + bad)
    infos = new.infolist()
    new_names = [info.filename for info in infos]
    if len(set(new_names)) != len(new_names):
        fail("duplicate names in the new archive")

    for name, source, method in entries:
        matches = [info for info in infos if info.filename.upper() == name.upper()]
        if len(matches) != 1:
            fail("%d entries named %s without regard to case" % (len(matches), name))
        info = matches[0]
        if info.filename != name:
            fail("entry stored as %r, expected %r" % (info.filename, name))
        with open(source, "rb") as f:
            expected = f.read()
        if new.read(info) != expected:
            fail("bytes of %s differ from %s" % (name, source))
        mtime = int(os.stat(source).st_mtime)
        local = time.localtime(mtime)
        dos = (local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min,
               local.tm_sec // 2 * 2)
        if info.date_time != dos:
            fail("date of %s is %r, expected %r" % (name, info.date_time, dos))
        fields = extra_fields(info.extra)
        if set(fields) != {0x5455}:
            fail("extra fields of %s: %s" % (name, sorted(hex(t) for t in fields)))
        if struct.unpack_from("<I", fields[0x5455], 1)[0] != mtime:
            fail("Unix timestamp of %s differs from the source's" % name)
        if method:
            want = zipfile.ZIP_STORED if method == "stored" else zipfile.ZIP_DEFLATED
            if info.compress_type != want:
                fail("%s has compression method %d, expected %s" % (name, info.compress_type, method))

    if old_path:
        old = zipfile.ZipFile(old_path)
        replaced = {name.upper() for name, _, _ in entries}
        kept = [info for info in old.infolist() if info.filename.upper() not in replaced]
        by_name = {info.filename: info for info in infos}
        # testzip() has checked every new entry against its CRC-32; for large
        # archives, equal CRC-32, sizes and method stand for equal bytes.
        compare_bytes = len(kept) <= 2000
        for info in kept:
            now = by_name.get(info.filename)
            if now is None:
                fail("entry %s of the old archive is missing" % info.filename)
            same = (now.CRC, now.file_size, now.compress_size, now.compress_type) == \
                   (info.CRC, info.file_size, info.compress_size, info.compress_type)
            if not same or (compare_bytes and new.read(now) != old.read(info)):
                fail("kept entry %s changed" % info.filename)
        if len(new_names) != len(kept) + len(entries):
            fail("new archive holds %d entries, expected %d" % (len(new_names), len(kept) + len(entries)))

    if comment_path is not None:
        with open(comment_path, "rb") as f:
            expected_comment = f.read()
    elif old_path:
        expected_comment = zipfile.ZipFile(old_path).comment
    else:
        expected_comment = b""
    if new.comment != expected_comment:
        fail("comment is %d bytes %r..., expected %d bytes %r..." %
             (len(new.comment), new.comment[:40], len(expected_comment), expected_comment[:40]))
    print("OK")


if __name__ == "__main__":
    main(sys.argv)
