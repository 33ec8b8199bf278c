"""Six 64x64 pictures for the faces of the textured box, in the dot-object palette.

Only colour 0 and the ramps in 150-238 are used; the first picture is also woven into the middle
of the star field.

Seen from outside, a face of the box runs its texel rows from its first edge toward the opposite
one, against a picture's own downward direction, so the cube shows every picture mirrored. The
face pictures are therefore stored upside down and read the right way round on the cube; the first
stays upright, since the star field weaves it in as it is stored.
"""
import numpy as np

from . import art, dot_palette
from .rules import require, require_values

FILE = "box_textures.bin"
SIZE = 64
ALLOWED = {0} | set(range(150, 239))

# Ramps as index lists from dark to light.
BLUE = list(range(159, 149, -1))
PINK = list(range(175, 159, -1))
MAGENTA = list(range(191, 175, -1))
BRONZE = list(range(223, 191, -1))
FIRE = [224, 232, 233, 234, 235]


def grid():
    c = (np.arange(SIZE) + 0.5) / SIZE * 2 - 1
    x, y = np.meshgrid(c, c)
    return x, y


def paint(value, ramp, offset=(0, 0)):
    return np.array(ramp)[art.dither_levels(value, len(ramp), offset)]


def frame(texture, ramp, value=0.9):
    """A bevelled two-pixel border so the cube's edges read clearly."""
    out = texture.copy()
    out[[0, -1], :] = ramp[-1]
    out[:, [0, -1]] = ramp[-1]
    out[[1, -2], 1:-1] = ramp[int(len(ramp) * value * 0.5)]
    out[1:-1, [1, -2]] = ramp[int(len(ramp) * value * 0.5)]
    return out


def emblem():
    """A broken bronze chain link on a deep blue glow."""
    x, y = grid()
    back = paint(np.clip(1.0 - np.hypot(x, y) * 0.75, 0, 1) ** 1.5, BLUE)
    qx = np.maximum(np.abs(x) - 0.24, 0) * np.sign(x)
    ring = np.hypot(qx, y) - 0.44
    across = ring / 0.15                       # -1..1 over the tube's cross-section
    gap = (x > 0.5) & (np.abs(y) < 0.13)
    tube = (np.abs(across) < 1) & ~gap
    outward = np.stack([qx, y], axis=-1) / np.maximum(np.hypot(qx, y), 1e-6)[..., None]
    nz = np.sqrt(np.clip(1 - across ** 2, 0, 1))
    normal = np.concatenate([outward * across[..., None], nz[..., None]], axis=-1)
    light = art.normalize(np.array([-0.55, -0.65, 0.55]))
    diffuse = np.clip(np.sum(normal * light, axis=-1), 0, 1)
    specular = np.clip(np.sum(normal * art.normalize(light + [0, 0, 1]), axis=-1), 0, 1) ** 16
    metal = paint(np.clip(0.12 + 0.7 * diffuse + 0.4 * specular, 0, 1), BRONZE)
    return frame(np.where(tube, metal, back), BLUE)


def tunnel():
    """A magenta checkered tunnel receding into a dark centre."""
    x, y = grid()
    r = np.hypot(x, y) + 1e-3
    depth = 0.6 / r
    a = np.arctan2(y, x)
    check = (np.floor(depth * 4) + np.floor(a * 8 / np.pi)) % 2
    value = (0.35 + 0.65 * check) * np.clip(r * 1.25, 0, 1) ** 1.2
    return frame(paint(value, MAGENTA), MAGENTA)


def plasma():
    """Soft pink and violet plasma."""
    x, y = grid()
    v = (np.sin(x * 8.0) + np.sin(y * 9.0 + x * 3) + np.sin(np.hypot(x - 0.3, y + 0.4) * 14.0)
         + np.sin(np.hypot(x + 0.5, y - 0.2) * 11.0)) / 4
    return frame(paint(0.5 + 0.5 * np.sin(v * np.pi * 1.5), PINK), PINK)


def fire():
    """Flames rising from the bottom edge, black above."""
    x, y = grid()
    heat = np.clip((y + 0.9) / 1.9, 0, 1)
    tongues = (0.5 + 0.3 * np.sin(x * 9 + np.sin(y * 4) * 2.0) + 0.2 * np.sin(x * 19 - y * 6))
    value = np.clip(heat ** 0.8 * (0.45 + 0.8 * tongues) * 1.15 - 0.2, 0, 1)
    out = paint(value, FIRE)
    return out


def plate():
    """A bronze plate with four rivets and the letters VGA in relief."""
    x, y = grid()
    letters = art.text_coverage("VGA", "URWGothic-Demi.otf", 24, (SIZE, SIZE), (32, 33), anchor="mm")
    height = letters * 0.6
    for cx in (-0.75, 0.75):
        for cy in (-0.75, 0.75):
            height = np.maximum(height, np.sqrt(np.clip(1 - ((x - cx) ** 2 + (y - cy) ** 2) / 0.012, 0, 1)))
    gy, gx = np.gradient(height)
    light = np.clip(0.55 - (gx * 0.6 + gy * 0.8) * 2.5, 0, 1)
    brushed = 0.04 * np.sin(y * 90 + np.sin(x * 7) * 3)
    value = np.clip(light + brushed + height * 0.15 - 0.1 * np.hypot(x, y), 0, 1)
    return frame(paint(value, BRONZE), BRONZE, 0.6)


def julia():
    """A blue Julia set with magenta filaments."""
    x, y = grid()
    z = x * 0.95 + 1j * y * 0.95
    c = complex(-0.835, -0.2321)
    count = np.zeros(z.shape)
    alive = np.ones(z.shape, bool)
    for n in range(60):
        z = np.where(alive, z * z + c, z)
        escaped = alive & (np.abs(z) > 4)
        count[escaped] = n + 1 - np.log2(np.log(np.abs(z[escaped])))
        alive &= ~escaped
    t = np.clip(count / 20.0, 0, 1) ** 0.6
    out = np.where(t > 0.7, paint((t - 0.7) / 0.3, MAGENTA[4:]), paint(t / 0.7, BLUE))
    out = np.where(alive, MAGENTA[6], out)
    return frame(out, BLUE)


PICTURES = (emblem, tunnel, plasma, fire, plate, julia)


def flip_face_pictures(textures):
    """Pictures 2-6 upside down: drawn ones as stored, stored ones as the cube shows them."""
    return np.concatenate([textures[:1], textures[1:, ::-1, :]])


def build():
    textures = flip_face_pictures(np.stack([picture() for picture in PICTURES]).astype(np.uint8))
    data = textures.tobytes()
    check(data)
    return {FILE: data}


def check(data):
    require(len(data) == 6 * SIZE * SIZE, FILE, "six 64x64 pictures")
    textures = np.frombuffer(data, np.uint8).reshape(6, SIZE, SIZE)
    require_values(textures, ALLOWED, FILE, "every texel")
    for k, texture in enumerate(textures):
        require(len(np.unique(texture)) >= 5, FILE, f"picture {k + 1} is shaded, not flat")


def palette():
    return dot_palette.full()
