"""Takes a screenshot of the program's window at its start settings, as a PNG; with
--full-screen, of explorer mode made full screen with f on a 1920 by 1080 screen, at the
gallery's close-up.

Usage: window_screenshot.py [--full-screen] PROGRAM OUTPUT.png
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


def full_screen(program, output):
    session = XSession(screen="1920x1080")
    try:
        app = session.start([program, "--explore", "--center", "0.62,-0.78", "--half-size",
                             "0.3"], os.path.dirname(program))
        window = session.find_window()
        app.wait_for_lines("Calc gradient", 1)
        session.key(window, "f")
        app.wait_for_lines("Calc gradient", 2)
        time.sleep(0.5)  # drawn, and the rate over a full ring
        root = session.x.screen().root
        shot = session.screenshot(root, 1920, 1080)
        session.key(session.find_window(width=1920, height=1080), "Escape")
        app.wait()
    finally:
        session.close()
    write_png(output, shot, 1920, 1080)


def main():
    if sys.argv[1] == "--full-screen":
        full_screen(os.path.abspath(sys.argv[2]), sys.argv[3])
        return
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
