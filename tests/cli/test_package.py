"""Installing and packaging as a user and a packager do: `make install` and
`make uninstall` on a tree configured without test libraries, with the GNU
directory variables, cmake --install with a prefix and DESTDIR, the build's
flags before the packager's, and the Debian package: its files, fields,
copyright and changelog, lintian's verdict, the hardening of the binary,
two builds under different umasks from trees made differently that give
the same bytes, and dpkg-buildpackage on a clean copy of the tree."""

import datetime
import gzip
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from cli_support import SOURCE_DIR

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


def make_deb(source, tree, umask):
    """`make deb` in `source` under `umask`; the package it made."""
    built = subprocess.run(["make", "--no-print-directory", "-C", source, "deb", f"RELEASE_DIR={tree}",
                            f"JOBS={JOBS}"], capture_output=True, text=True, timeout=900,
                           preexec_fn=lambda: os.umask(umask))
    assert built.returncode == 0, built.stdout + built.stderr
    debs = [n for n in os.listdir(tree) if n.endswith(".deb")]
    assert len(debs) == 1, debs
    return os.path.join(tree, debs[0])


def copy_of_the_tree(target):
    """The tree's files (tracked and new, not ignored) copied to `target`
    with times of their own and no history, as a tarball would give them."""
    names = subprocess.run(["git", "-C", SOURCE_DIR, "ls-files", "-co", "--exclude-standard", "-z"],
                           capture_output=True, check=True).stdout.split(b"\0")
    for name in filter(None, names):
        source = os.path.join(os.fsencode(SOURCE_DIR), name)
        if not os.path.exists(source):
            continue  # deleted in the working tree
        copied = os.path.join(os.fsencode(target), name)
        os.makedirs(os.path.dirname(copied), exist_ok=True)
        shutil.copyfile(source, copied)
        shutil.copymode(source, copied)
    return target


def installed_or_installable(program, package):
    """Whether `program` is there, installing `package` first as root."""
    if shutil.which(program) is None and os.geteuid() == 0:
        subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=300", "install", "-y", "-qq", package],
                       capture_output=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), timeout=600)
    return shutil.which(program) is not None


def lintian_tags(path):
    """The errors and warnings lintian finds in `path` (a .deb or .changes);
    None when lintian is not installed and cannot be."""
    if not installed_or_installable("lintian", "lintian"):
        print("note: lintian is not installed and could not be; the package was not checked with it")
        return None
    checked = subprocess.run(["lintian", "--no-cfg", path], capture_output=True, text=True, timeout=300)
    return [line for line in checked.stdout.splitlines() if re.match(r"^[EW]: ", line)], checked.stdout


