"""The real program in a real X server: what it shows, how it ends, how it fails to start."""

import os
import shutil
import stat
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


class WindowCase(unittest.TestCase):
    """A private X server and a folder with the font, for each test."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-e2e-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.x = XSession()
        self.addCleanup(self.x.close)

    def start(self, font=True, args=(), **env):
        if font and not os.path.exists(os.path.join(self.folder, "DejaVuSans.ttf")):
            shutil.copy(FONT, os.path.join(self.folder, "DejaVuSans.ttf"))
        return self.x.start([PROGRAM, *args], self.folder, **env)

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


class WindowTest(WindowCase):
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

    def test_mouse_is_ignored(self):
        """Without options the mouse does nothing: no recomputation, the same screen."""
        program = self.start()
        window = self.x.find_window()
        shot = self.settled_screenshot(program, window, 1, expected_plot())
        env = self.x.env()
        for action in (["mousemove", "--window", str(window.id), "120", "80"],
                       ["click", "--window", str(window.id), "1"],
                       ["click", "--window", str(window.id), "3"],
                       ["click", "--window", str(window.id), "4"],
                       ["click", "--window", str(window.id), "5"],
                       ["mousedown", "--window", str(window.id), "1"],
                       ["mousemove", "--window", str(window.id), "300", "250"],
                       ["mouseup", "--window", str(window.id), "1"]):
            subprocess.run(["xdotool", *action], env=env, check=True, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        self.assertEqual(sum(line.startswith("Calc grid") for line in program.stderr_lines()), 1)
        self.assertEqual(plot_area(self.x.screenshot(window)), plot_area(shot))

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


class StartOptionsTest(WindowCase):
    """The window started at a view: the first frame shown is series-render's picture of the same
    options, pixel for pixel; options it cannot use are refused before any window opens."""

    # The panel's lines are 17 pixels apart (the font's line skip); the radius line's top is at
    # 60 + 9 * 17, and a view line would follow it.
    VIEW_LINES = (60 + 10 * 17, 60 + 12 * 17)

    def view_lines_drawn(self, shot):
        first, last = self.VIEW_LINES
        background = bytes([0, 43, 54])
        return any(shot[(y * 600 + x) * 3:(y * 600 + x) * 3 + 3] != background
                   for y in range(first, last) for x in range(410, 600))

    def shown(self, args):
        """The first settled screen of the window started with `args`, which then quits."""
        program = self.start(args=args)
        window = self.x.find_window()
        expected = rendered_plot(*args)
        shot = self.settled_screenshot(program, window, 1, expected)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        return shot, expected

    def test_first_frame_is_the_renderers_picture(self):
        picture = os.path.join(self.folder, "view.png")
        subprocess.run([RENDER, "--x", "-0.6,0.4", "--center", "0.3,-0.2", "--half-size", "0.8",
                        "--part", "abs", "--levels", "7", "--output", picture],
                       check=True, capture_output=True)
        cases = [
            (["--center", "0.62,-0.78", "--half-size", "0.3"], True),
            (["--part", "arg"], True),
            (["--x", "-0.5,0.5", "--pa", "im", "--cen=-0.25,0.25", "--half-size", "1",
              "--no-border", "--terms", "80"], True),
            (["--no-bands", "--no-reflect", "--x", "-0.8,0.3", "--levels", "4"], False),
            # The keys' frames drift: Right's velocity moves x in the frame of Left.
            (["--keys", "d w 0 [ = q Right Left d", "--half-size", "1"], False),
            (["--from", picture], True),
            (["--from", picture, "--terms", "120", "--part", "re", "--center", "0,0"], False),
            # A drift too slow to recompute: the first picture stays.
            (["--drift", "1e-9,0", "--center", "-0.5,0"], True),
        ]
        for args, view_lines in cases:
            with self.subTest(args=args):
                shot, expected = self.shown(args)
                self.assertEqual(differing_pixels(plot_area(shot), expected), 0)
                self.assertEqual(self.view_lines_drawn(shot), view_lines)

    def test_a_zoom_key_keeps_the_centre(self):
        args = ["--center", "0.62,-0.78", "--half-size", "0.6"]
        program = self.start(args=args)
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        self.x.key(window, "equal")
        zoomed = rendered_plot(*args, "--keys", "=")
        self.assertEqual(zoomed, rendered_plot("--center", "0.62,-0.78", "--half-size", "0.3"))
        shot = self.settled_screenshot(program, window, 2, zoomed)
        self.assertEqual(differing_pixels(plot_area(shot), zoomed), 0)

    def test_options_it_cannot_use_are_refused_before_a_window(self):
        not_png = os.path.join(self.folder, "not.png")
        with open(not_png, "w") as f:
            f.write("not a picture\n" * 10)
        belongs = "belongs to series-render, not to series-explorer"
        cases = [
            (["--size", "100"], f"option '--size' {belongs}"),
            (["--si=100"], f"option '--si' (--size) {belongs}"),
            (["--output", "x.png"], f"option '--output' {belongs}"),
            (["-o", "x.png"], f"option '-o' {belongs}"),
            (["--frames", "3"], f"option '--frames' {belongs}"),
            (["--threads", "2"], f"option '--threads' {belongs}"),
            (["--marker"], f"option '--marker' {belongs}"),
            (["--print-settings"], f"option '--print-settings' {belongs}"),
            (["--m"], f"option '--m' (--marker) {belongs}"),
            (["--terms", "0"],
             "option --terms: cannot use '0': expected a whole number from 1 to 29999"),
            (["--center", "1.797e308,0", "--half-size", "1e305"],
             "option --center: cannot use '1.797e308,0': the square's edges, centre +- half-size "
             "1e+305, must be finite"),
            (["--keys", "Escape"],
             "option --keys: cannot use 'Escape': 'Escape' is not a key; expected key names "
             "separated by spaces: a d w s 0 9 [ ] - = b l q Up Down Left Right"),
            (["--part", "real"], "option --part: cannot use 'real': expected re, im, abs or arg"),
            (["--h"], "option '--h' is ambiguous: it could be --half-size or --help"),
            (["stray"], "unexpected argument 'stray'"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                # A video driver that cannot start would say so, with status 1, had the program
                # gone as far as the video library.
                result = subprocess.run([PROGRAM, *args], cwd=self.folder, capture_output=True,
                                        env={**os.environ, "SDL_VIDEODRIVER": "no-such-driver"})
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"series-explorer: {message}\n"
                                 "Try 'series-explorer --help' for more information.\n")
                self.assertEqual(result.stdout, b"")
        # A picture --from cannot use is refused with the renderer's words.
        for args in (["--from", os.path.join(self.folder, "missing.png")], ["--from", not_png]):
            with self.subTest(args=args):
                result = subprocess.run([PROGRAM, *args], cwd=self.folder, capture_output=True,
                                        env={**os.environ, "SDL_VIDEODRIVER": "no-such-driver"})
                self.assertEqual(result.returncode, 2, result.stderr)
                renderer = subprocess.run([RENDER, *args, "--output", "-"], capture_output=True)
                self.assertEqual(renderer.returncode, 2)
                self.assertTrue(renderer.stderr.startswith(b"series-render: cannot use --from"))
                self.assertEqual(result.stderr.decode().replace("series-explorer", "series-render"),
                                 renderer.stderr.decode())

    def test_help_and_version(self):
        env = {**os.environ, "SDL_VIDEODRIVER": "no-such-driver"}
        result = subprocess.run([PROGRAM, "--help"], capture_output=True, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(b"Usage: series-explorer [OPTION]...\n"))
        for option in (b"--center RE,IM", b"--part PART", b"--keys NAMES", b"--from PICTURE"):
            self.assertIn(option, result.stdout)
        for option in (b"--size", b"--output FILE", b"--frames", b"--threads"):
            self.assertNotIn(b"  " + option, result.stdout)
        result = subprocess.run([PROGRAM, "--version"], capture_output=True, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.decode(), r"^series-explorer \S+\n$")
        if os.geteuid() == 0:
            # A full device of our own, with the number of the system's.
            full_path = os.path.join(self.folder, "full")
            os.mknod(full_path, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
            with open(full_path, "w") as full:
                result = subprocess.run([PROGRAM, "--help"], stdout=full, stderr=subprocess.PIPE,
                                        env=env)
            self.assertEqual(result.returncode, 1)
            self.assertIn(b"cannot write standard output", result.stderr)


if __name__ == "__main__":
    unittest.main()
