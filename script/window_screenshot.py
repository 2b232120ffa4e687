"""Takes a screenshot of the program's window at its start settings, as a PNG.

Usage: window_screenshot.py PROGRAM OUTPUT.png
"""

import os
import struct
import sys
import tempfile
import time
import zlib

# The end-to-end tests' private X server.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from xsession import HEIGHT, WIDTH, XSession  # noqa: E402


def write_png(path, rgb, width, height):
    rows = b"".join(b"\x00" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    program, output = os.path.abspath(sys.argv[1]), sys.argv[2]
    session = XSession()
    try:
        app = session.start([program], os.path.dirname(program))
        window = session.find_window()
        app.wait_for_lines("Calc gradient", 1)
        time.sleep(0.5)  # past the tenth frame, so the rate is over a full ring
        shot = session.screenshot(window)
        session.key(window, "Escape")
        app.wait()
    finally:
        session.close()
    write_png(output, shot, WIDTH, HEIGHT)


if __name__ == "__main__":
    main()
