"""The server of script/web --serve: the site's files and nothing else, a malformed path refused,
idle connections ended, the connections served at once bounded, and a taken port said in one
line."""

import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(__file__), "..", "..", "script", "serve.py")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ServeTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="series-serve-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.site = os.path.join(self.root, "site")
        outside = os.path.join(self.root, "outside")
        for folder in (self.site, outside, os.path.join(self.site, "fonts")):
            os.mkdir(folder)
        files = {os.path.join(self.site, "index.html"): "the page",
                 os.path.join(self.site, "fonts", "font.txt"): "a font",
                 os.path.join(outside, "secret.txt"): "a secret"}
        for path, text in files.items():
            with open(path, "w") as f:
                f.write(text)
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(self.site, "secret.txt"))
        os.symlink(outside, os.path.join(self.site, "elsewhere"))
        os.symlink("index.html", os.path.join(self.site, "home.html"))

    def start(self, port, *options):
        process = subprocess.Popen([sys.executable, SERVE, self.site, str(port), *options],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(process.wait, 10)
        self.addCleanup(process.kill)
        self.addCleanup(process.stderr.close)
        self.addCleanup(process.stdout.close)
        return process

    def get(self, port, path):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            connection.request("GET", path)
            response = connection.getresponse()
            return response.status, response.read(), response.getheader("Content-Type")
        finally:
            connection.close()

    def test_the_site_is_served_and_nothing_else(self):
        port = free_port()
        process = self.start(port)
        self.assertEqual(process.stdout.readline().decode(),
                         f"serving {self.site} on http://127.0.0.1:{port}/ (Ctrl-C stops)\n")
        cases = [
            ("/", 200, b"the page"),
            ("/index.html", 200, b"the page"),
            ("/fonts/font.txt", 200, b"a font"),
            # A link that stays inside the site is followed.
            ("/home.html", 200, b"the page"),
            # A folder without an index is not listed.
            ("/fonts/", 404, None),
            ("/fonts", 404, None),
            # Links that lead out of the site are not followed.
            ("/secret.txt", 404, None),
            ("/elsewhere/secret.txt", 404, None),
            ("/elsewhere/", 404, None),
            ("/../outside/secret.txt", 404, None),
            ("/%2e%2e/outside/secret.txt", 404, None),
            ("/missing.html", 404, None),
        ]
        for path, status, body in cases:
            with self.subTest(path):
                got_status, got_body, _ = self.get(port, path)
                self.assertEqual(got_status, status, got_body[:200])
                if body is not None:
                    self.assertEqual(got_body, body)
                self.assertNotIn(b"a secret", got_body)
                self.assertNotIn(b"Directory listing", got_body)

    def test_the_site_files_come_with_their_types(self):
        # The types the browser insists on: the program compiled while it arrives, the manifest.
        types = {"program.wasm": "application/wasm",
                 "manifest.webmanifest": "application/manifest+json", "icon.png": "image/png"}
        for name in types:
            with open(os.path.join(self.site, name), "w") as f:
                f.write(name)
        port = free_port()
        process = self.start(port)
        process.stdout.readline()
        for name, expected in [("", "text/html"), *types.items()]:
            with self.subTest(name):
                status, _, content_type = self.get(port, "/" + name)
                self.assertEqual((status, content_type), (200, expected))

    def test_a_path_that_cannot_name_a_file_is_a_bad_request(self):
        port = free_port()
        process = self.start(port)
        process.stdout.readline()
        for path in ("/%00", "/index.html%00.png", "/%zz", "/%2", "/fonts/%ff.txt"):
            with self.subTest(path):
                status, body, _ = self.get(port, path)
                self.assertEqual(status, 400, body[:200])
        # The server goes on serving.
        self.assertEqual(self.get(port, "/")[:2], (200, b"the page"))

    def connect(self, port):
        connection = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.addCleanup(connection.close)
        return connection

    def test_an_idle_connection_is_ended(self):
        port = free_port()
        process = self.start(port, "--idle", "0.5")
        process.stdout.readline()
        idle = self.connect(port)
        # The server closes it: the read ends without a byte, well before the socket's own limit.
        self.assertEqual(idle.recv(1), b"")
        self.assertEqual(self.get(port, "/")[:2], (200, b"the page"))

    def test_the_connections_served_at_once_are_bounded(self):
        port = free_port()
        process = self.start(port, "--connections", "2", "--idle", "60")
        process.stdout.readline()
        idle = [self.connect(port) for _ in range(30)]
        # Two are being served, each on a thread; the others wait, and no thread is started
        # for them.
        deadline = time.monotonic() + 30
        while len(os.listdir(f"/proc/{process.pid}/task")) < 3:
            self.assertLess(time.monotonic(), deadline, "the first connections were not served")
            time.sleep(0.05)
        time.sleep(0.5)
        self.assertLessEqual(len(os.listdir(f"/proc/{process.pid}/task")), 3)
        # A request waits while both are held, and is answered once one of them ends.
        waiting = self.connect(port)
        waiting.sendall(b"GET / HTTP/1.0\r\n\r\n")
        waiting.settimeout(0.5)
        with self.assertRaises(socket.timeout):
            waiting.recv(1)
        for connection in idle:
            connection.close()
        waiting.settimeout(30)
        reply = b""
        while chunk := waiting.recv(65536):
            reply += chunk
        self.assertTrue(reply.startswith(b"HTTP/1.0 200"), reply[:100])
        self.assertTrue(reply.endswith(b"the page"), reply[-100:])

    def test_a_wrong_command_line_is_its_usage(self):
        for options in (["--idle"], ["--idle", "0"], ["--connections", "0"], ["--spare", "1"]):
            with self.subTest(options):
                process = self.start(free_port(), *options)
                self.assertEqual(process.wait(30), 2)
                self.assertEqual(process.stderr.read().decode(), "usage: serve.py FOLDER PORT "
                                 "[--idle SECONDS] [--connections N]\n")

    def test_a_taken_port_is_one_line_and_status_1(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            port = taken.getsockname()[1]
            process = self.start(port)
            self.assertEqual(process.wait(30), 1)
            self.assertEqual(process.stderr.read().decode(),
                             f"web: port {port} on 127.0.0.1 is in use\n")
            self.assertEqual(process.stdout.read(), b"")


if __name__ == "__main__":
    unittest.main()
