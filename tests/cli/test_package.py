"""Installing: cmake --install with a prefix and DESTDIR, and the Debian
package built with CPack, listed, unpacked and run."""

import os
import shutil
import subprocess
import tempfile
import unittest

from cli_support import BUILD_DIR


class Package(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tavro-package-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_install_puts_the_program_and_the_compressed_manual_under_the_prefix(self):
        env = dict(os.environ, DESTDIR=os.path.join(self.dir, "root"))
        done = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", "/opt/tavro"], env=env,
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        root = os.path.join(self.dir, "root", "opt", "tavro")
        program = os.path.join(root, "bin", "tavro")
        self.assertTrue(os.access(program, os.X_OK))
        manual = os.path.join(root, "share", "man", "man1", "tavro.1.gz")
        kind = subprocess.run(["file", "-b", manual], capture_output=True, text=True).stdout
        self.assertIn("gzip compressed data", kind)
        self.assertEqual(subprocess.run([program, "--version"], capture_output=True, text=True).stdout.splitlines()[0],
                         "tavro 1.33S")

    def test_the_debian_package_lists_unpacks_and_runs(self):
        built = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                                "-B", self.dir], capture_output=True, text=True, timeout=300)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        debs = [n for n in os.listdir(self.dir) if n.endswith(".deb")]
        self.assertEqual(debs, ["tavro_1.33S_amd64.deb"] if os.uname().machine == "x86_64" else debs[:1])
        deb = os.path.join(self.dir, debs[0])

        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
        files = {line.split()[-1] for line in listing.splitlines()}
        self.assertTrue({"./usr/bin/tavro", "./usr/share/man/man1/tavro.1.gz"} <= files, listing)

        fields = {f: subprocess.run(["dpkg-deb", "-f", deb, f], capture_output=True, text=True).stdout.strip()
                  for f in ("Package", "Version", "Depends", "Description")}
        self.assertEqual((fields["Package"], fields["Version"]), ("tavro", "1.33S"))
        # computed from the binary by dpkg-shlibdeps
        for library in ("libc6", "libncursesw6", "zlib1g", "libstdc++6"):
            self.assertIn(library, fields["Depends"])
        self.assertIn("FILE_ID.DIZ", fields["Description"])

        unpacked = os.path.join(self.dir, "unpacked")
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        version = subprocess.run([os.path.join(unpacked, "usr", "bin", "tavro"), "--version"],
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual((version.returncode, version.stdout.splitlines()[0]), (0, "tavro 1.33S"))


if __name__ == "__main__":
    unittest.main()
