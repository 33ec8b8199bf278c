"""The water scene's height field (320 rows of 200 samples) and its palette.

The field is |sin(pi r/160) cos(pi c/99.5)| scaled to 0..255, rounded bumps over valleys that
fall to 0, with a fine swell of ripples of at most 5 levels on its slopes.
"""
import numpy as np

from .art import palette_bytes
from .rules import require

FILE = "height_map.bin"
PALETTE_FILE = "height_map_palette.bin"
ROWS, COLUMNS = 320, 200


def base_field():
    r = np.arange(ROWS)[:, None]
    c = np.arange(COLUMNS)[None, :]
    return 255 * np.abs(np.sin(np.pi * r / 160) * np.cos(np.pi * c / 99.5))


def ripples():
    """Small wind ripples, faded out toward the crests and the valley floors."""
    r = np.arange(ROWS)[:, None].astype(float)
    c = np.arange(COLUMNS)[None, :].astype(float)
    wave = (np.sin(r * 0.41 + c * 0.23) + np.sin(r * 0.17 - c * 0.37 + 1.3)
            + 0.6 * np.sin((r + 2 * c) * 0.11 + 0.7)) / 2.6
    return 4.4 * wave


def field():
    base = base_field()
    slope = np.sin(np.pi * base / 255)          # 0 at the valleys and crests, 1 halfway up
    return np.clip(np.floor(base + ripples() * slope + 0.5), 0, 255).astype(np.uint8)


def palette():
    """Blue ramp up to (31, 31, 63) in 125-128 and back down; 254 black; 255 as stored."""
    entries = np.zeros((256, 3), dtype=np.int64)
    for n in range(127):
        entries[n] = ((n + 1) // 4, (n + 1) // 4, (n + 1) // 2)
    for n in range(127, 254):
        entries[n] = entries[253 - n]
    entries[255] = (99, 101, 115)
    return entries


def build():
    heights = field()
    check(heights)
    entries = palette()
    check_palette(entries)
    return {FILE: heights.tobytes(), PALETTE_FILE: palette_bytes(entries)}


def check(heights):
    require(heights.shape == (ROWS, COLUMNS), FILE, "64000 bytes as 320 rows of 200")
    difference = np.abs(heights.astype(float) - np.floor(base_field() + 0.5))
    require(difference.max() <= 5, FILE, "within 5 of round(255 |sin(pi r/160) cos(pi c/99.5)|)")
    require(0.5 <= difference.mean() <= 1.5, FILE, "mean difference from the formula about 1")
    require(heights.max() == 255 and heights.min() == 0, FILE, "values span 0..255")


def check_palette(entries):
    for n in range(127):
        require(tuple(entries[n]) == ((n + 1) // 4, (n + 1) // 4, (n + 1) // 2), PALETTE_FILE,
                f"entry {n} is ((n+1) div 4, (n+1) div 4, (n+1) div 2)")
    for n in range(127, 254):
        require((entries[n] == entries[253 - n]).all(), PALETTE_FILE, f"entry {n} equals entry {253 - n}")
    require(tuple(entries[254]) == (0, 0, 0) and tuple(entries[255]) == (99, 101, 115), PALETTE_FILE,
            "entry 254 is black and 255 is (99, 101, 115)")


def water_palette(entries):
    """The colours the scene derives from the stored palette, for the contact sheet."""
    water = entries.copy()
    for n in range(1, 193):
        r, g, b = entries[n]
        water[n] = (0, 0, 30) if b < 12 else (r, b, 0)
    for i in range(16):
        water[240 + i] = (63 - i, i, i * i)
    return water