def flags_of(tree):
    """The compile line of main.cpp and the link line of the program, as the tree would run them."""
    with open(os.path.join(tree, "compile_commands.json")) as f:
        compile_line = next(c["command"] for c in json.load(f) if c["file"].endswith("src/app/main.cpp"))
    link_line = subprocess.run(["ninja", "-C", tree, "-t", "commands", "tavro"], capture_output=True, text=True,
                               check=True).stdout.splitlines()[-1]
    return compile_line.split(), link_line.split()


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

    def test_make_install_honours_the_gnu_directory_variables(self):
        cases = [
            (["prefix=/usr"], ["usr/bin/tavro", "usr/share/bash-completion/completions/tavro",
                               "usr/share/doc/tavro/README.md", "usr/share/doc/tavro/changelog.gz",
                               "usr/share/doc/tavro/copyright", "usr/share/man/man1/tavro.1.gz"]),
            (["prefix=/opt/tavro", "bindir=/usr/games", "mandir=/usr/share/man"],
             ["opt/tavro/share/bash-completion/completions/tavro", "opt/tavro/share/doc/tavro/README.md",
              "opt/tavro/share/doc/tavro/changelog.gz", "opt/tavro/share/doc/tavro/copyright",
              "usr/games/tavro", "usr/share/man/man1/tavro.1.gz"]),
            (["prefix=/usr", "exec_prefix=/usr/local", "datarootdir=/srv/share"],
             ["srv/share/bash-completion/completions/tavro", "srv/share/doc/tavro/README.md",
              "srv/share/doc/tavro/changelog.gz", "srv/share/doc/tavro/copyright", "srv/share/man/man1/tavro.1.gz",
              "usr/local/bin/tavro"]),
        ]
        for i, (variables, expected) in enumerate(cases):
            with self.subTest(variables=variables):
                root = os.path.join(self.dir, f"gnu{i}")
                installed = make("install", f"RELEASE_DIR={self.tree}", f"DESTDIR={root}", *variables)
                self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
                files = sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
                self.assertEqual(files, expected)
                removed = make("uninstall", f"RELEASE_DIR={self.tree}")
                self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
                self.assertEqual(list(os.walk(root))[0][1:], ([], []), "uninstalled")
        # the tree configured as before, with directories under the prefix
        self.assertEqual(make("release", f"RELEASE_DIR={self.tree}", f"JOBS={JOBS}").returncode, 0)

    def test_cmake_install_honours_prefix_and_destdir(self):
        self.assertEqual(make("release", f"RELEASE_DIR={self.tree}", f"JOBS={JOBS}").returncode, 0)
        env = dict(os.environ, DESTDIR=os.path.join(self.dir, "staged"))
        done = subprocess.run(["cmake", "--install", self.tree, "--prefix", "/opt/tavro", "--strip"], env=env,
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        root = os.path.join(self.dir, "staged", "opt", "tavro")
        self.assertTrue(os.access(os.path.join(root, "bin", "tavro"), os.X_OK))
        self.assertIn("gzip compressed data", tool("file", "-b", os.path.join(root, "share/man/man1/tavro.1.gz")))

    def test_the_debian_package(self):
        deb = make_deb(SOURCE_DIR, os.path.join(self.dir, "deb1"), 0o022)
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

        # Debian's flags: dpkg-buildflags' (run where make runs them), after the build's own
        debian = {flag: subprocess.run(["dpkg-buildflags", "--get", flag], cwd=SOURCE_DIR, capture_output=True,
                                       text=True, check=True).stdout.split() for flag in ("CXXFLAGS", "LDFLAGS")}
        compile_line, link_line = flags_of(os.path.join(self.dir, "deb1"))
        at = compile_line.index(debian["CXXFLAGS"][0])
        self.assertEqual(compile_line[at:at + len(debian["CXXFLAGS"])], debian["CXXFLAGS"])
        self.assertLess(compile_line.index("-fstack-protector-strong"), at)
        at = link_line.index(debian["LDFLAGS"][0])
        self.assertEqual(link_line[at:at + len(debian["LDFLAGS"])], debian["LDFLAGS"])

        # reproducible: built again under another umask, from a copy of the
        # tree with new times and no history, it is the same bytes
        copy = copy_of_the_tree(os.path.join(self.dir, "copy"))
        again = make_deb(copy, os.path.join(self.dir, "deb2"), 0o002)
        self.assertEqual(open(deb, "rb").read(), open(again, "rb").read())

        # every time stamp in the package is SOURCE_DATE_EPOCH, by default the date of the
        # changelog's latest entry, as dpkg-buildpackage takes it
        epoch = int(os.environ.get("SOURCE_DATE_EPOCH") or
                    tool("dpkg-parsechangelog", "-l", os.path.join(SOURCE_DIR, "debian/changelog"), "-STimestamp"))
        stamps = subprocess.run(["tar", "--list", "--verbose", "--full-time", "--utc"],
                                input=subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True,
                                                     check=True).stdout, capture_output=True).stdout.decode()
        when = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S")
        self.assertEqual({" ".join(line.split()[3:5]) for line in stamps.splitlines()}, {when})

        found = lintian_tags(deb)
        if found is not None:
            self.assertEqual(found[0], [], found[1])

    def test_the_maintainer_is_the_packagers(self):
        tree = os.path.join(self.dir, "packager")
        configured = subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", tree, "-DTAVRO_MAINTAINER=Jo Packager <jo@example.net>"],
                                    capture_output=True, text=True, timeout=120)
        self.assertEqual(configured.returncode, 0, configured.stderr)
        with open(os.path.join(tree, "CPackConfig.cmake")) as f:
            self.assertIn('set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Jo Packager <jo@example.net>")', f.read())


