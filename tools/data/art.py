"""Shared drawing helpers: colour reduction, dithering, vectors and outline fonts."""
import pathlib

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIRS = (pathlib.Path("/usr/share/fonts/opentype/urw-base35"),
             pathlib.Path("/usr/share/fonts/truetype/dejavu"))


class MissingFont(Exception):
    pass


def load_font(name, size):
    for folder in FONT_DIRS:
        path = folder / name
        if path.exists():
            return ImageFont.truetype(str(path), size)
    raise MissingFont(f"font {name} not found; run tools/install-deps")


def text_coverage(text, font_name, size, canvas, origin, anchor="la", scale=4, spacing=0):
    """Anti-aliased coverage 0..1 of text on a canvas (width, height), drawn 'scale' times larger."""
    width, height = canvas
    image = Image.new("L", (width * scale, height * scale), 0)
    draw = ImageDraw.Draw(image)
    font = load_font(font_name, size * scale)
    x, y = origin
    if spacing:
        total = sum(font.getlength(ch) for ch in text) / scale + spacing * (len(text) - 1)
        x -= total * {"l": 0.0, "m": 0.5, "r": 1.0}[anchor[0]]
        for ch in text:
            draw.text((x * scale, y * scale), ch, fill=255, font=font, anchor="l" + anchor[1])
            x += font.getlength(ch) / scale + spacing
    else:
        draw.text((x * scale, y * scale), text, fill=255, font=font, anchor=anchor)
    return downsample(np.asarray(image, dtype=np.float64) / 255.0, scale)


def downsample(array, factor):
    h, w = array.shape[0] // factor, array.shape[1] // factor
    shaped = array[:h * factor, :w * factor].reshape(h, factor, w, factor, *array.shape[2:])
    return shaped.mean(axis=(1, 3))


def normalize(v):
    return v / np.maximum(np.linalg.norm(v, axis=-1, keepdims=True), 1e-12)


def smoothstep(a, b, x):
    t = np.clip((x - a) / (b - a), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    t = np.asarray(t)[..., None] if np.ndim(t) else t
    return np.asarray(a) * (1 - t) + np.asarray(b) * t


def bayer(size=8):
    """Ordered-dither thresholds in (0, 1), size a power of two."""
    m = np.array([[0]])
    while m.shape[0] < size:
        m = np.block([[4 * m, 4 * m + 2], [4 * m + 3, 4 * m + 1]])
    return (m + 0.5) / m.size


def dither_levels(value, levels, offset=(0, 0)):
    """value 0..1 per pixel -> integer level 0..levels-1, ordered-dithered."""
    h, w = value.shape
    thresholds = np.tile(bayer(), (h // 8 + 2, w // 8 + 2))
    oy, ox = offset
    t = thresholds[oy % 8:oy % 8 + h, ox % 8:ox % 8 + w]
    scaled = np.clip(value, 0.0, 1.0) * (levels - 1)
    return np.clip(np.floor(scaled + t), 0, levels - 1).astype(np.int64)


def to_dac(rgb):
    """Colours 0..1 -> DAC components 0..63."""
    return np.clip(np.floor(np.asarray(rgb) * 63 + 0.5), 0, 63).astype(np.int64)


def widen(dac):
    return (np.asarray(dac, dtype=np.int64) * 255 + 31) // 63


def quantize(rgb, count, dither=True):
    """Reduces a 0..1 RGB picture to 'count' DAC colours, darkest first.

    Returns (indices 0..count-1, colours count x 3 of 0..63)."""
    image = Image.fromarray(np.clip(rgb * 255 + 0.5, 0, 255).astype(np.uint8), "RGB")
    first = image.quantize(colors=count, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    colours = np.array(first.getpalette()[:count * 3]).reshape(-1, 3)
    dac = np.clip((colours * 63 + 127) // 255, 0, 63)
    if len(dac) < count:
        dac = np.vstack([dac, np.repeat(dac[:1], count - len(dac), axis=0)])
    order = np.lexsort((dac[:, 2], dac[:, 1], dac[:, 0], dac @ np.array([30, 59, 11])))
    dac = dac[order]
    return remap(rgb, dac, dither), dac


def remap(rgb, dac, dither=True):
    """Nearest of the given DAC colours per pixel, with Floyd-Steinberg error diffusion."""
    count = len(dac)
    wide = widen(dac)
    padded = np.vstack([wide, np.repeat(wide[:1], 256 - count, axis=0)])
    holder = Image.new("P", (1, 1))
    holder.putpalette([int(v) for v in padded.reshape(-1)])
    image = Image.fromarray(np.clip(rgb * 255 + 0.5, 0, 255).astype(np.uint8), "RGB")
    mode = Image.Dither.FLOYDSTEINBERG if dither else Image.Dither.NONE
    indices = np.asarray(image.quantize(palette=holder, dither=mode), dtype=np.int64)
    indices[indices >= count] = 0
    return indices


def palette_bytes(entries):
    """256 x 3 DAC components -> 768 bytes."""
    entries = np.asarray(entries, dtype=np.int64)
    assert entries.shape == (256, 3) and entries.min() >= 0
    return bytes(int(v) for v in entries.reshape(-1))
