"""The credits picture: a large shaded ball in the middle and four blocks of credits around it.

Colours 1-127 shade the ball, a disk of radius 52 about (160, 100) in pixels (the scene's depth
table for it is in pixels too); each text block is a 16-entry ramp of one hue whose first entry
is the brightest, the colour the scene flashes the block with; 0 is the black background.
"""
import numpy as np

from . import art, pcx
from .rules import require, require_values

FILE = "credits_picture.pcx"
CENTRE = (160, 100)
RADIUS = 52
BALL_COLOURS = 127
LIGHT = art.normalize(np.array([-0.55, -0.6, 0.6]))

HEADING = "URWGothic-Demi.otf"
BODY = "DejaVuSans-Bold.ttf"

# (first entry, brightest colour, darkest colour, lines of (text, font, size, x, y, anchor))
BLOCKS = (
    (144, (0.80, 1.00, 0.75), (0.00, 0.16, 0.02),
     (("UNCHAINED", HEADING, 30, 8, 3, "la"),)),
    (160, (0.80, 0.88, 1.00), (0.00, 0.02, 0.22),
     (("a show for", BODY, 9, 9, 42, "la"), ("the VGA in", BODY, 9, 9, 54, "la"),
      ("seven scenes", BODY, 9, 9, 66, "la"), ("and one page", BODY, 9, 9, 78, "la"),
      ("of text", BODY, 9, 9, 90, "la"))),
    (176, (1.00, 0.80, 0.70), (0.22, 0.00, 0.00),
     (("CODE", HEADING, 15, 8, 146, "la"), ("the unchained", BODY, 9, 8, 166, "la"),
      ("project", BODY, 9, 8, 178, "la"))),
    (208, (1.00, 1.00, 0.72), (0.22, 0.14, 0.00),
     (("ART & TEXT", HEADING, 15, 312, 146, "ra"), ("drawn by the", BODY, 9, 312, 166, "ra"),
      ("project's tools", BODY, 9, 312, 178, "ra"))),
)


def ball_ramp():
    """127 colours from the shadowed rim to the highlight: navy, violet, rose, white."""
    stops = np.array([[0.00, 0.00, 0.04], [0.10, 0.05, 0.32], [0.45, 0.15, 0.55],
                      [0.85, 0.45, 0.60], [1.00, 0.85, 0.80], [1.00, 1.00, 1.00]])
    t = np.linspace(0, 1, BALL_COLOURS) * (len(stops) - 1)
    i = np.minimum(t.astype(int), len(stops) - 2)
    f = (t - i)[:, None]
    return art.to_dac(stops[i] * (1 - f) + stops[i + 1] * f)


def ball_levels():
    """Brightness 0..1 of the ball per pixel, edge anti-aliased; and the disk coverage."""
    s = 4
    offsets = (np.arange(s) + 0.5) / s - 0.5
    ys, xs = np.mgrid[0:200, 0:320]
    total = np.zeros((200, 320))
    cover = np.zeros((200, 320))
    for oy in offsets:
        for ox in offsets:
            dx = (xs + ox - CENTRE[0]) / RADIUS
            dy = (ys + oy - CENTRE[1]) / RADIUS
            inside = dx * dx + dy * dy < 1
            nz = np.sqrt(np.clip(1 - dx * dx - dy * dy, 0, 1))
            n = np.stack([dx, dy, nz], axis=-1)
            diffuse = np.clip(np.sum(n * LIGHT, axis=-1), 0, 1)
            half = art.normalize(LIGHT + np.array([0, 0, 1.0]))
            specular = np.clip(np.sum(n * half, axis=-1), 0, 1) ** 24
            rim = (1 - nz) ** 3 * 0.25 * np.clip(dx + dy, 0, 1)   # bounce light on the far rim
            level = 0.06 + 0.62 * diffuse ** 1.2 + 0.35 * specular + rim
            total += np.where(inside, np.clip(level, 0, 1), 0)
            cover += inside
    return total / (s * s), cover / (s * s)


