#!/usr/bin/env python3
"""Benchmark of the batch mode against zip: `tavro add --diz` over a
directory of archives in one run, side by side with a shell loop of
`zip -q ARCHIVE FILE_ID.DIZ` + `sync` on copies of the same archives.
Both make each update durable before the next one (tavro flushes the new
archive and its directory; the loop calls sync), and both replace the
entry from the second run on, so every run does the same work.

  bench_batch_add.py [--tavro build/tavro] [--count 1000] [--size 102400]
                     [--runs 5] [--dir DIR] [--keep]

Prints the median whole-run time of each command, per archive, and their
ratio (tavro / zip loop). Not part of the tests; run it by hand. The
archives (COUNT files of SIZE bytes of incompressible data, one entry
each, made with zip) are made under DIR, or a temporary directory on the
file system of /var/tmp (not tmpfs, so the flushes cost what they cost
on a disk).
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

ZIP_LOOP = 'cd "$1" && for a in *.zip; do zip -q "$a" FILE_ID.DIZ || exit 1; sync; done'


def make_archives(directory, count, size):
    os.makedirs(directory)
    rng = random.Random(1994)
    payload = os.path.join(directory, "payload.bin")
    with open(payload, "wb") as f:
        f.write(rng.randbytes(size))
    first = os.path.join(directory, "upload0000.zip")
    subprocess.run(["zip", "-q", "-0", "-j", first, payload], check=True)
    os.unlink(payload)
    for i in range(1, count):
        shutil.copyfile(first, os.path.join(directory, f"upload{i:04d}.zip"))


def timed(command):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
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

    base = args.dir or tempfile.mkdtemp(prefix="tavro-bench-batch-", dir="/var/tmp")
    try:
        with_tavro, with_zip = os.path.join(base, "tavro"), os.path.join(base, "zip")
        make_archives(with_tavro, args.count, args.size)
        shutil.copytree(with_tavro, with_zip)
        description = b"Upload of the day\r\nA benchmark archive\r\n"
        diz = os.path.join(base, "desc.txt")
        with open(diz, "wb") as f:
            f.write(description)
        with open(os.path.join(with_zip, "FILE_ID.DIZ"), "wb") as f:
            f.write(description)
        archives = sorted(os.path.join(with_tavro, n) for n in os.listdir(with_tavro))
        tavro = [os.path.abspath(args.tavro), "add", "--diz", diz, "--", *archives]
        loop = ["sh", "-c", ZIP_LOOP, "sh", with_zip]

        timed(tavro), timed(loop)  # warm-up: the first run adds, the others replace
        a, b = [], []
        for _ in range(args.runs):  # in turn, so a drift of the machine's speed hits both
            a.append(timed(tavro))
            b.append(timed(loop))
        ta, tb = statistics.median(a), statistics.median(b)
        per = 1000.0 / args.count
        print(f"{args.count} archives of {args.size} bytes, {args.runs} runs, medians:")
        print(f"  tavro add --diz     {ta:8.3f} s   {ta * per:7.3f} ms per archive")
        print(f"  zip -q + sync loop  {tb:8.3f} s   {tb * per:7.3f} ms per archive")
        print(f"  ratio tavro / zip   {ta / tb:8.3f}")
    finally:
        if not args.keep and not args.dir:
            shutil.rmtree(base, True)


if __name__ == "__main__":
    main()
