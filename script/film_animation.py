"""Joins frames of series-render into one small animated PNG that loops, for the README.

Usage: film_animation.py OUT.png FACTOR DELAY_MS FRAME.png...
Each frame is scaled down by the whole FACTOR and shown for DELAY_MS.
"""

import os
import sys

# The tests' PNG library.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
import png  # noqa: E402


def main(out, factor, delay_ms, paths):
    frames = []
    for path in paths:
        with open(path, "rb") as f:
            width, height, rgb = png.read_rgb(f.read())
        small, small_w, small_h = png.shrunk(rgb, width, height, factor)
        frames.append(small)
    with open(out, "wb") as f:
        f.write(png.animated(frames, small_w, small_h, delay_ms))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:])
