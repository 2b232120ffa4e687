"""The repository's commands as a new user meets them: script/run without a display stops before
it installs or builds anything, and with arguments passes them on to the program in the caller's
folder, script/web's packages leave out the browser tests' npm
packages, which only the tests need, and the scripts' builds work in any order without undoing
or rebuilding each other's work.

Each script runs from a copy of the files it reads in a temporary folder, so that a failure
cannot install, build or fetch anything in the real checkout."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from test_install import env_without_display, missing_display_number
from xsession import XSession

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def copy_tree(files):
    """A temporary checkout holding only `files` (paths relative to the repository)."""
    root = tempfile.mkdtemp(prefix="series-scripts-")
    for name in files:
        os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
        shutil.copy2(os.path.join(SOURCE, name), os.path.join(root, name))
    return root


class RunWithoutDisplayTest(unittest.TestCase):
    def setUp(self):
        self.root = copy_tree(["script/run", "dist/display_check.sh"])
        self.addCleanup(shutil.rmtree, self.root, True)

    def run_script(self, env):
        return subprocess.run(["bash", os.path.join(self.root, "script", "run")], env=env,
                              capture_output=True, text=True, timeout=20)

    def test_says_so_and_how_to_run_it_then_ends_with_status_1(self):
        number = missing_display_number()
        hint = "To run it under a virtual X server: xvfb-run -a script/run (Debian's xvfb package)\n"
        cases = [
            (None, "DISPLAY is not set"),
            (f":{number}", f"DISPLAY is :{number}, but no X server listens on "
                           f"/tmp/.X11-unix/X{number}"),
        ]
        for display_value, why in cases:
            with self.subTest(DISPLAY=display_value):
                result = self.run_script(env_without_display(display_value))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, f"script/run: no display ({why})\n" + hint)
                self.assertEqual(result.stdout, "")
                # Nothing was built or configured.
                self.assertEqual(sorted(os.listdir(self.root)), ["dist", "script"])

    def test_goes_on_to_install_with_a_chosen_driver(self):
        # The copy has no bootstrap: getting as far as calling it is the check passing.
        result = self.run_script(env_without_display(None, SDL_VIDEODRIVER="dummy"))
        self.assertNotEqual(result.returncode, 1)
        self.assertIn("script/bootstrap", result.stderr)
        self.assertNotIn("no display", result.stderr)


class RunArgumentsTest(unittest.TestCase):
    """script/run's start of the program, with stand-ins for the bootstrap, cmake and the
    program, which records its folder and arguments."""

    def setUp(self):
        self.root = copy_tree(["script/run", "dist/display_check.sh"])
        self.addCleanup(shutil.rmtree, self.root, True)
        self.bin = os.path.join(self.root, "bin")
        self.record = os.path.join(self.root, "record")
        stand_ins = {
            "script/bootstrap": "exit 0\n",
            "bin/cmake": "exit 0\n",
            "build-run/series-explorer":
                f'{{ pwd -P; for a in "$@"; do printf "%s\\n" "$a"; done; }} > "{self.record}"\n',
        }
        for name, body in stand_ins.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, 0o755)
        self.caller = tempfile.mkdtemp(prefix="series-caller-")
        self.addCleanup(shutil.rmtree, self.caller, True)

    def test_arguments_reach_the_program_in_the_callers_folder(self):
        env = env_without_display(None, SDL_VIDEODRIVER="dummy",
                                  PATH=self.bin + os.pathsep + os.environ["PATH"])
        cases = [
            ([], os.path.join(self.root, "build-run")),
            (["--explore", "--from", "my view.png", ""], self.caller),
        ]
        for args, folder in cases:
            with self.subTest(args=args):
                result = subprocess.run(["bash", os.path.join(self.root, "script", "run"), *args],
                                        cwd=self.caller, env=env, capture_output=True, text=True,
                                        timeout=20)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(self.record) as f:
                    self.assertEqual(f.read().split("\n")[:-1],
                                     [os.path.realpath(folder), *args])


class BootstrapGroupsTest(unittest.TestCase):
    """The npm packages come with the web-test group only. Run where script/test has installed
    every group, so that no Debian package is missing and only the npm step can differ; npm is a
    stand-in that records its calls."""

    def setUp(self):
        self.root = copy_tree(["script/bootstrap", "tests/web/package.json",
                               "tests/web/package-lock.json"])
        self.addCleanup(shutil.rmtree, self.root, True)
        self.bin = os.path.join(self.root, "bin")
        os.mkdir(self.bin)
        self.calls = os.path.join(self.root, "npm-calls")
        npm = os.path.join(self.bin, "npm")
        with open(npm, "w") as f:
            f.write(f'#!/bin/sh\necho "$*" >> "{self.calls}"\nmkdir -p node_modules\n')
        os.chmod(npm, os.stat(npm).st_mode | stat.S_IXUSR)

    def bootstrap(self, *groups):
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"])
        return subprocess.run(["bash", os.path.join(self.root, "script", "bootstrap"), *groups],
                              env=env, capture_output=True, text=True, timeout=120)

    def npm_calls(self):
        if not os.path.exists(self.calls):
            return []
        with open(self.calls) as f:
            return f.read().splitlines()

    def test_web_installs_no_npm_package_and_web_test_does(self):
        result = self.bootstrap("web")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.npm_calls(), [])
        self.assertFalse(os.path.exists(os.path.join(self.root, "build-web")))

        result = self.bootstrap("web-test")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.npm_calls(),
                         ["ci --ignore-scripts --no-audit --no-fund --loglevel=error"])
        self.assertTrue(os.path.isdir(os.path.join(self.root, "build-web", "npm", "node_modules")))

        # Once installed at the lock file's versions, not again.
        result = self.bootstrap("web-test")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(self.npm_calls()), 1)

    def test_unknown_group_is_refused(self):
        result = self.bootstrap("webtest")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr,
                         "bootstrap: unknown group 'webtest' (run, test, web, web-test)\n")


class BuildOrderTest(unittest.TestCase):
    """The build steps of script/web, script/run and script/test, each its cmake lines with the
    programs' targets only, in the orders a new user may take them, in a fresh copy of the
    checkout: the later step neither reconfigures nor rebuilds anything of the earlier one, and
    the program that script/run builds starts. (script/test itself is far too long to run here.)
    """

    # Each script's cmake lines as it writes them, "{jobs}" for its job count; a second entry
    # is what the test adds (script/test builds everything, the test only the programs and the
    # image the browser tests compare with).
    STEPS = {
        "web": [("cmake --preset run", ""),
                ("cmake --build --preset run -j {jobs} --target series-render", ""),
                ("cmake -S web --preset web", "")],
        "run": [("cmake --preset run", ""),
                ("cmake --build --preset run -j {jobs} --target series-explorer series-render "
                 "series_font series_icon", "")],
        "test": [("cmake --preset default", ""),
                 ("cmake --build --preset default -j {jobs}",
                  " --target series-explorer series-render core-image")],
    }

    @staticmethod
    def script_lines(name):
        """The script's lines, a continued line joined, job counts written "{jobs}" and output
        redirections left out."""
        with open(os.path.join(SOURCE, "script", name)) as f:
            text = f.read().replace("\\\n", " ")
        lines = []
        for line in text.splitlines():
            line = re.sub(r'"\$\((nproc)\)"|"\$jobs"', "{jobs}", line)
            line = re.sub(r"\s*>/dev/null", "", line)
            lines.append(" ".join(line.split()))
        return lines

    def test_each_step_is_its_script_s_own(self):
        for name, steps in self.STEPS.items():
            lines = self.script_lines(name)
            for command, _ in steps:
                with self.subTest(script=name, command=command):
                    self.assertIn(command, lines, f"script/{name} no longer runs this line")

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="series-builds-")
        self.addCleanup(shutil.rmtree, self.root, True)
        # The checkout's files as they stand, those not yet added included, and none of what
        # git ignores (its build folders above all).
        listed = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True,
                                check=True).stdout.decode().split("\0")
        for name in filter(None, listed):
            source = os.path.join(SOURCE, name)
            if os.path.isfile(source):  # a file removed in the work tree but not yet in git
                os.makedirs(os.path.join(self.root, os.path.dirname(name)), exist_ok=True)
                shutil.copy2(source, os.path.join(self.root, name))

    def step(self, name):
        env = dict(os.environ, NODE_PATH="/usr/share/nodejs")
        jobs = str(os.cpu_count() or 2)
        for command, added in self.STEPS[name]:
            argv = (command + added).format(jobs=jobs).split()
            result = subprocess.run(argv, cwd=self.root, env=env, capture_output=True, text=True,
                                    timeout=1800)
            self.assertEqual(result.returncode, 0,
                             f"{name}: {' '.join(argv)}\n{result.stdout[-2000:]}"
                             f"{result.stderr[-3000:]}")

    def built(self):
        """Every build folder's configuration, by its settings (configuring again with the same
        ones writes the file anew, and CMake's internal entries may come and go), and its
        programs and object files, by their modification times and contents."""
        seen = {}
        for folder in os.listdir(self.root):
            if not folder.startswith("build"):
                continue
            for where, _, files in os.walk(os.path.join(self.root, folder)):
                for f in files:
                    if f.endswith(".o") or f == "CMakeCache.txt" or f in (
                            "series-render", "series-explorer", "core-image"):
                        path = os.path.join(where, f)
                        with open(path, "rb") as data:
                            contents = data.read()
                        stamp = os.stat(path).st_mtime_ns
                        if f == "CMakeCache.txt":
                            stamp = None
                            contents = [line for line in contents.splitlines()
                                        if b":INTERNAL=" not in line and
                                        not line.startswith(b"//")]
                        contents = hash(repr(contents))
                        seen[os.path.relpath(path, self.root)] = (stamp, contents)
        return seen

    def start_the_program(self):
        """script/run's last step: the program in build-run/, beside its font, until its window
        is closed."""
        session = XSession()
        self.addCleanup(session.close)
        program = session.start(["./series-explorer"], cwd=os.path.join(self.root, "build-run"))
        window = session.find_window(timeout=60)
        program.wait_for_lines("Calc gradient", 1, timeout=60)
        session.close_window(window)
        self.assertEqual(program.wait(60), 0, program.stderr_lines())

    def in_order(self, first, second):
        if "web" in (first, second) and not os.path.exists(
                "/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake"):
            self.skipTest("no Emscripten, which script/web's configure step needs")
        self.step(first)
        if first == "run":
            self.start_the_program()
        before = self.built()
        self.assertTrue(before)
        self.step(second)
        if second == "run":
            self.start_the_program()
        after = self.built()
        changed = [path for path, stamp in before.items() if after.get(path) != stamp]
        self.assertEqual(changed, [], f"script/{second} undid or rebuilt script/{first}'s work")
        return after

    def test_web_then_run(self):
        after = self.in_order("web", "run")
        self.assertIn(os.path.join("build-run", "series-explorer"), after)

    def test_test_then_run(self):
        after = self.in_order("test", "run")
        # The browser tests still find the image they compare with.
        self.assertIn(os.path.join("build", "tests", "core-image"), after)

    def test_run_then_test(self):
        self.in_order("run", "test")


if __name__ == "__main__":
    unittest.main()
