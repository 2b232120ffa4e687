"""Films made in shares by the programs a user hands them to: GNU parallel on one machine, an array
job of a Slurm cluster of this one machine that the tests start in a folder of their own, and the
videos ffmpeg makes of a film with the README's commands."""

import ctypes
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

RENDER = os.environ["SERIES_RENDER"]
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BATCH_SCRIPT = os.path.join(SOURCE, "dist", "cluster", "film.sbatch")
README = os.path.join(SOURCE, "README.md")

# Small pictures and a drift that moves every frame, so that two frames are never the same file.
FILM = ("--frames", "40", "--size", "64", "--drift", "0.01,0.005")
FRAMES = 40
PATTERN = "f%03d.png"
SBIN = "/usr/local/sbin:/usr/sbin:/sbin"


def tool(name):
    """The program `name` on the PATH or, for the daemons, in the sbin folders."""
    return shutil.which(name) or shutil.which(name, path=SBIN)


def needed(test, *names):
    """The paths of the tools `names`, or the test skipped with the first that is missing."""
    paths = []
    for name in names:
        path = tool(name)
        if path is None:
            test.skipTest(f"needs {name}")
        paths.append(path)
    return paths


def own_environment(**more):
    """This process's environment without the variables of a Slurm job it may itself run in,
    which would tell the renderer and sbatch of another array and another cluster."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("SLURM_", "SBATCH_", "SALLOC_", "SRUN_"))}
    env.update(more)
    return env


def read(path):
    with open(path, "rb") as f:
        return f.read()


def names(frames):
    return [PATTERN % f for f in frames]


def made_frames(timings):
    """The frames that a film's --timings lines say it made, one "Calc grid" line a frame."""
    return [int(m) for m in re.findall(r"^frame (\d+): Calc grid: ", timings, re.M)]


def free_ports(count):
    """`count` different ports of 127.0.0.1 that nothing listens on now."""
    sockets = [socket.socket() for _ in range(count)]
    try:
        for s in sockets:
            s.bind(("127.0.0.1", 0))
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


class Late(AssertionError):
    pass


def poll(predicate, seconds, what):
    """Waits for `predicate` to hold, and fails naming `what` if it still does not after
    `seconds`; returns its last value."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Late(f"{what} did not happen within {seconds} s")
        time.sleep(0.1)


_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


def end_with_parent():
    """In the child before it runs its program: a SIGTERM when the test's process ends, however
    it ends, so that no daemon of the test outlives it."""
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def adopt_orphans():
    """Makes this process the parent of its descendants' orphans: slurmd starts each job's
    slurmstepd as a daemon, which would otherwise be left to the machine's first process (that
    may never collect it) and be out of reach of a kill of the test's own tree."""
    if _libc.prctl(PR_SET_CHILD_SUBREAPER, 1) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def reap_orphans(seconds):
    """Collects the orphans adopted, once every child started by subprocess has been waited
    for; fails if one is still running after `seconds`."""
    def none_left():
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return True
            if pid == 0:
                return False
    poll(none_left, seconds, "the end of the adopted processes")


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="series-cluster-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def whole_film(self):
        """The folder of the film made by one run of the renderer."""
        folder = self.path("whole")
        result = subprocess.run([RENDER, *FILM, "--output", os.path.join(folder, PATTERN)],
                                capture_output=True, env=own_environment())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(folder)), names(range(FRAMES)))
        return folder

    def assertSameFilm(self, folder, whole):
        """`folder` holds the frames of `whole`, each byte for byte, and nothing else."""
        self.assertEqual(sorted(os.listdir(folder)), names(range(FRAMES)))
        for name in names(range(FRAMES)):
            with self.subTest(frame=name):
                self.assertEqual(read(os.path.join(folder, name)),
                                 read(os.path.join(whole, name)))


class ParallelTest(Folder):
    def setUp(self):
        super().setUp()
        (self.parallel,) = needed(self, "parallel")
        # moreutils has a parallel of its own, with other options.
        version = subprocess.run([self.parallel, "--version"], capture_output=True,
                                 stdin=subprocess.DEVNULL, env=own_environment(
                                     HOME=self.path()))
        if not version.stdout.startswith(b"GNU parallel"):
            self.skipTest(f"needs GNU parallel, not the {self.parallel} there")

    def test_four_shares_into_one_folder_make_the_whole_film(self):
        whole = self.whole_film()
        # The README's line, with each run's timing lines tagged with its share, to tell which
        # run made which frame. GNU parallel keeps files under $HOME/.parallel and $TMPDIR: the
        # test's own.
        home, tmp = self.path("home"), self.path("tmp")
        os.mkdir(home)
        os.mkdir(tmp)
        result = subprocess.run(
            [self.parallel, "-j", "4", "--tag", RENDER, *FILM, "--timings", "--shard", "{}/4",
             "--output", self.path("film", PATTERN), ":::", "0", "1", "2", "3"],
            capture_output=True, stdin=subprocess.DEVNULL,
            env=own_environment(HOME=home, TMPDIR=tmp))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertSameFilm(self.path("film"), whole)
        # Every frame once, each share ten frames that follow one another, in the order of the
        # shares' numbers.
        made = {}
        for line in result.stderr.decode().splitlines():
            share, text = line.split("\t", 1)
            made.setdefault(int(share), []).extend(made_frames(text))
        self.assertEqual({share: sorted(frames) for share, frames in made.items()},
                         {share: list(range(10 * share, 10 * share + 10)) for share in range(4)})


