"""The credits scene's small ball: 31x31 bytes, a sphere of radius 14 lit from the upper left.

The scene reads it transposed (image row = screen column), centred on row and column 14, and
only where a^2 + b^2 < 196; colours 240-255 are its grey ramp, 0 lies outside.
"""
import numpy as np

from . import art
from .rules import require, require_values

FILE = "orbit_ball_image.bin"
SIZE, CENTRE, RADIUS = 31, 14, 14
FIRST = 240
LIGHT = art.normalize(np.array([-0.6, -0.6, 0.55]))


def screen_image():
    """Colours by screen position: [dy + 14][dx + 14]."""
    dy, dx = np.mgrid[0:SIZE, 0:SIZE] - CENTRE
    inside = dx * dx + dy * dy < RADIUS * RADIUS
    nx, ny = dx / (RADIUS + 0.5), dy / (RADIUS + 0.5)
    nz = np.sqrt(np.clip(1 - nx * nx - ny * ny, 0, 1))
    n = np.stack([nx, ny, nz], axis=-1)
    diffuse = np.clip(np.sum(n * LIGHT, axis=-1), 0, 1)
    specular = np.clip(np.sum(n * art.normalize(LIGHT + [0, 0, 1.0]), axis=-1), 0, 1) ** 20
    bounce = 0.2 * (1 - nz) ** 2 * np.clip(nx + ny, 0, 1)    # reflected light on the far rim
    level = np.clip(0.06 + 0.72 * diffuse + 0.45 * specular + bounce, 0, 1)
    shade = FIRST + art.dither_levels(level, 16)
    return np.where(inside, shade, 0), inside


def build():
    image, _ = screen_image()
    data = image.T.astype(np.uint8).tobytes()
    check(data)
    return {FILE: data}


def check(data):
    require(len(data) == SIZE * SIZE, FILE, "961 bytes, 31x31")
    stored = np.frombuffer(data, np.uint8).reshape(SIZE, SIZE)
    screen = stored.T
    _, inside = screen_image()
    require_values(screen[inside], set(range(FIRST, 256)), FILE, "the ball")
    require(not screen[~inside].any(), FILE, "colour 0 outside the ball")
    upper_left = screen[:CENTRE, :CENTRE][inside[:CENTRE, :CENTRE]].mean()
    lower_right = screen[CENTRE + 1:, CENTRE + 1:][inside[CENTRE + 1:, CENTRE + 1:]].mean()
    require(upper_left > lower_right + 3, FILE, "the ball is lit from the upper left")
