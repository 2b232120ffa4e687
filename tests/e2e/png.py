"""Reads an 8-bit RGB PNG into raw bytes, enough to compare the renderer's files with a window."""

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
