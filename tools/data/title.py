"""The title picture: a ray-traced chain breaking apart over a checkered floor, two lettering bands.

Colours 1-156 hold the main image in rows 49-154; 157-255 the lettering, drawn on every other row
of rows 9-37 and 162-190; everything else is 0, which is black.
"""
import numpy as np

from . import art, pcx, raymarch
from .rules import require, require_values

FILE = "title_picture.pcx"
IMAGE_ROWS = (49, 154)
BANDS = ((9, 37), (162, 190))
IMAGE_COLOURS = 156          # 1..156
BAND_COLOURS = (50, 49)      # 157..206 top band, 207..255 bottom band

LINK_HALF, LINK_RING, LINK_WIRE = 0.5, 0.45, 0.14
PITCH, GAP = 1.5, 0.42
FLOOR_Y = -1.05
LIGHT = art.normalize(np.array([-0.45, 0.75, -0.5]))


def sd_link(p):
    """A chain link lying along x with its opening facing z."""
    qx = np.maximum(np.abs(p[:, 0]) - LINK_HALF, 0.0)
    ring = np.sqrt(qx * qx + p[:, 1] ** 2) - LINK_RING
    return np.sqrt(ring * ring + p[:, 2] ** 2) - LINK_WIRE


def rotate_x(p, angle):
    c, s = np.cos(angle), np.sin(angle)
    return np.stack([p[:, 0], c * p[:, 1] - s * p[:, 2], s * p[:, 1] + c * p[:, 2]], axis=1)


def rotate_z(p, angle):
    c, s = np.cos(angle), np.sin(angle)
    return np.stack([c * p[:, 0] - s * p[:, 1], s * p[:, 0] + c * p[:, 1], p[:, 2]], axis=1)


def link_pose(k):
    """Centre and twist of link k; links left of the break move left, right ones right."""
    side = -1 if k < 0 else 1
    x = k * PITCH + side * GAP
    sag = 0.035 * (k * PITCH) ** 2 * 0.25
    return np.array([x, 0.25 - sag, 0.0]), (np.pi / 2 if k % 2 else 0.0)


def sd_chain(p):
    dist = np.full(len(p), np.inf)
    for k in range(-6, 7):
        if k == 0:
            continue
        centre, twist = link_pose(k)
        tilt = -0.06 * k
        local = rotate_z(p - centre, tilt)
        dist = np.minimum(dist, sd_link(rotate_x(local, twist)))
    # The broken middle link: two halves pried apart, each with its cut ends open.
    for side in (-1, 1):
        centre = np.array([side * 0.55, 0.3 + 0.12 * side, 0.0])
        local = rotate_z(p - centre, side * 0.35)
        half = np.maximum(sd_link(local), -side * local[:, 0])
        dist = np.minimum(dist, half)
    return dist


def sd_scene(p):
    return np.minimum(sd_chain(p), p[:, 1] - FLOOR_Y)


def sky(d):
    up = np.clip(d[..., 1], -1, 1)
    horizon = np.array([1.0, 0.42, 0.30])
    glow = np.array([1.0, 0.78, 0.55])
    zenith = np.array([0.04, 0.03, 0.20])
    mid = np.array([0.45, 0.10, 0.45])
    t = np.clip(up * 3.2, 0, 1)[..., None]
    colour = np.where(t < 0.35, art.mix(horizon, mid, np.clip(t / 0.35, 0, 1)[..., 0]),
                      art.mix(mid, zenith, np.clip((t - 0.35) / 0.65, 0, 1)[..., 0]))
    sun = np.clip(np.sum(d * art.normalize(np.array([0.15, 0.08, 1.0])), axis=-1), 0, 1)
    colour = colour + glow * (sun ** 60 * 0.9 + sun ** 8 * 0.25)[..., None]
    return colour


def floor_colour(points, dist):
    u, v = points[..., 0], points[..., 2]
    check = (np.floor(u * 0.7) + np.floor(v * 0.7)) % 2
    base = np.where(check[..., None] > 0, np.array([0.55, 0.22, 0.60]), np.array([0.04, 0.02, 0.10]))
    fog = np.clip((dist - 6.0) / 26.0, 0, 1)[..., None] ** 0.8
    return base, fog


def shade(points, dirs, dist, depth=0):
    """Colour of each ray hit; chain links are polished brass, the floor a glossy checker."""
    n = raymarch.normals(sd_scene, points)
    is_floor = points[..., 1] - FLOOR_Y < sd_chain(points.reshape(-1, 3)).reshape(points.shape[:-1])
    shadow = raymarch.soft_shadow(sd_chain, points + n * 0.01, LIGHT)
    diffuse = np.clip(np.sum(n * LIGHT, axis=-1), 0, 1) * shadow
    refl = dirs - 2 * np.sum(dirs * n, axis=-1, keepdims=True) * n
    specular = np.clip(np.sum(refl * LIGHT, axis=-1), 0, 1) ** 40 * shadow
    fresnel = 0.25 + 0.75 * (1 - np.clip(-np.sum(dirs * n, axis=-1), 0, 1)) ** 3
    if depth == 0:
        env = trace(points + n * 0.02, refl, depth + 1)
    else:
        env = sky(refl)
    brass = np.array([1.0, 0.78, 0.42])
    link = env * brass * (0.8 + 0.4 * fresnel[..., None]) + brass * (0.12 + 0.45 * diffuse[..., None])
    link += specular[..., None] * np.array([1.0, 0.95, 0.85])
    base, fog = floor_colour(points, dist)
    tile = base * (0.30 + 0.70 * diffuse[..., None]) + env * 0.12 * fresnel[..., None]
    tile = art.mix(tile, sky(np.array([0.0, 0.02, 1.0])), fog[..., 0])
    return np.where(is_floor[..., None], tile, link)


