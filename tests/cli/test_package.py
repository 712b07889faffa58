"""Installing and packaging as a user and a packager do: `make install` and
`make uninstall` on a tree configured without test libraries, cmake
--install with a prefix and DESTDIR, and the Debian package: its files,
fields, copyright and changelog, lintian's verdict, the hardening of the
binary, and two builds that give the same bytes."""

import datetime
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from cli_support import BUILD_DIR, SOURCE_DIR

JOBS = "4"


def cache_value(tree, name):
    with open(os.path.join(tree, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def make(*args, env=None):
    return subprocess.run(["make", "--no-print-directory", "-C", SOURCE_DIR, *args], capture_output=True,
                          text=True, timeout=600, env=env)


def cpack(tree, out_dir):
    built = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(tree, "CPackConfig.cmake"),
                            "-B", out_dir], capture_output=True, text=True, timeout=300)
    assert built.returncode == 0, built.stdout + built.stderr
    debs = [n for n in os.listdir(out_dir) if n.endswith(".deb")]
    assert len(debs) == 1, debs
    return os.path.join(out_dir, debs[0])


def tool(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


class ReleaseTree(unittest.TestCase):
    """One tree built the way `make install` and `make deb` build it."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="tavro-package-")
        cls.tree = os.path.join(cls.dir, "release")
        cls.built = make("release", f"RELEASE_DIR={cls.tree}", f"JOBS={JOBS}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, True)

    def setUp(self):
        self.assertEqual(self.built.returncode, 0, self.built.stdout + self.built.stderr)

    def test_make_install_and_uninstall_without_test_libraries(self):
        # configured without the tests, the benchmarks or warnings as errors: no
        # test library is looked for, and the package installer never runs
        self.assertEqual([cache_value(self.tree, v) for v in ("BUILD_TESTING", "TAVRO_BENCHMARKS", "TAVRO_WERROR")],
                         ["OFF", "OFF", "OFF"])
        self.assertIsNone(cache_value(self.tree, "GTest_DIR"))
        self.assertIsNone(cache_value(self.tree, "benchmark_DIR"))
        root = os.path.join(self.dir, "root")
        os.makedirs(os.path.join(root, "usr", "local", "share", "man"))  # there before: kept
        untracked = tool("git", "-C", SOURCE_DIR, "ls-files", "--others", "--exclude-standard")
        installed = make("install", f"RELEASE_DIR={self.tree}", f"DESTDIR={root}", "PREFIX=/usr/local")
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        self.assertNotIn("apt-get", installed.stdout + installed.stderr)
        # nothing is left in the source tree
        self.assertEqual(tool("git", "-C", SOURCE_DIR, "ls-files", "--others", "--exclude-standard"), untracked)
        files = sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
        self.assertEqual(files, ["usr/local/bin/tavro",
                                 "usr/local/share/bash-completion/completions/tavro",
                                 "usr/local/share/doc/tavro/README.md",
                                 "usr/local/share/doc/tavro/changelog.gz",
                                 "usr/local/share/doc/tavro/copyright",
                                 "usr/local/share/man/man1/tavro.1.gz"])
        program = os.path.join(root, "usr/local/bin/tavro")
        self.assertRegex(tool("file", "-b", program), r"\bstripped\b")
        self.assertNotIn("not stripped", tool("file", "-b", program))
        self.assertEqual(tool(program, "--version").splitlines()[0], "tavro 1.33S")

        removed = make("uninstall", f"RELEASE_DIR={self.tree}")
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        left = sorted(os.path.relpath(d, root) for d, _, _ in os.walk(root))
        # the directories the install made are gone; the one that was there stays
        self.assertEqual(left, [".", "usr", "usr/local", "usr/local/share", "usr/local/share/man"])

    def test_cmake_install_honours_prefix_and_destdir(self):
        env = dict(os.environ, DESTDIR=os.path.join(self.dir, "staged"))
        done = subprocess.run(["cmake", "--install", self.tree, "--prefix", "/opt/tavro", "--strip"], env=env,
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        root = os.path.join(self.dir, "staged", "opt", "tavro")
        self.assertTrue(os.access(os.path.join(root, "bin", "tavro"), os.X_OK))
        self.assertIn("gzip compressed data", tool("file", "-b", os.path.join(root, "share/man/man1/tavro.1.gz")))

    def test_the_debian_package(self):
        deb = cpack(self.tree, os.path.join(self.dir, "deb1"))
        if os.uname().machine == "x86_64":
            self.assertEqual(os.path.basename(deb), "tavro_1.33S_amd64.deb")

        listing = tool("dpkg-deb", "-c", deb)
        files = {line.split()[-1] for line in listing.splitlines()}
        self.assertTrue({"./usr/bin/tavro", "./usr/share/man/man1/tavro.1.gz",
                         "./usr/share/bash-completion/completions/tavro", "./usr/share/doc/tavro/copyright",
                         "./usr/share/doc/tavro/changelog.gz"} <= files, listing)
        fields = {f: subprocess.run(["dpkg-deb", "-f", deb, f], capture_output=True, text=True).stdout.strip()
                  for f in ("Package", "Version", "Depends", "Description", "Maintainer", "Section", "Suggests")}
        self.assertEqual((fields["Package"], fields["Version"], fields["Section"], fields["Suggests"]),
                         ("tavro", "1.33S", "utils", "ncurses-term"))
        self.assertRegex(fields["Maintainer"], r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        for library in ("libc6", "libncursesw6", "zlib1g", "libarchive13", "libstdc++6"):  # from dpkg-shlibdeps
            self.assertIn(library, fields["Depends"])
        self.assertIn("FILE_ID.DIZ", fields["Description"])

        unpacked = os.path.join(self.dir, "unpacked")
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        doc = os.path.join(unpacked, "usr/share/doc/tavro")
        with open(os.path.join(doc, "copyright")) as f:
            copyright_ = f.read()
        self.assertTrue(copyright_.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertRegex(copyright_, r"\nFiles: \*\nCopyright: \d{4} the TAVRO developers\nLicense: Expat\n")
        self.assertIn("Permission is hereby granted, free of charge", copyright_)
        with open(os.path.join(doc, "changelog.gz"), "rb") as f:
            packed = f.read()
        self.assertEqual(packed[4:8], b"\0\0\0\0", "no time stamp in the gzip header")
        self.assertEqual(packed[3] & 0x08, 0, "no file name in the gzip header")
        changelog = gzip.decompress(packed).decode()
        self.assertTrue(changelog.startswith("tavro (1.33S) unstable; urgency=medium\n"), changelog)
        parsed = subprocess.run(["dpkg-parsechangelog", "-l", "-", "-S", "Version"], input=changelog,
                                capture_output=True, text=True)
        self.assertEqual(parsed.stdout.strip(), "1.33S", parsed.stderr)

        # Debian's default hardening: full RELRO with immediate binding, PIE,
        # the stack protector and fortified functions; and stripped
        program = os.path.join(unpacked, "usr/bin/tavro")
        dynamic = tool("readelf", "-d", program)
        self.assertRegex(dynamic, r"\(FLAGS\)\s+BIND_NOW")
        self.assertRegex(dynamic, r"\(FLAGS_1\)\s+Flags: NOW PIE")
        self.assertIn("GNU_RELRO", tool("readelf", "-lW", program))
        symbols = tool("readelf", "--dyn-syms", "-W", program)
        self.assertIn("__stack_chk_fail", symbols)
        self.assertRegex(symbols, r"\b__\w+_chk\b")  # __memcpy_chk, __fprintf_chk ...
        self.assertNotIn("not stripped", tool("file", "-b", program))

        # reproducible: cpack again later gives the same bytes, and so does
        # the test build tree (a second, separately configured build)
        again = cpack(self.tree, os.path.join(self.dir, "deb2"))
        self.assertEqual(open(deb, "rb").read(), open(again, "rb").read())
        if cache_value(BUILD_DIR, "TAVRO_SANITIZE") == "ON":
            print("note: the test build is instrumented; its package is not compared")
        else:
            other = cpack(BUILD_DIR, os.path.join(self.dir, "deb3"))
            self.assertEqual(open(deb, "rb").read(), open(other, "rb").read())

        # every time stamp in the package is SOURCE_DATE_EPOCH, by default the last commit's date
        epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or tool("git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct"))
        stamps = subprocess.run(["tar", "--list", "--verbose", "--full-time", "--utc"],
                                input=subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True,
                                                     check=True).stdout, capture_output=True).stdout.decode()
        when = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S")
        self.assertEqual({" ".join(line.split()[3:5]) for line in stamps.splitlines()}, {when})

        self.lintian(deb)

    def lintian(self, deb):
        if shutil.which("lintian") is None and os.geteuid() == 0:
            subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=300", "install", "-y", "-qq", "lintian"],
                           capture_output=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), timeout=600)
        if shutil.which("lintian") is None:
            print("note: lintian is not installed and could not be; the package was not checked with it")
            return
        checked = subprocess.run(["lintian", "--no-cfg", deb], capture_output=True, text=True, timeout=300)
        tags = [line for line in checked.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(tags, [], checked.stdout)

    def test_the_maintainer_is_the_packagers(self):
        tree = os.path.join(self.dir, "packager")
        configured = subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", tree, "-DTAVRO_MAINTAINER=Jo Packager <jo@example.net>"],
                                    capture_output=True, text=True, timeout=120)
        self.assertEqual(configured.returncode, 0, configured.stderr)
        with open(os.path.join(tree, "CPackConfig.cmake")) as f:
            self.assertIn('set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Jo Packager <jo@example.net>")', f.read())


if __name__ == "__main__":
    unittest.main()
