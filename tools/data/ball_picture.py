"""The ball-object scene's backdrop: an abstract circular ornament of gold and enamel.

Pixel values 0-74 only: the scene adds 128 to every pixel and keeps entries 16-79 for its balls.
"""
import numpy as np

from . import art, pcx
from .rules import require, require_values

FILE = "ball_picture.pcx"
COLOURS = 75
SUPERSAMPLE = 3
LIGHT = art.normalize(np.array([-0.5, -0.6, 0.65]))


def ridge(x, centre, width):
    """A rounded ridge of height 1 across x = centre."""
    t = np.clip(1 - ((x - centre) / width) ** 2, 0, 1)
    return np.sqrt(t)


def relief(u, v):
    """Height field of the ornament and its enamel mask, on coordinates where r = 1 is the rim."""
    r = np.hypot(u, v)
    a = np.arctan2(v, u)
    h = np.zeros_like(r)
    h = np.maximum(h, 0.9 * ridge(r, 0.93, 0.045))
    beads = ridge(np.hypot(r - 0.85, (np.mod(a * 36 / np.pi, 2) - 1) * 0.85 * np.pi / 36), 0, 0.024)
    h = np.maximum(h, 0.8 * beads)
    petal_r = 0.56 + 0.17 * np.abs(np.cos(a * 6))
    h = np.maximum(h, 0.7 * ridge(r, petal_r, 0.03))
    h = np.maximum(h, 0.6 * ridge(r, 0.78, 0.018))
    star = 0.25 + 0.22 * np.abs(np.cos(a * 4)) ** 3
    h = np.maximum(h, 0.75 * ridge(r, star, 0.028))
    spokes = ridge((np.mod(a * 12 / np.pi + 1, 2) - 1) * r, 0, 0.018) * ((r > 0.48) & (r < 0.76))
    h = np.maximum(h, 0.55 * spokes)
    h = np.maximum(h, 1.0 * ridge(r, 0, 0.13))
    h = np.maximum(h, 0.5 * ridge(r, 0.17, 0.015))
    plate = r < 0.97
    h = h + 0.08 * plate
    enamel = plate & (h < 0.1)
    return h, enamel, r, a


def render():
    w, h = 320 * SUPERSAMPLE, 200 * SUPERSAMPLE
    x = (np.arange(w) + 0.5) / SUPERSAMPLE - 160
    y = ((np.arange(h) + 0.5) / SUPERSAMPLE - 100) * 1.2
    u, v = np.meshgrid(x / 108, y / 108)
    height, enamel, r, a = relief(u, v)
    gy, gx = np.gradient(height * 0.05, axis=(0, 1))
    n = art.normalize(np.stack([-gx * SUPERSAMPLE * 70, -gy * SUPERSAMPLE * 70, np.ones_like(gx)], axis=-1))
    diffuse = np.clip(np.sum(n * LIGHT, axis=-1), 0, 1)
    half = art.normalize(LIGHT + np.array([0, 0, 1.0]))
    specular = np.clip(np.sum(n * half, axis=-1), 0, 1) ** 30
    gold = np.array([0.95, 0.70, 0.30])
    metal = gold * (0.25 + 0.75 * diffuse[..., None]) + specular[..., None] * np.array([1.0, 0.95, 0.8])
    # Enamel inlays: deep teal in the outer bands, ruby inside the petals.
    inner = r < (0.56 + 0.17 * np.abs(np.cos(a * 6)))
    # Guilloche engraving shows through the translucent enamel.
    waves = 0.5 + 0.5 * np.cos(a * 72 + np.sin(r * 70) * 2.5)
    rays = 0.5 + 0.5 * np.cos(a * 96) * np.cos(r * 30)
    teal = art.mix(np.array([0.02, 0.22, 0.32]), np.array([0.15, 0.62, 0.66]), waves * (0.5 + 0.5 * np.cos(r * 40)))
    ruby = art.mix(np.array([0.30, 0.02, 0.10]), np.array([0.80, 0.18, 0.28]),
                   np.clip(1 - r * 1.5, 0, 1) * 0.6 + 0.4 * rays)
    glaze = np.where(inner[..., None], ruby, teal) * (0.6 + 0.4 * diffuse[..., None])
    glaze += specular[..., None] * 0.3
    rgb = np.where(enamel[..., None], glaze, metal)
    # Outside the rim: a dark field with a faint radiating pattern.
    arcs = ridge(np.mod(r * 9 + 0.5 * np.cos(a * 8), 1.0), 0.5, 0.12)
    field = (0.04 + 0.07 * arcs * (0.6 + 0.4 * np.cos(a * 24))) * np.clip(1.8 - r, 0, 1)
    back = field[..., None] * np.array([0.45, 0.55, 1.0])
    shadow = np.clip((r - 0.97) / 0.08, 0, 1)[..., None]
    rgb = np.where((r >= 0.97)[..., None], back * shadow, rgb)
    return art.downsample(np.clip(rgb, 0, 1), SUPERSAMPLE)


def build():
    indices, colours = art.quantize(render(), COLOURS)
    palette = np.zeros((256, 3), dtype=np.int64)
    palette[:COLOURS] = colours
    data = pcx.encode(indices.astype(np.uint8), art.palette_bytes(palette))
    check(data)
    return {FILE: data}


def check(data):
    pixels, _ = pcx.decode(data, FILE)
    require_values(pixels, set(range(COLOURS)), FILE, "every pixel")
    require(len(np.unique(pixels)) > 40, FILE, "the ornament is shaded, not flat")
