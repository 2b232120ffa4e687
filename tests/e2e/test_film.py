"""series-render's films and settings: keys replayed, frames of the drift on worker processes, and
pictures that carry their settings and are made again from them."""

import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402

RENDER = os.environ["SERIES_RENDER"]


def run(*args, prefix=(), **kwargs):
    return subprocess.run([*prefix, RENDER, *args], capture_output=True, **kwargs)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def settings(data):
    return dict(png.text(data))


def pair(text):
    re_part, im_part = text.split(",")
    return float(re_part), float(im_part)


def pixels(data):
    return png.read_rgb(data)[2]


def single_picture(*args):
    result = run(*args, "--output", "-")
    assert result.returncode == 0, result.stderr
    return result.stdout


def children(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        return [int(child) for child in f.read().split()]


def open_files(pid):
    """What the descriptors of process `pid` lead to; [] once it has gone."""
    try:
        names = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return []
    targets = []
    for name in names:
        try:
            targets.append(os.readlink(f"/proc/{pid}/fd/{name}"))
        except OSError:
            pass
    return targets


def not_written(folder, pattern, frames):
    """The renderer's line for the frames of `pattern` (in `folder`) that are not there."""
    missing = [f for f in range(frames) if not os.path.exists(os.path.join(folder, pattern % f))]
    runs = []
    for f in missing:
        if runs and runs[-1][1] == f - 1:
            runs[-1][1] = f
        else:
            runs.append([f, f])

    def name(f):
        return os.path.join(folder, pattern % f)

    shown = ", ".join(name(a) if a == b else f"{name(a)}\u2013{name(b)}" for a, b in runs)
    return f"series-render: {len(missing)} of {frames} frames not written: {shown}\n"


def mount(test, folder, options):
    """A tmpfs on `folder` for the test, or the test skipped where mounting is refused."""
    result = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                            capture_output=True)
    if result.returncode != 0:
        test.skipTest(f"cannot mount a tmpfs here: {result.stderr.decode().strip()}")
    test.addCleanup(subprocess.run, ["umount", "-l", folder])


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-film-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def film(self, name, *args, prefix=(), **kwargs):
        result = run(*args, "--output", self.path(name), prefix=prefix, **kwargs)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"")
        return result

    def assertStoppedFilm(self, result, pattern, frames, status=1):
        """The film stopped with `status` (1, or 75 for a failure a run again may mend): no
        temporary file is left, and the message's last line names exactly the frames that are
        not in the folder."""
        self.assertEqual(result.returncode, status, result.stderr[-2000:])
        folder = os.path.dirname(self.path(pattern))
        if os.path.isdir(folder):
            self.assertEqual([n for n in os.listdir(folder) if n.startswith(".series-render-")],
                             [])
        # strace's own complaints aside.
        lines = [line for line in result.stderr.decode().splitlines(keepends=True)
                 if not line.startswith(("Calc ", "strace: "))]
        self.assertEqual(lines[-1], not_written(folder, os.path.basename(pattern), frames))
        return lines[:-1]


