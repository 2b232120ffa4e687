"""The real program in a real X server: what it shows, how it ends, how it fails to start."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402
from xsession import XSession  # noqa: E402

PROGRAM = os.environ["SERIES_EXPLORER"]
CORE_IMAGE = os.environ["CORE_IMAGE"]
RENDER = os.environ["SERIES_RENDER"]
FONT = os.environ["SERIES_FONT"]

# SDL 1.2 key symbols, for the helper that computes the expected plot.
SDLK = {"d": 100, "w": 119, "q": 113, "l": 108}
PLOT = 400


def expected_plot(*keys):
    out = subprocess.run([CORE_IMAGE, *(str(SDLK[k]) for k in keys)], capture_output=True,
                         check=True)
    return out.stdout


def rendered_plot(*args):
    out = subprocess.run([RENDER, "--marker", "--output", "-", *args], capture_output=True,
                         check=True)
    return png.read_rgb(out.stdout)[2]


def plot_area(screenshot):
    return b"".join(screenshot[y * 600 * 3: y * 600 * 3 + PLOT * 3] for y in range(PLOT))


def differing_pixels(a, b):
    return sum(a[k:k + 3] != b[k:k + 3] for k in range(0, len(a), 3))


def wait_for_plot(x, window, expected, timeout=10.0):
    """The first screenshot whose plot area shows `expected`, or the last one taken."""
    deadline = time.monotonic() + timeout
    while True:
        shot = x.screenshot(window)
        if plot_area(shot) == expected or time.monotonic() > deadline:
            return shot
        time.sleep(0.1)


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.x = XSession()
        self.addCleanup(self.x.close)

    def start(self, font=True, **env):
        if font:
            shutil.copy(FONT, os.path.join(self.folder, "DejaVuSans.ttf"))
        return self.x.start([PROGRAM], self.folder, **env)

    def settled_screenshot(self, program, window, recomputations, expected=None, timeout=5.0):
        """A screenshot taken once the given number of recomputations is done and drawn; with
        `expected`, the first whose plot area shows it (a loaded machine may draw late)."""
        program.wait_for_lines("Calc gradient", recomputations)
        deadline = time.monotonic() + timeout
        while True:
            time.sleep(0.1)  # a few frames at 33 ms each
            shot = self.x.screenshot(window)
            if expected is None or plot_area(shot) == expected or time.monotonic() > deadline:
                return shot

    def test_plot_matches_the_core_and_follows_a_key(self):
        program = self.start()
        window = self.x.find_window()
        shot = self.settled_screenshot(program, window, 1, expected_plot())
        self.assertEqual(differing_pixels(plot_area(shot), expected_plot()), 0)
        # The panel's background at its far corner.
        corner = (399 * 600 + 599) * 3
        self.assertEqual(shot[corner:corner + 3], bytes([0, 43, 54]))

        self.x.key(window, "d")
        shot = self.settled_screenshot(program, window, 2, expected_plot("d"))
        self.assertEqual(differing_pixels(plot_area(shot), expected_plot("d")), 0)
        self.assertNotEqual(plot_area(shot), expected_plot())

        self.x.key(window, "w", "q", "l")
        later = expected_plot("d", "w", "q", "l")
        shot = self.settled_screenshot(program, window, 3, later)
        self.assertEqual(differing_pixels(plot_area(shot), later), 0)

    def test_window_and_renderer_agree(self):
        program = self.start()
        window = self.x.find_window()
        shot = self.settled_screenshot(program, window, 1, rendered_plot())
        self.assertEqual(differing_pixels(plot_area(shot), rendered_plot()), 0)
        # One press of d leaves the double nearest -0.9.
        self.x.key(window, "d")
        moved = rendered_plot("--x", "-0.9,0")
        shot = self.settled_screenshot(program, window, 2, moved)
        self.assertEqual(differing_pixels(plot_area(shot), moved), 0)

    def test_replayed_keys_give_the_windows_picture(self):
        # Every command key but the arrows, so that the velocity stays 0 and the frames between
        # the presses do not matter. No key follows itself: SDL takes a press that comes right
        # after the release of the same key for the X server's key repeat, and drops it.
        names = "d w 0 [ ] q ] - = b = l a s 9 d w = d"
        xdotool = {"[": "bracketleft", "]": "bracketright", "-": "minus", "=": "equal"}
        program = self.start()
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        self.x.key(window, *(xdotool.get(name, name) for name in names.split()))
        replayed = rendered_plot("--keys", names)
        self.assertNotEqual(replayed, rendered_plot())
        shot = self.settled_screenshot(program, window, 2, replayed)
        self.assertEqual(differing_pixels(plot_area(shot), replayed), 0)

    def test_escape_recomputes_once_more_and_ends_with_status_0(self):
        program = self.start()
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        lines = program.stderr_lines()
        self.assertEqual([l.split(":")[0] for l in lines],
                         ["Calc polynom", "Calc grid", "Calc gradient", "Calc grid",
                          "Calc gradient"])

    def test_closing_the_window_ends_with_status_0_without_recomputing(self):
        program = self.start()
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        self.x.close_window(window)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(len(program.stderr_lines()), 3)

    def test_closed_standard_descriptors(self):
        """Started with standard descriptors closed, the program gets /dev/null in their place:
        nothing it opens later (the X connection first) takes their numbers, it draws, and it
        still ends on Escape."""
        shutil.copy(FONT, os.path.join(self.folder, "DejaVuSans.ttf"))
        for closed in [(2,), (0, 1), (0, 1, 2)]:
            with self.subTest(closed=closed):
                x = XSession()
                proc = subprocess.Popen(
                    [PROGRAM], cwd=self.folder, env=x.env(), stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    preexec_fn=lambda: [os.close(fd) for fd in closed])
                try:
                    window = x.find_window()
                    for fd in closed:
                        self.assertEqual(os.readlink(f"/proc/{proc.pid}/fd/{fd}"), "/dev/null")
                    shot = wait_for_plot(x, window, expected_plot())
                    self.assertEqual(differing_pixels(plot_area(shot), expected_plot()), 0)
                    x.key(window, "Escape")
                    _, err = proc.communicate(timeout=10)
                    self.assertEqual(proc.returncode, 0)
                    if 2 not in closed:
                        names = [line.split(":")[0] for line in err.decode().splitlines()]
                        self.assertEqual(names, ["Calc polynom", "Calc grid", "Calc gradient",
                                                 "Calc grid", "Calc gradient"])
                finally:
                    if proc.poll() is None:
                        proc.kill()
                    proc.wait()
                    proc.stderr.close()
                    x.close()

    def test_font_through_symbolic_links(self):
        # A link to a link to the font: the file at the end of the chain is what is read.
        os.symlink(FONT, os.path.join(self.folder, "font.ttf"))
        os.symlink("font.ttf", os.path.join(self.folder, "DejaVuSans.ttf"))
        program = self.start(font=False)
        window = self.x.find_window()
        shot = self.settled_screenshot(program, window, 1, expected_plot())
        self.assertEqual(differing_pixels(plot_area(shot), expected_plot()), 0)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)

    def test_missing_font(self):
        program = self.start(font=False)
        self.assertEqual(program.wait(), 1)
        self.assertEqual(program.stderr_lines(), ["Error with font\n"])

    def test_file_that_is_not_a_font(self):
        with open(os.path.join(self.folder, "DejaVuSans.ttf"), "w") as f:
            f.write("not a font\n" * 100)
        program = self.start(font=False)
        self.assertEqual(program.wait(), 1)
        self.assertEqual(program.stderr_lines(), ["Error with font\n"])

    def test_video_driver_that_cannot_start(self):
        program = self.start(SDL_VIDEODRIVER="no-such-driver")
        self.assertEqual(program.wait(), 1)
        self.assertEqual(program.stderr_lines(), ["Error in SDL_Init\n"])


if __name__ == "__main__":
    unittest.main()
