"""The wobbling picture: a deep view into seahorse valley of the Mandelbrot set.

Every 4-pixel column of it is shifted by up to 20 rows on screen, so it is detailed edge to edge.
"""
import numpy as np

from . import art, pcx
from .rules import require

FILE = "wobble_picture.pcx"
CENTRE = complex(-0.7436447860, 0.1318252536)
WIDTH = 0.00029
ITERATIONS = 2500
SUPERSAMPLE = 3


def escape_values():
    """Smooth escape count per sample, -1 inside the set."""
    w, h = 320 * SUPERSAMPLE, 200 * SUPERSAMPLE
    xs = CENTRE.real + (np.arange(w) + 0.5 - w / 2) / w * WIDTH
    ys = CENTRE.imag - (np.arange(h) + 0.5 - h / 2) / w * WIDTH * 1.2   # 1.2: the VGA's tall pixels
    c = (xs[None, :] + 1j * ys[:, None]).reshape(-1)
    z = np.zeros_like(c)
    value = np.full(c.shape, -1.0)
    active = np.arange(c.size)
    for n in range(ITERATIONS):
        z[active] = z[active] * z[active] + c[active]
        escaped = np.abs(z[active]) > 64.0
        done = active[escaped]
        value[done] = n + 1 - np.log2(np.log(np.abs(z[done])))
        active = active[~escaped]
    return value.reshape(h, w)


def colour(value):
    """A cycling palette: ink blue, teal, pale gold, ember red; the set itself deep black-blue."""
    stops = np.array([[0.02, 0.02, 0.10], [0.05, 0.20, 0.45], [0.20, 0.65, 0.75],
                      [0.95, 0.92, 0.70], [0.90, 0.45, 0.10], [0.35, 0.05, 0.12],
                      [0.02, 0.02, 0.10]])
    t = np.log(np.maximum(value, 1.0)) * 1.1
    t = t - np.floor(t)
    pos = t * (len(stops) - 1)
    i = np.minimum(np.floor(pos).astype(int), len(stops) - 2)
    f = (pos - i)[..., None]
    f = f * f * (3 - 2 * f)
    rgb = stops[i] * (1 - f) + stops[i + 1] * f
    return np.where((value < 0)[..., None], np.array([0.0, 0.0, 0.03]), rgb)


def build():
    rgb = art.downsample(colour(escape_values()), SUPERSAMPLE)
    indices, colours = art.quantize(rgb, 255)
    palette = np.zeros((256, 3), dtype=np.int64)
    palette[1:] = colours
    data = pcx.encode((indices + 1).astype(np.uint8), art.palette_bytes(palette))
    check(data)
    return {FILE: data}


def check(data):
    pixels, _ = pcx.decode(data, FILE)
    # Detail edge to edge: every 4-pixel column strip changes colour along its length.
    strips = pixels.reshape(200, 80, 4)
    changes = (np.diff(strips.astype(int), axis=0) != 0).mean(axis=(0, 2))
    require(changes.min() > 0.2, FILE, "every 4-pixel column is detailed top to bottom")
