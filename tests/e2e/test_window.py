"""The real program in a real X server: what it shows, how it ends, how it fails to start."""

import copy
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402
from Xlib import X, Xutil  # noqa: E402
from xsession import XSession  # noqa: E402

PROGRAM = os.environ["SERIES_EXPLORER"]
CORE_IMAGE = os.environ["CORE_IMAGE"]
RENDER = os.environ["SERIES_RENDER"]
FONT = os.environ["SERIES_FONT"]
# Beside the program, as the font is.
ICON = os.path.join(os.path.dirname(PROGRAM), "series-explorer.png")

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

    def saved_lines(self, path, count, timeout=10.0):
        """The lines of the file `path` (a program's standard output) once it has `count`."""
        deadline = time.monotonic() + timeout
        while True:
            with open(path) as f:
                lines = f.readlines()
            if len(lines) >= count or time.monotonic() > deadline:
                return lines
            time.sleep(0.05)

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
        """Without options the mouse does nothing, with Shift held or not: no recomputation but
        Shift's own (a key as any other), the same screen; no view is saved, and the window has no
        caption."""
        program = self.start()
        window = self.x.find_window()
        self.assertFalse(window.get_wm_name())
        shot = self.settled_screenshot(program, window, 1, expected_plot())
        env = self.x.env()
        for action in (["mousemove", "--window", str(window.id), "120", "80"],
                       ["click", "--window", str(window.id), "1"],
                       ["click", "--window", str(window.id), "3"],
                       ["click", "--window", str(window.id), "4"],
                       ["click", "--window", str(window.id), "5"],
                       ["mousedown", "--window", str(window.id), "1"],
                       ["mousemove", "--window", str(window.id), "300", "250"],
                       ["mouseup", "--window", str(window.id), "1"],
                       ["keydown", "shift"],
                       ["mousedown", "1"],
                       ["mousemove", "--window", str(window.id), "200", "150"],
                       ["mouseup", "1"],
                       ["keyup", "shift"]):
            subprocess.run(["xdotool", *action], env=env, check=True, stderr=subprocess.DEVNULL)
        program.wait_for_lines("Calc grid", 2)
        time.sleep(0.5)
        self.assertEqual(sum(line.startswith("Calc grid") for line in program.stderr_lines()), 2)
        self.assertEqual(plot_area(self.x.screenshot(window)), plot_area(shot))
        # Nor do the explorer's keys, nor Backspace and Home: they recompute, as every key does,
        # and change nothing.
        for count, key in enumerate(("Tab", "c", "p", "k", "BackSpace", "Home"), start=3):
            self.x.key(window, key)
            shot = self.settled_screenshot(program, window, count)
        self.assertTrue(plot_area(shot) == expected_plot())
        # The server hands the program its events in order, so by the keys' recomputations the
        # pointer's events have been handled too, however late: one recomputation a key, and
        # none of theirs.
        self.assertEqual(sum(line.startswith("Calc grid") for line in program.stderr_lines()), 8)
        self.assertEqual(sorted(os.listdir(self.folder)), ["DejaVuSans.ttf"])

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
        # Without options the font beside the program is not read: only the working directory's.
        program = self.start(font=False)
        self.assertEqual(program.wait(), 1)
        self.assertEqual(program.stderr_lines(), ["Error with font\n"])

    def test_file_that_is_not_a_font(self):
        with open(os.path.join(self.folder, "DejaVuSans.ttf"), "w") as f:
            f.write("not a font\n" * 100)
        program = self.start(font=False)
        self.assertEqual(program.wait(), 1)
        self.assertEqual(program.stderr_lines(), ["Error with font\n"])

    def shown_icon(self, program):
        """The icon of the program's window once it shows the start view, as (width, height, RGB
        rows), or None; then the program ended by Escape."""
        window = self.x.find_window()
        shot = self.settled_screenshot(program, window, 1, rendered_plot())
        self.assertEqual(differing_pixels(plot_area(shot), rendered_plot()), 0)
        hints = window.get_wm_hints()
        icon = None
        if hints.flags & Xutil.IconPixmapHint:
            pixmap = hints.icon_pixmap
            size = pixmap.get_geometry()
            raw = pixmap.get_image(0, 0, size.width, size.height, X.ZPixmap, 0xFFFFFFFF).data
            rgb = bytearray(size.width * size.height * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
            icon = (size.width, size.height, bytes(rgb))
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        return icon

    def test_options_find_the_font_beside_the_program_and_explorer_mode_its_icon(self):
        """Started with options in a folder without a font that opens, the program reads the one
        beside itself; explorer mode's window has the icon beside the program, exactly, and every
        other window none."""
        with open(ICON, "rb") as f:
            icon = png.read_rgb(f.read())
        folder_font = os.path.join(self.folder, "DejaVuSans.ttf")
        cases = [
            (["--explore"], None, icon),
            (["--levels", "10"], None, None),
            (["--explore"], "not a font\n", icon),
            ([], FONT, None),
        ]
        for args, font, shown in cases:
            with self.subTest(args=args, font=font):
                if os.path.lexists(folder_font):
                    os.unlink(folder_font)
                if font == FONT:
                    shutil.copy(FONT, folder_font)
                elif font is not None:
                    with open(folder_font, "w") as f:
                        f.write(font * 100)
                self.assertEqual(self.shown_icon(self.start(font=False, args=args)), shown)
        self.assertEqual(os.listdir(self.folder), ["DejaVuSans.ttf"])
        # A copy of the program with no icon beside it, then with one that is not a PNG:
        # explorer mode's window opens without one.
        beside = os.path.join(self.folder, "copy")
        os.mkdir(beside)
        copy = shutil.copy(PROGRAM, beside)
        for damaged in (False, True):
            with self.subTest(damaged_icon=damaged):
                if damaged:
                    with open(os.path.join(beside, "series-explorer.png"), "wb") as f:
                        f.write(b"\x89PNG\r\n\x1a\n" + b"not a picture\n" * 50)
                program = self.x.start([copy, "--explore"], self.folder)
                self.assertIsNone(self.shown_icon(program))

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
            (["--x", "-0.5,0.5", "--par", "im", "--cen=-0.25,0.25", "--half-size", "1",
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

    def test_a_wide_picture_shows_the_square_of_its_half_size(self):
        # The plain window's plot is the shorter side's span about the picture's centre.
        for size in ("640x320", "200x500"):
            with self.subTest(size=size):
                picture = os.path.join(self.folder, f"{size}.png")
                subprocess.run([RENDER, "--x", "-0.6,0.4", "--center", "0.3,-0.2", "--half-size",
                                "0.8", "--size", size, "--output", picture],
                               check=True, capture_output=True)
                program = self.start(args=["--from", picture])
                window = self.x.find_window()
                expected = rendered_plot("--from", picture, "--size", "400")
                shot = self.settled_screenshot(program, window, 1, expected)
                self.assertEqual(differing_pixels(plot_area(shot), expected), 0)
                self.x.key(window, "Escape")
                self.assertEqual(program.wait(), 0)

    def test_a_links_view_is_the_renderers_picture_of_its_settings(self):
        program = self.start(args=["--view", "x=-0.6,0.4&center=0.3,-0.2&half-size=8e-1&part=abs"
                                             "&levels=7&keypad"])
        window = self.x.find_window()
        expected = rendered_plot("--x", "-0.6,0.4", "--center", "0.3,-0.2", "--half-size", "0.8",
                                 "--part", "abs", "--levels", "7")
        shot = self.settled_screenshot(program, window, 1, expected)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(differing_pixels(plot_area(shot), expected), 0)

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
            (["--threads", "2"], "option --threads needs --explore"),
            (["--window", "800x600"], "option --window needs --explore"),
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
             "separated by spaces: a d w s 0 9 [ ] - = b l q Up Down Left Right Tab c k"),
            (["--keys", "d c"], "option --keys: Tab, c and k need --explore"),
            (["--part", "real"], "option --part: cannot use 'real': expected re, im, abs or arg"),
            (["--h"], "option '--h' is ambiguous: it could be --half-size or --help"),
            (["--explore=1"], "option '--explore' takes no value"),
            (["--explore", "--frames", "2"], f"option '--frames' {belongs}"),
            (["--journal", "j", "--frame", "2"], f"option '--frame' {belongs}"),
            (["--journal"], "option '--journal' needs a value"),
            (["--journal="], "option --journal: cannot use '': expected a file name"),
            (["--fra", "2"], f"option '--fra' (--frames or --frame) {belongs}"),
            (["stray"], "unexpected argument 'stray'"),
            (["--view", "x=1,0&terms=0"], "option --view: cannot use 'x=1,0&terms=0': setting "
             "terms: cannot use '0': expected a whole number from 1 to 29999"),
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
        for option in (b"--center Z", b"--part PART", b"--keys NAMES", b"--from PICTURE"):
            self.assertIn(option, result.stdout)
        for option in (b"--size", b"--output FILE", b"--frames"):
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


def cell_centre(low, high, i):
    """The point a pointer over cell i stands for, as the window computes it."""
    return low + ((i + 0.5) / PLOT) * (high - low)


class ExplorerView:
    """The explorer's view as the window works it out, with the same double operations, so that
    the renderer can be asked for the same picture to the last bit."""

    def __init__(self, centre, half_size, x=(-1.0, 0.0), part="re", palette="window"):
        self.centre = list(centre)
        self.h = half_size
        self.x = x
        self.part = part
        self.palette = palette

    def axis(self, k):
        return self.centre[k] - self.h, self.centre[k] + self.h

    def wheel(self, column, row, zoom_in):
        h = self.h * 0.5 if zoom_in else self.h * 2.0
        point = [cell_centre(*self.axis(0), column), cell_centre(*self.axis(1), row)]
        width = 2.0 * h
        self.centre = [point[0] + (0.5 - (column + 0.5) / PLOT) * width,
                       point[1] + (0.5 - (row + 0.5) / PLOT) * width]
        self.h = h

    def drag(self, dx, dy):
        cell = (self.h - -self.h) / PLOT
        self.centre = [self.centre[0] - float(dx) * cell, self.centre[1] - float(dy) * cell]

    def box(self, c0, r0, c1, r1):
        """A box from cell (c0, r0) to (c1, r1): the least view about its centre that holds it."""
        clamp = lambda v: min(max(v, 0), PLOT - 1)  # noqa: E731
        cells = (sorted((clamp(c0), clamp(c1))), sorted((clamp(r0), clamp(r1))))
        edges = []
        for k, (first, last) in enumerate(cells):
            low, high = self.axis(k)
            edges.append((low + (first / PLOT) * (high - low),
                          low + ((last + 1) / PLOT) * (high - low)))
        self.centre = [low + 0.5 * (high - low) for low, high in edges]
        h = self.h * max((last + 1 - first) / PLOT for first, last in cells)
        step = h * 2.0 ** -53
        for _ in range(64):
            if all(c - h <= low and c + h >= high for c, (low, high) in zip(self.centre, edges)):
                break
            h += step
            step *= 2.0
        self.h = h

    def right_click(self, column, row):
        self.x = (cell_centre(*self.axis(0), column), -cell_centre(*self.axis(1), row))

    def args(self):
        return ["--center", f"{self.centre[0]!r},{self.centre[1]!r}", "--half-size", repr(self.h),
                "--x", f"{self.x[0]!r},{self.x[1]!r}", "--part", self.part,
                "--palette", self.palette]


class ExplorerTest(WindowCase):
    """Explorer mode driven by real pointer and wheel events of the X server: after each gesture
    the plot is series-render's picture of the view the gesture leads to, pixel for pixel."""

    START = ["--explore", "--center", "0.62,-0.78", "--half-size", "0.3"]

    def pointer(self, *action):
        # Moves warp the pointer within the window; buttons go through the server's input, to
        # the window under the pointer.
        subprocess.run(["xdotool", *action], env=self.x.env(), check=True,
                       stderr=subprocess.DEVNULL)

    def move(self, window, column, row):
        self.pointer("mousemove", "--window", str(window.id), str(column), str(row))

    def assert_shows(self, window, view):
        expected = rendered_plot(*view.args())
        shot = wait_for_plot(self.x, window, expected)
        self.assertEqual(differing_pixels(plot_area(shot), expected), 0, view.args())
        return shot

    def test_wheel_drag_right_click_and_keys_give_the_renderers_picture(self):
        program = self.start(args=self.START)
        window = self.x.find_window()
        # The caption is set just after the window is mapped, so a slow build may be found first.
        deadline = time.monotonic() + 5.0
        while window.get_wm_name() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(window.get_wm_name(), "series-explorer --explore")
        view = ExplorerView((0.62, -0.78), 0.3)
        self.assert_shows(window, view)

        self.move(window, 100, 300)
        self.pointer("click", "4")
        view.wheel(100, 300, True)
        self.assert_shows(window, view)

        self.move(window, 250, 120)
        self.pointer("click", "5")
        view.wheel(250, 120, False)
        self.pointer("click", "5")
        view.wheel(250, 120, False)
        self.assert_shows(window, view)

        # The picture follows the pointer; where it ends up is all that counts.
        self.move(window, 200, 200)
        self.pointer("mousedown", "1")
        for column, row in ((230, 190), (260, 170), (230, 150)):
            self.move(window, column, row)
        self.pointer("mouseup", "1")
        view.drag(30, -50)
        self.assert_shows(window, view)

        self.move(window, 300, 80)
        self.pointer("click", "3")
        view.right_click(300, 80)
        self.assert_shows(window, view)

        for part in ("im", "abs", "arg"):
            self.x.key(window, "Tab")
            view.part = part
            self.assert_shows(window, view)

        self.x.key(window, "c")
        view.centre = [0.0, 0.0]
        self.assert_shows(window, view)
        # Over the panel the wheel does nothing.
        self.move(window, 500, 200)
        self.pointer("click", "4")
        self.x.key(window, "Tab")
        view.part = "re"
        self.assert_shows(window, view)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)

    def test_the_wheel_keeps_the_keys_bound(self):
        # From a half-size of 2^-1021 one step in is taken, to the smallest normal double, and the
        # next refused, as Equals refuses it; then a step out about another cell. The saved
        # view's settings are the view's.
        tiny = 2.0 ** -1021
        out_path = os.path.join(self.folder, "stdout.txt")
        with open(out_path, "w") as out:
            program = self.start(args=["--explore", "--half-size", repr(tiny)], stdout=out)
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        view = ExplorerView((0.0, 0.0), tiny)
        self.move(window, 50, 350)
        for _ in range(3):
            self.pointer("click", "4")
        view.wheel(50, 350, True)
        self.assertEqual(view.h, 2.0 ** -1022)
        self.move(window, 399, 0)
        self.pointer("click", "5")
        view.wheel(399, 0, False)
        self.assert_shows(window, view)
        self.x.key(window, "p")
        self.assertEqual(len(self.saved_lines(out_path, 1)), 1)
        settings = subprocess.run(
            [RENDER, "--from", os.path.join(self.folder, "view-0001.png"), "--print-settings"],
            check=True, capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in settings.splitlines())
        self.assertEqual(float(values["half-size"]), view.h)
        self.assertEqual([float(v) for v in values["center"].split(",")], view.centre)
        self.assertNotEqual(view.centre, [0.0, 0.0])
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)

    def test_p_saves_the_view_under_a_new_name(self):
        taken = os.path.join(self.folder, "view-0001.png")
        with open(taken, "w") as f:
            f.write("someone else's\n")
        # A name that is a link, even to nothing, is taken too: the save follows no link.
        target = os.path.join(self.folder, "target.png")
        os.symlink(target, os.path.join(self.folder, "view-0002.png"))
        out_path = os.path.join(self.folder, "stdout.txt")
        with open(out_path, "w") as out:
            program = self.start(args=[*self.START, "--part", "arg", "--drift", "0.001,0"],
                                 stdout=out)
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        self.move(window, 180, 220)
        self.pointer("click", "4")
        self.move(window, 120, 260)
        self.pointer("click", "3")
        self.x.key(window, "p")
        lines = self.saved_lines(out_path, 1)
        self.assertEqual(lines, ["saved view-0003.png: series-render --from view-0003.png "
                                 "--output view-0003-again.png\n"])
        with open(taken) as f:
            self.assertEqual(f.read(), "someone else's\n")
        self.assertFalse(os.path.lexists(target))
        saved = os.path.join(self.folder, "view-0003.png")
        with open(saved, "rb") as f:
            width, height, pixels = png.read_rgb(f.read())
        self.assertEqual((width, height), (PLOT, PLOT))
        # The printed command, run as printed, makes the same pixels.
        command = lines[0].split(": ", 1)[1].split()
        self.assertEqual(command[0], "series-render")
        subprocess.run([RENDER, *command[1:]], cwd=self.folder, check=True, capture_output=True)
        with open(os.path.join(self.folder, "view-0003-again.png"), "rb") as f:
            self.assertEqual(png.read_rgb(f.read())[2], pixels)
        settings = subprocess.run([RENDER, "--from", saved, "--print-settings"], check=True,
                                  capture_output=True, text=True).stdout
        self.assertIn("velocity=0.001,0\n", settings)
        self.assertIn("part=arg\n", settings)
        self.assertIn("marker=1\n", settings)
        self.assertIn("half-size=0.14999999999999999\n", settings)
        # A second save takes the next name.
        self.x.key(window, "p")
        lines = self.saved_lines(out_path, 2)
        self.assertEqual(lines[1].split(":")[0], "saved view-0004.png")
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)

    def test_saved_view_is_the_screen(self):
        out_path = os.path.join(self.folder, "stdout.txt")
        with open(out_path, "w") as out:
            program = self.start(args=self.START, stdout=out)
        window = self.x.find_window()
        view = ExplorerView((0.62, -0.78), 0.3)
        self.move(window, 210, 140)
        self.pointer("click", "4")
        view.wheel(210, 140, True)
        self.x.key(window, "Tab")
        view.part = "im"
        shot = self.assert_shows(window, view)
        self.x.key(window, "p")
        self.assertEqual(len(self.saved_lines(out_path, 1)), 1)
        saved = os.path.join(self.folder, "view-0001.png")
        with open(saved, "rb") as f:
            pixels = png.read_rgb(f.read())[2]
        self.assertEqual(differing_pixels(pixels, plot_area(shot)), 0)
        again = subprocess.run([RENDER, "--from", saved, "--output", "-"], check=True,
                               capture_output=True).stdout
        self.assertEqual(png.read_rgb(again)[2], pixels)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)

    def test_k_cycles_the_colour_maps_which_a_saved_view_keeps(self):
        out_path = os.path.join(self.folder, "stdout.txt")
        with open(out_path, "w") as out:
            program = self.start(args=[*self.START, "--part", "arg"], stdout=out)
        window = self.x.find_window()
        view = ExplorerView((0.62, -0.78), 0.3, part="arg")
        for palette in ("cyclic", "viridis", "grey", "window", "cyclic"):
            self.x.key(window, "k")
            view.palette = palette
            shot = self.assert_shows(window, view)
        self.x.key(window, "p")
        self.assertEqual(len(self.saved_lines(out_path, 1)), 1)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        saved = os.path.join(self.folder, "view-0001.png")
        with open(saved, "rb") as f:
            self.assertEqual(differing_pixels(png.read_rgb(f.read())[2], plot_area(shot)), 0)
        settings = subprocess.run([RENDER, "--from", saved, "--print-settings"], check=True,
                                  capture_output=True, text=True).stdout
        self.assertIn("palette=cyclic\n", settings)
        # Explorer mode starts from the picture in its colours, the plain window in its own.
        for args, palette in ((["--explore"], "cyclic"), ([], "window")):
            with self.subTest(args=args):
                program = self.start(args=[*args, "--from", saved])
                window = self.x.find_window()
                expected = rendered_plot("--from", saved, "--palette", palette)
                shot = wait_for_plot(self.x, window, expected)
                self.assertEqual(differing_pixels(plot_area(shot), expected), 0)
                self.x.key(window, "Escape")
                self.assertEqual(program.wait(), 0)

    def test_h_shows_the_help_over_the_plot_and_nowhere_else(self):
        """h draws the help over the plot and takes it away again, the plot's pixels as they
        were; a view saved with the help shown, and the journal's replay, are the plot alone."""
        journal = os.path.join(self.folder, "session.journal")
        out_path = os.path.join(self.folder, "stdout.txt")
        with open(out_path, "w") as out:
            program = self.start(args=[*self.START, "--journal", journal], stdout=out)
        window = self.x.find_window()
        view = ExplorerView((0.62, -0.78), 0.3)
        before = plot_area(self.assert_shows(window, view))
        self.x.key(window, "h")
        deadline = time.monotonic() + 10.0
        while True:
            shown = plot_area(self.x.screenshot(window))
            if shown != before or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertGreater(differing_pixels(shown, before), 10000)
        self.x.key(window, "p")
        self.assertEqual(len(self.saved_lines(out_path, 1)), 1)
        with open(os.path.join(self.folder, "view-0001.png"), "rb") as f:
            self.assertEqual(png.read_rgb(f.read())[2], before)
        # Still shown after the save's frame, then gone with the next h.
        self.assertEqual(plot_area(self.x.screenshot(window)), shown)
        self.x.key(window, "h")
        self.assertEqual(differing_pixels(plot_area(wait_for_plot(self.x, window, before)),
                                          before), 0)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        with open(journal) as f:
            words = f.read().split()
        self.assertEqual(words.count("#104"), 2)
        replay = subprocess.run([RENDER, "--journal", journal, "--output", "-"],
                                capture_output=True, check=True)
        self.assertEqual(png.read_rgb(replay.stdout)[2], before)

    def test_a_save_that_fails_is_said_and_the_window_goes_on(self):
        # The working directory removed under the running window: no name can be made in it.
        program = self.start(args=self.START)
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        shutil.rmtree(self.folder)
        self.x.key(window, "p")
        program.wait_for_lines("series-explorer: cannot save the view", 1)
        self.assertIn("series-explorer: cannot save the view: 'view-0001.png': No such file or "
                      "directory\n", program.stderr_lines())
        self.x.key(window, "Tab")
        program.wait_for_lines("Calc gradient", 3)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)


