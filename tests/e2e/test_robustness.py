"""The real program against bad font files, a long run of keys, and a leak check under valgrind."""

import ctypes
import os
import random
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from xsession import Program, XSession  # noqa: E402

PROGRAM = os.environ["SERIES_EXPLORER"]
FONT = os.environ["SERIES_FONT"]
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
PR_SET_THP_DISABLE = 41


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


class BadFontTest(unittest.TestCase):
    """The font is the one file read: every kind of bad one ends the start-up cleanly."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-font-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        os.chmod(self.folder, 0o755)
        self.font = os.path.join(self.folder, "DejaVuSans.ttf")

    def run_program(self, prefix=()):
        env = dict(os.environ, SDL_VIDEODRIVER="dummy")
        result = subprocess.run([*prefix, PROGRAM], cwd=self.folder, env=env,
                                capture_output=True, timeout=30)
        return result.returncode, result.stderr.decode()

    def test_bad_font_files(self):
        with open(FONT, "rb") as f:
            real = f.read()

        def empty():
            open(self.font, "wb").close()

        def cut():
            with open(self.font, "wb") as f:
                f.write(real[:3000])

        def text():
            with open(self.font, "w") as f:
                f.write("This is not a font.\n" * 50)

        def folder():
            os.mkdir(self.font)

        def dangling():
            os.symlink(os.path.join(self.folder, "nowhere.ttf"), self.font)

        for name, make in [("empty", empty), ("cut to 3000 bytes", cut), ("plain text", text),
                           ("a directory", folder), ("a link to nowhere", dangling)]:
            with self.subTest(name):
                make()
                self.assertEqual(self.run_program(), (1, "Error with font\n"))
                if os.path.isdir(self.font) and not os.path.islink(self.font):
                    os.rmdir(self.font)
                else:
                    os.unlink(self.font)

    def test_font_that_is_not_a_regular_file(self):
        """Nothing but a regular file is read, and nothing is waited on: a FIFO without a writer
        would block the opening for good."""
        pipe = os.path.join(self.folder, "pipe")

        def fifo():
            os.mkfifo(self.font)

        def link_to_fifo():
            os.mkfifo(pipe)
            os.symlink("pipe", self.font)

        def link_to_folder():
            os.symlink(self.folder, self.font)

        def sock():
            listener = socket.socket(socket.AF_UNIX)
            self.addCleanup(listener.close)
            listener.bind(self.font)
            listener.listen(1)

        def device():
            # A device that never runs out of bytes; only root can make one.
            if os.geteuid() != 0:
                self.skipTest("making a device node needs root")
            try:
                os.mknod(self.font, 0o644 | stat.S_IFCHR, os.makedev(1, 5))
            except PermissionError:
                self.skipTest("device nodes cannot be made here")

        for name, make in [("a FIFO without a writer", fifo), ("a link to a FIFO", link_to_fifo),
                           ("a link to a folder", link_to_folder), ("a socket", sock),
                           ("a character device", device)]:
            with self.subTest(name):
                try:
                    make()
                    self.assertEqual(self.run_program(), (1, "Error with font\n"))
                finally:
                    for path in (self.font, pipe):
                        if os.path.lexists(path):
                            os.unlink(path)

    def test_unreadable_font(self):
        shutil.copy(FONT, self.font)
        os.chmod(self.font, 0o000)
        self.assertEqual(self.run_program(prefix=NOBODY), (1, "Error with font\n"))


class LongRunTest(unittest.TestCase):
    def test_twenty_seconds_of_keys_hold_their_memory(self):
        folder = tempfile.mkdtemp(prefix="series-long-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy(FONT, os.path.join(folder, "DejaVuSans.ttf"))
        # The kernel merges the pages of the program's tables into large pages when its daemon
        # comes round to them, which may be during the run and counts as up to 2 MiB of growth
        # at once; the program, started from here, runs without large pages.
        libc = ctypes.CDLL(None, use_errno=True)
        self.assertEqual(libc.prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0,
                         os.strerror(ctypes.get_errno()))
        x = XSession()
        self.addCleanup(x.close)
        program = x.start([PROGRAM], folder)
        window = x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        x.key(window, "Right")  # x drifts from now on: a recomputation every frame
        # A second's worth of frames at the full rate, however long they take here.
        program.wait_for_lines("Calc gradient", 1 + 30, timeout=60)
        start = resident_kib(program.proc.pid)
        # Every command key but Escape and 0 (which would make each frame slower and slower).
        keys = ["minus", "equal", "9", "bracketleft", "bracketright", "a", "d", "w", "s", "Up",
                "Down", "Left", "Right", "b", "l", "q"]
        rng = random.Random(20261218)
        # Nineteen seconds of keys, and on a machine too slow to press 150 in that time as many
        # as that, so that the memory is held over the same work.
        deadline = time.monotonic() + 19.0
        pressed = 0
        while time.monotonic() < deadline or pressed < 150:
            x.key(window, rng.choice(keys))
            pressed += 1
            time.sleep(0.1)  # a key every three frames or so
        end = resident_kib(program.proc.pid)
        x.key(window, "Escape")
        self.assertEqual(program.wait(30), 0)
        growth = end - start
        print(f"\nresident memory after a second of frames: {start} KiB, after {pressed} keys: "
              f"{end} KiB, growth {growth} KiB")
        self.assertLess(growth, 1024)


class ValgrindTest(unittest.TestCase):
    def test_no_definite_leak_from_the_program(self):
        folder = tempfile.mkdtemp(prefix="series-valgrind-")
        self.addCleanup(shutil.rmtree, folder, True)
        shutil.copy(FONT, os.path.join(folder, "DejaVuSans.ttf"))
        log = os.path.join(folder, "valgrind.log")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy")
        # With x drifting every frame recomputes and says so, so that the run can be held to a
        # hundred frames, however slowly valgrind makes them.
        program = Program(["valgrind", "--leak-check=full", "--show-leak-kinds=definite",
                           f"--log-file={log}", PROGRAM, "--drift", "0.01,0"], folder, env)
        try:
            program.wait_for_lines("Calc gradient", 1, timeout=120)
            program.wait_for_lines("Calc gradient", 1 + 100, timeout=120)
            # SDL turns SIGTERM into a quit event: the run ends as if the window were closed.
            program.proc.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(120), 0)
        finally:
            program.kill()
        with open(log) as f:
            report = f.read()
        self.assertIn("ERROR SUMMARY: 0 errors", report)
        # A definite leak whose stack passes through the program's own code.
        own = ("app/", "series/", "colouring/", "display/", "main (")
        definite = [block for block in report.split("\n==") if "definitely lost" in block
                    and "blocks are definitely lost" in block]
        ours = [block for block in definite if any(name in block for name in own)]
        self.assertEqual(ours, [], "\n".join(ours))


if __name__ == "__main__":
    unittest.main()
