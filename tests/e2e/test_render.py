"""series-render from the outside: its arguments, its files and its failures."""

import fcntl
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402

RENDER = os.environ["SERIES_RENDER"]
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def run(*args, prefix=(), **kwargs):
    return subprocess.run([*prefix, RENDER, *args], capture_output=True, **kwargs)


def full_device(test):
    """A full device of the test's own, numbered as the system's, in a folder of its own, so that
    no test writes to the machine's /dev entries; None where nodes cannot be made (not root)."""
    if os.geteuid() != 0:
        return None
    folder = tempfile.mkdtemp(prefix="series-render-full-")
    test.addCleanup(shutil.rmtree, folder, True)
    path = os.path.join(folder, "full")
    os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 7))
    return path


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


class RenderCommandTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.out = os.path.join(self.folder, "plot.png")

    def assertFolderEmpty(self, folder=None):
        self.assertEqual(os.listdir(folder or self.folder), [])

    def test_writes_the_png_and_the_radius(self):
        result = run("--x", "-0.5,0.5", "--output", self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.decode(), r"^Radius : \d+\.\d{3}\n$")
        self.assertEqual(
            [line.split(":")[0] for line in result.stderr.decode().splitlines()],
            ["Calc polynom", "Calc grid", "Calc gradient"])
        with open(self.out, "rb") as f:
            width, height, rgb = png.read_rgb(f.read())
        self.assertEqual((width, height, len(rgb)), (400, 400, 400 * 400 * 3))
        self.assertEqual(os.listdir(self.folder), ["plot.png"])

    def test_a_black_picture_says_why_and_is_still_written(self):
        cases = [
            # The coefficients overflow: R is 0 at 12800 terms, 1e100 at 25600 (none is finite).
            (["--x", "-1.1+0.45i", "--terms", "12800"], "Radius : 0.000\n",
             "coefficient 8262 overflowed; every value is infinite or NaN, so the picture is black"),
            (["--x", "-1.1+0.45i", "--terms", "25600"], f"Radius : {1e100:.3f}\n",
             "coefficient 8262 overflowed; every value is infinite or NaN, so the picture is black"),
            # One term: P = 1 everywhere, whose imaginary part is 0.
            (["--terms", "1", "--part", "im"], "Radius : 1.000\n",
             "every value is NaN or within 1e-8 of zero, so the picture is black"),
        ]
        for args, radius, note in cases:
            with self.subTest(args=args):
                result = run("-q", *args, "--size", "64", "--output", self.out)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.decode(), f"series-render: {note}\n")
                self.assertEqual(result.stdout.decode(), radius)
                with open(self.out, "rb") as f:
                    self.assertEqual(set(png.read_rgb(f.read())[2]), {0})
        # A picture with colours says nothing more than its timing lines.
        self.assertEqual(run("-q", "--x", "-1.1+0.45i", "--terms", "6000", "--size", "64",
                             "--output", self.out).stderr, b"")

    def test_png_on_standard_output_has_no_radius_line(self):
        result = run("--output", "-")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(png.read_rgb(result.stdout)[:2], (400, 400))

    def test_new_file_gets_the_usual_mode_and_a_replaced_one_keeps_its_own(self):
        umask = dict(preexec_fn=lambda: os.umask(0o027))
        result = run("--output", self.out, **umask)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(self.out).st_mode), 0o640)
        with open(self.out, "w") as f:
            f.write("old")
        os.chmod(self.out, 0o604)  # a mode the umask could not give
        result = run("--output", self.out, **umask)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(self.out).st_mode), 0o604)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(4), b"\x89PNG")
        self.assertEqual(os.listdir(self.folder), ["plot.png"])

    def test_bad_arguments(self):
        # What each mistake is called is checked in-process (tests/options_test.cpp); here, one
        # of each way a command line is refused, from the reading of a value to the checks made
        # once every option is read, ends the run alike, and so does every picture --from cannot
        # read.
        cases = [
            (["--terms", "0"], "--terms", "'0'"),
            (["--bogus"], "--bogus", "unknown option"),
            (["--explore"], "'--explore'", "belongs to series-explorer, not to series-render"),
            (["--terms"], "--terms", "needs a value"),
            (["stray"], "stray", "unexpected argument"),
            # A fault outweighs the --help before it.
            (["--terms", "5", "-hb"], "'-b' in '-hb'", "unknown option"),
            (["--fr", "1"], "--frames, --frame or --from", "ambiguous"),
            (["--center", "1.797e308,0", "--half-size", "1e305"], "--center", "must be finite"),
            (["--journal", "j", "--x", "1,0"], "option --x cannot be used with --journal", ""),
            (["--frames", "all", "-o", "f%d"], "--frames: cannot use 'all' without --journal", ""),
            (["--frames", "3"], "'" + self.out + "' with --frames", "no conversion"),
        ]
        pictures = self.bad_pictures()
        for name, reason in pictures:
            path = os.path.join(self.pictures, name)
            cases.append((["--from", path], f"cannot use --from '{path}': {reason}", ""))
        for args, option, detail in cases:
            with self.subTest(args=args):
                result = run("--output", self.out, *args)
                message = result.stderr.decode()
                self.assertEqual(result.returncode, 2, message)
                self.assertIn(option, message)
                self.assertIn(detail, message)
                if not option.startswith("cannot use --"):
                    self.assertIn("--help", message)
                self.assertEqual(result.stdout, b"")
                # One short line, whatever the length of the value at fault.
                self.assertLess(len(message), 1000)
                self.assertFolderEmpty()

    def journal_head(self, explore=0):
        """A journal's header for the renderer's default view."""
        settings = run("--print-settings").stdout.decode()
        return f"series-explorer journal 1\n{settings}keys=\nexplore={explore}\nframes\n"

    def test_damaged_and_foreign_journals_are_refused_with_their_line(self):
        head = self.journal_head()
        first_frame = head.count("\n") + 1
        cases = [
            # The line as the message quotes it: control bytes escaped, others as they are.
            ("foreign", "\x89PNG\r\n\x1a\n",
             "line 1: not a journal of series-explorer: '\x89PNG\\x0d'"),
            ("empty", "", "not a journal of series-explorer: it holds no whole line"),
            ("version", head.replace("journal 1", "journal 2"),
             "line 1: not a journal of a version this program reads: "
             "'series-explorer journal 2'"),
            ("unfinished", head[:-len("frames\n")], "the journal ends before its frames line"),
            ("terms", head.replace("terms=50", "terms=0"),
             "line 4: setting terms: cannot use '0': expected a whole number from 1 to 29999: "
             "'terms=0'"),
            ("key", head + "3 a Escape\n",
             f"line {first_frame}: unknown input 'Escape': '3 a Escape'"),
            ("backwards", head + "5 a\n4 d\n",
             f"line {first_frame + 1}: frame 4 does not follow frame 5: '4 d'"),
            ("after-end", head + "3 a\nend 3\n4 d\n",
             f"line {first_frame + 2}: nothing may follow the end line: '4 d'"),
            ("place", head + "3 pick:10\n",
             f"line {first_frame}: input pick: expected COLUMN,ROW, whole numbers from 0 to "
             "65535: '3 pick:10'"),
            # A damaged end line after frame 0 is no end 0.
            ("damaged-end", head + "0 a\nend 1x7\n",
             f"line {first_frame + 1}: a frame is a whole number from 0 to 2591999, a day of "
             "frames: 'end 1x7'"),
            # Frames past a day's are refused by their line, before any replay.
            ("past-a-day", head + "0 a\nend 2147483646\n",
             f"line {first_frame + 1}: a frame is a whole number from 0 to 2591999, a day of "
             "frames: 'end 2147483646'"),
        ]
        for name, text, reason in cases:
            with self.subTest(journal=name):
                path = os.path.join(self.folder, name)
                with open(path, "w", encoding="latin-1") as f:
                    f.write(text)
                result = run("--journal", path, "--output", self.out)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode("latin-1"),
                                 f"series-render: cannot use --journal '{path}': {reason}\n")
                self.assertFalse(os.path.exists(self.out))
        missing = os.path.join(self.folder, "missing")
        result = run("--journal", missing, "--output", self.out)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(), f"series-render: cannot use --journal "
                         f"'{missing}': No such file or directory\n")
        path = os.path.join(self.folder, "short")
        with open(path, "w") as f:
            f.write(head + "3 a\nend 4\n")
        result = run("--journal", path, "--frame", "5", "--output", self.out)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.decode(), "series-render: option --frame: cannot use '5': "
                         "the session's frames are 0 to 4\n")

    def test_a_journal_s_command_is_printed_and_makes_the_same_picture(self):
        path = os.path.join(self.folder, "session")
        with open(path, "w") as f:
            f.write(self.journal_head() + "0 Right\n3 d\nend 9\n")
        for args, printed in (((), f"--frame 9"),
                              (("--frame", "4"), "--frame 4"),
                              (("--frames", "2-8:3", "--shard", "1/2"), "--frames 8-8")):
            with self.subTest(args=args):
                out = os.path.join(self.folder, "f%d.png" if "--frames" in args else "p.png")
                result = run("--journal", path, *args, "--print-command", "--output", out)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.decode(), f"series-render --journal {path} "
                                 f"{printed} --output {out}\n")
                self.assertEqual(os.listdir(self.folder), ["session"])
        # Without --output too: the command alone, and nothing written.
        result = run("--journal", path, "--print-command")
        self.assertEqual((result.returncode, result.stdout.decode()),
                         (0, f"series-render --journal {path} --frame 9\n"))

    def test_a_journal_is_read_within_its_bound(self):
        # A device of zeros and a sparse file of gigabytes are refused once 64 MiB are read.
        sparse = os.path.join(self.folder, "sparse")
        with open(sparse, "wb") as f:
            f.truncate(3 << 30)
        for path in ("/dev/zero", sparse):
            with self.subTest(journal=path):
                result = run("--journal", path, "--output", self.out)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(), f"series-render: cannot use --journal "
                                 f"'{path}': larger than 64 MiB\n")
                self.assertFalse(os.path.exists(self.out))
        self.assertIn(b"A journal is read up to 64 MiB, its frames numbered 0 to 2591999",
                      run("--help").stdout)

    def test_all_the_frames_of_a_session_longer_than_a_run_makes_are_refused(self):
        # Refused before any frame is written, rather than cut short at the cap.
        path = os.path.join(self.folder, "long")
        with open(path, "w") as f:
            f.write(self.journal_head() + "0 a\nend 100000\n")
        film = os.path.join(self.folder, "film")
        result = run("--journal", path, "--frames", "all", "--output",
                     os.path.join(film, "f%06d.png"))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stderr.decode(),
                         "series-render: option --frames: cannot use 'all': the session has "
                         "100001 frames from frame 0, more than the 100000 one run makes\n")
        self.assertFalse(os.path.exists(film))
        # From a frame late enough the rest fits a run: it is made whole.
        result = run("--journal", path, "--frame", "99995", "--frames", "all", "--output",
                     os.path.join(film, "f%06d.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(film)), [f"f{k:06d}.png" for k in range(99995, 100001)])

    def test_a_journal_replays_as_the_keys_and_the_drift_do(self):
        # A key a frame is --keys; the frames after the last are the drift's film.
        path = os.path.join(self.folder, "session")
        with open(path, "w") as f:
            f.write(self.journal_head() + "0 Right\n1 d\n2 Up\nend 6\n")
        film = os.path.join(self.folder, "film")
        subprocess.run([RENDER, "--keys", "Right d Up", "--marker", "--frames", "5", "--output",
                        os.path.join(film, "keys-%d.png")], check=True, capture_output=True)
        subprocess.run([RENDER, "--journal", path, "--frames", "all", "--output",
                        os.path.join(film, "journal-%d.png")], check=True, capture_output=True)
        self.assertEqual(len(os.listdir(film)), 5 + 7)

        def pixels(name):
            with open(os.path.join(film, name), "rb") as f:
                return png.read_rgb(f.read())[2]
        for k in range(5):
            with self.subTest(frame=k + 2):
                self.assertEqual(pixels(f"journal-{k + 2}.png"), pixels(f"keys-{k}.png"))
        # Without --frame, the last frame; a line the window had not finished is no frame.
        with open(path, "a") as f:
            f.write("7 a q wheel-in:1")
        result = run("--journal", path, "--output", self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.out, "rb") as f:
            self.assertEqual(png.read_rgb(f.read())[2], pixels("journal-6.png"))
        self.assertNotEqual(pixels("journal-6.png"), pixels("journal-5.png"))

    def bad_pictures(self):
        """Writes PNGs that --from must refuse into self.pictures; gives (name, reason) of each."""
        self.pictures = tempfile.mkdtemp(prefix="series-render-pictures-")
        self.addCleanup(shutil.rmtree, self.pictures, True)
        good = run("--output", "-").stdout
        parts = png.chunks(good)
        texts = [k for k, (kind, _) in enumerate(parts) if kind == b"tEXt"]

        def with_value(name, value):
            """The good picture with the value of setting `name` replaced."""
            def replaced(kind, body):
                if kind == b"tEXt" and body.split(b"\0")[0] == name.encode():
                    return png.text_chunk(name, value)
                return kind, body
            return png.assemble([replaced(kind, body) for kind, body in parts])

        files = [
            ("empty.png", b"", "an empty file, not a PNG"),
            ("words.png", b"This is not a picture.\n" * 20, "not a PNG"),
            ("signature.png", good[:8], "a PNG cut short"),
            ("half.png", good[:len(good) // 2], "a PNG cut short"),
            ("no-end.png", png.assemble(parts[:-1]), "a PNG cut short"),
            ("header-checksum.png", png.assemble(parts, broken_crc=(0,)),
             "a damaged PNG: the 'IHDR' chunk at byte 8 has the checksum 0x"),
            ("data-checksum.png", png.assemble(parts, broken_crc=(len(parts) - 2,)),
             "a damaged PNG: the 'IDAT' chunk at byte "),
            ("no-settings.png", png.assemble([p for p in parts if p[0] != b"tEXt"]),
             "no settings of series-render in it"),
            ("text-checksum.png", png.assemble(parts, broken_crc=(texts[2],)),
             "a damaged PNG: the 'tEXt' 'terms' chunk at byte "),
            ("iend-cut.png", good[:-1], "a PNG cut short"),
            ("iend-half.png", good[:-6], "a PNG cut short"),
            ("x-nul.png", with_value("x", "-1,0\0junk"),
             "a damaged PNG: the 'tEXt' 'x' chunk at byte 33 holds a NUL in its text "
             "'-1,0\\x00junk'"),
            ("terms-nul.png", with_value("terms", "50\0x"),
             "a damaged PNG: the 'tEXt' 'terms' chunk at byte 75 holds a NUL in its text "
             "'50\\x00x'"),
            ("terms-long.png", with_value("terms", "1" * (60 << 20)),
             "setting terms: cannot use '" + "1" * 64 + "...' (62914560 bytes): expected a whole"),
            ("one-missing.png", png.assemble([p for k, p in enumerate(parts) if k != texts[8]]),
             "setting half-size is missing"),
            ("twice.png", png.assemble(parts[:2] + parts[1:]), "setting x appears twice"),
            ("terms.png", with_value("terms", "0"), "setting terms: cannot use '0'"),
            ("x.png", with_value("x", "nan,0"), "setting x: cannot use 'nan,0'"),
            ("marker.png", with_value("marker", "yes"), "setting marker: cannot use 'yes'"),
            ("half-size.png", with_value("half-size", "1e999"), "setting half-size: cannot use"),
        ]
        for name, data, _ in files:
            with open(os.path.join(self.pictures, name), "wb") as f:
                f.write(data)
        os.mkdir(os.path.join(self.pictures, "folder.png"))
        return [(name, reason) for name, _, reason in files] + [
            ("missing.png", "No such file or directory"), ("folder.png", "Is a directory")]

    def test_output_is_required(self):
        result = run("--terms", "5")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--output", result.stderr.decode())

    def test_help_and_version(self):
        for option in (b"--half-size", b"--size N", b"--center Z", b"--part PART",
                       b"--threads K", b"SERIES_RENDER_MEMORY_LIMIT",
                       b"SERIES_RENDER_PROGRESS_AFTER"):
            self.assertIn(option, run("--help").stdout)
        self.assertRegex(run("--version").stdout.decode(), r"^series-render \d+\.\d+\.\d+\n$")
        help_text = run("--help").stdout
        self.assertIn(b"-o FILE", help_text)
        self.assertIn(b"-h)", help_text)
        for args in (["-h"], ["--he"], ["-ho", self.out], ["--terms", "5", "-h"]):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, help_text, b""))
                self.assertFolderEmpty()

    def test_a_missing_last_folder_is_made_and_no_other(self):
        result = run("--output", os.path.join(self.folder, "no", "deeper", "plot.png"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("No such file or directory", result.stderr.decode())
        self.assertFolderEmpty()
        result = run("--output", os.path.join(self.folder, "new", "plot.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(os.path.join(self.folder, "new")), ["plot.png"])
        self.assertEqual(read_file(os.path.join(self.folder, "new", "plot.png")),
                         run("--output", "-").stdout)

    def test_read_only_folder_leaves_nothing(self):
        os.chmod(self.folder, 0o755)  # others may enter but not write
        result = run("--output", self.out, prefix=NOBODY)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Permission denied", result.stderr.decode())
        self.assertFolderEmpty()

    def test_full_standard_output(self):
        device = full_device(self)
        if device is None:
            self.skipTest("making a device node needs root")
        with open(device, "wb") as full:
            result = subprocess.run([RENDER, "--output", "-"], stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(result.returncode, 1)
        self.assertIn("No space left on device", result.stderr.decode())

    def test_target_that_is_a_folder_leaves_nothing_behind(self):
        os.mkdir(self.out)
        result = run("--output", self.out)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(os.listdir(self.folder), ["plot.png"])


class PictureSizeTest(unittest.TestCase):
    """Pictures of any size, centre and part, on any number of threads, within the memory
    available."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def render(self, name, *args, env=None):
        out = os.path.join(self.folder, name)
        result = run(*args, "--output", out, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(b"\r", result.stderr)  # no progress bar where stderr is no terminal
        with open(out, "rb") as f:
            return f.read()

    def test_size_centre_and_part_on_any_number_of_threads(self):
        args = ["--size", "333", "--center", "-0.3,0.6", "--half-size", "0.25", "--part", "arg",
                "--marker"]
        one = self.render("one.png", *args, "--threads", "1")
        width, height, rgb = png.read_rgb(one)
        self.assertEqual((width, height, len(rgb)), (333, 333, 333 * 333 * 3))
        for threads in ("2", "5", "16"):
            with self.subTest(threads=threads):
                self.assertEqual(self.render(f"{threads}.png", *args, "--threads", threads), one)
        self.assertEqual(self.render("all.png", *args), one)
        # Each part is a picture of its own.
        parts = {part: self.render(f"{part}.png", "--size", "64", "--part", part)
                 for part in ("re", "im", "abs", "arg")}
        self.assertEqual(len(set(parts.values())), 4)
        self.assertEqual(parts["re"], self.render("default.png", "--size", "64"))

    def test_wide_and_tall_pictures_read_back_at_their_size(self):
        for size, width, height, low, high in (
                ("331x127", 331, 127, [-0.2 - 2 * 331 / 127, 0.1 - 2], [-0.2 + 2 * 331 / 127, 0.1 + 2]),
                ("64x301", 64, 301, [-0.2 - 2, 0.1 - 2 * 301 / 64], [-0.2 + 2, 0.1 + 2 * 301 / 64])):
            with self.subTest(size=size):
                args = ["--size", size, "--x", "-0.9,0", "--center", "-0.2,0.1", "--marker"]
                one = self.render("one.png", *args, "--threads", "1")
                w, h, rgb = png.read_rgb(one)
                self.assertEqual((w, h, len(rgb)), (width, height, width * height * 3))
                self.assertEqual(self.render("all.png", *args, "--threads", "7"), one)
                # The picture's own settings make it again, at its own width and height.
                source = os.path.join(self.folder, "one.png")
                self.assertEqual(self.render("again.png", "--from", source), one)
                # The shorter side spans the square's c +- h, the longer as far as its cells do.
                printed = run("--from", source, "--print-settings")
                lines = dict(line.split("=", 1) for line in printed.stdout.decode().split())
                self.assertEqual(lines["size"], size)
                for name, expected in (("low", low), ("high", high)):
                    self.assertEqual([float(v) for v in lines[name].split(",")], expected, name)

    def test_a_link_of_the_page_is_the_picture_its_view_names(self):
        by_options = self.render("options.png", "--x", "-0.7,0.1", "--terms", "100", "--part",
                                 "im", "--center", "0.25,0")
        for link in ("https://example.test/series/#x=-0.7+0.1i&terms=100&part=im&center=0.25"
                     "&exact",
                     "#x=-0.7%2C0.1&terms=100&part=im&center=0.25,0",
                     "x=-0.7,0.1&terms=100&part=im&center=0.25+0i"):
            with self.subTest(link=link):
                self.assertEqual(self.render("link.png", "--view", link), by_options)

    def test_explorer_mode_s_keys_are_pressed_as_explorer_mode_presses_them(self):
        # Tab cycles the part, c centres the square at 0, k cycles the colour map.
        for keys, options in (("Tab", ["--part", "im"]),
                              ("Tab Tab c Tab", ["--part", "arg", "--center", "0,0"]),
                              ("k k Tab", ["--part", "im", "--palette", "viridis"])):
            with self.subTest(keys=keys):
                self.assertEqual(
                    self.render("keys.png", "--size", "64", "--center", "0.3,0.1", "--keys", keys),
                    self.render("options.png", "--size", "64", "--center", "0.3,0.1", *options))

    def test_the_window_s_size_is_the_default(self):
        self.assertEqual(self.render("a.png", "--size", "400", "--center", "0,0", "--part", "re"),
                         self.render("b.png"))

    def test_a_picture_beyond_the_memory_limit_is_refused_before_any_work(self):
        out = os.path.join(self.folder, "plot.png")
        env = dict(os.environ, SERIES_RENDER_MEMORY_LIMIT="50000000")
        result = run("--size", "1000", "--output", out, env=env)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertRegex(result.stderr.decode(),
                         r"^series-render: a 1000x1000 picture needs [0-9.]+ MiB of memory, but "
                         r"only 47\.7 MiB is available \(SERIES_RENDER_MEMORY_LIMIT\)\n$")
        self.assertEqual(result.stdout, b"")
        self.assertEqual(os.listdir(self.folder), [])
        # The largest picture is refused the same way, without a large machine.
        result = run("--size", "8192", "--output", out,
                     env=dict(os.environ, SERIES_RENDER_MEMORY_LIMIT="4000000000"))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"a 8192x8192 picture needs 3.9 GiB", result.stderr)
        self.assertEqual(os.listdir(self.folder), [])
        # Under the limit the picture is made.
        self.assertEqual(png.read_rgb(self.render("small.png", "--size", "500", env=env))[:2],
                         (500, 500))
        for value, reason in (("", b"expected"), ("lots", b"expected"), ("-1", b"expected"),
                              ("1e9", b"expected"),
                              ("18446744073709551615", b"out of range; expected")):
            with self.subTest(value=value):
                result = run("--output", out, env=dict(os.environ,
                                                       SERIES_RENDER_MEMORY_LIMIT=value))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(b"SERIES_RENDER_MEMORY_LIMIT: cannot use '" + value.encode() +
                              b"': " + reason + b" a whole number of bytes from 0 to "
                              b"9223372036854775807\n", result.stderr)
                self.assertEqual(os.listdir(self.folder), ["small.png"])

    def render_on_terminal(self, quiet_period, *args):
        """Runs series-render with its standard error a terminal in raw mode (no newline
        translation), so that the bytes read are the bytes written, and the progress bar's quiet
        period set; returns the exit status, standard output and what reached the terminal."""
        import pty
        import tty
        master, slave = pty.openpty()
        tty.setraw(slave)
        process = subprocess.Popen([RENDER, *args], stdout=subprocess.PIPE, stderr=slave,
                                   env=dict(os.environ,
                                            SERIES_RENDER_PROGRESS_AFTER=quiet_period))
        os.close(slave)
        written = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the terminal's last writer has gone
                break
            if not chunk:
                break
            written += chunk
        os.close(master)
        stdout, _ = process.communicate(timeout=120)
        return process.returncode, stdout.decode(), written.decode()

    PICTURE_ON_TERMINAL = ("--size", "400", "--terms", "1000", "--threads", "2")

    def test_progress_bar_on_a_terminal_is_cleared_before_every_line(self):
        # With no quiet period every stage draws its bar at its first step, however fast the
        # machine.
        out = os.path.join(self.folder, "plot.png")
        status, stdout, text = self.render_on_terminal("0", *self.PICTURE_ON_TERMINAL,
                                                       "--output", out)
        self.assertEqual(status, 0, text)
        self.assertRegex(stdout, r"^Radius : ")
        bars = re.findall(r"\r(\w+(?: \d+)?) +\[[#.]{24}\] +(\d+)%  \d+\.\d s([^\r\n\x1b]*)\x1b\[K",
                          text)
        self.assertIn("grid", [stage for stage, _, _ in bars], text[:400])
        # Within a stage the bar only grows; a stage's loops of one name are numbered. Once a
        # step is done the rate and the time left follow.
        shares = {}
        for stage, share, rest in bars:
            self.assertGreaterEqual(int(share), shares.get(stage, 0), (stage, bars))
            shares[stage] = int(share)
            if int(share) > 0:
                self.assertRegex(rest, r"^  \d+\.\d (k |M |G )?cells/s  \d+ s left$")
        # Every bar is erased ("\r" and erase to the end of the line) before the next line.
        lines = re.sub(r"\r\w+(?: \d+)? +\[[#.]{24}\][^\r\n\x1b]*\x1b\[K", "", text)
        lines = lines.replace("\r\x1b[K", "")
        self.assertEqual([line.split(":")[0] for line in lines.splitlines()],
                         ["Calc polynom", "Calc grid", "Calc gradient"], repr(text[-300:]))
        self.assertTrue(text.endswith("\r\x1b[K") or text.endswith("\n"), repr(text[-80:]))
        with open(out, "rb") as f:
            self.assertEqual(png.read_rgb(f.read())[:2], (400, 400))

    def test_no_progress_bar_within_the_quiet_period(self):
        # The same picture, within a quiet period longer than it can take: the terminal gets the
        # timing lines alone.
        out = os.path.join(self.folder, "plot.png")
        status, _, text = self.render_on_terminal("86400", *self.PICTURE_ON_TERMINAL,
                                                  "--output", out)
        self.assertEqual(status, 0, text)
        self.assertRegex(text, r"^Calc polynom: \d+\.\d+\nCalc grid: \d+\.\d+\n"
                               r"Calc gradient: \d+\.\d+\n$")
        # A value that is no number of seconds in range is refused before any work.
        os.remove(out)
        for value in ("", "soon", "-1", "nan", "inf", "86401", "1,5"):
            with self.subTest(value=value):
                result = run("--output", out,
                             env=dict(os.environ, SERIES_RENDER_PROGRESS_AFTER=value))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"series-render: SERIES_RENDER_PROGRESS_AFTER: cannot use "
                                 f"'{value}': expected a number of seconds from 0 to 86400\n")
                self.assertEqual(os.listdir(self.folder), [])


class AddressLimitTest(unittest.TestCase):
    """An allocation the system refuses ends the run with a message, not a crash. The limit on
    address space is set with setrlimit, which the sanitizers' own reservations would exceed."""

    def test_refused_allocation_is_a_clean_failure(self):
        import resource
        folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, folder, True)
        out = os.path.join(folder, "plot.png")

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

        result = run("--size", "8192", "--output", out, preexec_fn=limit)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.decode(),
                         "series-render: cannot claim the 3.9 GiB of memory a 8192x8192 picture "
                         "needs\n")
        self.assertEqual(os.listdir(folder), [])

    def test_a_journal_too_large_for_the_memory_left_is_a_clean_failure(self):
        # Within the size bound, 30 million inputs in one frame take some 500 MiB once read,
        # more than the address space leaves.
        import resource
        folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, folder, True)
        out = os.path.join(folder, "plot.png")
        path = os.path.join(folder, "session")
        settings = run("--print-settings").stdout.decode()
        with open(path, "w") as f:
            f.write(f"series-explorer journal 1\n{settings}keys=\nexplore=0\nframes\n0")
            f.write(" a" * 30_000_000 + "\n")
        self.assertLess(os.path.getsize(path), 64 << 20)

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (512 << 20, 512 << 20))

        result = run("--journal", path, "--output", out, preexec_fn=limit)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stderr.decode(),
                         f"series-render: cannot use --journal '{path}': not enough memory\n")
        self.assertEqual(sorted(os.listdir(folder)), ["session"])


ROOT = os.geteuid() == 0
STRACE = shutil.which("strace")
# Runs the renderer with its stdout closed (not redirected anywhere).
CLOSED_STDOUT = ["sh", "-c", 'exec "$0" "$@" >&-']


def listing(folder):
    return sorted(os.listdir(folder))


def empty(folder):
    shutil.rmtree(folder)
    os.mkdir(folder)


def kind(path):
    """The type of what stands at `path` itself, and its device numbers for a device."""
    st = os.lstat(path)
    return stat.S_IFMT(st.st_mode), st.st_rdev


def assert_png(test, data):
    test.assertEqual(png.read_rgb(data)[:2], (400, 400))


def read_fifo_in_background(path):
    """Starts reading `path` to its end; the returned call gives what was read. A reader that no
    writer ever reached is let go, so that the test fails instead of hanging."""
    got = {}

    def reader():
        with open(path, "rb") as f:
            got["data"] = f.read()

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()

    def finish():
        if thread.is_alive():
            try:
                os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass
        thread.join(10)
        return got.get("data", b"")

    return finish


def wait_until_asleep(process):
    """Waits until the program sleeps in a call (a write to a full pipe, a read of an empty one)."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        with open(f"/proc/{process.pid}/stat") as f:
            if f.read().rsplit(")", 1)[1].split()[0] == "S":
                return
        time.sleep(0.01)
    raise AssertionError("the renderer never waited")


def wait_until_sleeping(process, marker=b"Calc gradient"):
    """Reads the timing lines up to `marker`, then waits until the program sleeps in a call."""
    while marker not in process.stderr.readline():
        if process.poll() is not None:
            raise AssertionError("the renderer ended before it began to write")
    wait_until_asleep(process)


class OutputTargetTest(unittest.TestCase):
    """--output writes what the path names: a regular file or a new name is replaced whole, a
    character device or FIFO is written in place, links are followed, anything else is refused."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-render-")
        self.other = tempfile.mkdtemp(prefix="series-render-other-")
        for folder in (self.folder, self.other):
            self.addCleanup(shutil.rmtree, folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def empty_folders(self):
        empty(self.folder)
        empty(self.other)

    def test_links_are_followed_and_stay_links(self):
        here = self.path("plot.png")
        there = os.path.join(self.other, "plot.png")
        cases = [
            # what the link is, the links from "link" on as (name, content), the final target,
            # whether a file stands there beforehand
            ("to a file beside it", [("link", "plot.png")], here, True),
            ("to a file in another folder", [("link", there)], there, True),
            ("relative, into another folder",
             [("link", os.path.relpath(there, self.folder))], there, True),
            ("through a second link", [("link", "second"), ("second", there)], there, True),
            ("dangling, into another folder", [("link", there)], there, False),
            ("dangling, through a second link", [("link", "second"), ("second", "plot.png")],
             here, False),
        ]
        for label, links, target, exists in cases:
            with self.subTest(label):
                self.empty_folders()
                if exists:
                    with open(target, "w") as f:
                        f.write("old")
                    os.chmod(target, 0o604)
                for name, content in links:
                    os.symlink(content, self.path(name))
                result = run("--output", self.path("link"), preexec_fn=lambda: os.umask(0o022))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertRegex(result.stdout.decode(), r"^Radius : ")
                with open(target, "rb") as f:
                    assert_png(self, f.read())
                self.assertEqual(stat.S_IMODE(os.lstat(target).st_mode),
                                 0o604 if exists else 0o644)
                for name, content in links:
                    self.assertEqual(os.readlink(self.path(name)), content)
                # The temporary file was made beside the target and is gone.
                names = [name for name, _ in links]
                self.assertEqual(listing(self.folder),
                                 sorted(names + (["plot.png"] if target == here else [])))
                self.assertEqual(listing(self.other), ["plot.png"] if target == there else [])

    def test_fifo_is_written_in_place(self):
        fifo = self.path("plot.fifo")
        os.mkfifo(fifo)
        os.symlink("plot.fifo", self.path("link"))
        for name in ("plot.fifo", "link"):
            with self.subTest(name):
                finish = read_fifo_in_background(fifo)
                result = run("--output", self.path(name), timeout=60)
                data = finish()
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertRegex(result.stdout.decode(), r"^Radius : ")
                assert_png(self, data)
                self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
                self.assertEqual(os.readlink(self.path("link")), "plot.fifo")
                self.assertEqual(listing(self.folder), ["link", "plot.fifo"])

    def test_other_names_of_standard_output_get_no_radius_line(self):
        # Each name leads to the file standard output is open on: the picture goes there whole,
        # and the radius line, which would follow it into the same stream, is not written.
        for name in ("/dev/stdout", "/proc/self/fd/1"):
            with self.subTest(name, stdout="a pipe"):
                result = run("--output", name)
                self.assertEqual(result.returncode, 0, result.stderr)
                assert_png(self, result.stdout)
                self.assertEqual(png.chunks(result.stdout)[-1], (b"IEND", b""))
        shown = self.path("shown.png")
        names = ["/dev/stdout", "/proc/self/fd/1", self.path("symbolic"), self.path("hard")]
        for name in names:
            with self.subTest(name, stdout="a file"):
                self.empty_folders()
                with open(shown, "wb"):
                    pass
                os.symlink(shown, self.path("symbolic"))
                os.link(shown, self.path("hard"))
                with open(shown, "ab") as stdout:
                    result = subprocess.run([RENDER, "--output", name], stdout=stdout,
                                            stderr=subprocess.PIPE)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    # The file that standard output was open on got nothing: no radius line.
                    self.assertEqual(os.fstat(stdout.fileno()).st_size, 0)
                written = shown if name != self.path("hard") else self.path("hard")
                with open(written, "rb") as f:
                    data = f.read()
                assert_png(self, data)
                self.assertEqual(png.chunks(data)[-1], (b"IEND", b""))
                self.assertEqual(
                    sorted(n for n in listing(self.folder) if n.startswith(".series-render-")), [])

    @unittest.skipUnless(ROOT, "giving files to other users needs root")
    def test_a_replaced_file_keeps_its_owner_and_group(self):
        target = self.path("plot.png")
        os.chmod(self.folder, 0o777)
        cases = [
            # who writes, the owner and group the new file has, its mode
            ("root", [], (1234, 1234), 0o640),
            # Another user: the new file is theirs, with the old group when they belong to it.
            ("a member of the file's group", NOBODY[:3] + ["--groups=1234"], (65534, 1234),
             0o664),
            ("a user of no group of the file's", NOBODY, (65534, 65534), 0o664),
        ]
        for label, prefix, (owner, group), mode in cases:
            with self.subTest(label):
                for name in listing(self.folder):
                    os.unlink(self.path(name))
                with open(target, "w") as f:
                    f.write("old")
                os.chown(target, 1234, 1234)
                os.chmod(target, mode)
                os.link(target, self.path("other-link"))
                result = run("--output", target, prefix=prefix)
                self.assertEqual(result.returncode, 0, result.stderr)
                st = os.stat(target)
                self.assertEqual((st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)),
                                 (owner, group, mode))
                with open(target, "rb") as f:
                    assert_png(self, f.read())
                # Another hard link keeps the old contents, as with any atomic replacement.
                with open(self.path("other-link")) as f:
                    self.assertEqual(f.read(), "old")
                self.assertEqual(listing(self.folder), ["other-link", "plot.png"])

    @unittest.skipUnless(ROOT, "making device nodes needs root")
    def test_character_devices_are_written_in_place(self):
        # The numbers of the system's null and full devices, on nodes of our own.
        os.mknod(self.path("null"), 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        os.mknod(self.path("full"), 0o666 | stat.S_IFCHR, os.makedev(1, 7))
        os.symlink("null", self.path("to-null"))
        os.symlink("full", self.path("to-full"))
        before = {name: kind(self.path(name)) for name in listing(self.folder)}
        cases = [
            ("null", 0, ""),
            ("to-null", 0, ""),
            ("full", 1, "No space left on device"),
            ("to-full", 1, "No space left on device"),
        ]
        for name, status, reason in cases:
            with self.subTest(name):
                result = run("--output", self.path(name))
                self.assertEqual(result.returncode, status, result.stderr)
                if status == 0:
                    self.assertRegex(result.stdout.decode(), r"^Radius : ")
                else:
                    self.assertIn(f"series-render: cannot write '{self.path(name)}': {reason}",
                                  result.stderr.decode())
                    self.assertEqual(result.stdout, b"")
                self.assertEqual({n: kind(self.path(n)) for n in listing(self.folder)}, before)

    def test_folders_sockets_block_devices_and_loops_are_refused(self):
        def folder(path):
            os.mkdir(path)

        def socket_file(path):
            s = socket.socket(socket.AF_UNIX)
            self.addCleanup(s.close)
            s.bind(path)

        def block_device(path):
            # The numbers of a loop device; it is refused before it is ever opened.
            os.mknod(path, 0o600 | stat.S_IFBLK, os.makedev(7, 0))

        def link_loop(path):
            os.symlink("loop-b", self.path("loop-a"))
            os.symlink("loop-a", self.path("loop-b"))
            os.symlink("loop-a", path)

        def under_a_file(path):
            with open(path, "w") as f:
                f.write("old")

        cases = [
            # what, how it is made, the name to write, the reason, needs root
            ("a folder", folder, "target", "Is a directory", False),
            ("a socket", socket_file, "target", "Is a socket", False),
            ("a block device", block_device, "target", "Is a block device", True),
            ("a loop of links", link_loop, "target", "Too many levels of symbolic links", False),
            ("a name under a file", under_a_file, "target/plot.png", "Not a directory", False),
        ]
        for label, make, name, reason, needs_root in cases:
            for through_link in (False, True):
                with self.subTest(label, through_link=through_link):
                    if needs_root and not ROOT:
                        self.skipTest("making device nodes needs root")
                    self.empty_folders()
                    make(self.path("target"))
                    written = self.path(name)
                    if through_link:
                        os.symlink(written, self.path("link"))
                        written = self.path("link")
                    before = {n: kind(self.path(n)) for n in listing(self.folder)}
                    result = run("--output", written)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(f"series-render: cannot write '{written}': {reason}\n",
                                  result.stderr.decode())
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual({n: kind(self.path(n)) for n in listing(self.folder)},
                                     before)
                    self.assertEqual(listing(self.other), [])


@unittest.skipUnless(STRACE, "needs strace")
class InterruptedWriteTest(unittest.TestCase):
    """The order of the calls around the rename, and what an ending signal leaves: strace stops
    the renderer at the sync of its temporary file, so the signal always comes while it exists."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.out = os.path.join(self.folder, "plot.png")
        if subprocess.run([STRACE, "-o", "/dev/null", "true"]).returncode != 0:
            self.skipTest("strace cannot trace here")

    def traced(self, *options, log="/dev/null", **kwargs):
        # The sanitizers' leak check cannot run under a tracer; the untraced runs keep it.
        options_now = os.environ.get("ASAN_OPTIONS", "")
        env = dict(os.environ, ASAN_OPTIONS=f"{options_now}:detect_leaks=0".lstrip(":"))
        return run("--output", self.out, prefix=[STRACE, "-o", log, *options], env=env, **kwargs)

    def test_data_then_name_then_folder_are_synced(self):
        log = os.path.join(tempfile.mkdtemp(prefix="series-strace-"), "calls")
        self.addCleanup(shutil.rmtree, os.path.dirname(log), True)
        result = self.traced("-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2",
                             log=log)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(log) as f:
            calls = [line for line in f if self.folder in line or "sync(" in line]

        def first(text):
            found = [i for i, line in enumerate(calls) if text in line]
            self.assertTrue(found, f"no call with {text}:\n{''.join(calls)}")
            return found[0]

        def result_of(i):
            return calls[i].rsplit("=", 1)[1].strip()

        temporary = first(".series-render-")
        folder = first("O_DIRECTORY")
        renamed = first("rename")
        self.assertLess(temporary, renamed)
        self.assertIn(f"fsync({result_of(temporary)})", "".join(calls[temporary:renamed]))
        self.assertIn(f"fsync({result_of(folder)})", "".join(calls[renamed:]))

    def test_ending_signals_remove_the_temporary_file(self):
        for name in ("SIGINT", "SIGTERM", "SIGHUP"):
            number = getattr(signal, name)
            for replacing in (False, True):
                with self.subTest(name, replacing=replacing):
                    empty(self.folder)
                    if replacing:
                        with open(self.out, "w") as f:
                            f.write("old")
                        os.chmod(self.out, 0o604)
                    result = self.traced("-e", "trace=fsync",
                                         "-e", f"inject=fsync:signal={name[3:]}:when=1")
                    self.assertEqual(result.returncode, -number, result.stderr)
                    if replacing:
                        self.assertEqual(listing(self.folder), ["plot.png"])
                        with open(self.out) as f:
                            self.assertEqual(f.read(), "old")
                        self.assertEqual(stat.S_IMODE(os.stat(self.out).st_mode), 0o604)
                    else:
                        self.assertEqual(listing(self.folder), [])

    def test_an_ignored_hangup_stays_ignored(self):
        result = self.traced("-e", "trace=fsync", "-e", "inject=fsync:signal=HUP:when=1",
                             preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.out, "rb") as f:
            assert_png(self, f.read())
        self.assertEqual(listing(self.folder), ["plot.png"])


class FifoWaitTest(unittest.TestCase):
    """A FIFO with no reader is waited on, as a shell's redirection does; a signal ends the wait."""

    def test_a_signal_ends_the_wait_for_a_reader(self):
        folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, folder, True)
        fifo = os.path.join(folder, "plot.fifo")
        os.mkfifo(fifo)
        process = subprocess.Popen([RENDER, "--output", fifo], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(process.kill)
        try:
            wait_until_sleeping(process)
            process.send_signal(signal.SIGTERM)
            self.assertEqual(process.wait(30), -signal.SIGTERM)
        finally:
            process.stdout.close()
            process.stderr.close()
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertEqual(listing(folder), ["plot.fifo"])


class FromInputTest(unittest.TestCase):
    """What --from reads: nothing but a PNG is read further than its first eight bytes, a block
    device not at all, and a non-blocking standard input is waited on."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_a_stream_that_is_no_png_is_refused_at_its_signature(self):
        # Before the signature was checked first these read a whole GiB.
        with open("/dev/zero", "rb") as zeros:
            result = run("--from", "-", "--print-settings", stdin=zeros, timeout=30)
        self.assertEqual((result.returncode, result.stderr),
                         (2, b"series-render: cannot use --from '-': not a PNG\n"))
        result = run("--from", "/dev/zero", "--print-settings", timeout=30)
        self.assertEqual((result.returncode, result.stderr),
                         (2, b"series-render: cannot use --from '/dev/zero': not a PNG\n"))
        yes = subprocess.Popen(["yes"], stdout=subprocess.PIPE)
        self.addCleanup(yes.kill)
        result = run("--from", "-", "--print-settings", stdin=yes.stdout, timeout=30)
        yes.stdout.close()
        self.assertEqual((result.returncode, result.stderr),
                         (2, b"series-render: cannot use --from '-': not a PNG\n"))
        # The renderer stopped reading: yes meets a pipe without a reader.
        self.assertEqual(yes.wait(30), -signal.SIGPIPE)

    @unittest.skipUnless(ROOT, "making device nodes needs root")
    def test_a_block_device_is_refused_before_it_is_read(self):
        device = os.path.join(self.folder, "disk")
        try:
            # The numbers of a loop device, on a node of our own.
            os.mknod(device, 0o600 | stat.S_IFBLK, os.makedev(7, 0))
        except PermissionError:
            self.skipTest("device nodes cannot be made here")
        os.symlink("disk", os.path.join(self.folder, "link"))
        for name in ("disk", "link"):
            with self.subTest(name):
                path = os.path.join(self.folder, name)
                result = run("--from", path, "--print-settings", timeout=30)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"series-render: cannot use --from '{path}': Is a block device\n")
        with open(device, "rb") as disk:
            result = run("--from", "-", "--print-settings", stdin=disk, timeout=30)
        self.assertEqual(result.stderr, b"series-render: cannot use --from '-': Is a block device\n")

    def test_a_non_blocking_standard_input_is_waited_on(self):
        picture = run("--terms", "20", "--output", "-").stdout
        read_end, write_end = os.pipe()
        os.set_blocking(read_end, False)
        process = subprocess.Popen([RENDER, "--from", "-", "--print-settings"], stdin=read_end,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(process.kill)
        os.close(read_end)
        with os.fdopen(write_end, "wb", buffering=0) as writer:
            # Nothing is there when the renderer first reads, and the rest comes in pieces.
            wait_until_asleep(process)
            for k in range(0, len(picture), 4096):
                writer.write(picture[k:k + 4096])
                time.sleep(0.001)
        stdout, stderr = process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0, stderr)
        self.assertIn(b"\nterms=20\n", stdout)


class StandardOutputTest(unittest.TestCase):
    """What cannot be written to standard output is a failure, and a full pipe is waited out."""

    def test_unwritable_standard_output_ends_with_status_1(self):
        folder = tempfile.mkdtemp(prefix="series-render-")
        self.addCleanup(shutil.rmtree, folder, True)
        out = os.path.join(folder, "plot.png")
        device = full_device(self)
        sinks = [("closed", "Bad file descriptor")]
        if device is not None:
            sinks.insert(0, ("full", "No space left on device"))
        commands = [["--help"], ["--version"], ["--output", out], ["--output", "-"]]
        for sink, reason in sinks:
            for args in commands:
                with self.subTest(sink=sink, args=args):
                    empty(folder)
                    if sink == "full":
                        with open(device, "wb") as full:
                            result = subprocess.run([RENDER, *args], stdout=full,
                                                    stderr=subprocess.PIPE)
                    else:
                        result = subprocess.run([*CLOSED_STDOUT, RENDER, *args],
                                                stderr=subprocess.PIPE)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(f"series-render: cannot write standard output: {reason}\n",
                                  result.stderr.decode())
                    if out in args:
                        # The picture itself was written; only the radius line was lost.
                        with open(out, "rb") as f:
                            assert_png(self, f.read())
                    self.assertEqual(listing(folder), ["plot.png"] if out in args else [])

    def test_non_blocking_standard_output_waits_for_a_slow_reader(self):
        read_end, write_end = os.pipe()
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)  # far less than the picture
        os.set_blocking(write_end, False)
        process = subprocess.Popen([RENDER, "--output", "-"], stdout=write_end,
                                   stderr=subprocess.PIPE)
        os.close(write_end)
        self.addCleanup(process.kill)
        data = b""
        with os.fdopen(read_end, "rb", buffering=0) as reader:
            # Not a byte is read until the renderer waits on the full pipe.
            wait_until_sleeping(process)
            while chunk := reader.read(512):
                data += chunk
                time.sleep(0.001)
        process.stderr.close()
        self.assertEqual(process.wait(30), 0)
        assert_png(self, data)


if __name__ == "__main__":
    unittest.main()