def plot_of(screenshot, width, plot_width, plot_height):
    """The plot's W by H pixels at the left of a screenshot `width` pixels wide."""
    row = plot_width * 3
    return b"".join(screenshot[y * width * 3: y * width * 3 + row] for y in range(plot_height))


class ExplorerSizeTest(WindowCase):
    """Explorer mode's window on a 1920 by 1080 screen: started at a size, resized from outside
    and made full screen, each plot series-render's picture of the same view at the plot's size,
    on one thread and on several; the plain window keeps its 600 by 400 pixels."""

    ARGS = ["--x", "-0.5,0.5", "--center", "-0.2,0.1", "--half-size", "1.5"]

    def setUp(self):
        super().setUp()
        self.x.close()
        self.x = XSession(screen="1920x1080")

    def wait_for_size(self, window, width, height, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            g = window.get_geometry()
            if (g.width, g.height) == (width, height):
                return
            time.sleep(0.05)
        self.fail(f"the window did not become {width}x{height}")

    def assert_plot(self, window, width, height, message):
        plot_width = width - 200
        expected = rendered_plot(*self.ARGS, "--size", f"{plot_width}x{height}")
        deadline = time.monotonic() + 20.0
        while True:
            shot = plot_of(self.x.screenshot(window, width, height), width, plot_width, height)
            if shot == expected or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        self.assertEqual(differing_pixels(shot, expected), 0, message)
        return expected

    def test_start_size_resize_and_full_screen_are_the_renderers_pictures(self):
        for threads in ("1", "5"):
            with self.subTest(threads=threads):
                journal = os.path.join(self.folder, f"session-{threads}")
                program = self.start(args=["--explore", "--window", "1000x700", "--threads",
                                           threads, "--journal", journal, *self.ARGS])
                window = self.x.find_window(width=1000, height=700)
                self.assert_plot(window, 1000, 700, "the start size")
                # Without a window manager the server resizes the window itself, and SDL says so.
                subprocess.run(["xdotool", "windowsize", str(window.id), "900", "500"],
                               env=self.x.env(), check=True, stderr=subprocess.DEVNULL)
                self.wait_for_size(window, 900, 500)
                self.assert_plot(window, 900, 500, "resized from outside")
                # Full screen at the desktop's size, drawn wherever SDL puts it: the root shows it.
                self.x.key(window, "f")
                root = self.x.x.screen().root
                self.assert_plot(root, 1920, 1080, "full screen")
                full = self.x.find_window(width=1920, height=1080)
                self.x.key(full, "f")
                window = self.x.find_window(width=900, height=500)
                last = self.assert_plot(window, 900, 500, "back to the window's size")
                self.x.key(window, "Escape")
                self.assertEqual(program.wait(), 0)
                # The journal knows the sizes: its last frame is the last screen.
                replay = subprocess.run([RENDER, "--journal", journal, "--output", "-"],
                                        capture_output=True, check=True)
                width, height, rgb = png.read_rgb(replay.stdout)
                self.assertEqual((width, height), (700, 500))
                self.assertEqual(differing_pixels(rgb, last), 0)
                # Frame by frame, each at the size the window showed it then.
                film = os.path.join(self.folder, f"film-{threads}")
                subprocess.run([RENDER, "--journal", journal, "--frames", "all", "--output",
                                os.path.join(film, "f%03d.png")], check=True, capture_output=True)
                sizes = []
                for name in sorted(os.listdir(film)):
                    with open(os.path.join(film, name), "rb") as f:
                        size = struct.unpack(">II", f.read(24)[16:24])  # the header's
                    if not sizes or sizes[-1] != size:
                        sizes.append(size)
                self.assertEqual(sizes, [(800, 700), (700, 500), (1720, 1080), (700, 500)])
                with open(journal) as f:
                    text = f.read()
                self.assertIn("\nwindow=1000x700\n", text)
                self.assertIn(" resize:900,500", text)
                # f has no name of --keys: it goes by its symbol, 102.
                self.assertIn(" #102 resize:1920,1080", text)

    def test_a_resize_too_small_for_the_panel_takes_the_smallest_window(self):
        out_path = os.path.join(self.folder, "stdout.txt")
        with open(out_path, "w") as out:
            program = self.start(args=["--explore", "--threads", "3", *self.ARGS], stdout=out)
        window = self.x.find_window()
        self.assert_plot(window, 600, 400, "the default size")
        subprocess.run(["xdotool", "windowsize", str(window.id), "100", "100"],
                       env=self.x.env(), check=True, stderr=subprocess.DEVNULL)
        self.wait_for_size(window, 216, 300)
        self.assert_plot(window, 216, 300, "the smallest window")
        program.wait_for_lines("series-explorer: the window is 216x300", 1)
        # p saves the plot at its size, as the screen shows it, marker and all.
        shown = self.assert_plot(window, 216, 300, "before the save")
        self.x.key(window, "p")
        self.assertEqual(len(self.saved_lines(out_path, 1)), 1)
        saved = os.path.join(self.folder, "view-0001.png")
        with open(saved, "rb") as f:
            width, height, rgb = png.read_rgb(f.read())
        self.assertEqual((width, height), (16, 300))
        self.assertEqual(differing_pixels(rgb, shown), 0)
        again = subprocess.run([RENDER, "--from", saved, "--output", "-"], capture_output=True,
                               check=True)
        self.assertEqual(png.read_rgb(again.stdout)[2], rgb)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)

    def test_the_plain_window_keeps_its_size_when_resized(self):
        program = self.start()
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        subprocess.run(["xdotool", "windowsize", str(window.id), "1000", "700"],
                       env=self.x.env(), check=True, stderr=subprocess.DEVNULL)
        self.wait_for_size(window, 1000, 700)
        # f is no command there; d is, and the plot is still the 400 by 400 one.
        self.x.key(window, "f", "d")
        shot = self.settled_screenshot(program, window, 2, expected_plot("d"))
        self.assertEqual(plot_area(shot), expected_plot("d"))
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)