class SlurmTest(Folder):
    """Slurm's controller and node daemon for this machine alone, as root, talking on ports of
    127.0.0.1 through a munge daemon with a key of their own, everything in the test's folder;
    jobs are submitted with dist/cluster/film.sbatch as a user would."""

    DAEMONS = ("slurmctld", "slurmd", "munged")
    CLIENTS = ("sbatch", "sinfo", "squeue", "scontrol", "scancel")

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("a Slurm node that runs jobs needs root")
        paths = needed(self, *self.DAEMONS, *self.CLIENTS)
        self.tools = dict(zip(self.DAEMONS + self.CLIENTS, paths))
        adopt_orphans()
        # Registered first, so run last: after the jobs are cancelled and the daemons stopped,
        # nothing of the cluster is left running, or it is killed and the test fails.
        self.addCleanup(self.no_process_left)
        self.start_cluster()

    # The cluster.

    def daemon(self, name, *args):
        """Starts the daemon `name` in the foreground, its output to a log of the folder, and
        stops it in the cleanup."""
        log_path = self.path("log", f"{name}.out")
        with open(log_path, "wb") as log:
            process = subprocess.Popen([self.tools[name], *args], stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT, env=self.env,
                                       preexec_fn=end_with_parent, start_new_session=True)
        self.addCleanup(self.stop, process)
        return process

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        process.wait()

    def start_cluster(self):
        for part in ("log", "munge", "socket", "state", "spool", "run", "jobs"):
            os.mkdir(self.path(part))
        # munged wants its key readable by its user alone, and every folder on the way to its
        # socket open to others, so that any user's client can reach it.
        os.chmod(self.folder, 0o755)
        os.chmod(self.path("munge"), 0o700)
        os.chmod(self.path("socket"), 0o755)
        key = self.path("munge", "munge.key")
        with open(os.open(key, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o400), "wb") as f:
            f.write(os.urandom(1024))
        munge_socket = self.path("socket", "munge.socket")
        self.conf = self.path("slurm.conf")
        # Every process of this cluster, the tasks and what they start included, carries the
        # configuration in its environment: the cleanup finds them by it.
        self.env = own_environment(SLURM_CONF=self.conf)
        host = socket.gethostname().split(".")[0]
        controller_port, node_port = free_ports(2)
        # The daemons listen on 127.0.0.1 alone (NoCtldInAddrAny, NoInAddrAny: the addresses
        # given, not every address of the machine), ask the test's munged, keep their state in
        # the folder, and track a job's processes by their parents, with no cgroups to set up
        # and nothing of the job recorded beyond the controller's memory.
        with open(self.conf, "w") as f:
            f.write(f"""ClusterName=series-test
SlurmctldHost={host}(127.0.0.1)
SlurmctldPort={controller_port}
SlurmdPort={node_port}
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
AuthType=auth/munge
AuthInfo=socket={munge_socket}
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation={self.path("state")}
SlurmdSpoolDir={self.path("spool")}
SlurmctldPidFile={self.path("run", "slurmctld.pid")}
SlurmdPidFile={self.path("run", "slurmd.pid")}
SlurmctldLogFile={self.path("log", "slurmctld.log")}
SlurmdLogFile={self.path("log", "slurmd.log")}
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
NodeName={host} NodeAddr=127.0.0.1 CPUs={os.cpu_count()} State=UNKNOWN
PartitionName=films Nodes={host} Default=YES MaxTime=INFINITE State=UP
""")
        munged = self.daemon("munged", "--foreground", f"--socket={munge_socket}",
                             f"--key-file={key}", f"--pid-file={self.path('munge', 'pid')}",
                             f"--log-file={self.path('log', 'munged.log')}",
                             f"--seed-file={self.path('munge', 'seed')}")
        self.waitFor(lambda: os.path.exists(munge_socket), 60, "munged's socket", munged)
        controller = self.daemon("slurmctld", "-D", "-f", self.conf)
        node = self.daemon("slurmd", "-D", "-f", self.conf, "-N", host)
        # Jobs still running at the end are cancelled while the daemons are there to do it, and
        # whatever they left is ended; in the cleanup, this comes before the daemons stop.
        self.addCleanup(self.end_jobs)
        self.waitFor(lambda: self.client("sinfo", "-h", "-N", "-o", "%T").stdout.strip()
                     == b"idle", 60, "the node idle in sinfo", munged, controller, node)

    def client(self, name, *args, env=None):
        return subprocess.run([self.tools[name], *args], capture_output=True,
                              stdin=subprocess.DEVNULL, env=env or self.env)

    def waitFor(self, predicate, seconds, what, *processes):
        """poll(), failing at once with the logs if one of `processes` ends first."""
        def check():
            for process in processes:
                if process.poll() is not None:
                    self.fail(f"{os.path.basename(process.args[0])} ended with "
                              f"{process.returncode} before {what}\n{self.log_text()}")
            return predicate()
        try:
            return poll(check, seconds, what)
        except Late as error:
            raise AssertionError(f"{error}\n{self.log_text()}") from None

    def log_text(self):
        text = []
        for name in sorted(os.listdir(self.path("log"))):
            with open(self.path("log", name), errors="replace") as f:
                text.append(f"--- {name}\n" + "".join(f.readlines()[-30:]))
        return "\n".join(text)

    def ours(self):
        """The processes of this cluster that are left: those with its configuration in their
        environment."""
        marker = b"SLURM_CONF=" + self.conf.encode() + b"\0"
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if marker in f.read() + b"\0":
                        found.append(int(entry))
            except OSError:
                pass
        return found

    def end_jobs(self):
        self.client("scancel", "--full", "--user=root")
        try:
            poll(lambda: not self.client("squeue", "-h").stdout.strip(), 30, "the jobs' end")
        except Late:
            pass  # what is left is killed after the daemons have stopped

    def no_process_left(self):
        try:
            poll(lambda: not self.ours(), 20, "the end of the cluster's processes")
        except Late:
            left = self.ours()
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            reap_orphans(10)
            raise AssertionError(f"processes of the cluster left running: {left}") from None
        reap_orphans(10)

    # The jobs.

    def submit(self, array, *args, env=None):
        """sbatch --wait of the batch script as an array job, from the folder jobs/ (where the
        tasks' output files go); (status, job id, sbatch's standard error)."""
        process = subprocess.Popen(
            [self.tools["sbatch"], "--wait", "--parsable", f"--chdir={self.path('jobs')}",
             f"--array={array}", BATCH_SCRIPT, *args],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env=env or self.env, start_new_session=True)
        try:
            stdout, stderr = process.communicate(timeout=90)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            queue = self.client("squeue", "-a").stdout.decode()
            self.fail(f"the job did not end within 90 s\n{queue}\n{self.log_text()}")
        job = stdout.decode().strip().split(";")[0]
        self.assertRegex(job, r"^\d+$", stderr)
        return process.returncode, job, stderr.decode()

    def tasks(self, job):
        """{array index: (state, exit code)} of the array job `job`, as the controller has it."""
        shown = self.client("scontrol", "-o", "show", "job", job)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        found = {}
        for record in shown.stdout.decode().splitlines():
            fields = dict(re.findall(r"(\w+)=(\S*)", record))
            found[int(fields["ArrayTaskId"])] = (fields["JobState"], fields["ExitCode"])
        return found

    def task_output(self, job, index):
        with open(self.path("jobs", f"series-film-{job}_{index}.out"), errors="replace") as f:
            return f.read()

    def test_an_array_of_four_makes_the_whole_film(self):
        whole = self.whole_film()
        # series-render found on the PATH, as on a cluster's nodes: SERIES_RENDER unset.
        bin_dir = self.path("bin")
        os.mkdir(bin_dir)
        os.symlink(os.path.abspath(RENDER), os.path.join(bin_dir, "series-render"))
        env = {k: v for k, v in self.env.items() if k != "SERIES_RENDER"}
        env["PATH"] = bin_dir + os.pathsep + env.get("PATH", os.defpath)
        status, job, stderr = self.submit("0-3", *FILM, "--timings",
                                          "--output", self.path("film", PATTERN), env=env)
        self.assertEqual(status, 0, f"{stderr}\n{self.log_text()}")
        self.assertSameFilm(self.path("film"), whole)
        self.assertEqual(self.tasks(job), {i: ("COMPLETED", "0:0") for i in range(4)})
        # Each task's output file holds the timing lines of its own frames alone: every frame
        # made once, task i making frames 10i to 10i + 9.
        for index in range(4):
            with self.subTest(task=index):
                output = self.task_output(job, index)
                self.assertEqual(re.sub(r"^frame \d+: Calc \w+: [\d.]+\n", "", output,
                                        flags=re.M), "")
                self.assertEqual(sorted(made_frames(output)),
                                 list(range(10 * index, 10 * index + 10)))

    def test_a_refused_command_line_is_the_status_of_the_tasks(self):
        # exec: the task's status is the renderer's own, 2, which sbatch --wait passes on.
        env = dict(self.env, SERIES_RENDER=os.path.abspath(RENDER))
        status, job, stderr = self.submit("0-1", "--frames", "0", "--size", "64",
                                          "--output", self.path("film", PATTERN), env=env)
        self.assertEqual(status, 2, stderr)
        self.assertEqual(self.tasks(job), {i: ("FAILED", "2:0") for i in range(2)})
        for index in range(2):
            self.assertRegex(self.task_output(job, index), r"^series-render: .*--frames")
        self.assertFalse(os.path.exists(self.path("film")))

    def test_an_array_with_a_step_is_refused(self):
        # Indices 0, 2 and 4: a task's place in the array is not its index less the first.
        env = dict(self.env, SERIES_RENDER=os.path.abspath(RENDER))
        status, job, stderr = self.submit("0-4:2", *FILM, "--output", self.path("film", PATTERN),
                                          env=env)
        self.assertEqual(status, 2, stderr)
        self.assertEqual(self.tasks(job), {i: ("FAILED", "2:0") for i in (0, 2, 4)})
        for index in (0, 2, 4):
            self.assertRegex(self.task_output(job, index),
                             r"^series-render: .*SLURM_ARRAY_TASK_STEP")
        self.assertFalse(os.path.exists(self.path("film")))


