"""The dot-object scene's base palette: the ramps in entries 128-254 (the rest stays 0).

The scene computes entries 0-127 itself; full() adds them here too, for the box textures and the
contact sheet.
"""
import colorsys

import numpy as np

from .art import palette_bytes
from .rules import require

FILE = "dot_base_palette.bin"
WHEEL_MAX, WHEEL_MIN = 49, 10

# (first, last, from colour, to colour)
RAMPS = (
    (128, 135, (40, 56, 63), (0, 20, 36)),      # light blue to dark cyan-blue
    (136, 143, (50, 44, 63), (0, 0, 63)),       # lavender to pure blue
    (144, 159, (0, 0, 63), (0, 0, 16)),         # blue from 63 down to 16
    (160, 175, (63, 40, 52), (18, 0, 28)),      # pink to dark violet
    (176, 191, (63, 24, 63), (16, 0, 16)),      # magenta, light to dark
    (192, 223, (63, 58, 55), (10, 8, 3)),       # skin to brown
    (224, 231, (0, 0, 0), (0, 0, 0)),           # black
)
WHEEL = (232, 254)


def linear(first, last, start, end):
    t = np.linspace(0, 1, last - first + 1)[:, None]
    return np.floor(np.array(start) * (1 - t) + np.array(end) * t + 0.5).astype(np.int64)


def wheel():
    """Hues all the way round at one medium brightness, from and back to (49, 10, 10)."""
    count = WHEEL[1] - WHEEL[0] + 1
    out = []
    for j in range(count):
        hue = (j / (count - 1)) % 1.0
        r, g, b = colorsys.hsv_to_rgb(hue, 1.0, 1.0)
        out.append([int(WHEEL_MIN + (WHEEL_MAX - WHEEL_MIN) * c + 0.5) for c in (r, g, b)])
    return np.array(out, dtype=np.int64)


def base():
    entries = np.zeros((256, 3), dtype=np.int64)
    for first, last, start, end in RAMPS:
        entries[first:last + 1] = linear(first, last, start, end)
    entries[WHEEL[0]:WHEEL[1] + 1] = wheel()
    return entries


def full():
    """The scene's whole palette: computed entries 1-127 and the base ramps."""
    entries = base()
    for i in range(1, 128):
        level = (i * i % 256) // 4
        entries[i] = (level, level, (16 * i % 256) // 4 if i < 64 else level)
    return entries


def build():
    entries = base()
    check(entries)
    return {FILE: palette_bytes(entries)}


def check(entries):
    require(not entries[:128].any() and not entries[255].any(), FILE, "only entries 128-254 are set")
    require(entries.max() <= 63, FILE, "components lie in 0-63")
    require((entries[144:160, :2] == 0).all() and entries[144, 2] == 63 and entries[159, 2] == 16,
            FILE, "144-159 are blue from 63 down to 16")
    require(tuple(entries[192]) == (63, 58, 55) and tuple(entries[223]) == (10, 8, 3), FILE,
            "192-223 run from skin (63, 58, 55) to brown (10, 8, 3)")
    require(not entries[224:232].any(), FILE, "224-231 are black")
    require(tuple(entries[232]) == (49, 10, 10) and tuple(entries[254]) == (49, 10, 10), FILE,
            "the colour wheel 232-254 starts and ends at (49, 10, 10)")
    require(tuple(entries[143]) == (0, 0, 63), FILE, "136-143 end in pure blue")
    for first, last, *_ in RAMPS[:6]:
        require((np.diff(entries[first:last + 1].sum(axis=1)) <= 0).all(), FILE,
                f"the ramp {first}-{last} runs from light to dark")
