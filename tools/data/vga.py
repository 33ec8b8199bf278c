"""The VGA BIOS's default colour tables, which some scenes draw with."""
import numpy as np

EGA = ((0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
       (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
       (63, 21, 63), (63, 63, 21), (63, 63, 63))
GREYS = (0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63)
# Component levels (low, three steps, high) of the nine 24-hue rings: three saturations at
# each of three intensities.
RINGS = ((0, 16, 31, 47, 63), (31, 39, 47, 55, 63), (45, 49, 54, 58, 63),
         (0, 7, 14, 21, 28), (14, 17, 21, 24, 28), (20, 22, 24, 26, 28),
         (0, 4, 8, 12, 16), (8, 10, 12, 14, 16), (11, 12, 13, 15, 16))


def hue_ring(levels):
    lo, a, b, c, hi = levels
    rise, fall = (lo, a, b, c), (hi, c, b, a)
    ring = [(r, lo, hi) for r in rise] + [(hi, lo, f) for f in fall]
    ring += [(hi, g, lo) for g in rise] + [(f, hi, lo) for f in fall]
    ring += [(lo, hi, b_) for b_ in rise] + [(lo, f, hi) for f in fall]
    return ring


def default_palette():
    """The 256 colours the BIOS loads with mode 13h."""
    entries = list(EGA) + [(g, g, g) for g in GREYS]
    for levels in RINGS:
        entries += hue_ring(levels)
    entries += [(0, 0, 0)] * 8
    return np.array(entries, dtype=np.int64)
