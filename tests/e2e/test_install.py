"""An installed copy: the launcher starts the program from any folder, the desktop entry runs it,
series-render comes along, and the install manifest lists every file, so that removing what it
lists uninstalls."""

import fcntl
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

# A prefix with a space and the characters that the desktop entry's quoting must escape.
PREFIX_NAME = 'series install $HOME "q" `x` 100%'


def unquote_exec(value):
    """The arguments of an Exec value, read by the desktop-entry format's rules: the string
    escapes first, then quoted arguments (in which a backslash makes the next of " ` $ \\ literal),
    then %% for a literal percent sign."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    text, k = "", 0
    while k < len(value):
        if value[k] == "\\" and k + 1 < len(value) and value[k + 1] in escapes:
            text += escapes[value[k + 1]]
            k += 2
        else:
            text += value[k]
            k += 1
    args, current, quoted, k = [], None, False, 0
    while k < len(text):
        c = text[k]
        if quoted:
            if c == "\\" and k + 1 < len(text) and text[k + 1] in '"`$\\':
                current += text[k + 1]
                k += 1
            elif c == '"':
                quoted = False
            else:
                current += c
        elif c == '"':
            quoted, current = True, current or ""
        elif c == " ":
            if current is not None:
                args.append(current)
            current = None
        else:
            current = (current or "") + c
        k += 1
    if current is not None:
        args.append(current)
    return [a.replace("%%", "%") for a in args]


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.parent = tempfile.mkdtemp(prefix="series-install-")
        self.addCleanup(shutil.rmtree, self.parent, True)
        self.prefix = os.path.join(self.parent, PREFIX_NAME)
        # Every install rewrites the build folder's one manifest: one install at a time.
        with open(os.path.join(BUILD, "install-test.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix], check=True,
                           stdout=subprocess.DEVNULL)
            with open(os.path.join(BUILD, "install_manifest.txt")) as f:
                self.manifest = f.read().splitlines()

    def installed(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_launcher_runs_from_any_folder(self):
        elsewhere = tempfile.mkdtemp(prefix="series-cwd-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy")
        program = Program([self.installed("bin", "series-explorer")], elsewhere, env)
        try:
            program.wait_for_lines("Calc gradient", 1)
            time.sleep(0.2)
            # SDL turns SIGTERM into a quit event: a normal end.
            program.proc.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(), 0)
        finally:
            program.kill()
        font = self.installed("share", "series-explorer", "DejaVuSans.ttf")
        self.assertTrue(os.path.islink(font))
        self.assertTrue(os.path.isfile(font))

    def test_launcher_without_a_display_says_so(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
        result = subprocess.run([self.installed("bin", "series-explorer")], env=env,
                                capture_output=True, text=True, timeout=20)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "series-explorer: no display (DISPLAY is not set)\n")
        self.assertEqual(result.stdout, "")

    def test_desktop_entry_is_valid_and_runs_the_launcher(self):
        path = self.installed("share", "applications", "series-explorer.desktop")
        check = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        with open(path) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        launcher = self.installed("bin", "series-explorer")
        self.assertEqual(unquote_exec(entry["Exec"]), [launcher])
        self.assertTrue(os.access(launcher, os.X_OK))

    def test_series_render_is_installed(self):
        result = subprocess.run([self.installed("bin", "series-render"), "--version"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("series-render "))

    def test_removing_what_the_manifest_lists_uninstalls(self):
        files = sorted(os.path.join(folder, name)
                       for folder, folders, names in os.walk(self.prefix) for name in names)
        self.assertEqual(sorted(self.manifest), files)
        manifest = os.path.join(self.parent, "manifest.txt")
        with open(manifest, "w") as f:
            f.write("\n".join(self.manifest) + "\n")
        # The removal the README gives, word for word.
        subprocess.run(["sh", "-c", "xargs -d '\\n' rm -f -- < \"$0\"", manifest], check=True)
        left = [name for folder, folders, names in os.walk(self.prefix) for name in names]
        self.assertEqual(left, [])


class ExecQuotingTest(unittest.TestCase):
    def test_reads_the_format_examples(self):
        cases = [
            ('"/a b/c"', ["/a b/c"]),
            ('"/x/\\\\$HOME/\\\\"q\\\\"" --flag', ['/x/$HOME/"q"', "--flag"]),
            ('"/p/100%%"', ["/p/100%"]),
            ('/plain/path', ["/plain/path"]),
        ]
        for value, args in cases:
            with self.subTest(value=value):
                self.assertEqual(unquote_exec(value), args)


if __name__ == "__main__":
    unittest.main()
