"""The server of script/web --serve: the site's files and nothing else, and a taken port said in
one line."""

import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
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

    def start(self, port):
        process = subprocess.Popen([sys.executable, SERVE, self.site, str(port)],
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
