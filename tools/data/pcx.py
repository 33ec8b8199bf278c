"""ZSoft PCX version 5, 8 bits per pixel, one plane, 320x200: writer and strict reader.

The run-length stream never lets a run cross a row end and never writes a run of count 0,
so every decoder, row-based or stream-based, gets the same pixels.
"""
import struct

import numpy as np

from .rules import require

WIDTH, HEIGHT = 320, 200
HEADER_SIZE = 128
MARKER = 12


def header():
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, WIDTH - 1, HEIGHT - 1, 72, 72)
    head += bytes(48)                                # 16-colour palette: unused at 8 bpp
    head += struct.pack("<BBHHHH", 0, 1, WIDTH, 1, WIDTH, HEIGHT)
    return head + bytes(HEADER_SIZE - len(head))


def encode_row(row):
    out = bytearray()
    x = 0
    while x < WIDTH:
        value = row[x]
        run = 1
        while x + run < WIDTH and run < 63 and row[x + run] == value:
            run += 1
        if run > 1 or value >= 0xC0:
            out += bytes((0xC0 | run, value))
        else:
            out.append(value)
        x += run
    return out


def encode(pixels, palette6):
    """pixels: 200x320 uint8; palette6: 768 DAC components 0..63, widened to 8 bits."""
    pixels = np.asarray(pixels, dtype=np.uint8)
    assert pixels.shape == (HEIGHT, WIDTH)
    stream = bytearray()
    for row in pixels.tolist():
        stream += encode_row(row)
    widened = bytes((v << 2) | (v >> 4) for v in palette6)
    return header() + bytes(stream) + bytes((MARKER,)) + widened


def decode(data, file):
    """Strict reader: every header field, every run and the tail are checked."""
    require(len(data) > HEADER_SIZE + 769, file, "PCX file holds a header, a stream and a palette")
    fields = struct.unpack_from("<BBBBHHHHHH", data, 0)
    require(fields[:4] == (10, 5, 1, 8), file, "PCX manufacturer 10, version 5, encoding 1, 8 bpp")
    require(fields[4:8] == (0, 0, WIDTH - 1, HEIGHT - 1), file, "PCX window (0,0)-(319,199)")
    planes, line_bytes = struct.unpack_from("<BH", data, 65)
    require(planes == 1 and line_bytes == WIDTH, file, "PCX 1 plane of 320 bytes per line")
    pixels = bytearray()
    pos, end = HEADER_SIZE, len(data) - 769
    while len(pixels) < WIDTH * HEIGHT:
        require(pos < end, file, "PCX stream ends after 64000 pixels, before the palette")
        b = data[pos]
        count = 1
        if b >= 0xC0:
            count = b & 0x3F
            pos += 1
            require(count > 0, file, f"PCX run of count 0 at byte {pos - 1}")
            require(pos < end, file, "PCX run value lies inside the stream")
        x = len(pixels) % WIDTH
        require(x + count <= WIDTH, file, f"PCX run crosses a row end at byte {pos}")
        pixels += bytes((data[pos],)) * count
        pos += 1
    require(pos == end, file, "PCX runs stop exactly at pixel 64000, then the palette")
    require(data[pos] == MARKER, file, "PCX palette marker 12")
    palette8 = data[pos + 1:]
    image = np.frombuffer(bytes(pixels), dtype=np.uint8).reshape(HEIGHT, WIDTH)
    return image, bytes(v >> 2 for v in palette8)
