"""A private X server with the program in it, for the end-to-end tests and the README's screenshot.

Each XSession starts its own Xvfb on a free display and ends it, with everything started in it,
when the session is closed, whatever the test did.
"""

import os
import subprocess
import threading
import time

from Xlib import X, display, protocol

WIDTH, HEIGHT = 600, 400


class XSession:
    def __init__(self, screen="800x600"):
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen + "x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.server.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.x = display.Display(self.name)
        self.programs = []

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("SDL_VIDEODRIVER", None)
        env["DISPLAY"] = self.name
        env.update(extra)
        return env

    def start(self, argv, cwd, stdout=subprocess.DEVNULL, **extra_env):
        """The program started in the server; `stdout` is where its standard output goes."""
        program = Program(argv, cwd, self.env(**extra_env), stdout)
        self.programs.append(program)
        return program

    def find_window(self, timeout=10.0, width=WIDTH, height=HEIGHT):
        """The program's top-level window: the mapped child of the root of that size."""
        deadline = time.monotonic() + timeout
        root = self.x.screen().root
        while time.monotonic() < deadline:
            for w in root.query_tree().children:
                try:
                    g = w.get_geometry()
                    mapped = w.get_attributes().map_state == X.IsViewable
                except Exception:
                    continue
                if mapped and g.width == width and g.height == height:
                    return w
            time.sleep(0.05)
        raise TimeoutError("no window appeared")

    def screenshot(self, window, width=WIDTH, height=HEIGHT):
        """The window's pixels as rows of (r, g, b) bytes, 3 * width bytes a row (the root
        window's for a program drawing full screen into a window of its own)."""
        raw = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
        rgb = bytearray(width * height * 3)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return bytes(rgb)

    def key(self, window, *names):
        # xdotool warns about the focus of a server without a window manager; that is expected.
        subprocess.run(["xdotool", "key", "--window", str(window.id), *names],
                       env=self.env(), check=True, stderr=subprocess.DEVNULL)

    def close_window(self, window):
        """What a window manager sends when the user closes the window."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.x.flush()

    def close(self):
        for program in self.programs:
            program.kill()
        try:
            self.x.close()
        except Exception:
            pass
        self.server.terminate()
        try:
            self.server.wait(5)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


class Program:
    """A running program whose standard error is collected line by line."""

    def __init__(self, argv, cwd, env, stdout=subprocess.DEVNULL):
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=stdout, stderr=subprocess.PIPE, text=True)
        self.lines = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stderr:
            with self._lock:
                self.lines.append(line)

    def stderr_lines(self):
        with self._lock:
            return list(self.lines)

    def wait_for_lines(self, prefix, count, timeout=10.0):
        """Waits until `count` lines starting with `prefix` have been written."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if sum(line.startswith(prefix) for line in self.stderr_lines()) >= count:
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.02)
        raise TimeoutError(f"{count} lines of {prefix!r} not seen: {self.stderr_lines()}")

    def wait(self, timeout=10.0):
        status = self.proc.wait(timeout)
        self._reader.join(timeout)
        return status

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
