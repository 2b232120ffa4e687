"""An installed copy: the launcher starts the program from any folder, the desktop entry runs it."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from xsession import Program  # noqa: E402

BUILD = os.environ["SERIES_BUILD_DIR"]


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="series-install-")
        self.addCleanup(shutil.rmtree, self.prefix, True)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    def test_launcher_runs_from_any_folder(self):
        elsewhere = tempfile.mkdtemp(prefix="series-cwd-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy")
        program = Program([os.path.join(self.prefix, "bin", "series-explorer")], elsewhere, env)
        try:
            program.wait_for_lines("Calc gradient", 1)
            time.sleep(0.2)
            # The video library turns SIGTERM into a quit event: a normal end.
            program.proc.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(), 0)
        finally:
            program.kill()
        font = os.path.join(self.prefix, "share", "series-explorer", "DejaVuSans.ttf")
        self.assertTrue(os.path.islink(font))
        self.assertTrue(os.path.isfile(font))

    def test_desktop_entry_runs_the_launcher(self):
        path = os.path.join(self.prefix, "share", "applications", "series-explorer.desktop")
        with open(path) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(entry["Exec"], os.path.join(self.prefix, "bin", "series-explorer"))
        self.assertEqual(entry["Categories"], "Education;Science;Math;")
        self.assertTrue(os.access(entry["Exec"], os.X_OK))


if __name__ == "__main__":
    unittest.main()
