#!/usr/bin/env python3
"""Benchmark of `tavro check` against unzip: one `tavro check` run over a
directory of archives, side by side with a shell loop of `unzip -l
ARCHIVE` over the same archives. tavro reads every archive's directory and
inflates and checks its FILE_ID.DIZ; unzip -l only lists the directory.

  bench_check.py [--tavro build/tavro] [--count 1000] [--size 102400]
                 [--runs 5] [--dir DIR] [--keep]

Prints the median whole-run time of each command, per archive, and their
ratio (tavro / unzip loop). Not part of the tests; run it by hand. The
archives (COUNT files: SIZE bytes of incompressible data and a deflated
FILE_ID.DIZ each, made with zip; every tenth one breaks a rule) are made
under DIR, or a temporary directory.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile
import time

UNZIP_LOOP = 'for a in "$1"/*.zip; do unzip -l "$a" >/dev/null || exit 1; done'


def make_archives(directory, count, size):
    os.makedirs(directory)
    rng = random.Random(1994)
    with open(os.path.join(directory, "payload.bin"), "wb") as f:
        f.write(rng.randbytes(size))
    made = {}
    for kind, text in (("good", b"Upload of the day\r\nA benchmark archive\r\n"),
                       ("lf", b"Upload of the day\nA benchmark archive\n")):
        with open(os.path.join(directory, "FILE_ID.DIZ"), "wb") as f:
            f.write(text)
        made[kind] = os.path.join(directory, f"{kind}.zip")
        subprocess.run(["zip", "-q", "-j", made[kind], os.path.join(directory, "payload.bin"),
                        os.path.join(directory, "FILE_ID.DIZ")], check=True)
    for name in ("payload.bin", "FILE_ID.DIZ"):
        os.unlink(os.path.join(directory, name))
    for i in range(count):
        shutil.copyfile(made["lf" if i % 10 == 9 else "good"], os.path.join(directory, f"upload{i:04d}.zip"))
    for path in made.values():
        os.unlink(path)


def timed(command):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL)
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

    base = args.dir or tempfile.mkdtemp(prefix="tavro-bench-check-")
    try:
        queue = os.path.join(base, "queue")
        make_archives(queue, args.count, args.size)
        archives = sorted(os.path.join(queue, n) for n in os.listdir(queue))
        tavro = [os.path.abspath(args.tavro), "check", "--", *archives]
        loop = ["sh", "-c", UNZIP_LOOP, "sh", queue]
        checked = subprocess.run(tavro, capture_output=True, text=True)
        if checked.returncode != 1 or len(checked.stdout.splitlines()) != args.count:
            raise SystemExit(f"tavro check did not report every archive: {checked.stdout[-500:]}{checked.stderr}")

        timed(tavro), timed(loop)  # warm-up: both find the archives in the page cache
        a, b = [], []
        for _ in range(args.runs):  # in turn, so a drift of the machine's speed hits both
            a.append(timed(tavro))
            b.append(timed(loop))
        ta, tb = statistics.median(a), statistics.median(b)
        print(f"{args.count} archives of {args.size} bytes, median of {args.runs} runs")
        print(f"  tavro check      {ta:8.3f} s  {ta / args.count * 1e6:8.1f} us/archive")
        print(f"  unzip -l loop    {tb:8.3f} s  {tb / args.count * 1e6:8.1f} us/archive")
        print(f"  ratio tavro/loop {ta / tb:8.3f}")
    finally:
        if args.keep:
            print(f"archives kept in {base}")
        else:
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
