"""The ball-object scene's sprites: shaded discs of 5 to 15 pixels in entries 16-31.

Entry 16 runs along the lower and left rim and 31 is a highlight above and right of the centre;
0 outside the disc is transparent. The scene makes its other three colour variants from these.
"""
import numpy as np

from .rules import require, require_values

FILE = "ball_sprites.bin"
SIZES = (5, 7, 9, 11, 13, 15)
DARK, LIGHT = 16, 31


def disc(size):
    c = (size - 1) / 2
    y, x = np.mgrid[0:size, 0:size]
    return (x - c) ** 2 + (y - c) ** 2 <= (size / 2) ** 2, x - c, y - c


def rim(inside):
    padded = np.pad(inside, 1)
    neighbours_in = padded[:-2, 1:-1] & padded[2:, 1:-1] & padded[1:-1, :-2] & padded[1:-1, 2:]
    return inside & ~neighbours_in


def sprite(size):
    inside, dx, dy = disc(size)
    radius = size / 2
    hx, hy = 0.4 * radius, -0.4 * radius
    distance = np.hypot(dx - hx, dy - hy)
    reach = radius + np.hypot(hx, hy)
    level = np.clip(1 - distance / reach, 0, 1) ** 1.15
    value = DARK + np.floor(level * (LIGHT - DARK) + 0.5).astype(np.int64)
    peak = np.unravel_index(np.argmin(np.where(inside, distance, np.inf)), distance.shape)
    value = np.minimum(value, LIGHT - 1)
    value[peak] = LIGHT
    value[rim(inside) & ((dy > 0) | (dx < 0))] = DARK
    return np.where(inside, value, 0)


def build():
    data = b"".join(sprite(s).astype(np.uint8).tobytes() for s in SIZES)
    check(data)
    return {FILE: data}


def split(data):
    out, pos = [], 0
    for s in SIZES:
        out.append(np.frombuffer(data[pos:pos + s * s], np.uint8).reshape(s, s))
        pos += s * s
    return out


def check(data):
    require(len(data) == sum(s * s for s in SIZES), FILE, "670 bytes: six discs of 5 to 15 pixels")
    for size, bitmap in zip(SIZES, split(data)):
        inside, dx, dy = disc(size)
        name = f"the {size}x{size} ball"
        require_values(bitmap[inside], set(range(DARK, LIGHT + 1)), FILE, f"{name} inside its disc")
        require(not bitmap[~inside].any(), FILE, f"{name} is 0 outside its disc")
        lower_left = rim(inside) & ((dy > 0) | (dx < 0))
        require((bitmap[lower_left] == DARK).all(), FILE, f"{name} is {DARK} along its lower and left rim")
        peak = np.argwhere(bitmap == LIGHT)
        require(len(peak) == 1 and peak[0][0] < (size - 1) / 2 < peak[0][1], FILE,
                f"{name} has one {LIGHT} highlight above and right of its centre")
    row, column = np.argwhere(split(data)[-1] == LIGHT)[0]
    require((row + 1, column + 1) == (5, 11), FILE, "the 15x15 ball peaks at row 5, column 11")
