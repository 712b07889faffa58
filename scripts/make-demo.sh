#!/usr/bin/env bash
# Makes the demonstration directory that `make run` starts TAVRO in, so that
# a first run has something to do: three small ZIP archives (one of them
# holding an old FILE_ID.DIZ, which a pass replaces), and
# comment.diz, a ZIP comment drawn in code page 437 line drawing, which
# `make run` names in DIZCMT.
#
# Usage: scripts/make-demo.sh DIRECTORY   (made anew each time)
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 DIRECTORY" >&2
  exit 2
fi
demo=$1
rm -rf -- "$demo"
mkdir -p -- "$demo"

python3 - "$demo" <<'PYTHON'
import os
import sys
import zipfile

demo = sys.argv[1]
when = (1994, 3, 29, 12, 0, 0)


def archive(name, entries):
    with zipfile.ZipFile(os.path.join(demo, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(zipfile.ZipInfo(entry, when), data)


archive("SPACEWAR.ZIP", [
    ("SPACEWAR.EXE", b"MZ" + bytes(510)),
    ("README.TXT", b"Spacewar! for the PC.\r\nTwo ships, one star, no mercy.\r\n"),
])
# An upload from an earlier day: its description is out of date.
archive("BBSTOOLS.ZIP", [
    ("FILE_ID.DIZ", b"BBS Tools v1.0 - door kit for sysops\r\n"
                    b"Old description: replace me!\r\n"),
    ("DOORKIT.EXE", b"MZ" + bytes(254)),
    ("DOORKIT.DOC", b"Read me first.\r\n"),
])
archive("ANSIPACK.ZIP", [
    ("LOGO.ANS", b"\x1b[1;33mTAVRO\x1b[0m\r\n"),
])

# Code page 437 double-line box, as BBS comments are drawn.
top = b"\xc9" + b"\xcd" * 38 + b"\xbb"
bottom = b"\xc8" + b"\xcd" * 38 + b"\xbc"


def row(text):
    return b"\xba" + text.center(38).encode("ascii") + b"\xba"


comment = b"\r\n".join([top, row("Uploaded with TAVRO"), row("Call The Demo BBS"), bottom]) + b"\r\n"
with open(os.path.join(demo, "comment.diz"), "wb") as f:
    f.write(comment)
PYTHON