def text_block(lines):
    cover = np.zeros((200, 320))
    for text, font, size, x, y, anchor in lines:
        cover = np.maximum(cover, art.text_coverage(text, font, size, (320, 200), (x, y),
                                                    anchor=anchor, spacing=1 if font == HEADING else 0))
    return cover


def build():
    pixels = np.zeros((200, 320), dtype=np.int64)
    palette = np.zeros((256, 3), dtype=np.int64)
    level, cover = ball_levels()
    shade = np.clip(np.floor(level * (BALL_COLOURS - 1) + 0.5 + (art.bayer()[np.arange(200)[:, None] % 8,
                                                                             np.arange(320)[None] % 8] - 0.5)),
                    0, BALL_COLOURS - 1).astype(np.int64) + 1
    pixels = np.where(cover > 0.2, shade, 0)
    palette[1:1 + BALL_COLOURS] = ball_ramp()
    ys = np.arange(200)[:, None] * np.ones((1, 320))
    for first, bright, dark, lines in BLOCKS:
        cover = text_block(lines)
        tops = np.array([line[4] for line in lines])
        # A metallic sheen: brightest in the upper part of each line.
        local = (ys - tops[np.searchsorted(tops, ys, side="right") - 1]) / 14.0
        sheen = 0.75 + 0.25 * np.cos(np.clip(local, 0, 1) * np.pi * 1.5)
        strength = np.clip(cover * sheen, 0, 1)
        step = 15 - np.clip(np.floor(strength * 15 + 0.5), 0, 15).astype(np.int64)
        pixels = np.where(cover > 0.12, first + step, pixels)
        ramp = np.linspace(0, 1, 16)[:, None]
        palette[first:first + 16] = art.to_dac(np.array(bright) * (1 - ramp) + np.array(dark) * ramp)
    data = pcx.encode(pixels.astype(np.uint8), art.palette_bytes(palette))
    check(data)
    return {FILE: data}


def check(data):
    pixels, palette = pcx.decode(data, FILE)
    pal = np.frombuffer(palette, np.uint8).reshape(256, 3).astype(int)
    ramps = [set(range(first, first + 16)) for first, *_ in BLOCKS]
    require_values(pixels, set(range(128)).union(*ramps), FILE, "every pixel")
    require(tuple(pal[0]) == (0, 0, 0), FILE, "colour 0 is the black background")
    ys, xs = np.mgrid[0:200, 0:320]
    d2 = (xs - CENTRE[0]) ** 2 + (ys - CENTRE[1]) ** 2
    ball = (pixels >= 1) & (pixels <= 127)
    require(not (ball & (d2 > (RADIUS + 1) ** 2)).any(), FILE, "colours 1-127 lie within the disk")
    require(ball[d2 < (RADIUS - 1) ** 2].all(), FILE, "the disk of radius 52 is all ball colours")
    for (first, *_), (name, where) in zip(BLOCKS, (("green", (0, 40, 0, 200)), ("blue", (38, 110, 0, 110)),
                                                    ("red", (140, 200, 0, 130)),
                                                    ("yellow", (140, 200, 190, 320)))):
        block = (pixels >= first) & (pixels < first + 16)
        y0, y1, x0, x1 = where
        require(block.any() and not (block & ~((ys >= y0) & (ys < y1) & (xs >= x0) & (xs < x1))).any(),
                FILE, f"the {name} block in {first}-{first + 15} lies in its place")
        ramp = pal[first:first + 16]
        require(all(np.diff(ramp.sum(axis=1)) <= 0), FILE, f"the {name} ramp darkens from entry {first}")
        r, g, b = ramp[8]
        hue = {"green": g > max(r, b), "blue": b > max(r, g), "red": r > max(g, b),
               "yellow": min(r, g) > b}[name]
        require(hue, FILE, f"the block in {first}-{first + 15} is {name}")