class FilmShareTest(Folder):
    """A film made in parts, by ranges, steps and shares of runs, and filled on a re-run: every
    frame the same file as the whole film's, made once."""

    FILM = ("--frames", "12", "--drift", "0.01,0.005", "--size", "48", "--terms", "30")

    def setUp(self):
        super().setUp()
        self.whole = self.make("whole")

    def make(self, folder, *args, frames=FILM, env=None, status=0):
        """The files of one run into `folder`, by name."""
        result = run(*frames, *args, "--output", self.path(folder, "f%06d.png"), env=env)
        self.assertEqual(result.returncode, status, result.stderr)
        return self.files(folder)

    def files(self, folder):
        where = self.path(folder)
        if not os.path.isdir(where):
            return {}
        return {name: read(os.path.join(where, name)) for name in sorted(os.listdir(where))}

    def named(self, *numbers):
        return {f"f{n:06d}.png": self.whole[f"f{n:06d}.png"] for n in numbers}

    def test_ranges_and_steps_are_the_whole_film_s_frames(self):
        for frames, numbers in ((("--frames", "3-9"), range(3, 10)),
                                (("--frames", "2-11:3"), (2, 5, 8, 11)),
                                (("--frames", "11-11"), (11,))):
            with self.subTest(frames=frames):
                got = self.make(frames[1].replace(":", "s"), "--threads", "3",
                                frames=frames + self.FILM[2:])
                self.assertEqual(got, self.named(*numbers))
        # The cap bounds the frames a run makes, not their numbers.
        far = self.make("far", frames=("--frames", "250000-250002") + self.FILM[2:])
        self.assertEqual(sorted(far), [f"f{n:06d}.png" for n in range(250000, 250003)])

    def test_shards_together_are_the_whole_film_each_frame_once(self):
        for shares in (1, 3, 7, 13):
            with self.subTest(shares=shares):
                made = {}
                for index in range(shares):
                    part = self.make(f"{shares}-{index}", "--shard", f"{index}/{shares}")
                    self.assertFalse(set(part) & set(made), "a frame made twice")
                    # A share is a run of consecutive frames.
                    numbers = [int(name[1:7]) for name in part]
                    self.assertEqual(numbers, list(range(numbers[0], numbers[0] + len(numbers)))
                                     if numbers else [])
                    made.update(part)
                self.assertEqual(made, self.whole)
        # The shares of a stepped range too.
        made = {}
        for index in range(3):
            made.update(self.make(f"step-{index}", "--shard", f"{index}/3",
                                  frames=("--frames", "1-11:2") + self.FILM[2:]))
        self.assertEqual(made, self.named(1, 3, 5, 7, 9, 11))

    def test_an_array_job_s_variables_name_the_share(self):
        made = {}
        for task in range(4, 8):
            env = dict(os.environ, SLURM_ARRAY_TASK_ID=str(task), SLURM_ARRAY_TASK_MIN="4",
                       SLURM_ARRAY_TASK_MAX="7", SLURM_ARRAY_TASK_COUNT="4",
                       SLURM_ARRAY_TASK_STEP="1")
            made.update(self.make("slurm", "--shard", "slurm", env=env))
        self.assertEqual(made, self.whole)
        array = {"SLURM_ARRAY_TASK_ID": "2", "SLURM_ARRAY_TASK_MIN": "0",
                 "SLURM_ARRAY_TASK_MAX": "3", "SLURM_ARRAY_TASK_COUNT": "4"}
        cases = [
            ({}, "SLURM_ARRAY_TASK_ID is not set: --shard slurm is for the tasks of an array job "
                 "(sbatch --array=0-15)"),
            ({"SLURM_ARRAY_TASK_STEP": "2"}, "the array's step is 2 (SLURM_ARRAY_TASK_STEP): "
                                             "shares need consecutive tasks, such as "
                                             "--array=0-15"),
            ({"SLURM_ARRAY_TASK_COUNT": "3"}, "the array's 3 tasks are not all of 0 to 3: shares "
                                              "need consecutive tasks, such as --array=0-15"),
            ({"SLURM_ARRAY_TASK_MIN": "x"}, "SLURM_ARRAY_TASK_MIN is 'x', not a task's number"),
        ]
        for change, reason in cases:
            with self.subTest(change=change):
                env = {k: v for k, v in os.environ.items() if not k.startswith("SLURM_")}
                if change:
                    env.update(array)
                    env.update(change)
                result = run(*self.FILM, "--shard", "slurm", "--output",
                             self.path("refused", "f%06d.png"), env=env)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"series-render: option --shard: cannot use 'slurm': {reason}\n")
                self.assertFalse(os.path.exists(self.path("refused")))

    def test_a_re_run_makes_exactly_the_frames_missing_or_damaged(self):
        shutil.copytree(self.path("whole"), self.path("again"))
        os.remove(self.path("again", "f000003.png"))
        os.remove(self.path("again", "f000010.png"))
        with open(self.path("again", "f000005.png"), "r+b") as f:
            f.truncate(200)  # cut short, as by a full disk before the rename ever happened
        with open(self.path("again", "f000007.png"), "r+b") as f:
            f.seek(60)
            f.write(b"\xff")  # a damaged chunk
        kept = {n: os.stat(self.path("again", n)).st_mtime_ns
                for n in os.listdir(self.path("again"))}
        result = run(*self.FILM, "--skip-existing", "--output", self.path("again", "f%06d.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.decode(), "series-render: 8 frames kept, 4 made\n")
        self.assertEqual(self.files("again"), self.whole)
        for name, stamp in kept.items():
            if name not in ("f000003.png", "f000005.png", "f000007.png", "f000010.png"):
                self.assertEqual(os.stat(self.path("again", name)).st_mtime_ns, stamp, name)
        # Every frame whole: nothing to make.
        result = run(*self.FILM, "--skip-existing", "--output", self.path("again", "f%06d.png"))
        self.assertEqual(result.stderr.decode(), "series-render: 12 frames kept, 0 made\n")
        # Other settings are other frames: all made anew.
        result = run(*self.FILM, "--terms", "31", "--skip-existing", "--output",
                     self.path("again", "f%06d.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.decode(), "series-render: 0 frames kept, 12 made\n")
        self.assertNotEqual(self.files("again"), self.whole)

    def test_a_journal_s_range_and_the_refused_forms(self):
        settings = run("--print-settings").stdout.decode()
        journal = self.path("session")
        with open(journal, "w") as f:
            f.write(f"series-explorer journal 1\n{settings}keys=\nexplore=0\nframes\n"
                    "0 Right\n3 d\n5 Up\nend 9\n")
        by_range = run("--journal", journal, "--frames", "2-5", "--output",
                       self.path("range", "f%d.png"))
        by_first = run("--journal", journal, "--frame", "2", "--frames", "4", "--output",
                       self.path("first", "f%d.png"))
        self.assertEqual((by_range.returncode, by_first.returncode), (0, 0), by_range.stderr)
        self.assertEqual(self.files("range"), self.files("first"))
        self.assertEqual(sorted(self.files("range")), ["f2.png", "f3.png", "f4.png", "f5.png"])
        cases = [
            (["--journal", journal, "--frame", "2", "--frames", "2-5"],
             "option --frame cannot be used with a range of --frames, which names its first "
             "frame"),
            (["--journal", journal, "--frames", "8-10"],
             "option --frames: frame 10 is past the end: the session's frames are 0 to 9"),
            (["--frames", "5-3"], "option --frames: cannot use '5-3': expected K (1 to 100000), "
                                  "A-B or A-B:S (frames A to B, every S-th), with A <= B <= "
                                  "2591999, or all with --journal"),
            (["--frames", "0-99999:0"], "option --frames: cannot use '0-99999:0': expected K "
                                        "(1 to 100000), A-B or A-B:S (frames A to B, every "
                                        "S-th), with A <= B <= 2591999, or all with --journal"),
            (["--frames", "0-100000"], "option --frames: 100001 frames are more than the 100000 "
                                       "one run makes"),
            (["--frames", "3", "--shard", "2/2"], "option --shard: cannot use '2/2': expected "
                                                  "I/N, the I-th (from 0) of N shares, 0 <= I < "
                                                  "N <= 100000, or slurm"),
            (["--shard", "0/2"], "option --shard needs --frames"),
            (["--skip-existing"], "option --skip-existing needs --frames"),
        ]
        for args, reason in cases:
            with self.subTest(args=args):
                result = run(*args, "--output", self.path("refused", "f%d.png"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertTrue(result.stderr.decode().startswith(f"series-render: {reason}\n"),
                                result.stderr)
                self.assertFalse(os.path.exists(self.path("refused")))
        # A range of the whole film's size in shares small enough for a run each.
        self.assertEqual(run("--frames", "0-100000", "--shard", "0/2", "--print-command",
                             "--output", self.path("f%d.png")).returncode, 0)


class FilmTest(Folder):
    def test_each_frame_holds_the_x_of_its_frame(self):
        result = self.film("f%03d.png", "--keys", "Right Up", "--frames", "12")
        self.assertEqual(sorted(os.listdir(self.folder)), [f"f{f:03d}.png" for f in range(12)])
        # A film writes no timing lines unless asked.
        self.assertEqual(result.stderr, b"")
        # Worked out here: Right in the first frame (x does not move yet, the velocity becomes
        # 0.01), Up in the second (x moves by 0.01 first); then each frame adds 0.01 to each part.
        re_part, im_part = -1.0 + 0.01, 0.0
        for f in range(12):
            with self.subTest(frame=f):
                data = read(self.path(f"f{f:03d}.png"))
                chunks = settings(data)
                self.assertEqual(pair(chunks["x"]), (re_part, im_part))
                self.assertEqual(chunks["velocity"], "0.01,0.01")
                if f in (0, 5, 11):
                    self.assertEqual(pixels(data), pixels(single_picture("--x", chunks["x"])))
            re_part, im_part = re_part + 0.01, im_part + 0.01

    def test_timings_name_their_frame_and_quiet_drops_them(self):
        result = self.film("f%d.png", "--frames", "12", "--timings", "--terms", "30",
                           "--threads", "3")
        lines = result.stderr.decode().splitlines()
        for line in lines:
            self.assertRegex(line, r"^frame \d+: Calc (polynom|grid|gradient): \d+\.\d+$")
        for name in ("grid", "gradient"):
            frames = sorted(int(line.split(":")[0].split()[1]) for line in lines
                            if f"Calc {name}:" in line)
            self.assertEqual(frames, list(range(12)), name)
        # Within a frame its lines come in order, whole, although three workers share the pipe.
        for f in range(12):
            own = [line.split(": ")[1] for line in lines if line.startswith(f"frame {f}: ")]
            self.assertEqual([n for n in own if n != "Calc polynom"],
                             ["Calc grid", "Calc gradient"], own)
        for args in (["--frames", "3", "--timings", "-q"], ["--quiet"], ["-qo", "-"]):
            with self.subTest(args=args):
                result = run(*args, "--terms", "20", "--output", self.path("q%d.png"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, b"")

    def test_drift_wins_over_the_velocity_of_the_keys(self):
        self.film("f%d.png", "--keys", "Right d", "--drift", "0,-0.05", "--frames", "4",
                  "--terms", "20", "--marker")
        # Right, then d in the second frame after a drift of 0.01; then --drift's velocity.
        re_part, im_part = -1.0 + 0.01 + 0.1, 0.0
        for f in range(4):
            chunks = settings(read(self.path(f"f{f}.png")))
            self.assertEqual(pair(chunks["x"]), (re_part, im_part))
            self.assertEqual((chunks["velocity"], chunks["terms"], chunks["marker"]),
                             ("0,-0.050000000000000003", "20", "1"))
            im_part = im_part - 0.05

    def test_several_workers_make_the_frames_one_makes(self):
        args = ("--keys", "Left Down 0", "--frames", "40", "--no-border")
        self.film("one/f%02d.png", *args, prefix=["taskset", "-c", "0"])
        self.film("three/f%02d.png", *args, prefix=["taskset", "-c", "0-2"])
        self.film("all/f%02d.png", *args)
        self.film("seven/f%02d.png", *args, "--threads", "7")
        for name in sorted(os.listdir(self.path("one"))):
            with self.subTest(name):
                one = read(self.path("one", name))
                for folder in ("three", "all", "seven"):
                    self.assertEqual(read(self.path(folder, name)), one, folder)
        self.assertEqual(len(os.listdir(self.path("one"))), 40)
        self.assertEqual(sorted(os.listdir(self.path("all"))), sorted(os.listdir(self.path("one"))))

    def test_patterns_give_the_names_printf_gives(self):
        # printf's '#' puts no 0x before a 0.
        cases = [("100%%-%d.png", lambda f: f"100%-{f}.png"), ("f%+.3i", lambda f: f"f+{f:03d}"),
                 ("%#x.png", lambda f: f"{f:#x}.png" if f else "0.png"),
                 ("f%-4d|", lambda f: f"f{f:<4d}|")]
        for pattern, name in cases:
            with self.subTest(pattern):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                self.film(pattern, "--frames", "17", "--drift", "0.001,0", "--terms", "5")
                self.assertEqual(sorted(os.listdir(self.folder)),
                                 sorted(name(f) for f in range(17)))

    def test_frames_of_any_size_centre_and_part(self):
        args = ("--size", "96", "--center", "-0.25,0.5", "--half-size", "1.5", "--part", "im",
                "--marker", "--drift", "0.03,-0.02")
        self.film("f%d.png", *args, "--frames", "6", "--threads", "3")
        for f in range(6):
            data = read(self.path(f"f{f}.png"))
            chunks = settings(data)
            self.assertEqual((chunks["size"], chunks["center"], chunks["part"]),
                             ("96", "-0.25,0.5", "im"))
            self.assertEqual(png.read_rgb(data)[:2], (96, 96))
            self.assertEqual(data, single_picture(*args, "--x", chunks["x"]))

    def test_workers_are_as_many_as_the_memory_holds(self):
        # Room for one picture of 2000 x 2000 and not two: the film is made by one worker.
        needed = None
        probe = run("--size", "2000", "--output", self.path("probe.png"),
                    env=dict(os.environ, SERIES_RENDER_MEMORY_LIMIT="1000"))
        needed = re.search(r"needs ([\d.]+) (MiB|GiB)", probe.stderr.decode())
        self.assertIsNotNone(needed, probe.stderr)
        one = float(needed.group(1)) * (2 ** 20 if needed.group(2) == "MiB" else 2 ** 30)
        limit = dict(os.environ, SERIES_RENDER_MEMORY_LIMIT=str(int(one * 1.6)))
        result = run("--size", "2000", "--terms", "5", "--frames", "3", "--drift", "0.1,0",
                     "--output", self.path("big%d.png"), env=limit)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.folder)), ["big0.png", "big1.png", "big2.png"])
        # Without room for one, nothing starts.
        small = dict(os.environ, SERIES_RENDER_MEMORY_LIMIT=str(int(one * 0.5)))
        result = run("--size", "2000", "--frames", "3", "--output", self.path("none%d.png"),
                     env=small)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertRegex(result.stderr.decode(), r"a 2000x2000 picture needs .* of memory, but "
                                                 r"only .* is available")
        self.assertFalse([n for n in os.listdir(self.folder) if n.startswith("none")])

    def test_one_frame_and_a_missing_folder(self):
        self.film("new/f%d.png", "--frames", "1", "--x", "0.5,0.5")
        self.assertEqual(os.listdir(self.path("new")), ["f0.png"])
        data = read(self.path("new", "f0.png"))
        self.assertEqual(data, single_picture("--x", "0.5,0.5"))

    def test_a_frame_that_cannot_be_written_ends_the_film(self):
        with open(self.path("file"), "w") as f:
            f.write("in the way")
        result = run("--frames", "30", "--output", self.path("file", "f%d.png"))
        lines = self.assertStoppedFilm(result, "file/f%d.png", 30)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^series-render: cannot write '.*/file/f\d+\.png': "
                                   r"Not a directory\n$")
        self.assertEqual(os.listdir(self.folder), ["file"])

    def test_x_that_leaves_the_doubles_is_refused(self):
        result = run("--drift", "1e308,0", "--x", "1e308,0", "--frames", "3",
                     "--output", self.path("f%d.png"))
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("series-render: the drift carries x past the largest double by frame 1",
                      result.stderr.decode())
        self.assertEqual(os.listdir(self.folder), [])
        cases = [
            (["--from", self.path("fast.png"), "--keys", "d d"],
             "the drift carries x past the largest double"),
            (["--center", "1.797e308,0", "--half-size", "1e304", "--keys", "- - - -"],
             "the keys carry the square's edges, centre +- half-size, past the largest double"),
        ]
        fast = run("--x", "1.7e308,0", "--drift", "1.7e308,0", "--output", self.path("fast.png"))
        self.assertEqual(fast.returncode, 0, fast.stderr)
        for args, message in cases:
            with self.subTest(args=args):
                result = run(*args, "--output", self.path("refused.png"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(), f"series-render: {message}\n")
                self.assertEqual(os.listdir(self.folder), ["fast.png"])

    def test_a_session_that_leaves_the_doubles_is_refused_at_its_frame(self):
        # The drift from 0, and the grow key about a centre near the largest double: frame 0,
        # which the window showed before, is made as the window showed it, and the run ends
        # refusing frame 1.
        cases = [
            (["--x", "0,0"], "drift=1e308,0\n", "end 4\n",
             "the drift carries x past the largest double by frame 1"),
            (["--center", "1.797e308,0", "--half-size", "1e302"], "",
             "1 " + " ".join("-" * 12) + "\nend 4\n",
             "the keys carry the square's edges past the largest double by frame 1"),
        ]
        journal = self.path("session")
        for view, drift, frames, reason in cases:
            with self.subTest(reason=reason):
                with open(journal, "w") as f:
                    f.write("series-explorer journal 1\n" + run("--print-settings", *view).stdout
                            .decode() + "keys=\n" + drift + "explore=0\nframes\n" + frames)
                result = run("--journal", journal, "--frames", "all", "--output",
                             self.path("f%d.png"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(), f"series-render: {reason}; frame 0 "
                                 "before it is written\n")
                self.assertEqual(sorted(os.listdir(self.folder)), ["f0.png", "session"])
                alone = run("--journal", journal, "--frame", "0", "--output", "-")
                self.assertEqual(alone.returncode, 0, alone.stderr)
                with open(self.path("f0.png"), "rb") as f:
                    self.assertEqual(f.read(), alone.stdout)
                os.remove(self.path("f0.png"))
                # The frame itself, alone, is refused with its number and why.
                result = run("--journal", journal, "--frame", "1", "--output", self.path("f.png"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stderr.decode(), f"series-render: {reason}\n")
                self.assertEqual(os.listdir(self.folder), ["session"])

    def test_progress_bar_counts_frames_and_leaves_whole_timing_lines(self):
        # No quiet period, so that the bar is drawn from the first update however fast the
        # machine makes the frames.
        leader, follower = pty.openpty()
        process = subprocess.Popen(
            ["taskset", "-c", "0", RENDER, "--frames", "150", "--drift", "0.002,0.001",
             "--timings", "--output", self.path("f%03d.png")], stdout=subprocess.PIPE,
            stderr=follower, env=dict(os.environ, SERIES_RENDER_PROGRESS_AFTER="0"))
        os.close(follower)
        shown = b""
        while True:
            try:
                chunk = os.read(leader, 65536)
            except OSError:  # the terminal is gone once the last writer has closed it
                break
            if not chunk:
                break
            shown += chunk
        os.close(leader)
        self.assertEqual(process.wait(60), 0)
        process.stdout.close()
        text = shown.decode()
        bars = re.findall(r"\r(frames [^\r\n]*)\x1b\[K", text)
        self.assertTrue(bars, text[-500:])
        shares = [int(re.search(r"(\d+)%", bar).group(1)) for bar in bars]
        self.assertEqual(shares, sorted(shares))
        # Once a frame is done (1 % is two of them) the rate and the time left follow.
        for bar, share in zip(bars, shares):
            if share > 0:
                self.assertRegex(bar, r"\d+%.*\d+\.\d frames/s +\d+ s left$")
        self.assertIsNone(re.search(r"\r[^\r\n]+\x1b\[K$", text), "a bar left standing")
        # With every bar and erasure taken out, only whole timing lines remain.
        rest = re.sub(r"\r[^\r\n]*\x1b\[K", "", text).replace("\r\n", "\n")
        lines = rest.splitlines()
        self.assertEqual(sum("Calc gradient: " in line for line in lines), 150)
        for line in lines:
            self.assertRegex(line, r"^frame \d+: Calc (polynom|grid|gradient): \d+\.\d+$")

    def test_ending_the_renderer_ends_its_workers_and_their_half_written_frames(self):
        log = self.path("log")
        with open(log, "wb") as stderr:
            process = subprocess.Popen([RENDER, "--terms", "400", "--frames", "100000",
                                        "--drift", "0.001,0", "--output", self.path("f%06d.png")],
                                       stdout=subprocess.DEVNULL, stderr=stderr)
        self.addCleanup(process.kill)
        deadline = time.monotonic() + 30
        while len(os.listdir(self.folder)) < 20 and time.monotonic() < deadline:
            time.sleep(0.05)
        workers = children(process.pid)
        self.assertGreaterEqual(len(workers), 1)
        process.send_signal(signal.SIGTERM)
        self.assertEqual(process.wait(30), -signal.SIGTERM)
        deadline = time.monotonic() + 30
        while any(os.path.exists(f"/proc/{pid}") for pid in workers):
            self.assertLess(time.monotonic(), deadline, "the workers outlived the renderer")
            time.sleep(0.05)
        with open(log) as f:
            message = [line for line in f if not line.startswith("Calc ")]
        os.unlink(log)
        names = os.listdir(self.folder)
        self.assertEqual([n for n in names if not re.fullmatch(r"f\d{6}\.png", n)], [])
        self.assertEqual(message[0], "series-render: stopped by signal 15 (Terminated)\n")
        self.assertEqual(message[1:], [not_written(self.folder, "f%06d.png", 100000)])

    @unittest.skipUnless(os.geteuid() == 0, "mounting a file system needs root")
    def test_a_full_file_system_stops_the_film_and_names_every_frame_not_written(self):
        mount(self, self.folder, "size=2m")
        result = run("--frames", "200", "--output", self.path("f%03d.png"))
        # A full disk is a failure that a run again, with room, mends.
        lines = self.assertStoppedFilm(result, "f%03d.png", 200, status=75)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^series-render: cannot write '.*/f\d{3}\.png': No space left "
                                   r"on device\n$")
        self.assertGreater(len(os.listdir(self.folder)), 5)

    def test_a_worker_killed_stops_the_film_and_names_every_frame_not_written(self):
        process = subprocess.Popen([RENDER, "--terms", "3000", "--frames", "3000", "--output",
                                    self.path("f%04d.png")], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(process.kill)
        deadline = time.monotonic() + 30
        while len(os.listdir(self.folder)) < 10 and time.monotonic() < deadline:
            time.sleep(0.01)
        os.kill(children(process.pid)[0], signal.SIGKILL)
        stdout, stderr = process.communicate(timeout=60)
        result = subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)
        # A worker killed from outside (the out-of-memory killer, say) may fare better again.
        lines = self.assertStoppedFilm(result, "f%04d.png", 3000, status=75)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^series-render: a worker was ended by signal 9 \(Killed\)"
                                   r"( while making '.*/f\d{4}\.png')?\n$")

    @unittest.skipUnless(shutil.which("strace"), "needs strace")
    def test_a_worker_killed_while_writing_leaves_no_temporary_file(self):
        # strace holds every sync for a second, so that a worker is killed while its temporary
        # file exists; the renderer removes it.
        if subprocess.run(["strace", "-o", "/dev/null", "true"]).returncode != 0:
            self.skipTest("strace cannot trace here")
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        process = subprocess.Popen(
            ["strace", "-f", "-o", "/dev/null", "-e", "trace=fsync",
             "-e", "inject=fsync:delay_enter=1000000", RENDER, "--terms", "5", "--frames", "6",
             "--threads", "2", "--output", self.path("f%d.png")],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.addCleanup(process.kill)
        victim = None
        deadline = time.monotonic() + 30
        while victim is None:
            self.assertLess(time.monotonic(), deadline, "no worker ever held a temporary file")
            for renderer in children(process.pid):
                for worker in children(renderer):
                    if any(".series-render-" in target for target in open_files(worker)):
                        victim = worker
            time.sleep(0.01)
        temporary = [n for n in os.listdir(self.folder) if n.startswith(".series-render-")]
        self.assertTrue(temporary)
        os.kill(victim, signal.SIGKILL)
        stdout, stderr = process.communicate(timeout=60)
        result = subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)
        lines = self.assertStoppedFilm(result, "f%d.png", 6, status=75)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^series-render: a worker was ended by signal 9 \(Killed\) "
                                   r"while making '.*/f\d\.png'\n$")

    @unittest.skipUnless(os.geteuid() == 0, "mounting a file system needs root")
    def test_a_folder_that_cannot_be_made_is_named_with_its_reason(self):
        read_only = self.path("ro")
        os.mkdir(read_only)
        mount(self, read_only, "ro")
        result = run("--frames", "3", "--output", os.path.join(read_only, "new", "f%d.png"))
        lines = self.assertStoppedFilm(result, "ro/new/f%d.png", 3)
        self.assertRegex(lines[0], r"^series-render: cannot make the folder '.*/ro/new' for "
                                   r"'.*/ro/new/f\d\.png': Read-only file system\n$")
        # In the folder itself, no frame's temporary file can be made.
        result = run("--frames", "3", "--output", os.path.join(read_only, "f%d.png"))
        lines = self.assertStoppedFilm(result, "ro/f%d.png", 3)
        self.assertRegex(lines[0], r"^series-render: cannot write '.*/ro/f\d\.png': "
                                   r"Read-only file system\n$")

    def test_a_folder_that_may_not_be_made_is_named_with_its_reason(self):
        os.chmod(self.folder, 0o755)  # others may enter but not write
        result = run("--frames", "3", "--output", self.path("new", "f%d.png"),
                     prefix=["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"])
        lines = self.assertStoppedFilm(result, "new/f%d.png", 3)
        self.assertRegex(lines[0], r"^series-render: cannot make the folder '.*/new' for "
                                   r"'.*/new/f\d\.png': Permission denied\n$")


class SettingsTest(Folder):
    def test_every_png_keeps_its_settings(self):
        data = single_picture("--x", "-0.5,0.25", "--terms", "7", "--levels", "3", "--no-bands",
                              "--half-size", "0.75", "--marker")
        self.assertEqual(png.text(data), [
            ("x", "-0.5,0.25"), ("velocity", "0,0"), ("terms", "7"), ("levels", "3"),
            ("bands", "0"), ("border", "1"), ("reflect", "1"), ("marker", "1"),
            ("half-size", "0.75"), ("center", "0,0"), ("size", "400"), ("part", "re"),
            ("palette", "window"), ("low", "-0.75,-0.75"), ("high", "0.75,0.75"), ("radius", settings(data)["radius"])])
        data = single_picture("--size", "48", "--center", "0.5,-0.25", "--half-size", "0.5",
                              "--part", "abs")
        self.assertEqual(
            [(k, v) for k, v in png.text(data) if k in ("center", "size", "part", "low", "high")],
            [("center", "0.5,-0.25"), ("size", "48"), ("part", "abs"), ("low", "0,-0.75"),
             ("high", "1,0.25")])
        self.assertRegex(settings(data)["radius"], r"^\d\.\d+(e[+-]\d+)?$")
        result = run("--x", "-0.5,0.25", "--terms", "7", "--output", self.path("p.png"))
        shown = re.fullmatch(r"Radius : (\d+\.\d{3})\n", result.stdout.decode()).group(1)
        self.assertEqual(f"{float(settings(read(self.path('p.png')))['radius']):.3f}", shown)

    def test_from_makes_the_same_picture_again(self):
        cases = [
            [],
            ["--x", "-0.5,0.5", "--marker"],
            ["--no-bands", "--no-border", "--no-reflect", "--terms", "100", "--levels", "3",
             "--half-size", "0.5", "--x", "0.1,-0.30000000000000004"],
            ["--keys", "d Up Right w", "--terms", "33"],
            ["--x", "-0,-0", "--drift", "-1e-300,5e-324", "--half-size", "1e-300"],
            ["--size", "64", "--center", "0.3,-0.2", "--half-size", "0.7", "--part", "arg",
             "--marker"],
            ["--size", "16", "--part", "im", "--keys", "- -", "--center", "-1e-9,1e9"],
            ["--size", "32", "--part", "arg", "--palette", "cyclic"],
            ["--size", "32", "--palette", "viridis", "--no-bands"],
        ]
        for args in cases:
            with self.subTest(args=args):
                first = single_picture(*args)
                path = self.path("first.png")
                with open(path, "wb") as f:
                    f.write(first)
                again = single_picture("--from", path)
                self.assertEqual(pixels(again), pixels(first))
                self.assertEqual(png.text(again), png.text(first))
                self.assertEqual(again, first)
                shown = run("--from", path, "--print-settings")
                self.assertEqual(shown.returncode, 0)
                self.assertEqual(shown.stdout.decode(),
                                 "".join(f"{k}={v}\n" for k, v in png.text(first)[:-1]))

    def test_other_options_change_what_from_reads(self):
        path = self.path("first.png")
        with open(path, "wb") as f:
            f.write(single_picture("--x", "-0.5,0.5", "--terms", "20", "--no-bands", "--marker"))
        changed = single_picture("--terms", "7", "--from", path, "--keys", "l d")
        self.assertEqual(changed, single_picture("--x", "-0.4,0.5", "--terms", "7", "--marker"))
        # Standard input serves as well.
        with open(path, "rb") as f:
            result = subprocess.run([RENDER, "--from", "-", "--print-settings"], stdin=f,
                                    capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"\nterms=20\n", result.stdout)

    def test_settings_are_found_wherever_the_chunks_stand(self):
        first = single_picture("--x", "0.25,0.5")
        parts = png.chunks(first)
        texts = [p for p in parts if p[0] == b"tEXt"]
        others = [p for p in parts if p[0] != b"tEXt"]
        moved = png.assemble(others[:-1] + texts + [others[-1]])  # after the image data
        path = self.path("moved.png")
        with open(path, "wb") as f:
            f.write(moved)
        self.assertEqual(single_picture("--from", path), first)

    def test_a_frame_of_a_film_goes_on_from_where_it_stands(self):
        self.film("f%d.png", "--keys", "Right Up Up", "--frames", "8")
        result = run("--from", self.path("f5.png"), "--frames", "3",
                     "--output", self.path("g%d.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        for f in range(3):
            self.assertEqual(read(self.path(f"g{f}.png")), read(self.path(f"f{f + 5}.png")))

    def test_print_command_makes_the_same_picture_again(self):
        bin_dir = os.path.dirname(os.path.abspath(RENDER))
        shell = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        cases = [
            ([], "p.png"),
            (["--x", "-0.5+0.5i", "--marker", "--no-border"], "it's a $name.png"),
            (["--keys", "d Up Right w - l", "--terms", "33", "--size", "64"], "new/p.png"),
            (["--x", "1e-5-2e-3i", "--centre", "0.3+-0.2i", "--half-size", "0.7", "--part", "arg",
              "--size", "48", "--no-reflect", "--levels", "3"], "p.png"),
            (["--x", "-0,-0", "--drift", "-1e-300,5e-324", "--half-size", "1e-300",
              "--size", "16"], "p.png"),
            (["--palette", "grey", "--size", "16", "--part", "abs"], "p.png"),
        ]
        for args, name in cases:
            with self.subTest(args=args):
                out = self.path(name)
                shown = run(*args, "--print-command", "--output", out)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                line = shown.stdout.decode()
                self.assertTrue(line.startswith("series-render ") and line.endswith("\n"), line)
                self.assertEqual(line.count("\n"), 1)
                result = subprocess.run(["bash", "-c", line], env=shell, capture_output=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(read(out), single_picture(*args))
                os.remove(out)
        # A film too, frame for frame.
        shown = run("--keys", "Right Up", "--frames", "3", "--size", "32", "--print-command",
                    "--output", self.path("f%d.png"))
        subprocess.run(["bash", "-c", shown.stdout.decode()], env=shell, check=True,
                       capture_output=True)
        self.film("g%d.png", "--keys", "Right Up", "--frames", "3", "--size", "32")
        for f in range(3):
            self.assertEqual(read(self.path(f"f{f}.png")), read(self.path(f"g{f}.png")))

    def test_print_settings_is_what_the_run_would_use(self):
        # x moves by 0.01 in the second frame and by 0.02 in the third.
        self.assertEqual(-1.0 + 0.01 + 0.02, -0.96999999999999997)
        result = run("--keys", "Right Right 0", "--frames", "5", "--print-settings")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode(),
                         "x=-0.96999999999999997,0\nvelocity=0.02,0\nterms=100\nlevels=10\n"
                         "bands=1\nborder=1\nreflect=1\nmarker=0\nhalf-size=2\ncenter=0,0\n"
                         "size=400\npart=re\npalette=window\nlow=-2,-2\nhigh=2,2\n")
        self.assertEqual(result.stderr, b"")
        self.assertEqual(os.listdir(self.folder), [])


class FilmAddressLimitTest(Folder):
    """A worker the system refuses its picture's memory stops the film with the picture's need,
    though the memory the renderer counted had room for it. The limit on address space is set with
    setrlimit, which the sanitizers' own reservations would exceed."""

    def test_a_worker_without_its_stores_stops_the_film(self):
        import resource

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

        room = dict(os.environ, SERIES_RENDER_MEMORY_LIMIT=str(64 << 30))
        result = run("--size", "8192", "--frames", "2", "--output", self.path("f%d.png"),
                     env=room, preexec_fn=limit)
        lines = self.assertStoppedFilm(result, "f%d.png", 2)
        self.assertEqual(lines, ["series-render: cannot claim the 3.9 GiB of memory a 8192x8192 "
                                 "picture needs\n"])
        self.assertEqual(os.listdir(self.folder), [])


if __name__ == "__main__":
    unittest.main()
