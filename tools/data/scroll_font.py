"""The end scroller's font: 24 script capitals for the codes 'A'-'X', 36x36 bytes each.

Drawn for the BIOS default palette with entries 153 and 154 black, as the scroller loads it:
the letter body runs from teal (146) at the top to blue-violet (151) at the bottom, its upper
left edge catches a lavender light (152, 155, 156), a black cut (153, 154) parts it from a blue
drop shadow (1). The glyph in the 'Q' place is a Y, since the scroll text writes Q for Y.
"""
import numpy as np
from PIL import Image, ImageDraw

from . import art, vga
from .rules import require, require_values

FILE = "scroll_font.bin"
CELL = 36
CODES = "ABCDEFGHIJKLMNOPQRSTUVWX"
SHAPES = CODES.replace("Q", "Y")
FONT = "Z003-MediumItalic.otf"
BODY = (146, 147, 148, 149, 150, 151)
EDGE = (156, 155, 152)
CUT = (153, 154)
SHADOW = 1
ALLOWED = {0, SHADOW} | set(range(146, 157))
SCALE = 8


def coverage(letter, size):
    """The letter's ink at SCALE times the cell size, emboldened, and its ink box."""
    big = CELL * SCALE
    image = Image.new("L", (big * 2, big * 2), 0)
    draw = ImageDraw.Draw(image)
    draw.text((big, big), letter, fill=255, font=art.load_font(FONT, size * SCALE), anchor="ls",
              stroke_width=SCALE // 2, stroke_fill=255)
    ink = np.asarray(image) > 127
    rows, cols = np.nonzero(ink)
    return ink, (rows.min(), rows.max(), cols.min(), cols.max())


def glyph_mask(letter):
    """The letter fitted into 32x31 pixels of the cell, leaving room for the shadow."""
    ink, (top, bottom, left, right) = coverage(letter, 44)
    crop = ink[top:bottom + 1, left:right + 1].astype(np.float64)
    h, w = crop.shape
    fit = min(31 * SCALE / h, 32 * SCALE / w)
    image = Image.fromarray((crop * 255).astype(np.uint8)).resize(
        (max(1, int(w * fit / SCALE + 0.5)), max(1, int(h * fit / SCALE + 0.5))), Image.LANCZOS)
    small = np.asarray(image, dtype=np.float64) / 255
    cell = np.zeros((CELL, CELL))
    y0 = 1 + (31 - small.shape[0]) // 2
    x0 = 1 + (32 - small.shape[1]) // 2
    cell[y0:y0 + small.shape[0], x0:x0 + small.shape[1]] = small
    return cell > 0.42


def shift(mask, dy, dx):
    out = np.zeros_like(mask)
    h, w = mask.shape
    out[max(dy, 0):h + min(dy, 0), max(dx, 0):w + min(dx, 0)] = \
        mask[max(-dy, 0):h + min(-dy, 0), max(-dx, 0):w + min(-dx, 0)]
    return out


def glyph(letter):
    body = glyph_mask(letter)
    out = np.zeros((CELL, CELL), dtype=np.int64)
    shadow = (shift(body, 2, 2) | shift(body, 1, 2) | shift(body, 2, 1)) & ~body
    cut = shift(body, 1, 1) & ~body
    out[shadow] = SHADOW
    out[cut] = CUT[0]
    out[cut & shift(body, 1, 0) & shift(body, 0, 1)] = CUT[1]
    rows = np.arange(CELL)[:, None] * np.ones((1, CELL))
    top = np.argmax(body.any(axis=1))
    bottom = CELL - 1 - np.argmax(body.any(axis=1)[::-1])
    t = (rows - top) / max(bottom - top, 1)
    levels = art.dither_levels(t, len(BODY))
    out[body] = np.array(BODY)[levels[body]]
    lit = body & ~shift(body, 1, 1)
    out[lit] = EDGE[0]
    out[lit & shift(body, 1, 0) & ~shift(body, 0, 1)] = EDGE[1]
    out[lit & ~shift(body, 1, 0) & shift(body, 0, 1)] = EDGE[2]
    return out


def palette():
    entries = vga.default_palette()
    entries[153] = entries[154] = (0, 0, 0)
    return entries


def build():
    data = np.stack([glyph(s) for s in SHAPES]).astype(np.uint8).tobytes()
    check(data)
    return {FILE: data}


def check(data):
    require(len(data) == len(CODES) * CELL * CELL, FILE, "24 glyphs of 36x36 bytes")
    glyphs = np.frombuffer(data, np.uint8).reshape(len(CODES), CELL, CELL)
    require_values(glyphs, ALLOWED, FILE, "every glyph byte")
    for code, g in zip(CODES, glyphs):
        require((np.isin(g, BODY)).sum() > 25, FILE, f"glyph {code} has a letter body")
    require((glyphs[CODES.index("Q")] == glyph("Y")).all(), FILE, "the glyph in the Q place is a Y")
    distinct = {g.tobytes() for g in glyphs}
    require(len(distinct) == len(CODES), FILE, "all 24 glyphs differ")
