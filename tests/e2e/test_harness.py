"""The terminal harness leaves no tmux server or socket behind, however the
test that made it ends: closed, or killed outright."""

import os
import subprocess
import sys
import time
import unittest

from tmux_pane import Pane

HERE = os.path.dirname(os.path.abspath(__file__))


def server_pid(socket):
    return int(subprocess.run(["tmux", "-L", socket, "display-message", "-p", "#{pid}"], capture_output=True,
                              text=True, check=True).stdout)


def running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def wait_until(condition, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


class Harness(unittest.TestCase):
    def test_close_ends_the_server_and_removes_its_socket(self):
        pane = Pane("sleep 60")
        self.assertTrue(os.path.exists(pane.socket_path))
        pid = server_pid(pane.socket)
        pane.close()
        self.assertTrue(wait_until(lambda: not running(pid)))
        self.assertFalse(os.path.exists(pane.socket_path))

    def test_a_killed_test_process_leaves_nothing_behind(self):
        for signal_name in ("SIGKILL", "SIGTERM"):
            with self.subTest(signal=signal_name):
                # a test process that makes a pane and is then ended without closing it
                child = subprocess.Popen(
                    [sys.executable, "-c",
                     "import os, signal, sys, time, tmux_pane\n"
                     "p = tmux_pane.Pane('sleep 60')\n"
                     "print(p.socket, p.socket_path, flush=True)\n"
                     "time.sleep(60)\n"],
                    cwd=HERE, stdout=subprocess.PIPE, text=True)
                socket, path = child.stdout.readline().split()
                pid = server_pid(socket)
                child.send_signal(getattr(__import__("signal"), signal_name))
                child.wait(timeout=30)
                child.stdout.close()
                self.assertTrue(wait_until(lambda: not running(pid) and not os.path.exists(path)),
                                f"{socket} still there")


if __name__ == "__main__":
    unittest.main()