class JournalTest(WindowCase):
    """A session written by --journal under the X server, and series-render --journal replaying
    it: at frames where the window's screen was grabbed, and at the last frame, the replay's
    picture is the window's plot area, pixel for pixel."""

    START = ExplorerTest.START
    pointer = ExplorerTest.pointer
    move = ExplorerTest.move
    assert_shows = ExplorerTest.assert_shows

    def journal_lines(self, path):
        with open(path) as f:
            return f.read().split("\n")

    def settled_frame(self, window, path, word, timeout=10.0):
        """Once the journal's last frame line holds `word` (the input that stopped every change),
        that frame's number and the screen, which shows it from then on: the first screenshot
        that shows the replay of the journal so far at that frame (the frame is drawn before its
        line is written, but the server may lag), or the last one taken."""
        deadline = time.monotonic() + timeout
        while True:
            frames = [line for line in self.journal_lines(path)[:-1] if line[:1].isdigit()]
            if frames and word in frames[-1].split()[1:]:
                break
            self.assertLess(time.monotonic(), deadline, frames[-3:])
            time.sleep(0.05)
        return self.screen_at(window, path, int(frames[-1].split()[0]), timeout)

    def screen_at(self, window, path, frame, timeout=10.0):
        """`frame` and the first screenshot that shows the replay of the journal so far at that
        frame (the server may lag), or the last one taken."""
        # The journal of a running window lacks its end line, which the replay does without.
        expected = self.replayed(path, "--frame", str(frame))
        deadline = time.monotonic() + timeout
        while True:
            screen = plot_area(self.x.screenshot(window))
            if screen == expected or time.monotonic() > deadline:
                return frame, screen
            time.sleep(0.05)

    def replayed(self, path, *args):
        out = subprocess.run([RENDER, "--journal", path, "--output", "-", *args],
                             capture_output=True, check=True)
        return png.read_rgb(out.stdout)[2]

    def test_replay_gives_the_windows_screen_at_its_frames(self):
        path = os.path.join(self.folder, "session.journal")
        program = self.start(args=[*self.START, "--drift", "0.01,0", "--journal", path])
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 2)
        grabbed = []
        # A wheel step while x drifts, then Left stops the drift: the screen stays as it is.
        self.move(window, 100, 300)
        self.pointer("click", "4")
        self.x.key(window, "Left")
        grabbed.append(self.settled_frame(window, path, "Left"))
        # A drag, a right click and the next part, without a drift.
        self.move(window, 200, 200)
        self.pointer("mousedown", "1")
        for column, row in ((230, 190), (260, 170), (230, 150)):
            self.move(window, column, row)
        self.pointer("mouseup", "1")
        self.move(window, 300, 80)
        self.pointer("click", "3")
        self.x.key(window, "Tab")
        grabbed.append(self.settled_frame(window, path, "Tab"))
        # A drift on both axes for a dozen frames (each of them a recomputation), however long
        # they take, then stopped again.
        drifting = sum(line.startswith("Calc gradient") for line in program.stderr_lines()) + 12
        self.x.key(window, "Right", "Up")
        program.wait_for_lines("Calc gradient", drifting)
        self.x.key(window, "Left", "Down")
        grabbed.append(self.settled_frame(window, path, "Down"))
        self.x.key(window, "Tab")
        grabbed.append(self.settled_frame(window, path, "Tab"))
        self.x.key(window, "k")
        last = self.settled_frame(window, path, "k")
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)

        lines = self.journal_lines(path)
        self.assertEqual(lines[0], "series-explorer journal 1")
        self.assertEqual(lines[-1], "")
        self.assertEqual(lines[-3].split()[1:], ["#27"])
        self.assertEqual(lines[-2], "end " + lines[-3].split()[0])
        self.assertTrue(any(w.startswith("press:") for w in " ".join(lines).split()))
        numbers = [frame for frame, _ in grabbed]
        self.assertEqual(numbers, sorted(set(numbers)))
        for frame, screen in grabbed:
            with self.subTest(frame=frame):
                self.assertEqual(differing_pixels(self.replayed(path, "--frame", str(frame)),
                                                  screen), 0)
        # Shown pictures differ from one grab to the next, so a replay off by a frame would show.
        self.assertNotEqual(grabbed[1][1], grabbed[2][1])
        self.assertEqual(differing_pixels(self.replayed(path), last[1]), 0)
        self.assertNotEqual(last[1], grabbed[2][1])
        # The film of the frames around the first grab holds the same picture at its number.
        film = os.path.join(self.folder, "film")
        first = grabbed[0][0] - 1
        subprocess.run([RENDER, "--journal", path, "--frame", str(first), "--frames", "3",
                        "--output", os.path.join(film, "f%06d.png")], check=True,
                       capture_output=True)
        self.assertEqual(sorted(os.listdir(film)),
                         [f"f{first + k:06d}.png" for k in range(3)])
        with open(os.path.join(film, f"f{grabbed[0][0]:06d}.png"), "rb") as f:
            self.assertEqual(differing_pixels(png.read_rgb(f.read())[2], grabbed[0][1]), 0)

    def wait_for_word(self, path, word, timeout=10.0):
        deadline = time.monotonic() + timeout
        while word not in " ".join(self.journal_lines(path)).split():
            self.assertLess(time.monotonic(), deadline, f"no {word} in the journal")
            time.sleep(0.05)

    def test_a_drag_begun_with_shift_draws_a_box_and_zooms_to_it(self):
        path = os.path.join(self.folder, "session.journal")
        program = self.start(args=[*self.START, "--journal", path])
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        self.move(window, 120, 90)
        self.pointer("keydown", "shift")
        # Shift is a key as any other, and its recomputation says the window has seen it: the
        # press reads the keyboard's state as it stands when the press is handled.
        program.wait_for_lines("Calc gradient", 2)
        self.pointer("mousedown", "1")
        self.wait_for_word(path, "box:120,90")
        self.move(window, 300, 160)
        # The outline over the plot: its edge cells in the panel's text colour, a ring of its
        # background inside them.
        fg, bg = bytes([253, 246, 227]), bytes([0, 43, 54])
        deadline = time.monotonic() + 10.0
        while True:
            shot = self.x.screenshot(window)
            pixel = lambda c, r: shot[(r * 600 + c) * 3:(r * 600 + c) * 3 + 3]  # noqa: E731
            if (pixel(120, 90), pixel(300, 160), pixel(200, 160), pixel(121, 91)) == (fg, fg, fg, bg):
                break
            self.assertLess(time.monotonic(), deadline, "no box drawn")
            time.sleep(0.05)
        self.pointer("mouseup", "1")
        self.pointer("keyup", "shift")
        view = ExplorerView((0.62, -0.78), 0.3)
        view.box(120, 90, 300, 160)
        # 181 of the 400 columns: no power of two.
        self.assertAlmostEqual(view.h, 0.3 * 181 / 400)
        shot = self.assert_shows(window, view)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(differing_pixels(self.replayed(path), plot_area(shot)), 0)
        words = " ".join(self.journal_lines(path)).split()
        self.assertIn("release:300,160", words)

    def test_a_drag_beyond_the_window_s_edge_keeps_panning(self):
        path = os.path.join(self.folder, "session.journal")
        program = self.start(args=[*self.START, "--journal", path])
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        self.move(window, 200, 200)
        self.pointer("mousedown", "1")
        self.wait_for_word(path, "press:200,200")
        # The window holds the pointer, which stops at its edge (or is put back in its middle), and
        # its motion goes on: far more than the 200 columns to the left edge, however the server
        # accelerates it.
        for _ in range(20):
            self.pointer("mousemove_relative", "--", "-20", "10")
        self.pointer("mouseup", "1")
        deadline = time.monotonic() + 10.0
        while not any(w.startswith("release:") for w in " ".join(self.journal_lines(path)).split()):
            self.assertLess(time.monotonic(), deadline, "no release in the journal")
            time.sleep(0.05)
        pans = [w.split(":")[1].split(",") for w in " ".join(self.journal_lines(path)).split()
                if w.startswith("pan:")]
        dx, dy = (sum(int(p[k]) for p in pans) for k in (0, 1))
        self.assertLess(dx, -200)
        self.assertGreater(dy, 0)
        view = ExplorerView((0.62, -0.78), 0.3)
        view.drag(dx, dy)
        shot = self.assert_shows(window, view)
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        self.assertEqual(differing_pixels(self.replayed(path), plot_area(shot)), 0)

    def test_an_unwritable_journal_opens_no_window(self):
        path = os.path.join(self.folder, "missing", "session.journal")
        result = subprocess.run([PROGRAM, "--journal", path], cwd=self.folder,
                                capture_output=True,
                                env={**os.environ, "SDL_VIDEODRIVER": "no-such-driver"})
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.decode(),
                         f"series-explorer: cannot write the journal '{path}': No such file or "
                         "directory\n")
        self.assertFalse(os.path.exists(os.path.dirname(path)))

    def test_a_journal_never_replaces_a_file_and_a_failed_start_leaves_none(self):
        # A file, a link to one and a link that leads nowhere are each refused before any
        # window opens, and what they name is left as it was.
        kept = os.path.join(self.folder, "kept.journal")
        with open(kept, "w") as f:
            f.write("a session of an earlier day\n")
        os.symlink(kept, os.path.join(self.folder, "link.journal"))
        os.symlink(os.path.join(self.folder, "nowhere"), os.path.join(self.folder, "dangling"))
        for name in ("kept.journal", "link.journal", "dangling"):
            with self.subTest(name=name):
                path = os.path.join(self.folder, name)
                result = subprocess.run([PROGRAM, "--journal", path], cwd=self.folder,
                                        capture_output=True, timeout=30,
                                        env={**os.environ, "SDL_VIDEODRIVER": "dummy"})
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"series-explorer: cannot write the journal '{path}': it exists "
                                 "already, and a journal never replaces a file\n")
        with open(kept) as f:
            self.assertEqual(f.read(), "a session of an earlier day\n")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "nowhere")))
        # A start that fails after the journal was made (here for want of a video driver) leaves
        # none.
        fresh = os.path.join(self.folder, "fresh.journal")
        result = subprocess.run([PROGRAM, "--journal", fresh], cwd=self.folder, timeout=30,
                                capture_output=True,
                                env={**os.environ, "SDL_VIDEODRIVER": "no-such-driver"})
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.decode(), "Error in SDL_Init\n")
        self.assertFalse(os.path.exists(fresh))