def trace(origins, dirs, depth=0):
    dist = raymarch.march(sd_scene, origins, dirs, max_distance=40.0)
    hit = np.isfinite(dist)
    colour = sky(dirs)
    if hit.any():
        o = np.broadcast_to(origins, dirs.shape)[hit]
        p = o + dirs[hit] * dist[hit][:, None]
        colour[hit] = shade(p, dirs[hit], dist[hit], depth)
    return colour


def render_main():
    height = IMAGE_ROWS[1] - IMAGE_ROWS[0] + 1
    dirs = raymarch.camera_rays(320, height, eye=(0.6, 0.55, -7.6), target=(0.0, -0.05, 0.0),
                                fov_x=78)
    colour = trace(np.array([0.6, 0.55, -7.6]), dirs)
    colour = flare(colour, dirs)
    colour = colour / (1 + 0.35 * colour)            # soft shoulder for the highlights
    return art.downsample(np.clip(colour * 1.2, 0, 1), 2)


def flare(colour, dirs):
    """A star-shaped glint where the link broke."""
    to_break = art.normalize(np.array([0.0, 0.3, 0.0]) - np.array([0.6, 0.55, -7.6]))
    forward = art.normalize(np.array([0.0, -0.05, 0.0]) - np.array([0.6, 0.55, -7.6]))
    right = art.normalize(np.cross([0.0, 1.0, 0.0], forward))
    up = np.cross(forward, right)
    dx = np.sum(dirs * right, axis=-1) - np.dot(to_break, right)
    dy = np.sum(dirs * up, axis=-1) - np.dot(to_break, up)
    r = np.hypot(dx, dy)
    glow = 0.05 / (r * 40 + 0.05) ** 1.5
    streak = np.exp(-np.abs(dy) * 900) * np.exp(-np.abs(dx) * 9) + np.exp(-np.abs(dx) * 900) * np.exp(-np.abs(dy) * 22)
    light = (glow * 0.9 + streak * 0.8)[..., None] * np.array([1.0, 0.9, 0.75])
    return colour + light


def build():
    pixels = np.zeros((200, 320), dtype=np.int64)
    palette = np.zeros((256, 3), dtype=np.int64)
    main = render_main()
    indices, colours = art.quantize(main, IMAGE_COLOURS)
    pixels[IMAGE_ROWS[0]:IMAGE_ROWS[1] + 1] = indices + 1
    palette[1:1 + IMAGE_COLOURS] = colours
    first = 1 + IMAGE_COLOURS
    for (rows, count, text, font, size, top_c, bottom_c) in (
            (BANDS[0], BAND_COLOURS[0], "UNCHAINED", "URWGothic-Demi.otf", 34,
             (1.0, 0.93, 0.62), (0.75, 0.28, 0.05)),
            (BANDS[1], BAND_COLOURS[1], "SEVEN SCENES FOR THE VGA", "URWGothic-Demi.otf", 19,
             (0.80, 0.90, 1.0), (0.20, 0.30, 0.75))):
        band_pixels, band_palette = band(rows, count, text, font, size, top_c, bottom_c)
        pixels[rows[0]:rows[1] + 1] = np.where(band_pixels > 0, band_pixels + first - 1, 0)
        palette[first:first + count] = band_palette
        first += count
    pixels = pixels.astype(np.uint8)
    data = pcx.encode(pixels, art.palette_bytes(palette))
    check(data)
    return {FILE: data}


def band(rows, count, text, font, size, top_colour, bottom_colour):
    """Lettering in 'count' colours (1..count, 0 outside), on the odd rows of the band only."""
    top, bottom = rows
    height = bottom - top + 1
    cover = art.text_coverage(text, font, size, (320, height), (160, height / 2 + 1), anchor="mm",
                              spacing=6 if len(text) < 12 else 2)
    cover[1::2] = 0.0
    y = np.linspace(0, 1, height)[:, None]
    shine = 0.5 + 0.5 * np.cos((y - 0.35) * np.pi * 2.2)
    rgb = art.mix(np.array(top_colour), np.array(bottom_colour), y * np.ones((1, 320)))
    rgb = rgb * (0.75 + 0.35 * shine[..., None]) * cover[..., None]
    mask = cover > 0.08
    indices, colours = art.quantize(np.clip(rgb, 0, 1), count, dither=False)
    indices = np.where(mask, indices + 1, 0)
    return indices, colours


def check(data):
    pixels, palette = pcx.decode(data, FILE)
    require(palette[0:3] == b"\0\0\0", FILE, "palette entry 0 is black")
    rows = np.arange(200)
    image_rows = (rows >= IMAGE_ROWS[0]) & (rows <= IMAGE_ROWS[1])
    band_rows = np.zeros(200, bool)
    for top, bottom in BANDS:
        band_rows |= (rows >= top) & (rows <= bottom) & ((rows - top) % 2 == 0)
    require_values(pixels[image_rows], set(range(157)), FILE, "rows 49-154")
    require_values(pixels[band_rows], {0} | set(range(157, 256)), FILE, "lettering rows")
    require_values(pixels[~image_rows & ~band_rows], {0}, FILE, "rows outside image and lettering")
    require((pixels[band_rows] >= 157).any(), FILE, "the lettering bands hold lettering")
