#!/usr/bin/env python3
"""What one update costs, side by side with copying the archive: `tavro add
--diz` on an archive (FILE_ID.DIZ replaced from the second run on), in turn
with a yardstick command, the two alternated run by run and their ratio
taken pair by pair:

- 100,000 small entries (about 13 MB) against `cp` + `sync COPY` (fsync);
- 1 GiB in 10,000 stored entries against `cp` + sync and `zip` + sync;
- the same on an XFS file system with reflink, made on a loop device in a
  file under DIR (needs root, mkfs.xfs and losetup; skipped with a message
  otherwise), against `cp --reflink=always` + sync: once on the clone the
  last update left, once on an archive just written and flushed;
- the batch mode over 100 archives in a directory of 100 files and in one
  of 10,000 files.

  bench_update_cost.py [--tavro build/tavro] [--runs 7] [--dir DIR]
                       [--small-only] [--keep]

Prints min / median / max of each command's wall time and of the ratio.
Not part of the tests; run it by hand. DIR (default /var/tmp) needs about
7 GiB free, less with --small-only.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def stored_archive(path, count, size, seed):
    rng = random.Random(seed)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            info = zipfile.ZipInfo("data/file%06d.bin" % i, (2020, 1, 1, 0, 0, 0))
            z.writestr(info, rng.randbytes(size) if size > 64 else b"%0*d" % (size, i))


def run(command, cwd):
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def spread(values):
    return "%8.1f %8.1f %8.1f" % (min(values), statistics.median(values), max(values))


def side_by_side(title, a, b, cwd, runs, before=None):
    """A and B in turn after one warm-up each; times in ms, ratios pair by pair.
    BEFORE, if given, runs untimed before every run of either."""
    def timed(command):
        if before is not None:
            subprocess.run(before, cwd=cwd, check=True)
        return run(command, cwd)

    timed(a)
    timed(b)
    ta, tb = [], []
    for _ in range(runs):
        ta.append(timed(a) * 1000)
        tb.append(timed(b) * 1000)
    ratios = [x / y for x, y in zip(ta, tb)]
    print("%-58s A %s | B %s | A/B %5.2f %5.2f %5.2f" % (title, spread(ta), spread(tb), min(ratios),
                                                          statistics.median(ratios), max(ratios)))
    sys.stdout.flush()


def make_xfs(base):
    """An XFS file system with reflink on a loop device; its mount point, or None and why not."""
    if os.geteuid() != 0:
        return None, "not root"
    for tool in ("mkfs.xfs", "losetup", "mount"):
        if shutil.which(tool) is None:
            return None, tool + " is missing (Debian: xfsprogs, mount)"
    image = os.path.join(base, "xfs.img")
    mount_point = os.path.join(base, "xfs")
    os.makedirs(mount_point)
    try:
        with open(image, "wb") as f:
            f.truncate(6 << 30)
        subprocess.run(["mkfs.xfs", "-q", "-m", "reflink=1", image], check=True, capture_output=True)
        subprocess.run(["mount", "-o", "loop", image, mount_point], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError) as e:
        detail = e.stderr.decode(errors="replace").strip() if getattr(e, "stderr", None) else str(e)
        return None, "cannot make one: " + detail
    return mount_point, ""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tavro", default=os.path.join(HERE, "../../build/tavro"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--dir", default="/var/tmp")
    parser.add_argument("--small-only", action="store_true", help="the 100,000 entries and the batch mode only")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directory")
    args = parser.parse_args()
    tavro = os.path.abspath(args.tavro)
    base = tempfile.mkdtemp(prefix="tavro-update-cost-", dir=args.dir)
    xfs = None
    print("update cost in %s; wall ms min / median / max, %d runs each, alternated" % (base, args.runs))
    try:
        with open(os.path.join(base, "desc.txt"), "wb") as f:
            f.write(b"GAME v1.0 - the benchmark's description\r\n")
        shutil.copy(os.path.join(base, "desc.txt"), os.path.join(base, "FILE_ID.DIZ"))
        add = [tavro, "add", "--diz", "desc.txt"]

        stored_archive(os.path.join(base, "many.zip"), 100000, 16, 1)
        side_by_side("100,000 entries, 12 MB: tavro vs cp + fsync", add + ["many.zip"],
                     ["sh", "-c", "cp many.zip copy.zip && sync copy.zip"], base, args.runs)

        for size in (100, 10000):
            d = os.path.join(base, "dir%d" % size)
            os.makedirs(d)
            shutil.copy(os.path.join(base, "desc.txt"), d)
            for i in range(100):
                stored_archive(os.path.join(d, "a%03d.zip" % i), 3, 2000, i)
            for i in range(size - 101):
                open(os.path.join(d, "other%05d.txt" % i), "w").close()
        side_by_side("batch, 100 archives: 10,000 files vs 100 files in the dir",
                     ["sh", "-c", "cd dir10000 && exec \"$0\" add --diz desc.txt a*.zip", tavro],
                     ["sh", "-c", "cd dir100 && exec \"$0\" add --diz desc.txt a*.zip", tavro], base, args.runs)
        if args.small_only:
            return

        stored_archive(os.path.join(base, "big.zip"), 10000, 107374, 2)
        shutil.copy(os.path.join(base, "big.zip"), os.path.join(base, "big_zip.zip"))
        side_by_side("1 GiB, 10,000 entries: tavro vs cp + fsync", add + ["big.zip"],
                     ["sh", "-c", "cp big.zip copy.zip && sync copy.zip"], base, args.runs)
        os.unlink(os.path.join(base, "copy.zip"))
        side_by_side("1 GiB, 10,000 entries: tavro vs zip + fsync", add + ["big.zip"],
                     ["sh", "-c", "zip -q big_zip.zip FILE_ID.DIZ && sync big_zip.zip"], base, args.runs)
        os.unlink(os.path.join(base, "big_zip.zip"))

        xfs, why = make_xfs(base)
        if xfs is None:
            print("XFS with reflink skipped: " + why)
            return
        shutil.copy(os.path.join(base, "big.zip"), xfs)
        shutil.copy(os.path.join(base, "desc.txt"), xfs)
        os.unlink(os.path.join(base, "big.zip"))
        clone = ["sh", "-c", "cp --reflink=always big.zip copy.zip && sync copy.zip"]
        side_by_side("XFS reflink, 1 GiB: tavro vs cp --reflink=always + sync", add + ["big.zip"], clone, xfs,
                     args.runs)
        # The archive as a download leaves it: written whole and flushed, so
        # its pages are in the cache (the runs above update a clone, whose
        # cache is cold).
        side_by_side("XFS reflink, 1 GiB just written: the same", add + ["big.zip"], clone, xfs, args.runs,
                     before=["sh", "-c", "cp --reflink=never big.zip new.zip && sync new.zip && mv new.zip big.zip"])
    finally:
        if xfs is not None:
            subprocess.run(["umount", xfs], check=False)
        if args.keep:
            print("kept " + base)
        else:
            shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