class HistoryTest(WindowCase):
    """Explorer mode's Backspace, Shift+Backspace and Home with real keys of the X server: each
    returns to a view the wheel, a drag or a key made, series-render's picture of it pixel for
    pixel, and the journal's replay shows the window's screen at each of their frames."""

    START = ExplorerTest.START
    QUIET_FRAMES = 15  # HISTORY_QUIET_FRAMES: frames a change is left alone to become an entry
    pointer = ExplorerTest.pointer
    move = ExplorerTest.move
    journal_lines = JournalTest.journal_lines
    replayed = JournalTest.replayed
    screen_at = JournalTest.screen_at

    def frame_lines(self, path):
        return [line.split() for line in self.journal_lines(path)[:-1] if line[:1].isdigit()]

    def press(self, window, path, key, word, timeout=10.0):
        """Presses `key` and waits for the frame that handled it, the first new line of the
        journal that holds `word`: that frame's number and the screen, once it shows the replay
        of the journal so far at that frame (the server may lag), or the last one taken."""
        before = len(self.frame_lines(path))
        self.x.key(window, key)
        deadline = time.monotonic() + timeout
        while True:
            new = [line for line in self.frame_lines(path)[before:] if word in line[1:]]
            if new:
                break
            self.assertLess(time.monotonic(), deadline, self.frame_lines(path)[-3:])
            time.sleep(0.05)
        return self.screen_at(window, path, int(new[0][0]), timeout)

    def leave_alone(self, window, path, word, timeout=10.0):
        """Waits until the change of the last frame line that holds `word` has been left alone
        long enough to be an entry: x, a key without a command, is pressed until the journal
        shows it in a frame that many frames after that one."""
        deadline = time.monotonic() + timeout
        while True:
            changes = [line for line in self.frame_lines(path) if word in line[1:]]
            if changes:
                break
            self.assertLess(time.monotonic(), deadline, self.frame_lines(path)[-3:])
            time.sleep(0.05)
        changed = int(changes[-1][0])
        while True:
            self.x.key(window, "x")
            time.sleep(0.05)
            last = self.frame_lines(path)[-1]
            if last[1:] == ["#120"] and int(last[0]) >= changed + self.QUIET_FRAMES:
                return
            self.assertLess(time.monotonic(), deadline, last)

    def test_back_forward_and_home_return_to_the_views(self):
        path = os.path.join(self.folder, "session.journal")
        program = self.start(args=[*self.START, "--journal", path])
        window = self.x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        start = ExplorerView((0.62, -0.78), 0.3)
        views = [start]

        def changed(view):
            views.append(copy.deepcopy(view))

        view = copy.deepcopy(start)
        self.move(window, 100, 300)
        self.pointer("click", "4")
        view.wheel(100, 300, True)
        changed(view)
        wait_for_plot(self.x, window, rendered_plot(*view.args()))
        self.leave_alone(window, path, "wheel-in:100,300")
        self.move(window, 200, 200)
        self.pointer("mousedown", "1")
        for column, row in ((230, 190), (260, 170), (230, 150)):
            self.move(window, column, row)
        self.pointer("mouseup", "1")
        view.drag(30, -50)
        changed(view)
        wait_for_plot(self.x, window, rendered_plot(*view.args()))
        self.leave_alone(window, path, "release:230,150")
        # Tab, then Backspace at once: the change becomes an entry all the same.
        view.part = "im"
        changed(view)
        self.press(window, path, "Tab", "Tab")
        steps = [("BackSpace", "back", 2), ("BackSpace", "back", 1),
                 ("shift+BackSpace", "forward", 2), ("shift+BackSpace", "forward", 3),
                 ("shift+BackSpace", "forward", 3), ("Home", "home", 0),
                 # Home's change is an entry after the last view, which Backspace returns to.
                 ("BackSpace", "back", 3), ("BackSpace", "back", 2)]
        grabbed = []
        for key, word, index in steps:
            with self.subTest(key=key, view=index):
                frame, screen = self.press(window, path, key, word)
                expected = rendered_plot(*views[index].args())
                self.assertEqual(differing_pixels(screen, expected), 0, views[index].args())
                grabbed.append((frame, screen))
        self.x.key(window, "Escape")
        self.assertEqual(program.wait(), 0)
        # Backspace and Home are no keys in the journal but words of their own; Shift is a key.
        words = [word for line in self.frame_lines(path) for word in line[1:]]
        self.assertEqual([words.count(w) for w in ("back", "forward", "home", "#8")], [4, 3, 1, 0])
        self.assertEqual(words.count("#304"), 3)
        for frame, screen in grabbed:
            with self.subTest(frame=frame):
                self.assertEqual(differing_pixels(self.replayed(path, "--frame", str(frame)),
                                                  screen), 0)
        self.assertEqual(differing_pixels(self.replayed(path), grabbed[-1][1]), 0)


if __name__ == "__main__":
    unittest.main()
