"""PNG files without a library: an 8-bit RGB PNG read into raw bytes (enough to compare the
renderer's files with a window), chunks taken apart and put together again, and animated PNGs
written from frames."""

import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgb(data):
    """(width, height, rgb bytes, rows from the top) of a non-interlaced 8-bit RGB PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 2, 0), "not 8-bit RGB"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            predictor = (0, left, up, (left + up) // 2, _paeth(left, up, corner))[kind]
            row[x] = (row[x] + predictor) & 0xFF
        out += row
        previous = row
    return width, height, bytes(out)


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    """(type, body) of each chunk of a PNG, in the order of the file."""
    assert data[:8] == SIGNATURE, "not a PNG"
    pos, found = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        found.append((kind, data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    return found


def assemble(parts, broken_crc=()):
    """A PNG of `parts`, (type, body) pairs, each with its right checksum unless its index is in
    `broken_crc`."""
    out = bytearray(SIGNATURE)
    for k, (kind, body) in enumerate(parts):
        crc = zlib.crc32(kind + body)
        if k in broken_crc:
            crc ^= 1
        out += struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)
    return bytes(out)


def text(data):
    """The tEXt chunks of a PNG as (keyword, value) pairs of strings, in the order of the file."""
    pairs = []
    for kind, body in chunks(data):
        if kind == b"tEXt":
            keyword, value = body.split(b"\0", 1)
            pairs.append((keyword.decode("latin-1"), value.decode("latin-1")))
    return pairs


def text_chunk(keyword, value):
    return (b"tEXt", keyword.encode("latin-1") + b"\0" + value.encode("latin-1"))


def shrunk(rgb, width, height, factor):
    """`rgb` scaled down by a whole `factor`, keeping the top left pixel of each block, so that
    the bands stay flat and the colours few."""
    small_w, small_h = width // factor, height // factor
    out = bytearray()
    for y in range(small_h):
        row = rgb[y * factor * width * 3:(y * factor + 1) * width * 3]
        for x in range(small_w):
            out += row[x * factor * 3:x * factor * 3 + 3]
    return bytes(out), small_w, small_h


def animated(frames, width, height, delay_ms):
    """An animated PNG that loops for ever over `frames` (8-bit RGB, rows from the top), each
    shown for `delay_ms`; viewers without animation show the first frame. With at most 256
    colours in all the frames together it is stored with a palette, a byte a pixel."""
    colours = sorted({rgb[k:k + 3] for rgb in frames for k in range(0, len(rgb), 3)})
    indexed = len(colours) <= 256
    index = {c: i for i, c in enumerate(colours)}
    stride = width if indexed else width * 3

    def image_data(rgb):
        pixels = bytes(index[rgb[k:k + 3]] for k in range(0, len(rgb), 3)) if indexed else rgb
        raw = b"".join(b"\0" + pixels[y * stride:(y + 1) * stride] for y in range(height))
        return zlib.compress(raw, 9)

    def control(sequence):
        return struct.pack(">IIIIIHHBB", sequence, width, height, 0, 0, delay_ms, 1000, 0, 0)

    parts = [(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3 if indexed else 2, 0, 0, 0))]
    if indexed:
        parts.append((b"PLTE", b"".join(colours)))
    parts.append((b"acTL", struct.pack(">II", len(frames), 0)))
    sequence = 0
    for k, rgb in enumerate(frames):
        parts.append((b"fcTL", control(sequence)))
        sequence += 1
        if k == 0:
            parts.append((b"IDAT", image_data(rgb)))
        else:
            parts.append((b"fdAT", struct.pack(">I", sequence) + image_data(rgb)))
            sequence += 1
    parts.append((b"IEND", b""))
    return assemble(parts)
