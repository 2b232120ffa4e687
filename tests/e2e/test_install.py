"""An installed copy: the launcher starts the program from any folder, with options in the caller's,
and says when there is no display, the desktop entry runs explorer mode or the exact window and
shows the icon, series-render comes along, the manifests list every file and the folders the
install made, and the uninstall leaves the prefix as it found it."""

import contextlib
import fcntl
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402
from xsession import Program, XSession  # noqa: E402

BUILD = os.environ["SERIES_BUILD_DIR"]
RENDER = os.environ["SERIES_RENDER"]
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# A prefix with a space and the characters that the desktop entry's quoting must escape.
PREFIX_NAME = 'series install $HOME "q" `x` 100%'
# A user who owns neither the prefix nor anything in it.
NOBODY_ID = 65534
NOBODY = ["setpriv", f"--reuid={NOBODY_ID}", f"--regid={NOBODY_ID}", "--clear-groups"]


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


@contextlib.contextmanager
def build_lock():
    """Every install rewrites the build folder's one manifest, which the uninstall target reads:
    one install or uninstall at a time."""
    with open(os.path.join(BUILD, "install-test.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def install(prefix):
    """Installs the build into `prefix` (holding build_lock) and returns its manifest's lines."""
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(BUILD, "install_manifest.txt")) as f:
        return f.read().splitlines()


def desktop_groups(path):
    """The desktop entry's groups, each a dictionary of its keys."""
    groups, current = {}, None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = groups.setdefault(line[1:-1], {})
            elif "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                current[key] = value
    return groups


def tree(root):
    """Every folder, file and link under `root`, with the files' contents and the links'
    targets."""
    entries = []
    for folder, folders, names in os.walk(root):
        for name in folders + names:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                entries.append((path, "link", os.readlink(path)))
            elif os.path.isdir(path):
                entries.append((path, "folder", None))
            else:
                with open(path, "rb") as f:
                    entries.append((path, "file", f.read()))
    return sorted(entries)


def abstract_sockets():
    with open("/proc/net/unix") as f:
        return {line.split()[-1] for line in f if line.rstrip().endswith(tuple("0123456789"))}


def missing_display_number():
    """A display number with no X server: neither its socket file nor its abstract name."""
    taken = abstract_sockets()
    for number in range(4242, 5000):
        socket = f"/tmp/.X11-unix/X{number}"
        if not os.path.lexists(socket) and "@" + socket not in taken:
            return number
    raise RuntimeError("no free display number")


def env_without_display(display_value=None, **extra):
    """The environment without DISPLAY and SDL_VIDEODRIVER, then `display_value` as DISPLAY
    (unless None) and `extra`."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER")}
    if display_value is not None:
        env["DISPLAY"] = display_value
    env.update(extra)
    return env


class Installed(unittest.TestCase):
    """A fresh install into a prefix of its own."""

    def setUp(self):
        self.parent = tempfile.mkdtemp(prefix="series-install-")
        self.addCleanup(shutil.rmtree, self.parent, True)
        self.prefix = os.path.join(self.parent, PREFIX_NAME)
        with build_lock():
            self.manifest = install(self.prefix)

    def installed(self, *parts):
        return os.path.join(self.prefix, *parts)


class InstallTest(Installed):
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

    def sanitizer_options_for_nobody(self):
        """The sanitizers' options for a program run as nobody: their suppressions file, which
        lies in the checkout (in a folder nobody may not read), copied where nobody may."""
        options = os.environ.get("LSAN_OPTIONS", "")
        match = re.search(r"suppressions=([^:]+)", options)
        if not match:
            return {}
        folder = tempfile.mkdtemp(prefix="series-lsan-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, "lsan.supp")
        shutil.copy(match.group(1), copy)
        os.chmod(copy, 0o644)
        return {"LSAN_OPTIONS": options.replace(match.group(0), "suppressions=" + copy)}

    def test_launcher_with_options_runs_in_the_callers_folder(self):
        """Run by a user who does not own the prefix, from the user's folder: --from reads the
        user's picture, --journal and p write there, and the data folder is left as it was."""
        os.chmod(self.parent, 0o755)
        home = tempfile.mkdtemp(prefix="series-user-")
        self.addCleanup(shutil.rmtree, home, True)
        subprocess.run([RENDER, "--x", "-0.4,0.3", "--half-size", "0.8", "--output", "view.png"],
                       cwd=home, check=True, capture_output=True)
        os.chown(home, NOBODY_ID, NOBODY_ID)
        data = self.installed("share", "series-explorer")
        before = tree(data)
        x = XSession()
        self.addCleanup(x.close)
        out_path = os.path.join(self.parent, "stdout.txt")
        with open(out_path, "w") as out:
            program = x.start([*NOBODY, self.installed("bin", "series-explorer"), "--explore",
                               "--from", "view.png", "--journal", "session.journal"], home,
                              stdout=out, **self.sanitizer_options_for_nobody())
        window = x.find_window()
        program.wait_for_lines("Calc gradient", 1)
        x.key(window, "p")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(out_path) as f:
                said = f.read()
            if said.endswith("\n"):
                break
            time.sleep(0.05)
        x.key(window, "Escape")
        self.assertEqual(program.wait(), 0, program.stderr_lines())
        self.assertEqual(said, "saved view-0001.png: series-render --from view-0001.png --output "
                               "view-0001-again.png\n")
        self.assertEqual(sorted(os.listdir(home)),
                         ["session.journal", "view-0001.png", "view.png"])
        for name in ("session.journal", "view-0001.png"):
            self.assertEqual(os.stat(os.path.join(home, name)).st_uid, NOBODY_ID)
        # The saved view is the picture's view, with the marker, as the window showed it.
        with open(os.path.join(home, "view-0001.png"), "rb") as f:
            saved = png.read_rgb(f.read())[2]
        again = subprocess.run([RENDER, "--from", os.path.join(home, "view.png"), "--marker",
                                "--output", "-"], capture_output=True, check=True).stdout
        self.assertEqual(saved, png.read_rgb(again)[2])
        self.assertEqual(tree(data), before)

    def test_launcher_without_a_display_says_so_and_starts_nothing(self):
        number = missing_display_number()
        socket = f"/tmp/.X11-unix/X{number}"
        hint = "To run it under a virtual X server: xvfb-run -a series-explorer (Debian's xvfb package)\n"
        cases = [
            (None, "DISPLAY is not set"),
            ("", "DISPLAY is not set"),
            (f":{number}", f"DISPLAY is :{number}, but no X server listens on {socket}"),
            (f":{number}.0", f"DISPLAY is :{number}.0, but no X server listens on {socket}"),
            (f"unix:{number}", f"DISPLAY is unix:{number}, but no X server listens on {socket}"),
        ]
        for display_value, why in cases:
            with self.subTest(DISPLAY=display_value):
                result = subprocess.run([self.installed("bin", "series-explorer")],
                                        env=env_without_display(display_value),
                                        capture_output=True, text=True, timeout=20)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr, f"series-explorer: no display ({why})\n" + hint)
                self.assertEqual(result.stdout, "")

    def test_launcher_starts_with_a_chosen_driver_whatever_display_says(self):
        # SDL's dummy driver needs no server.
        for display_value in (f":{missing_display_number()}", "otherhost:0", None):
            with self.subTest(DISPLAY=display_value):
                env = env_without_display(display_value, SDL_VIDEODRIVER="dummy")
                self.assert_starts(env)

    def test_launcher_starts_on_a_server_with_only_an_abstract_socket(self):
        # Xlib on Linux connects to the abstract name first; a server that offers no socket file
        # (as in a container with a private /tmp) is still there.
        read_fd, write_fd = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "800x600x24",
             "-nolisten", "tcp", "-nolisten", "unix", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.addCleanup(server.wait)
        self.addCleanup(server.kill)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        self.assertTrue(number, "Xvfb did not start")
        # A socket file of that number may be left by a server killed before (the other tests
        # kill theirs); what matters is that nothing answers on it.
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            with self.assertRaises(OSError):
                probe.connect(f"/tmp/.X11-unix/X{number}")
        self.assert_starts(env_without_display(f":{number}"))

    def assert_starts(self, env):
        program = Program([self.installed("bin", "series-explorer")], self.parent, env)
        try:
            program.wait_for_lines("Calc gradient", 1, timeout=20)
            program.proc.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(), 0)
        finally:
            program.kill()

    def test_desktop_entry_is_valid_and_runs_the_launcher(self):
        path = self.installed("share", "applications", "series-explorer.desktop")
        check = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        groups = desktop_groups(path)
        self.assertEqual(list(groups), ["Desktop Entry", "Desktop Action exact"])
        entry, exact = groups["Desktop Entry"], groups["Desktop Action exact"]
        launcher = self.installed("bin", "series-explorer")
        self.assertEqual(unquote_exec(entry["Exec"]), [launcher, "--explore"])
        self.assertEqual(entry["Actions"], "exact;")
        self.assertEqual(exact["Name"], "Exact window")
        self.assertEqual(unquote_exec(exact["Exec"]), [launcher])
        self.assertTrue(os.access(launcher, os.X_OK))

    def test_series_render_is_installed(self):
        result = subprocess.run([self.installed("bin", "series-render"), "--version"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("series-render "))

    def test_the_manifests_list_every_file(self):
        files = sorted(os.path.join(folder, name)
                       for folder, folders, names in os.walk(self.prefix) for name in names)
        self.assertEqual(sorted(self.manifest), files)
        installed = self.installed("share", "series-explorer", "install_manifest.txt")
        with open(installed) as f:
            lines = f.read().splitlines()
        self.assertEqual([line for line in lines if not line.endswith("/")], self.manifest)
        # The folders the install made, the deepest first: into a new prefix, every one of them.
        made = sorted((folder for folder, folders, names in os.walk(self.prefix)), reverse=True)
        self.assertEqual([line for line in lines if line.endswith("/")],
                         [folder + "/" for folder in made])

    def test_icon_is_the_start_view_and_the_desktop_entry_names_it(self):
        icon = self.installed("share", "icons", "hicolor", "256x256", "apps",
                              "series-explorer.png")
        with open(icon, "rb") as f:
            data = f.read()
        width, height, rgb = png.read_rgb(data)
        self.assertEqual((width, height), (256, 256))
        start = subprocess.run([RENDER, "--size", "256", "--output", "-"], capture_output=True,
                               check=True).stdout
        self.assertEqual(rgb, png.read_rgb(start)[2])
        # The explorer's window finds the same one in its data folder.
        with open(self.installed("share", "series-explorer", "series-explorer.png"), "rb") as f:
            self.assertEqual(f.read(), data)
        entry = desktop_groups(self.installed("share", "applications",
                                              "series-explorer.desktop"))["Desktop Entry"]
        self.assertEqual(entry["Icon"], "series-explorer")

    def test_uninstall_leaves_what_was_there_before(self):
        def prepare_fresh(prefix):
            pass

        def prepare_filled(prefix):
            # Other programs' files in the folders the install shares, and folders of its own
            # names that were there before, one of them empty.
            for folder in ("bin", "share/applications", "share/icons/hicolor/256x256/apps",
                           "libexec/series-explorer", "empty"):
                os.makedirs(os.path.join(prefix, folder))
            for name in ("bin/other-tool", "share/applications/other.desktop",
                         "share/icons/hicolor/256x256/apps/other.png"):
                with open(os.path.join(prefix, name), "w") as f:
                    f.write(name)
            os.symlink("other-tool", os.path.join(prefix, "bin", "other-link"))

        uninstalls = {
            "script": lambda prefix: subprocess.run(
                [os.path.join(SOURCE, "script", "uninstall"), prefix], capture_output=True,
                text=True),
            "target": lambda prefix: subprocess.run(
                ["cmake", "--build", BUILD, "--target", "uninstall"], capture_output=True,
                text=True),
        }
        for prepare in (prepare_fresh, prepare_filled):
            for times in (1, 2):
                for how, uninstall in uninstalls.items():
                    with self.subTest(prefix=prepare.__name__, installs=times, uninstall=how):
                        parent = tempfile.mkdtemp(prefix="series-uninstall-")
                        self.addCleanup(shutil.rmtree, parent, True)
                        prefix = os.path.join(parent, PREFIX_NAME)
                        if prepare is prepare_filled:
                            prepare(prefix)
                        before = tree(parent)
                        with build_lock():
                            for _ in range(times):
                                install(prefix)
                            self.assertNotEqual(tree(parent), before)
                            result = uninstall(prefix)
                        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                        self.assertEqual(tree(parent), before)

    def test_uninstall_of_nothing_says_so(self):
        result = subprocess.run([os.path.join(SOURCE, "script", "uninstall"), self.parent],
                                capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("nothing to uninstall", result.stderr)
        self.assertTrue(os.path.isdir(self.prefix))


class ManualTest(Installed):
    """The manual pages and the bash completion, made from each program's --help when it is
    built (in the plain build only, which is the one installed)."""

    PROGRAMS = [("series-render", "man1", "series-render.1"),
                ("series-explorer", "man6", "series-explorer.6")]

    def help_options(self, program):
        text = subprocess.run([self.installed("bin", program), "--help"], capture_output=True,
                              text=True, env=dict(os.environ, SDL_VIDEODRIVER="dummy")).stdout
        return re.findall(r"^  (--[a-z-]+)", text, re.M)

    def test_pages_render_without_a_warning_and_list_every_option(self):
        for program, folder, name in self.PROGRAMS:
            with self.subTest(program=program):
                page = self.installed("share", "man", folder, name)
                # groff ends with status 0 on an undefined macro: its warnings are the check.
                groff = subprocess.run(["groff", "-man", "-ww", "-z", page], capture_output=True,
                                       text=True)
                self.assertEqual((groff.returncode, groff.stderr), (0, ""))
                shown = subprocess.run(["man", "-l", page], capture_output=True, text=True,
                                       env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
                self.assertEqual((shown.returncode, shown.stderr), (0, ""))
                text = re.sub(r"\s+", " ", shown.stdout.replace("\u2010\n", "").replace("-\n", "-"))
                self.assertIn("SYNOPSIS", text)
                options = self.help_options(program)
                self.assertGreater(len(options), 10)
                for option in options:
                    self.assertIn(option, text)
        render = subprocess.run(["man", "-l", self.installed("share", "man", "man1",
                                                              "series-render.1")],
                                capture_output=True, text=True,
                                env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")).stdout
        # The README's sections follow the options, and the forms of a complex number are there.
        for words in ("PICTURES WITHOUT A WINDOW", "RE+-IMi", "--print-command",
                      "FILMS IN SHARES, AND VIDEOS", "SEE ALSO"):
            self.assertIn(words, render)
        # Nothing that only the README can say: its pictures, and pointers into it.
        for words in ("(below)", "(above)", "fourth picture", "docs/"):
            self.assertNotIn(words, render)
        render = subprocess.run(["man", "-l", self.installed("share", "man", "man6",
                                                              "series-explorer.6")],
                                capture_output=True, text=True,
                                env=dict(os.environ, MANWIDTH="200", LC_ALL="C.UTF-8")).stdout
        for words in ("EXPLORER MODE", "A SESSION YOU CAN REPLAY", "--journal"):
            self.assertIn(words, render)
        for words in ("(below)", "(above)", "docs/"):
            self.assertNotIn(words, render)

    def complete(self, program, *words):
        """What the installed completion offers for the last of `words`, in a bash without the
        bash-completion package's functions."""
        script = self.installed("share", "bash-completion", "completions", program)
        function = "_" + program.replace("-", "_")
        code = ('source "$0"; COMP_WORDS=("${@:1}"); COMP_CWORD=$(($# - 1)); '
                f'{function}; printf "%s\\n" "${{COMPREPLY[@]}}"')
        result = subprocess.run(["bash", "--norc", "--noprofile", "-c", code, script, program,
                                 *words], capture_output=True, text=True)
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.returncode, 0)
        return [line for line in result.stdout.split("\n") if line]

    def test_completion_of_options_and_values(self):
        cases = [
            ("series-render", ["--pa"], ["--part", "--palette"]),
            ("series-render", ["--cent"], ["--center", "--centre"]),
            ("series-render", ["--part", ""], ["re", "im", "abs", "arg"]),
            ("series-render", ["--part", "a"], ["abs", "arg"]),
            ("series-render", ["--palette", ""], ["window", "cyclic", "viridis", "grey"]),
            ("series-render", ["--palette", "=", "v"], ["viridis"]),
            ("series-render", ["--palette", "="], ["window", "cyclic", "viridis", "grey"]),
            ("series-render", ["--keys", "U"], ["Up"]),
            ("series-render", ["--keys", '"d L'], ["d Left"]),
            ("series-render", ["--keys", ""], ["a", "d", "w", "s", "0", "9", "[", "]", "-", "=",
                                              "b", "l", "q", "Up", "Down", "Left", "Right", "Tab",
                                              "c", "k"]),
            ("series-render", ["--terms", ""], []),
            ("series-render", ["--frames", ""], ["all"]),
            ("series-render", ["--frames", "a"], ["all"]),
            ("series-render", ["--frames", "1"], []),
            ("series-render", ["--x", "-"], []),
            ("series-render", ["plain"], []),
            ("series-render", ["-"], sorted(
                set(self.help_options("series-render")) | {"--centre", "-o", "-h", "-q"})),
            ("series-explorer", ["--p"], ["--part", "--palette"]),
            ("series-explorer", ["--palette", "v"], ["viridis"]),
            ("series-explorer", ["--si"], []),
            ("series-explorer", ["--keys", "Ri"], ["Right"]),
            ("series-explorer", ["--part", "i"], ["im"]),
        ]
        for program, words, offered in cases:
            with self.subTest(program=program, words=words):
                got = self.complete(program, *words)
                if words == ["-"]:
                    got = sorted(got)
                self.assertEqual(got, offered)
        # A file name after --output and --from.
        open(os.path.join(self.parent, "picture.png"), "w").close()
        self.assertEqual(self.complete("series-render", "--from",
                                       os.path.join(self.parent, "pic")),
                         [os.path.join(self.parent, "picture.png")])
        # And after --journal, in both programs.
        open(os.path.join(self.parent, "session.journal"), "w").close()
        for program in ("series-render", "series-explorer"):
            with self.subTest(program=program):
                self.assertEqual(self.complete(program, "--journal",
                                               os.path.join(self.parent, "sess")),
                                 [os.path.join(self.parent, "session.journal")])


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
