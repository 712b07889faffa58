#!/usr/bin/env python3
"""Benchmark of `tavro list` against unzip: one `tavro list` run over a
directory of archives, side by side with a shell loop of `unzip -p ARCHIVE
FILE_ID.DIZ` over the same archives (what a sysop runs today to get the
descriptions out, before laying the columns out by hand). tavro reads each
archive's directory, inflates its FILE_ID.DIZ, reads it by the description
rules and writes the PCBoard DIR entry; the loop only extracts the bytes.

  bench_list.py [--tavro build/tavro] [--count 1000] [--size 102400]
                [--runs 5] [--dir DIR] [--keep]

Runs the two in turn, A B A B ..., and prints each command's median
whole-run time, per archive, and the ratio tavro / loop of each pair as
min, median and max. Not part of the tests; run it by hand. The archives
(COUNT files: SIZE bytes of incompressible data and a deflated FILE_ID.DIZ
of one to ten lines each, made with zip) are made under DIR, or a
temporary directory.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

UNZIP_LOOP = 'for a in "$1"/*.ZIP; do unzip -p "$a" FILE_ID.DIZ || exit 1; done'


def make_archives(directory, count, size):
    os.makedirs(directory)
    rng = random.Random(1995)
    payload = os.path.join(directory, "payload.bin")
    with open(payload, "wb") as f:
        f.write(rng.randbytes(size))
    diz = os.path.join(directory, "FILE_ID.DIZ")
    made = []
    for lines in range(1, 11):  # ten kinds of archive: one to ten lines
        with open(diz, "wb") as f:
            f.write(b"".join(b"Upload of the day, line %d of %d\r\n" % (i, lines) for i in range(1, lines + 1)))
        made.append(os.path.join(directory, f"kind{lines}.zip"))
        subprocess.run(["zip", "-q", "-j", made[-1], payload, diz], check=True)
    os.unlink(payload)
    os.unlink(diz)
    for i in range(count):
        shutil.copyfile(made[i % len(made)], os.path.join(directory, f"UPL{i:05d}.ZIP"))
    for path in made:
        os.unlink(path)


def timed(command):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tavro", default=os.path.join(os.path.dirname(__file__), "../../build/tavro"))
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--size", type=int, default=100 * 1024)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--dir")
    parser.add_argument("--keep", action="store_true", help="keep the archives")
    args = parser.parse_args()

    base = args.dir or tempfile.mkdtemp(prefix="tavro-bench-list-")
    try:
        queue = os.path.join(base, "queue")
        make_archives(queue, args.count, args.size)
        archives = sorted(os.path.join(queue, n) for n in os.listdir(queue))
        tavro = [os.path.abspath(args.tavro), "list", "--", *archives]
        loop = ["sh", "-c", UNZIP_LOOP, "sh", queue]
        # Both give every description line: the listing one entry line per line.
        listed = subprocess.run(tavro, capture_output=True, check=True).stdout
        extracted = subprocess.run(loop, capture_output=True, check=True).stdout
        if listed.count(b"\r\n") != extracted.count(b"\r\n"):
            raise SystemExit("tavro list and the unzip loop do not give the same lines")

        timed(tavro), timed(loop)  # warm-up: both find the archives in the page cache
        a, b = [], []
        for _ in range(args.runs):  # in turn, so a drift of the machine's speed hits both
            a.append(timed(tavro))
            b.append(timed(loop))
        ratios = [x / y for x, y in zip(a, b)]
        ta, tb = statistics.median(a), statistics.median(b)
        print(f"{args.count} archives of {args.size} bytes, {args.runs} runs of each, in turn")
        print(f"  tavro list            {ta:8.3f} s  {ta / args.count * 1e6:8.1f} us/archive (median)")
        print(f"  unzip -p loop         {tb:8.3f} s  {tb / args.count * 1e6:8.1f} us/archive (median)")
        print(f"  ratio tavro/loop      min {min(ratios):.4f}  median {statistics.median(ratios):.4f}  "
              f"max {max(ratios):.4f}")
    finally:
        if args.keep:
            print(f"archives kept in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
