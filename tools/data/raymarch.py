"""A small vectorised sphere tracer for the rendered pictures."""
import numpy as np

from .art import normalize


def camera_rays(width, height, eye, target, fov_x, pixel_aspect=1.2, supersample=2):
    """Unit ray directions (height*s, width*s, 3) for a pinhole camera; pixel_aspect is h/w."""
    eye, target = np.asarray(eye, float), np.asarray(target, float)
    forward = normalize(target - eye)
    right = normalize(np.cross([0.0, 1.0, 0.0], forward))
    up = np.cross(forward, right)
    w, h = width * supersample, height * supersample
    half = np.tan(np.radians(fov_x) / 2)
    xs = ((np.arange(w) + 0.5) / w * 2 - 1) * half
    ys = -((np.arange(h) + 0.5) / h * 2 - 1) * half * (h / w) * pixel_aspect
    gx, gy = np.meshgrid(xs, ys)
    dirs = forward + gx[..., None] * right + gy[..., None] * up
    return normalize(dirs)


def march(sdf, origins, dirs, max_distance=60.0, steps=160, epsilon=1e-3):
    """Distance along each ray to the surface, np.inf where it is missed."""
    shape = dirs.shape[:-1]
    o = np.broadcast_to(origins, dirs.shape).reshape(-1, 3)
    d = dirs.reshape(-1, 3)
    t = np.zeros(len(d))
    hit = np.full(len(d), np.inf)
    active = np.arange(len(d))
    for _ in range(steps):
        if active.size == 0:
            break
        p = o[active] + d[active] * t[active, None]
        dist = sdf(p)
        done = dist < epsilon * (1 + t[active])
        hit[active[done]] = t[active[done]]
        t[active] += dist * 0.9
        keep = ~done & (t[active] < max_distance)
        active = active[keep]
    return hit.reshape(shape)


def normals(sdf, points, h=1e-4):
    p = points.reshape(-1, 3)
    n = np.zeros_like(p)
    for axis in range(3):
        e = np.zeros(3)
        e[axis] = h
        n[:, axis] = sdf(p + e) - sdf(p - e)
    return normalize(n).reshape(points.shape)


def soft_shadow(sdf, points, light_dir, k=8.0, steps=48, start=0.02, end=12.0):
    """Penumbra factor 0 (dark) .. 1 (lit) toward a directional light."""
    p = points.reshape(-1, 3)
    res = np.ones(len(p))
    t = np.full(len(p), start)
    for _ in range(steps):
        dist = sdf(p + light_dir * t[:, None])
        res = np.minimum(res, np.clip(k * dist / t, 0, 1))
        t += np.clip(dist, 0.02, 0.5)
        if np.all((res < 1e-3) | (t > end)):
            break
    return res.reshape(points.shape[:-1])
