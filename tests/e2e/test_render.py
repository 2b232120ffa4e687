"""series-render from the outside: its arguments, its files and its failures."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402

RENDER = os.environ["SERIES_RENDER"]
NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def run(*args, prefix=(), **kwargs):
    return subprocess.run([*prefix, RENDER, *args], capture_output=True, **kwargs)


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

    def test_png_on_standard_output_has_no_radius_line(self):
        result = run("--output", "-")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(png.read_rgb(result.stdout)[:2], (400, 400))

    def test_new_file_gets_the_usual_mode_and_replaces_an_old_one(self):
        with open(self.out, "w") as f:
            f.write("old")
        os.chmod(self.out, 0o600)
        result = run("--output", self.out, preexec_fn=lambda: os.umask(0o027))
        self.assertEqual(result.returncode, 0)
        self.assertEqual(stat.S_IMODE(os.stat(self.out).st_mode), 0o640)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(4), b"\x89PNG")

    def test_bad_arguments(self):
        cases = [
            (["--terms", "0"], "--terms", "'0'"),
            (["--terms", "30000"], "--terms", "'30000'"),
            (["--terms", "12x"], "--terms", "'12x'"),
            (["--terms", ""], "--terms", "''"),
            (["--terms", "99999999999999999999"], "--terms", "'99999999999999999999'"),
            (["--levels", "1"], "--levels", "'1'"),
            (["--levels", "ten"], "--levels", "'ten'"),
            (["--x", "1"], "--x", "'1'"),
            (["--x", "1,2,3"], "--x", "'1,2,3'"),
            (["--x", "nan,0"], "--x", "'nan,0'"),
            (["--x", "0,inf"], "--x", "'0,inf'"),
            (["--x", "1e999,0"], "--x", "'1e999,0'"),
            (["--x", " 1,0"], "--x", "' 1,0'"),
            (["--half-size", "0"], "--half-size", "'0'"),
            (["--half-size", "-2"], "--half-size", "'-2'"),
            (["--half-size", "1e306"], "--half-size", "'1e306'"),
            (["--half-size", "1e-310"], "--half-size", "'1e-310'"),
            (["--half-size", "nan"], "--half-size", "'nan'"),
            (["--bogus"], "--bogus", "unknown option"),
            (["--terms"], "--terms", "needs a value"),
            (["stray"], "stray", "unexpected argument"),
            (["-x"], "'-x'", "unknown option"),
            (["-ab"], "'-a' in '-ab'", "unknown option"),
            (["--terms", "5", "-hb"], "'-b' in '-hb'", "unknown option"),
            (["-o"], "'-o'", "needs a value"),
            (["-ho"], "'-o' in '-ho'", "needs a value"),
            (["-o", ""], "option -o:", "cannot use ''"),
            (["--help=1"], "'--help'", "takes no value"),
            (["--no-bands=1"], "'--no-bands'", "takes no value"),
            (["--no"], "--no-bands, --no-border or --no-reflect", "ambiguous"),
            (["--h"], "--half-size or --help", "ambiguous"),
            (["--te", "0"], "option --te:", "'0'"),
            # --x is the file name here, as getopt takes it; the word at fault is the next one.
            (["--output", "--x", "-1,0"], "'-1' in '-1,0'", "unknown option"),
        ]
        for args, option, detail in cases:
            with self.subTest(args=args):
                result = run("--output", self.out, *args)
                message = result.stderr.decode()
                self.assertEqual(result.returncode, 2, message)
                self.assertIn(option, message)
                self.assertIn(detail, message)
                self.assertIn("--help", message)
                self.assertEqual(result.stdout, b"")
                self.assertFolderEmpty()

    def test_output_is_required(self):
        result = run("--terms", "5")
        self.assertEqual(result.returncode, 2)
        self.assertIn("--output", result.stderr.decode())

    def test_help_and_version(self):
        self.assertIn(b"--half-size", run("--help").stdout)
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

    def test_missing_folder(self):
        result = run("--output", os.path.join(self.folder, "no", "plot.png"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("No such file or directory", result.stderr.decode())
        self.assertFolderEmpty()

    def test_read_only_folder_leaves_nothing(self):
        os.chmod(self.folder, 0o755)  # others may enter but not write
        result = run("--output", self.out, prefix=NOBODY)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Permission denied", result.stderr.decode())
        self.assertFolderEmpty()

    def test_full_standard_output(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([RENDER, "--output", "-"], stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(result.returncode, 1)
        self.assertIn("No space left on device", result.stderr.decode())

    def test_target_that_is_a_folder_leaves_nothing_behind(self):
        os.mkdir(self.out)
        result = run("--output", self.out)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(os.listdir(self.folder), ["plot.png"])


if __name__ == "__main__":
    unittest.main()
