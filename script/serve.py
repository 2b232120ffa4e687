#!/usr/bin/env python3
"""Serves the browser build's static site on 127.0.0.1, for script/web --serve: the files of the
site folder and nothing else. A folder is served by its index.html, never listed, and a name that
leads, through links, out of the site folder is not found. A path that cannot be a file's name (a
NUL, a percent sign not followed by two hexadecimal digits, bytes that are not UTF-8) is a bad
request. A port that is taken, or that cannot be listened on, is one line on standard error and
status 1.

At most CONNECTIONS connections are served at once (32 by default), each on a thread of its own;
the rest wait in the listening queue until one ends. A connection that sends nothing for
IDLE seconds (10 by default) is closed.

Usage: serve.py FOLDER PORT [--idle SECONDS] [--connections N]
"""

import errno
import http.server
import os
import re
import sys
import threading
import urllib.parse
from http import HTTPStatus

USAGE = "usage: serve.py FOLDER PORT [--idle SECONDS] [--connections N]"
IDLE_SECONDS = 10.0
CONNECTIONS = 32

# A percent sign that does not begin an escape of two hexadecimal digits.
BAD_ESCAPE = re.compile(r"%(?![0-9A-Fa-f]{2})")


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    site = ""  # the site folder, every link followed
    # Whatever the system's table of types says: the browser compiles the program while it
    # arrives only from application/wasm, and the manifest has a type of its own.
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
    }
    # Seconds a connection may send nothing (the socket's timeout, which ends the handler).
    timeout = IDLE_SECONDS

    def inside(self, path):
        real = os.path.realpath(path)
        return real == self.site or real.startswith(self.site + os.sep)

    def well_formed(self):
        """Whether the request's path can name a file: no NUL, every escape whole, UTF-8."""
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if BAD_ESCAPE.search(path):
            return False
        try:
            name = urllib.parse.unquote(path, errors="strict")
        except UnicodeDecodeError:
            return False
        return "\0" not in name

    def send_head(self):
        if not self.well_formed():
            self.send_error(HTTPStatus.BAD_REQUEST, "Bad request path")
            return None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not os.path.isfile(index):
                self.send_error(HTTPStatus.NOT_FOUND, "File not found")
                return None
            path = index
        if not self.inside(path):
            self.send_error(HTTPStatus.NOT_FOUND, "File not found")
            return None
        return super().send_head()

    def list_directory(self, path):
        self.send_error(HTTPStatus.NOT_FOUND, "File not found")
        return None


class SiteServer(http.server.ThreadingHTTPServer):
    """A thread a connection, at most `connections` of them at once: the accepting loop waits
    for a free one, and the connections beyond wait in the listening queue."""

    daemon_threads = True
    request_queue_size = 128

    def __init__(self, address, handler, connections):
        self.slots = threading.BoundedSemaphore(connections)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def read_arguments(argv):
    """FOLDER, PORT, idle seconds and connections, or None for a command line that is wrong."""
    if len(argv) < 2:
        return None
    folder, port, rest = argv[0], argv[1], argv[2:]
    idle, connections = IDLE_SECONDS, CONNECTIONS
    try:
        port = int(port)
        while rest:
            if len(rest) < 2:
                return None
            name, value, rest = rest[0], rest[1], rest[2:]
            if name == "--idle":
                idle = float(value)
                if not 0 < idle <= 3600:
                    return None
            elif name == "--connections":
                connections = int(value)
                if not 1 <= connections <= 10000:
                    return None
            else:
                return None
    except ValueError:
        return None
    return folder, port, idle, connections


def main():
    arguments = read_arguments(sys.argv[1:])
    if arguments is None:
        print(USAGE, file=sys.stderr)
        return 2
    folder, port, idle, connections = arguments
    SiteHandler.site = os.path.realpath(folder)
    SiteHandler.timeout = idle

    def handler(*args, **kwargs):
        return SiteHandler(*args, directory=SiteHandler.site, **kwargs)

    try:
        server = SiteServer(("127.0.0.1", port), handler, connections)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            print(f"web: port {port} on 127.0.0.1 is in use", file=sys.stderr)
        else:
            print(f"web: cannot serve on 127.0.0.1:{port}: {error.strerror}", file=sys.stderr)
        return 1
    print(f"serving {folder} on http://127.0.0.1:{port}/ (Ctrl-C stops)", flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
