"""The repository's commands as a new user meets them: script/run without a display stops before
it installs or builds anything, and script/web's packages leave out the browser tests' npm
packages, which only the tests need.

Each script runs from a copy of the files it reads in a temporary folder, so that a failure
cannot install, build or fetch anything in the real checkout."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from test_install import env_without_display, missing_display_number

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


if __name__ == "__main__":
    unittest.main()