class VideoTest(Folder):
    """The README's ffmpeg commands, run as they stand on a film of an odd size."""

    def setUp(self):
        super().setUp()
        self.ffmpeg, self.ffprobe = needed(self, "ffmpeg", "ffprobe")

    @staticmethod
    def readme_commands():
        """The code block of the README that makes the videos."""
        with open(README, encoding="utf-8") as f:
            blocks = re.findall(r"^```sh\n(.*?)^```", f.read(), re.M | re.S)
        found = [b for b in blocks if "film.mp4" in b and "film.webm" in b]
        assert len(found) == 1, found
        return found[0]

    def probe(self, name):
        result = subprocess.run(
            [self.ffprobe, "-v", "error", "-count_frames", "-select_streams", "v:0",
             "-show_entries", "stream=codec_name,width,height,pix_fmt,nb_read_frames,r_frame_rate",
             "-of", "json", self.path(name)], capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        (stream,) = json.loads(result.stdout)["streams"]
        return stream

    def decoded(self, *input_args):
        """The frames ffmpeg reads from `input_args`, at the film's even size, as RGB bytes."""
        result = subprocess.run(
            [self.ffmpeg, "-nostdin", "-v", "error", *input_args, "-vf",
             "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
            capture_output=True, cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_mp4_and_webm_of_a_film_of_an_odd_size(self):
        result = subprocess.run([RENDER, "--frames", "12", "--size", "65", "--drift", "0.01,0.005",
                                 "--output", self.path("film", "f%05d.png")], capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        commands = self.readme_commands()
        self.assertIn("libx264", commands)
        self.assertIn("libvpx-vp9", commands)
        shell = subprocess.run(["bash", "-e", "-c", commands], cwd=self.folder,
                               stdin=subprocess.DEVNULL, capture_output=True)
        self.assertEqual(shell.returncode, 0, shell.stderr.decode()[-3000:])
        # The frames of the film as ffmpeg reads them, to compare with the videos' frames.
        frame_bytes = 64 * 64 * 3
        source = self.decoded("-i", "film/f%05d.png")
        self.assertEqual(len(source), 12 * frame_bytes)
        for name, codec in (("film.mp4", "h264"), ("film.webm", "vp9")):
            with self.subTest(video=name):
                self.assertEqual(self.probe(name), {
                    "codec_name": codec, "width": 64, "height": 64, "pix_fmt": "yuv420p",
                    "r_frame_rate": "30/1", "nb_read_frames": "12"})
                video = self.decoded("-i", name)
                self.assertEqual(len(video), len(source))
                # Lossy, and 4:2:0 halves the colour's resolution: each frame near its own
                # picture, on average a few levels of 255 off (a frame of another picture, or a
                # black one, is dozens off).
                for f in range(12):
                    a = source[f * frame_bytes:(f + 1) * frame_bytes]
                    b = video[f * frame_bytes:(f + 1) * frame_bytes]
                    off = sum(abs(x - y) for x, y in zip(a, b)) / frame_bytes
                    self.assertLess(off, 16, f"frame {f}")


if __name__ == "__main__":
    unittest.main()