class Flags(unittest.TestCase):
    """The build's hardening flags come before the user's, so that a
    packager's choice wins; TAVRO_HARDENING=OFF leaves them out."""

    def configure(self, *options, env=None):
        tree = tempfile.mkdtemp(prefix="tavro-flags-")
        self.addCleanup(shutil.rmtree, tree, True)
        configured = subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", tree, "-G", "Ninja", *options],
                                    capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(configured.returncode, 0, configured.stderr)
        return flags_of(tree)

    def test_the_packagers_flags_come_last(self):
        env = dict(os.environ, CXXFLAGS="-O2 -D_FORTIFY_SOURCE=3 -fstack-protector-all", LDFLAGS="-Wl,-z,lazy")
        compile_line, link_line = self.configure(env=env)
        self.assertLess(compile_line.index("-fstack-protector-strong"), compile_line.index("-fstack-protector-all"))
        fortify = [flag for flag in compile_line if "_FORTIFY_SOURCE" in flag]
        self.assertEqual(fortify, ["-D_FORTIFY_SOURCE=3"])  # the packager's alone
        self.assertLess(link_line.index("-Wl,-z,now"), link_line.index("-Wl,-z,lazy"))
        self.assertIn("-pie", link_line)
        # without flags of the user's: the build's own
        compile_line, link_line = self.configure(env={k: v for k, v in os.environ.items()
                                                      if k not in ("CXXFLAGS", "LDFLAGS")})
        self.assertEqual([flag for flag in compile_line if "_FORTIFY_SOURCE" in flag],
                         ["-U_FORTIFY_SOURCE", "-D_FORTIFY_SOURCE=2"])
        self.assertTrue({"-Wl,-z,relro", "-Wl,-z,now"} <= set(link_line))

    def test_hardening_off(self):
        env = {k: v for k, v in os.environ.items() if k not in ("CXXFLAGS", "LDFLAGS")}
        compile_line, link_line = self.configure("-DTAVRO_HARDENING=OFF", env=env)
        self.assertNotIn("-fstack-protector-strong", compile_line)
        self.assertFalse([flag for flag in compile_line if "_FORTIFY_SOURCE" in flag])
        self.assertNotIn("-Wl,-z,now", link_line)


class DebianSourcePackage(unittest.TestCase):
    """dpkg-buildpackage -b -us -uc on a clean copy of the tree builds the
    package the Debian way, and lintian finds nothing to warn about."""

    def test_dpkg_buildpackage_on_a_clean_tree(self):
        if not installed_or_installable("dh", "debhelper"):
            self.skipTest("debhelper is not installed and cannot be here (apt-get install debhelper)")
        top = tempfile.mkdtemp(prefix="tavro-dpkg-")
        self.addCleanup(shutil.rmtree, top, True)
        source = copy_of_the_tree(os.path.join(top, "tavro"))
        env = {k: v for k, v in os.environ.items() if k not in ("SOURCE_DATE_EPOCH", "CXXFLAGS", "LDFLAGS",
                                                               "MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
        built = subprocess.run(["dpkg-buildpackage", "-b", "-us", "-uc", f"-j{JOBS}"], cwd=source, env=env,
                               capture_output=True, text=True, timeout=900)
        self.assertEqual(built.returncode, 0, built.stdout[-3000:] + built.stderr[-3000:])
        made = sorted(os.listdir(top))
        deb = os.path.join(top, next(n for n in made if n.startswith("tavro_") and n.endswith(".deb")))
        files = {line.split()[-1] for line in tool("dpkg-deb", "-c", deb).splitlines()}
        self.assertTrue({"./usr/bin/tavro", "./usr/share/man/man1/tavro.1.gz",
                         "./usr/share/bash-completion/completions/tavro", "./usr/share/doc/tavro/copyright",
                         "./usr/share/doc/tavro/changelog.gz"} <= files, files)
        self.assertEqual(tool("dpkg-deb", "-f", deb, "Package", "Version").split(), ["Package:", "tavro",
                                                                                   "Version:", "1.33S"])
        self.assertIn("libncursesw6", tool("dpkg-deb", "-f", deb, "Depends"))
        changes = os.path.join(top, next(n for n in made if n.endswith(".changes")))
        found = lintian_tags(changes)
        if found is not None:
            self.assertEqual(found[0], [], found[1])


if __name__ == "__main__":
    unittest.main()
