#!/usr/bin/env python3
"""Serves the browser build's static site on 127.0.0.1, for script/web --serve: the files of the
site folder and nothing else. A folder is served by its index.html, never listed, and a name that
leads, through links, out of the site folder is not found. A port that is taken, or that cannot
be listened on, is one line on standard error and status 1.

Usage: serve.py FOLDER PORT
"""

import errno
import http.server
import os
import sys
from http import HTTPStatus


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    site = ""  # the site folder, every link followed
    # Whatever the system's table of types says: the browser compiles the program while it
    # arrives only from application/wasm, and the manifest has a type of its own.
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
    }

    def inside(self, path):
        real = os.path.realpath(path)
        return real == self.site or real.startswith(self.site + os.sep)

    def send_head(self):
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


def main():
    if len(sys.argv) != 3:
        print("usage: serve.py FOLDER PORT", file=sys.stderr)
        return 2
    folder, port = sys.argv[1], int(sys.argv[2])
    SiteHandler.site = os.path.realpath(folder)

    def handler(*args, **kwargs):
        return SiteHandler(*args, directory=SiteHandler.site, **kwargs)

    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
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
